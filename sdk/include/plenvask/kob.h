// libkob: the host's report library for plug-ins.
//
// A plug-in reports a fatal error with kobErrMsgTxt, which never returns: the
// host regains control where it entered the plug-in (kobCallEntry). Warnings
// go to a handler that the host installs. Nothing here throws.
#ifndef PLENVASK_KOB_H
#define PLENVASK_KOB_H

#include <setjmp.h>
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

// A return point of the host's own, for a run of many calls of an entry on
// one thread: the host arms it once with setjmp and calls the entry as often
// as it likes, instead of paying for kobCallEntry's jump point at every call.
//
//   KobReturnPoint point;
//   point.errorText = text; point.errorTextSize = sizeof text;
//   kobPushReturnPoint(&point);
//   if (setjmp(point.jump) != 0) { /* the call in progress raised: text */ }
//   else { /* calls of the entry */ }
//   kobPopReturnPoint(&point);
//
// A raise ends the call in progress only: the point stays the innermost, and
// the host may arm it again with setjmp and go on calling. The function that
// called setjmp must not return while the point is pushed, and the entry is
// called only from it or from functions it calls, none of which may hold an
// object that needs destroying (a C++ object with a destructor) while the
// entry runs: the jump passes over their frames. Points and kobCallEntry's
// own nest in one chain per thread.
typedef struct KobReturnPoint {
  jmp_buf jump;                  // the host's: set with setjmp before calls are made
  char* errorText;               // the host's: where a raise copies its text, cut to
  size_t errorTextSize;          // errorTextSize - 1 bytes and null-terminated (may be null)
  struct KobReturnPoint* outer;  // libkob's: the point innermost before this one
} KobReturnPoint;

// Makes point the innermost return point of the calling thread: a
// kobErrMsgTxt on this thread then copies its text into point->errorText and
// jumps to point->jump, where setjmp returns 1.
void kobPushReturnPoint(KobReturnPoint* point);
// Removes point and any point pushed after it and left behind; the point
// innermost before it is the innermost again. A point that is not in the
// calling thread's chain is ignored.
void kobPopReturnPoint(KobReturnPoint* point);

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
