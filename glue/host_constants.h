// Ids and markers shared by the host and the plug-in.
#ifndef MELQUARVENT_GLUE_HOST_CONSTANTS_H
#define MELQUARVENT_GLUE_HOST_CONSTANTS_H

#include <cstdint>

// Host data type ids of port signals and work vectors.
constexpr int32_t DTYPE_DOUBLE = 0;
constexpr int32_t DTYPE_SINGLE = 1;
constexpr int32_t DTYPE_INT8 = 2;
constexpr int32_t DTYPE_UINT8 = 3;
constexpr int32_t DTYPE_INT16 = 4;
constexpr int32_t DTYPE_UINT16 = 5;
constexpr int32_t DTYPE_INT32 = 6;
constexpr int32_t DTYPE_UINT32 = 7;
constexpr int32_t DTYPE_BOOLEAN = 8;  // one byte, 0 false, anything else true
constexpr int32_t DTYPE_LAST = DTYPE_BOOLEAN;

// Complexity of a port signal.
constexpr int32_t CPLX_INHERITED = -1;
constexpr int32_t CPLX_NO = 0;
constexpr int32_t CPLX_YES = 1;

// Frame attribute of a port, as read from its two-bit frameData field.
constexpr int32_t FRAMES_INHERITED = -1;
constexpr int32_t FRAMES_NO = 0;
constexpr int32_t FRAMES_YES = 1;

// A width or dimension not settled yet.
constexpr int32_t DYN_SIZED = -1;
// A sample time inherited from the ports it connects to.
constexpr double INHERITED_ST = -1.0;
// The block's count of sample times when each port carries its own.
constexpr int32_t PORT_BASED_SAMPLE_TIMES = -1;

// Version of the record layout, stamped by the initialisation call.
constexpr int32_t BLOCK_RECORD_VERSION = 5200229;

// Set in a code-generation data type word when the value is complex.
constexpr int32_t COMPLEX_TYPE_BIT = 0x10000;

#endif  // MELQUARVENT_GLUE_HOST_CONSTANTS_H
