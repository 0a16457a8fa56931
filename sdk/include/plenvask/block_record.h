/* The host's per-instance block record and its sub-records, as a block sees
 * them.
 *
 * Ownership: the host lays out, allocates and owns the record, its port and
 * work-vector records, the service table and the aux method table, from
 * before the initialisation call to the end of the simulation; it passes the
 * same record, contents kept, with every call for that block instance. A
 * block keeps no pointer to any of it between calls. The one exception is
 * the private record a block may build for a direct initialisation call
 * without a host record.
 *
 * Each field says who writes it. "host" fields are written by the host
 * only; a block reads the named ones and never touches the fields named
 * host... between them. Set-up is mdlSetUpSizes, run by the initialisation
 * call; the other writers are the block's methods (method_slots.h).
 *
 * Threads: a record is touched only during a call of kobFunction for its
 * instance, on the host's one thread. */
#ifndef PLENVASK_BLOCK_RECORD_H
#define PLENVASK_BLOCK_RECORD_H

#include <stddef.h>
#include <stdint.h>

#include "plenvask/c_compat.h"
#include "plenvask/host_services.h"
#include "plenvask/method_slots.h"
#include "plenvask/port_dims.h"
#include "plenvask/qy.h"

typedef struct InputPortRecord {
  int32_t width;           /* host (dimension service): element count, or DYN_SIZED */
  int32_t feedsOutput;     /* set-up: 1; the host interprets it */
  int32_t dataType;        /* host default DTYPE_DOUBLE, then propagation: a DTYPE_ id */
  int32_t complexSignal;   /* set-up, then propagation: CPLX_NO, CPLX_YES or CPLX_INHERITED */
  const void* signal;      /* host: during an output call, width elements of dataType, column-
                              major; complex elements are (real, imaginary) pairs */
  void* hostPortState;     /* host field */
  uint32_t attributes;     /* bits 3-4 frameData (frame_data.h); bits 0, 1-2 and 5 set-up; the
                              other bits the host's */
  int32_t hostPortFlags;   /* host field */
  double sampleTime;       /* set-up INHERITED_ST, then the sample-time methods */
  double offsetTime;       /* the sample-time methods */
  const int32_t* dims;     /* host (dimension service): numDims sizes, rows first */
  void* hostDimsInfo;      /* host field */
  int32_t hostBufferIndex; /* host field */
  int32_t numDims;         /* host (dimension service): dimension count, or DYN_SIZED */
} InputPortRecord;

typedef struct OutputPortRecord {
  int32_t width;         /* host (dimension service): element count, or DYN_SIZED */
  int32_t dataType;      /* host default DTYPE_DOUBLE, then propagation: a DTYPE_ id */
  int32_t complexSignal; /* set-up: CPLX_NO */
  int32_t hostPortFlags; /* host field */
  void* signal;          /* host: room for width elements of dataType, written by an output call */
  void* hostPortState;   /* host field */
  uint32_t attributes;   /* bits 2-3 frameData (frame_data.h); bits 0-1 set-up; the other
                            bits the host's */
  int32_t hostReserved;  /* host field */
  double sampleTime;     /* set-up INHERITED_ST, then the sample-time methods */
  double offsetTime;     /* the sample-time methods */
  const int32_t* dims;   /* host (dimension service): numDims sizes, rows first */
  void* hostDimsInfo;    /* host field */
  int32_t hostBufferIndex; /* host field */
  int32_t numDims;         /* host (dimension service): dimension count, or DYN_SIZED */
} OutputPortRecord;

/* One work vector: described by mdlSetWorkWidths, its storage allocated by
 * the host once every width is declared and kept, with its contents, until
 * the simulation ends. data is valid from the first mdlStart on. */
typedef struct WorkVectorRecord {
  int32_t width;         /* mdlSetWorkWidths: element count */
  int32_t dataType;      /* mdlSetWorkWidths: a DTYPE_ id */
  int32_t complexSignal; /* mdlSetWorkWidths: CPLX_NO or CPLX_YES */
  void* data;            /* host: width elements of dataType, zero-filled when allocated */
  const char* name;      /* mdlSetWorkWidths: a constant text */
  void* hostState;       /* host field */
} WorkVectorRecord;

/* The sizes group: 38 consecutive 32-bit words, returned word by word as the
 * sizes vector of the initialisation call. */
enum { SIZES_WORD_COUNT = 38 };

typedef struct BlockSizes {
  int32_t hostWords0to1[2];   /* host */
  int32_t numOutputPorts;     /* hostSetNumOutputPorts */
  int32_t numInputPorts;      /* hostSetNumInputPorts */
  int32_t callArg;            /* host, before each method call: the port index, or the task */
  int32_t hostWord5;          /* host */
  int32_t numSampleTimes;     /* set-up: PORT_BASED_SAMPLE_TIMES or a count */
  int32_t numParams;          /* set-up: the declared dialog parameter count */
  int32_t hostWords8to14[7];  /* host */
  int32_t hostWords15to18[4]; /* host; reported unsigned */
  int32_t version;            /* initialisation call: BLOCK_RECORD_VERSION */
  int32_t hostWords20to22[3]; /* host */
  uint32_t options; /* set-up, then the initialisation call adds 0x2000; reported unsigned */
  int32_t hostWords24to30[7]; /* host */
  int32_t portFlags;          /* initialisation call: PORT_FLAG_ bits */
  int32_t hostWords32to37[6]; /* host */
} BlockSizes;

enum {
  PORT_FLAG_DIMS_METHODS = 0x1, /* portFlags bit 0: the sizing slots hold dims methods */
  PORT_FLAG_PRIVATE_PORTS = 0x2 /* portFlags bit 1: a private record's ports were allocated */
};

typedef struct BlockRecord {
  const char* sfcnName;     /* host: the name it loaded the plug-in by */
  const char* blockPath;    /* host: the block's path in the model; nothing reads it */
  void* hostInstance;       /* host field: the host's own object for this block */
  BlockRecord* rootRecord;  /* host: where failures are reported; never null */
  const char* errorMessage; /* null while no failure is pending; a failing method stores a
                               constant text here (through rootRecord); the host reads and
                               clears it */
  BlockSizes sizes;
  HostSetNumPortsFn hostSetNumInputPorts;  /* host: always present */
  void* hostSetNumInputPortsCtx;           /* host: its context */
  HostSetNumPortsFn hostSetNumOutputPorts; /* host: always present */
  void* hostSetNumOutputPortsCtx;          /* host: its context */
  InputPortRecord* inputPorts;             /* host: numInputPorts records */
  OutputPortRecord* outputPorts;           /* host: numOutputPorts records */
  int32_t numParamsGiven;                  /* host: number of dialog parameters passed */
  int32_t hostParamFlags;                  /* host field */
  ArrayHandle* params;                     /* host: numParamsGiven parameter arrays */
  int32_t* paramAttributes;                /* host: one word per parameter; set-up sets bit 0 */
  void* hostParamState;                    /* host field */
  AuxMethodTable* auxMethods;              /* host: the second method table; never null */
  void* hostModel;                         /* host field */
  WorkVectorRecord* workVectors;           /* host: as many as the accepted work-vector count */
  int32_t numWorkVectors;                  /* host: the accepted work-vector count */
  int32_t hostWorkFlags;                   /* host field */
  HostServiceTable* services;              /* host: never null */
  void* hostServiceState;                  /* host field */
  HostSetNumWorkVectorsFn hostSetNumWorkVectors; /* host: may be null */
  void* hostWorkState;                           /* host field */
  double* sampleTimes;                           /* host: the block's sample times, element 0 first;
                                                    set before mdlStart */
  void* hostTimingState;                         /* host field */

  /* Method slots, filled by the initialisation call in a host record; the
   * host never calls them itself but through kobFunction's flags. */
  BlockMethodFn mdlSetUpSizes; /* run by the initialisation call itself */
  BlockMethodFn hostSlot0;     /* host slot */
  BlockMethodFn hostSlot1;     /* host slot */
  /* FLAG_INPUT_WIDTH / FLAG_INPUT_DIMS: a proposed shape for an input; the
   * block stores it through hostSetInputDims and sizes the outputs. */
  PortSizingSlot mdlSetInputPortDimensionInfo;
  /* FLAG_OUTPUT_WIDTH / FLAG_OUTPUT_DIMS: a proposed shape for an output. */
  PortSizingSlot mdlSetOutputPortDimensionInfo;
  /* FLAG_INPUT_DATA_TYPE, FLAG_OUTPUT_DATA_TYPE: a proposed DTYPE_ id. */
  PortValueMethodFn mdlSetInputPortDataType;
  PortValueMethodFn mdlSetOutputPortDataType;
  /* FLAG_CHECK_SAMPLE_TIMES, after every port's sample time is proposed:
   * checks the rates against each other; writes none. */
  BlockMethodFn mdlSetUpSampleTimes;
  /* FLAG_INPUT_SAMPLE_TIME, FLAG_OUTPUT_SAMPLE_TIME: a proposed rate for one
   * port, stored and carried to the ports that still inherit. */
  PortSampleTimeMethodFn mdlSetInputPortSampleTime;
  PortSampleTimeMethodFn mdlSetOutputPortSampleTime;
  /* FLAG_WORK_WIDTHS, once every port attribute is settled: declares the
   * work vectors through hostSetNumWorkVectors and describes them. */
  BlockMethodFn mdlSetWorkWidths;
  /* FLAG_CODEGEN, after propagation: writes the block's settings through
   * the two writer services. */
  BlockMethodFn mdlDQE;
  /* FLAG_INITIALIZE_CONDITIONS, after mdlStart and before the first output:
   * sets the block's state to its start. */
  BlockMethodFn mdlInitializeConditions;
  /* FLAG_START, once the work vectors and the signals are allocated and the
   * block's sample times are set: the last check before the first step. */
  BlockMethodFn mdlStart;
  /* FLAG_CHECK_PARAMETERS, and from set-up: checks the dialog parameters. */
  BlockMethodFn mdlCheckParameters;
  BlockMethodFn hostSlot2; /* host slot */
  /* FLAG_TIME_OF_NEXT_VAR_HIT: a variable sample time's next hit. */
  BlockMethodFn mdlGetTimeOfNextVarHit;
  /* FLAG_OUTPUTS, once per step: reads the input signals and the work
   * vectors, writes every output signal. */
  OutputsMethodFn mdlComputeOutputs;
  BlockMethodFn hostSlot3; /* host slot */
  BlockMethodFn hostSlot4; /* host slot */
  /* FLAG_ZERO_CROSSINGS: non-sampled zero crossings. */
  BlockMethodFn mdlZeroCrossings;
  /* FLAG_FINISH, once at the end, also after a failure once mdlStart ran:
   * the record and its storage are released by the host afterwards. */
  BlockMethodFn mdlFinish;
  /* FLAG_INPUT_COMPLEXITY, FLAG_OUTPUT_COMPLEXITY: a proposed CPLX_ value. */
  PortValueMethodFn mdlSetInputPortComplexSignal;
  PortValueMethodFn mdlSetOutputPortComplexSignal;

  void* hostTrailer; /* host field */
} BlockRecord;

#if PLENVASK_LP64
PLENVASK_STATIC_ASSERT(offsetof(InputPortRecord, signal) == 16, "InputPortRecord layout");
PLENVASK_STATIC_ASSERT(offsetof(InputPortRecord, attributes) == 32, "InputPortRecord layout");
PLENVASK_STATIC_ASSERT(offsetof(InputPortRecord, sampleTime) == 40, "InputPortRecord layout");
PLENVASK_STATIC_ASSERT(offsetof(InputPortRecord, dims) == 56, "InputPortRecord layout");
PLENVASK_STATIC_ASSERT(offsetof(InputPortRecord, numDims) == 76, "InputPortRecord layout");
PLENVASK_STATIC_ASSERT(sizeof(InputPortRecord) == 80, "InputPortRecord layout");
PLENVASK_STATIC_ASSERT(offsetof(OutputPortRecord, signal) == 16, "OutputPortRecord layout");
PLENVASK_STATIC_ASSERT(offsetof(OutputPortRecord, attributes) == 32, "OutputPortRecord layout");
PLENVASK_STATIC_ASSERT(offsetof(OutputPortRecord, sampleTime) == 40, "OutputPortRecord layout");
PLENVASK_STATIC_ASSERT(offsetof(OutputPortRecord, dims) == 56, "OutputPortRecord layout");
PLENVASK_STATIC_ASSERT(offsetof(OutputPortRecord, numDims) == 76, "OutputPortRecord layout");
PLENVASK_STATIC_ASSERT(sizeof(OutputPortRecord) == 80, "OutputPortRecord layout");
PLENVASK_STATIC_ASSERT(offsetof(WorkVectorRecord, data) == 16, "WorkVectorRecord layout");
PLENVASK_STATIC_ASSERT(offsetof(WorkVectorRecord, name) == 24, "WorkVectorRecord layout");
PLENVASK_STATIC_ASSERT(sizeof(WorkVectorRecord) == 40, "WorkVectorRecord layout");
PLENVASK_STATIC_ASSERT(sizeof(BlockSizes) == SIZES_WORD_COUNT * 4, "BlockSizes layout");
PLENVASK_STATIC_ASSERT(offsetof(BlockSizes, numOutputPorts) == 2 * 4, "BlockSizes layout");
PLENVASK_STATIC_ASSERT(offsetof(BlockSizes, numInputPorts) == 3 * 4, "BlockSizes layout");
PLENVASK_STATIC_ASSERT(offsetof(BlockSizes, callArg) == 4 * 4, "BlockSizes layout");
PLENVASK_STATIC_ASSERT(offsetof(BlockSizes, numSampleTimes) == 6 * 4, "BlockSizes layout");
PLENVASK_STATIC_ASSERT(offsetof(BlockSizes, numParams) == 7 * 4, "BlockSizes layout");
PLENVASK_STATIC_ASSERT(offsetof(BlockSizes, hostWords15to18) == 15 * 4, "BlockSizes layout");
PLENVASK_STATIC_ASSERT(offsetof(BlockSizes, version) == 19 * 4, "BlockSizes layout");
PLENVASK_STATIC_ASSERT(offsetof(BlockSizes, options) == 23 * 4, "BlockSizes layout");
PLENVASK_STATIC_ASSERT(offsetof(BlockSizes, portFlags) == 31 * 4, "BlockSizes layout");
PLENVASK_STATIC_ASSERT(offsetof(BlockRecord, errorMessage) == 32, "BlockRecord layout");
PLENVASK_STATIC_ASSERT(offsetof(BlockRecord, sizes) == 40, "BlockRecord layout");
PLENVASK_STATIC_ASSERT(offsetof(BlockRecord, hostSetNumInputPorts) == 192, "BlockRecord layout");
PLENVASK_STATIC_ASSERT(offsetof(BlockRecord, numParamsGiven) == 240, "BlockRecord layout");
PLENVASK_STATIC_ASSERT(offsetof(BlockRecord, auxMethods) == 272, "BlockRecord layout");
PLENVASK_STATIC_ASSERT(offsetof(BlockRecord, services) == 304, "BlockRecord layout");
PLENVASK_STATIC_ASSERT(offsetof(BlockRecord, sampleTimes) == 336, "BlockRecord layout");
PLENVASK_STATIC_ASSERT(offsetof(BlockRecord, mdlSetUpSizes) == 352, "BlockRecord layout");
PLENVASK_STATIC_ASSERT(offsetof(BlockRecord, mdlComputeOutputs) == 352 + 17 * 8,
                       "BlockRecord layout");
PLENVASK_STATIC_ASSERT(offsetof(BlockRecord, mdlSetOutputPortComplexSignal) == 352 + 23 * 8,
                       "BlockRecord layout");
PLENVASK_STATIC_ASSERT(sizeof(BlockRecord) == 352 + 25 * 8, "BlockRecord layout");
#endif

#endif /* PLENVASK_BLOCK_RECORD_H */
