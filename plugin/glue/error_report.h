// How a method reports a refusal: a constant text in the root record.
#ifndef MELQUARVENT_GLUE_ERROR_REPORT_H
#define MELQUARVENT_GLUE_ERROR_REPORT_H

#include "plenvask/block_record.h"

// Stores text (a constant, never copied) as the pending failure of the block.
inline void setErrorMessage(BlockRecord* S, const char* text) {
  S->rootRecord->errorMessage = text;
}

inline bool hasErrorMessage(const BlockRecord* S) {
  return S->rootRecord->errorMessage != nullptr;
}

#endif  // MELQUARVENT_GLUE_ERROR_REPORT_H
