// The two work vectors of running mode and the layout of their elements.
//
// Iteration: one unsigned 32-bit count of the samples per channel that the
// running sums hold; 0 means the next output step restarts them.
// StdVarData: one record of doubles per channel, channel c at c x fields:
// real input {sumVal, sumSq}, complex input {sumRe, sumIm, sumSq}.
// Single-precision sums are kept in these doubles exactly.
#ifndef MELQUARVENT_BLOCK_WORK_LAYOUT_H
#define MELQUARVENT_BLOCK_WORK_LAYOUT_H

#include <cstdint>

#include "plenvask/block_record.h"

constexpr int32_t WORK_ITERATION = 0;
constexpr int32_t WORK_STD_VAR_DATA = 1;
constexpr int32_t RUNNING_WORK_VECTOR_COUNT = 2;

constexpr int32_t REAL_FIELDS_PER_CHANNEL = 2;     // sumVal, sumSq
constexpr int32_t COMPLEX_FIELDS_PER_CHANNEL = 3;  // sumRe, sumIm, sumSq

inline constexpr const char* ITERATION_NAME = "Iteration";
inline constexpr const char* STD_VAR_DATA_NAME = "StdVarData";

// Running mode's channels: the columns of a frame-based input (a
// one-dimensional frame is one column), every element of any other input.
int32_t runningChannelCount(const BlockRecord* S);

// Both work vectors are declared and their storage is in place.
inline bool hasRunningWorkStorage(const BlockRecord* S) {
  const WorkVectorRecord* vectors = S->workVectors;
  return vectors != nullptr && vectors[WORK_ITERATION].data != nullptr &&
         vectors[WORK_STD_VAR_DATA].data != nullptr;
}

inline uint32_t* iterationCounter(BlockRecord* S) {
  return static_cast<uint32_t*>(S->workVectors[WORK_ITERATION].data);
}

inline double* stdVarData(BlockRecord* S) {
  return static_cast<double*>(S->workVectors[WORK_STD_VAR_DATA].data);
}

#endif  // MELQUARVENT_BLOCK_WORK_LAYOUT_H
