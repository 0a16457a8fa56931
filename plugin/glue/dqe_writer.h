// The code-generation record writer: settings checked and handed to the host's
// writer services.
#ifndef MELQUARVENT_GLUE_DQE_WRITER_H
#define MELQUARVENT_GLUE_DQE_WRITER_H

#include <cstdint>

#include "plenvask/block_record.h"
#include "plenvask/codegen_kinds.h"

// Result of the three operations: 1 success; 0 a failure the writer found
// (message in the root record); anything else a writer service returned
// besides 1, passed on unchanged with no message (a service's 0 included).
// Nothing is written after a failure, and nothing already written is undone.
int32_t ssWriteDQEText(BlockRecord* S, const char* text);
// After value, the kind's further arguments (int32 each): 2: length; 3, 6:
// data type word; 4, 7, 9: data type word, length; 5, 8, 10: data type word,
// rows, cols.
int32_t ssWriteDQENameValuePair(BlockRecord* S, int32_t kind, const char* name, const void* value,
                                ...);
// count settings, each: kind, name, then 0, 1: text; 2: pointer, length; 3:
// double; 4: pointer, length; 5: pointer, rows, cols; 6: pointer, word; 7:
// pointer, length, word; 8: pointer, rows, cols, word; 9: real, imag, length,
// word; 10: real, imag, rows, cols, word. Written between "SFcnParamSettings {"
// and "}"; a failing setting leaves the section open. A count of 0 or less
// writes nothing, stores no message and returns 0.
int32_t ssWriteDQEParamSettings(BlockRecord* S, int32_t count, ...);

#endif  // MELQUARVENT_GLUE_DQE_WRITER_H
