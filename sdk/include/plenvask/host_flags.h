/* The flags with which the host calls a block's methods: the fourth right
 * hand argument of a method call (kobFunction with numLeftArgs < 0) holds
 * one of them as a double. The numbers 101 to 133 not listed here are
 * reserved: a block answers them, as any number outside the range, with
 * its invalid-flag message. */
#ifndef PLENVASK_HOST_FLAGS_H
#define PLENVASK_HOST_FLAGS_H

typedef enum HostFlag {
  FLAG_FIRST = 101,
  FLAG_CHECK_SAMPLE_TIMES = 101,    /* mdlSetUpSampleTimes */
  FLAG_INITIALIZE_CONDITIONS = 102, /* mdlInitializeConditions */
  FLAG_TIME_OF_NEXT_VAR_HIT = 103,  /* mdlGetTimeOfNextVarHit */
  FLAG_OUTPUTS = 104,               /* mdlComputeOutputs; callArg -2 or a task */
  FLAG_FINISH = 107,                /* mdlFinish */
  FLAG_ZERO_CROSSINGS = 108,        /* mdlZeroCrossings */
  FLAG_WORK_WIDTHS = 111,           /* mdlSetWorkWidths */
  FLAG_CHECK_PARAMETERS = 112,      /* mdlCheckParameters */
  FLAG_INPUT_DATA_TYPE = 113,       /* mdlSetInputPortDataType; portValueArg */
  FLAG_OUTPUT_DATA_TYPE = 114,      /* mdlSetOutputPortDataType; portValueArg */
  FLAG_INPUT_WIDTH = 115,           /* input sizing slot as a width method */
  FLAG_OUTPUT_WIDTH = 116,          /* output sizing slot as a width method */
  FLAG_START = 117,                 /* mdlStart */
  FLAG_CODEGEN = 119,               /* mdlDQE */
  FLAG_INPUT_COMPLEXITY = 120,      /* mdlSetInputPortComplexSignal; portValueArg */
  FLAG_OUTPUT_COMPLEXITY = 121,     /* mdlSetOutputPortComplexSignal; portValueArg */
  FLAG_INPUT_SAMPLE_TIME = 122,     /* mdlSetInputPortSampleTime; the time arguments */
  FLAG_OUTPUT_SAMPLE_TIME = 123,    /* mdlSetOutputPortSampleTime; the time arguments */
  FLAG_INPUT_DIMS = 126,            /* input sizing slot as a dims method; portDimsArg */
  FLAG_OUTPUT_DIMS = 127,           /* output sizing slot as a dims method; portDimsArg */
  FLAG_INPUT_FRAME_DATA = 128,      /* aux mdlSetInputPortFrameData; portValueArg */
  FLAG_DEFAULT_DIMS = 131,          /* aux mdlSetDefaultPortDimensionInfo */
  FLAG_DEFAULT_DATA_TYPES = 132,    /* aux mdlSetDefaultPortDataTypes */
  FLAG_DEFAULT_COMPLEXITY = 133,    /* aux mdlSetDefaultPortComplexSignals */
  FLAG_LAST = 133
} HostFlag;

/* The initialisation call carries a FLAG of 0 (kobFunction with
 * numLeftArgs >= 0). */
enum { FLAG_INITIALISATION = 0 };

#endif /* PLENVASK_HOST_FLAGS_H */
