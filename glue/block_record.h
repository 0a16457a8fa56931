// The host's per-instance block record and its sub-records, as the plug-in
// sees them. The host lays out, allocates and owns them (a direct call's
// private record excepted); the plug-in reads and writes only the named fields
// and never touches the host fields between them.
#ifndef MELQUARVENT_GLUE_BLOCK_RECORD_H
#define MELQUARVENT_GLUE_BLOCK_RECORD_H

#include <cstddef>
#include <cstdint>

#include "host_services.h"
#include "method_slots.h"
#include "port_dims.h"
#include "qy.h"

struct InputPortRecord {
  int32_t width;            // host (dimension service): element count, or DYN_SIZED
  int32_t feedsOutput;      // set-up: 1; the host interprets it
  int32_t dataType;         // host default, then propagation: a DTYPE_ id
  int32_t complexSignal;    // set-up, then propagation: CPLX_NO, CPLX_YES or CPLX_INHERITED
  const void* signal;       // host: the current values during an output call, column-major;
                            // complex elements are (real, imaginary) pairs of the port's type
  void* hostPortState;      // host field
  uint32_t attributes;      // bits 3-4 frameData; bits 0, 1-2, 5 set-up; other bits the host's
  int32_t hostPortFlags;    // host field
  double sampleTime;        // set-up (INHERITED_ST), then sample-time methods
  double offsetTime;        // sample-time methods
  const int32_t* dims;      // host (dimension service): numDims sizes, rows first
  void* hostDimsInfo;       // host field
  int32_t hostBufferIndex;  // host field
  int32_t numDims;          // host (dimension service): dimension count, or DYN_SIZED
};
static_assert(offsetof(InputPortRecord, width) == 0);
static_assert(offsetof(InputPortRecord, signal) == 16);
static_assert(offsetof(InputPortRecord, sampleTime) % alignof(double) == 0);
static_assert(offsetof(InputPortRecord, dims) < offsetof(InputPortRecord, numDims));

struct OutputPortRecord {
  int32_t width;            // host (dimension service): element count, or DYN_SIZED
  int32_t dataType;         // host default, then propagation: a DTYPE_ id
  int32_t complexSignal;    // set-up: CPLX_NO
  int32_t hostPortFlags;    // host field (padding kept explicit)
  void* signal;             // host: room for width elements of dataType
  void* hostPortState;      // host field
  uint32_t attributes;      // bits 2-3 frameData; bits 0-1 set-up; other bits the host's
  int32_t hostReserved;     // host field (padding kept explicit)
  double sampleTime;        // set-up (INHERITED_ST), then sample-time methods
  double offsetTime;        // sample-time methods
  const int32_t* dims;      // host (dimension service): numDims sizes, rows first
  void* hostDimsInfo;       // host field
  int32_t hostBufferIndex;  // host field
  int32_t numDims;          // host (dimension service): dimension count, or DYN_SIZED
};
static_assert(offsetof(OutputPortRecord, width) == 0);
static_assert(offsetof(OutputPortRecord, signal) % alignof(void*) == 0);
static_assert(offsetof(OutputPortRecord, sampleTime) % alignof(double) == 0);

struct WorkVectorRecord {
  int32_t width;          // mdlSetWorkWidths: element count
  int32_t dataType;       // mdlSetWorkWidths: a DTYPE_ id
  int32_t complexSignal;  // mdlSetWorkWidths: CPLX_NO
  void* data;             // host: storage, allocated once the widths are declared
  const char* name;       // mdlSetWorkWidths: a constant text
  void* hostState;        // host field
};
static_assert(offsetof(WorkVectorRecord, data) % alignof(void*) == 0);

// The sizes group: 38 consecutive 32-bit words, returned word by word as the
// sizes vector of the initialisation call.
struct BlockSizes {
  int32_t hostWords0to1[2];    // host
  int32_t numOutputPorts;      // hostSetNumOutputPorts
  int32_t numInputPorts;       // hostSetNumInputPorts
  int32_t callArg;             // host, before each call: port index, or the output task
  int32_t hostWord5;           // host
  int32_t numSampleTimes;      // set-up: PORT_BASED_SAMPLE_TIMES
  int32_t numParams;           // ssSetNumDialogParams: declared parameter count
  int32_t hostWords8to14[7];   // host
  int32_t hostWords15to18[4];  // host; reported unsigned
  int32_t version;             // initialisation call: BLOCK_RECORD_VERSION
  int32_t hostWords20to22[3];  // host
  uint32_t options;            // set-up 0x80002, then the initialisation call sets 0x2000
  int32_t hostWords24to30[7];  // host
  int32_t portFlags;           // bit 0: sizing slots hold dims methods; bit 1: private ports
  int32_t hostWords32to37[6];  // host
};
constexpr int SIZES_WORD_COUNT = 38;
static_assert(sizeof(BlockSizes) == SIZES_WORD_COUNT * 4);
static_assert(offsetof(BlockSizes, numOutputPorts) == 2 * 4);
static_assert(offsetof(BlockSizes, numInputPorts) == 3 * 4);
static_assert(offsetof(BlockSizes, callArg) == 4 * 4);
static_assert(offsetof(BlockSizes, numSampleTimes) == 6 * 4);
static_assert(offsetof(BlockSizes, numParams) == 7 * 4);
static_assert(offsetof(BlockSizes, hostWords15to18) == 15 * 4);
static_assert(offsetof(BlockSizes, version) == 19 * 4);
static_assert(offsetof(BlockSizes, options) == 23 * 4);
static_assert(offsetof(BlockSizes, portFlags) == 31 * 4);

constexpr int32_t PORT_FLAG_DIMS_METHODS = 0x1;   // portFlags bit 0
constexpr int32_t PORT_FLAG_PRIVATE_PORTS = 0x2;  // portFlags bit 1

struct BlockRecord {
  const char* sfcnName;      // host: the name it loaded the plug-in by
  const char* blockPath;     // host: the block's path; nothing reads it
  void* hostInstance;        // host field: the host's own object for this block
  BlockRecord* rootRecord;   // host: where failures are reported; never null
  const char* errorMessage;  // null while no failure is pending; methods store constant texts
  BlockSizes sizes;
  HostSetNumPortsFn hostSetNumInputPorts;         // host: always present
  void* hostSetNumInputPortsCtx;                  // host: its context
  HostSetNumPortsFn hostSetNumOutputPorts;        // host: always present
  void* hostSetNumOutputPortsCtx;                 // host: its context
  InputPortRecord* inputPorts;                    // host: numInputPorts records
  OutputPortRecord* outputPorts;                  // host: numOutputPorts records
  int32_t numParamsGiven;                         // host: number of dialog parameters passed
  int32_t hostParamFlags;                         // host field
  ArrayHandle* params;                            // host: numParamsGiven parameter arrays
  int32_t* paramAttributes;                       // host: one word per parameter; set-up sets bit 0
  void* hostParamState;                           // host field
  AuxMethodTable* auxMethods;                     // host: second method table
  void* hostModel;                                // host field
  WorkVectorRecord* workVectors;                  // host: as many as the accepted work-vector count
  int32_t numWorkVectors;                         // host field: the accepted work-vector count
  int32_t hostWorkFlags;                          // host field
  HostServiceTable* services;                     // host: never null
  void* hostServiceState;                         // host field
  HostSetNumWorkVectorsFn hostSetNumWorkVectors;  // host: may be null
  void* hostWorkState;                            // host field
  double* sampleTimes;                            // host: the block's sample times, element 0 first
  void* hostTimingState;                          // host field

  // Method slots, filled by the initialisation call in a host record.
  BlockMethodFn mdlSetUpSizes;
  BlockMethodFn hostSlot0;
  BlockMethodFn hostSlot1;
  PortSizingSlot mdlSetInputPortDimensionInfo;        // flags 115 (width) and 126 (dims)
  PortSizingSlot mdlSetOutputPortDimensionInfo;       // flags 116 (width) and 127 (dims)
  PortValueMethodFn mdlSetInputPortDataType;          // flag 113
  PortValueMethodFn mdlSetOutputPortDataType;         // flag 114
  BlockMethodFn mdlSetUpSampleTimes;                  // flag 101 calls the method directly
  PortSampleTimeMethodFn mdlSetInputPortSampleTime;   // flag 122
  PortSampleTimeMethodFn mdlSetOutputPortSampleTime;  // flag 123
  BlockMethodFn mdlSetWorkWidths;                     // flag 111
  BlockMethodFn mdlDQE;                               // flag 119
  BlockMethodFn mdlInitializeConditions;              // flag 102 tests the slot
  BlockMethodFn mdlStart;                             // flag 117 tests the slot
  BlockMethodFn mdlCheckParameters;                   // flag 112; ssSetNumDialogParams
  BlockMethodFn hostSlot2;
  BlockMethodFn mdlGetTimeOfNextVarHit;  // flag 103 calls the stub directly
  OutputsMethodFn mdlComputeOutputs;     // flag 104 calls the method directly
  BlockMethodFn hostSlot3;
  BlockMethodFn hostSlot4;
  BlockMethodFn mdlZeroCrossings;                   // flag 108 calls the stub directly
  BlockMethodFn mdlFinish;                          // flag 107 calls the method directly
  PortValueMethodFn mdlSetInputPortComplexSignal;   // flag 120
  PortValueMethodFn mdlSetOutputPortComplexSignal;  // always empty; flag 121

  void* hostTrailer;  // host field
};
static_assert(offsetof(BlockRecord, sfcnName) == 0);
static_assert(offsetof(BlockRecord, rootRecord) < offsetof(BlockRecord, errorMessage));
static_assert(offsetof(BlockRecord, errorMessage) < offsetof(BlockRecord, sizes));
static_assert(offsetof(BlockRecord, sizes) % 4 == 0);
static_assert(offsetof(BlockRecord, params) < offsetof(BlockRecord, auxMethods));
static_assert(offsetof(BlockRecord, workVectors) < offsetof(BlockRecord, services));
static_assert(offsetof(BlockRecord, hostSetNumWorkVectors) < offsetof(BlockRecord, sampleTimes));
static_assert(offsetof(BlockRecord, sampleTimes) < offsetof(BlockRecord, mdlSetUpSizes));
static_assert(offsetof(BlockRecord, mdlSetOutputPortComplexSignal) ==
              offsetof(BlockRecord, mdlSetUpSizes) + 23 * sizeof(void*));

#endif  // MELQUARVENT_GLUE_BLOCK_RECORD_H
