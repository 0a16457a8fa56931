// libkob: the host's report library for plug-ins.
//
// A plug-in reports a fatal error with kobErrMsgTxt, which never returns: the
// host regains control where it entered the plug-in (kobCallEntry). Warnings
// go to a handler that the host installs. Nothing here throws.
#ifndef PLENVASK_KOB_H
#define PLENVASK_KOB_H

#include <stddef.h>
#include <stdint.h>

#include "plenvask/qy.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Plug-in interface -------------------------------------------------- */

// Reports text as the error of the current call and returns to the host's
// kobCallEntry. Without a call in progress, prints the text and aborts.
#ifdef __cplusplus
[[noreturn]]
#else
_Noreturn
#endif
void kobErrMsgTxt(const char* text);

// Passes text to the installed warning handler (default: standard error) and
// returns.
void kobWarnMsgTxt(const char* text);

/* ---- Host interface ----------------------------------------------------- */

// The exported entry of a plug-in.
typedef void (*KobEntry)(int32_t numLeftArgs, ArrayHandle leftArgs[], int32_t numRightArgs,
                         const ArrayHandle rightArgs[]);

// Longest error text kept by kobCallEntry; longer texts are cut.
enum { KOB_MAX_ERROR_TEXT = 4096 };

// Calls entry with the four arguments. Returns 0 when the entry returned
// normally, 1 when it raised kobErrMsgTxt; the raised text is then copied into
// errorText (cut to errorTextSize - 1 bytes and null-terminated; errorText may
// be null). Calls may nest.
int kobCallEntry(KobEntry entry, int32_t numLeftArgs, ArrayHandle leftArgs[], int32_t numRightArgs,
                 const ArrayHandle rightArgs[], char* errorText, size_t errorTextSize);

// Receives each warning text. It must not throw.
typedef void (*KobWarningHandler)(void* context, const char* text);
// Installs the handler of the calling thread (null: the default) and returns
// the previous one through previous/previousContext when those are non-null.
void kobSetWarningHandler(KobWarningHandler handler, void* context, KobWarningHandler* previous,
                          void** previousContext);

#ifdef __cplusplus
}
#endif

#endif  // PLENVASK_KOB_H
