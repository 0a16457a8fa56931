// The six statistics routines. T is the element type of the data input and
// the output (double or float); every operation is carried out in T.
//
// rows and cols are the input's shape as the output method counts it; y is
// output port 0's signal; fcn is FCN_VARIANCE or FCN_STD_DEV; counter is the
// element of the Iteration work vector. Each routine reads input port 0's
// signal, and the running ones the StdVarData work vector, from S. The
// routines are instantiated for double and float in their source files.
#ifndef MELQUARVENT_BLOCK_STATS_H
#define MELQUARVENT_BLOCK_STATS_H

#include <cstdint>

#include "plenvask/block_record.h"

inline constexpr const char* MSG_COUNTER_OVERFLOW =
    "Running mode overflowed its internal counter while operating.  This counter was reset.";

// One value per column into y[0] .. y[cols - 1]; each column holds rows >= 2 samples.
template <class T>
void stdVarNonRunningReal(BlockRecord* S, T* y, int32_t rows, int32_t cols, int32_t fcn);
template <class T>
void stdVarNonRunningComplex(BlockRecord* S, T* y, int32_t rows, int32_t cols, int32_t fcn);

// Sample-based input: every element is a channel receiving one sample per step.
template <class T>
void stdVarRunningSampleReal(BlockRecord* S, T* y, int32_t rows, int32_t cols, uint32_t* counter,
                             int32_t fcn);
template <class T>
void stdVarRunningSampleComplex(BlockRecord* S, T* y, int32_t rows, int32_t cols, uint32_t* counter,
                                int32_t fcn);

// Frame-based input: every column is a channel receiving rows samples per step.
template <class T>
void stdVarRunningFrameReal(BlockRecord* S, T* y, int32_t rows, int32_t cols, uint32_t* counter,
                            int32_t fcn);
template <class T>
void stdVarRunningFrameComplex(BlockRecord* S, T* y, int32_t rows, int32_t cols, uint32_t* counter,
                               int32_t fcn);

#endif  // MELQUARVENT_BLOCK_STATS_H
