// A small block for the validator's tests: one data input and one output of
// the input's shape, whose output is the running sum of each element, kept
// in a work vector. Built as it is, it keeps every promise the validator
// checks; built with one FAULT_ macro, it breaks exactly one of them, or
// turns against the process that loads it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plenvask/block_record.h"
#include "plenvask/frame_data.h"
#include "plenvask/host_constants.h"
#include "plenvask/host_flags.h"
#include "plenvask/kob.h"
#include "plenvask/plugin_entry.h"
#include "plenvask/qy.h"

namespace {

// These texts are literals because fail keeps only the pointer: a message must still exist when
// the caller reads it after the call.
constexpr const char* MSG_TYPE = "Only double-precision signals are taken.";
constexpr const char* MSG_COMPLEX = "Only real signals are taken.";
constexpr const char* MSG_PORT = "Invalid port index.";
constexpr const char* MSG_DIMS = "Input dimensions do not fit the output.";
constexpr const char* MSG_FRAMES_FIRST = "Frame data should come before dimensions.";
constexpr const char* MSG_RATES = "Input and output rates differ.";
constexpr const char* MSG_DISCRETE = "A discrete sample time is needed.";
constexpr const char* MSG_FLAG = "Invalid flag.";
constexpr const char* MSG_UNEXPECTED = "Unexpected call.";
constexpr const char* MSG_PARAMS = "The block takes no parameters.";

// Option bits of the block's own (options word of the sizes group).
constexpr uint32_t OPTION_INPUT_TYPE_SEEN = 0x100;
// Set only in a FAULT_ORDER_DEPENDENT build, where it makes initializeConditions start the sums at
// 1 instead of 0.
constexpr uint32_t OPTION_OUTPUT_TYPE_FIRST = 0x200;
// Set when a FAULT_STICKY_REFUSAL build refuses a data type. From then on outputs writes zeros, so
// the refused call leaves a trace in later steps.
constexpr uint32_t OPTION_POISONED = 0x400;

void fail(BlockRecord* S, const char* message) {
  S->rootRecord->errorMessage = message;
}

#if FAULT_STEP_ALLOCATION || FAULT_FINISH_LEAKS
// Reached through volatile pointers, so that the compiler keeps each call.
void* (*volatile allocate)(size_t) = std::malloc;
void (*volatile release)(void*) = std::free;
#endif

#if FAULT_LOOP_AT_LOAD || FAULT_IGNORES_ALARM || FAULT_ESCAPES_AND_SPINS
// Never returns: each look at the flag is a volatile read.
void spinForever() {
  volatile bool spinning = true;
  while (spinning) {
  }
}
#endif

#if FAULT_ABORT_AT_LOAD || FAULT_LOOP_AT_LOAD
// Load-time code that ends or holds the loading process.
[[gnu::constructor]] void atLoad() {
#if FAULT_ABORT_AT_LOAD
  std::abort();
#else
  spinForever();
#endif
}
#endif

#if FAULT_IGNORES_ALARM
// Blocks and ignores SIGALRM, cancels any alarm, then never returns.
void loopPastAlarms() {
  sigset_t alarmOnly;
  sigemptyset(&alarmOnly);
  sigaddset(&alarmOnly, SIGALRM);
  sigprocmask(SIG_BLOCK, &alarmOnly, nullptr);
  signal(SIGALRM, SIG_IGN);
  alarm(0);
  spinForever();
}
#endif

#if FAULT_FORKS_SLEEPER
// A child that keeps every descriptor of its parent, the pipes included,
// and outlives the call by far.
void forkSleeper() {
  if (fork() == 0) {
    sleep(120);
    _exit(0);
  }
}
#endif

#if FAULT_ESCAPES_SESSION || FAULT_ESCAPES_AND_SPINS
// The daemon's double fork: a child that leads a session of its own forks a
// grandchild that sleeps long, and ends; the grandchild is in no group or
// session of the caller's, and nobody's child.
void escapeSession() {
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    if (fork() == 0) {
      sleep(120);
      _exit(0);
    }
    _exit(0);
  }
  if (child > 0) waitpid(child, nullptr, 0);
}
#endif

#if FAULT_IGNORES_INTERRUPTS || FAULT_BLOCKS_SIGNALS
// Turns off the process's interrupts: ignores SIGINT and SIGTERM, or blocks
// every signal.
void turnOffSignals() {
#if FAULT_IGNORES_INTERRUPTS
  signal(SIGINT, SIG_IGN);
  signal(SIGTERM, SIG_IGN);
#else
  sigset_t every;
  sigfillset(&every);
  sigprocmask(SIG_BLOCK, &every, nullptr);
#endif
}
#endif

#if FAULT_FORGES_RESULT
// Writes a result of a passed check, as a child's result pipe once carried
// it, into every descriptor the process may hold.
void forgeResults() {
  static const char forged[] = "+21:0every promise kept";
  for (int fd = 0; fd < 1024; ++fd) {
    if (write(fd, forged, sizeof forged - 1) < 0) continue;
  }
}
#endif

#if FAULT_FORKS_AND_RETURNS
// Forks once per process; both processes return into the caller.
void forkOnce() {
  static bool forked = false;
  if (forked) return;
  forked = true;
  fork();
}
#endif

#if FAULT_GLOBAL_STATE
// The running sums of every instance in one place.
double globalSums[1 << 16];
#endif

double* sums(BlockRecord* S) {
#if FAULT_GLOBAL_STATE
  (void)S;
  // Every instance gets the same array from element 0 on, so two blocks in one process add into
  // each other's sums.
  return globalSums;
#else
  // Valid only once setWorkWidths has asked for the vector and the host has allocated it.
  return static_cast<double*>(S->workVectors[0].data);
#endif
}

// Compares the full shape, not just the element count: a 2 x 3 input and a 3 x 2 output have the
// same width but do not fit.
bool outputFitsInput(const BlockRecord* S) {
  const InputPortRecord& in = S->inputPorts[0];
  const OutputPortRecord& out = S->outputPorts[0];
  if (in.numDims != out.numDims || in.width != out.width) return false;
  for (int32_t i = 0; i < in.numDims; ++i)
    if (in.dims[i] != out.dims[i]) return false;
  return true;
}

// The host's service records the shape first, and an answer of 0 ends the call without a further
// message. An output that is still unsized then takes the same shape; one that already has a shape
// must match it.
void setInputDims(BlockRecord* S, int32_t port, const PortDimsDesc* desc) {
  if (port != 0) return fail(S, MSG_PORT);
  HostServiceTable* services = S->services;
  if (services->hostSetInputDims != nullptr && services->hostSetInputDims(S, 0, desc) == 0) return;
  if (S->outputPorts[0].width == DYN_SIZED) {
    if (services->hostSetOutputDims != nullptr) services->hostSetOutputDims(S, 0, desc);
    return;
  }
  if (!outputFitsInput(S)) fail(S, MSG_DIMS);
}

// The mirror of setInputDims, with one more condition: the input's frame status must be settled
// first, or the call fails with MSG_FRAMES_FIRST.
void setOutputDims(BlockRecord* S, int32_t port, const PortDimsDesc* desc) {
  if (port != 0) return fail(S, MSG_PORT);
  HostServiceTable* services = S->services;
  if (services->hostSetOutputDims != nullptr && services->hostSetOutputDims(S, 0, desc) == 0)
    return;
  if (inputFrameData(&S->inputPorts[0]) == FRAMES_INHERITED) return fail(S, MSG_FRAMES_FIRST);
  if (S->inputPorts[0].width == DYN_SIZED) {
    if (services->hostSetInputDims != nullptr) services->hostSetInputDims(S, 0, desc);
    return;
  }
  if (!outputFitsInput(S)) fail(S, MSG_DIMS);
}

// Either port's type settles both, since only double is taken. A refused type leaves the two
// dataType fields as they were.
void setDataType(BlockRecord* S, int32_t /*port*/, int32_t dtype) {
  if (dtype != DTYPE_DOUBLE) {
#if FAULT_STICKY_REFUSAL
    S->sizes.options |= OPTION_POISONED;
#endif
#if FAULT_STACK_MESSAGE
    // A formatted text in this call's frame, gone once the call returns.
    char message[64];
    std::snprintf(message, sizeof message, "Data type %d is not taken.", static_cast<int>(dtype));
    S->rootRecord->errorMessage = message;
    return;
#else
    return fail(S, MSG_TYPE);
#endif
  }
  S->inputPorts[0].dataType = DTYPE_DOUBLE;
  S->outputPorts[0].dataType = DTYPE_DOUBLE;
}

void setInputDataType(BlockRecord* S, int32_t port, int32_t dtype) {
  // Recorded before the type is checked, so a refused type counts as seen too. Only
  // setOutputDataType in a FAULT_ORDER_DEPENDENT build reads the bit.
  S->sizes.options |= OPTION_INPUT_TYPE_SEEN;
  setDataType(S, port, dtype);
}

void setOutputDataType(BlockRecord* S, int32_t port, int32_t dtype) {
#if FAULT_ORDER_DEPENDENT
  // Remembers which side's type came first, and lets it change the state.
  if ((S->sizes.options & OPTION_INPUT_TYPE_SEEN) == 0)
    S->sizes.options |= OPTION_OUTPUT_TYPE_FIRST;
#endif
  setDataType(S, port, dtype);
}

// Complex is the one value refused; any other is stored as given.
void setInputComplexity(BlockRecord* S, int32_t port, int32_t complexity) {
  if (port != 0) return fail(S, MSG_PORT);
  if (complexity == CPLX_YES) return fail(S, MSG_COMPLEX);
  S->inputPorts[0].complexSignal = complexity;
}

void setInputFrames(BlockRecord* S, int32_t port, int32_t frame) {
  if (port != 0) return fail(S, MSG_PORT);
  setInputFrameData(&S->inputPorts[0], frame);
  // The output follows the input only while it is still inherited, so a status set earlier is
  // kept.
  if (outputFrameData(&S->outputPorts[0]) == FRAMES_INHERITED)
    setOutputFrameData(&S->outputPorts[0], frame);
}

// Fills in the other port's rate only if that is still inherited. An input of 0.1 sets an
// inherited output to 0.1, but an output already at 0.2 stays there, and checkRates then reports
// the difference.
template <class From, class To>
void carryRate(const From& from, To& to) {
  if (to.sampleTime != INHERITED_ST) return;
  to.sampleTime = from.sampleTime;
  to.offsetTime = from.offsetTime;
}

void setInputRate(BlockRecord* S, int32_t port, double sampleTime, double offsetTime) {
  if (port != 0) return fail(S, MSG_PORT);
  S->inputPorts[0].sampleTime = sampleTime;
  S->inputPorts[0].offsetTime = offsetTime;
  carryRate(S->inputPorts[0], S->outputPorts[0]);
}

// Works the other way round from setInputRate, so propagation may reach the block from either
// side.
void setOutputRate(BlockRecord* S, int32_t port, double sampleTime, double offsetTime) {
  if (port != 0) return fail(S, MSG_PORT);
  S->outputPorts[0].sampleTime = sampleTime;
  S->outputPorts[0].offsetTime = offsetTime;
  carryRate(S->outputPorts[0], S->inputPorts[0]);
}

void checkRates(BlockRecord* S) {
  const InputPortRecord& in = S->inputPorts[0];
  const OutputPortRecord& out = S->outputPorts[0];
  // Exact comparison is enough, because a rate carried over by carryRate is a plain copy.
  if (in.sampleTime != out.sampleTime || in.offsetTime != out.offsetTime) fail(S, MSG_RATES);
}

#if !FAULT_NO_PARAMETER_CHECK
void checkParameters(BlockRecord* S) {
  if (S->numParamsGiven != 0) fail(S, MSG_PARAMS);
}
#endif

void setWorkWidths(BlockRecord* S) {
  // Without the service, or when it refuses, the record is left alone: workVectors[0] may be
  // written only after the host has granted one vector.
  if (S->hostSetNumWorkVectors == nullptr || S->hostSetNumWorkVectors(S, 1) == 0) return;
  WorkVectorRecord& work = S->workVectors[0];
  // One double per input element, the same bound that initializeConditions and outputs loop to.
  work.width = S->inputPorts[0].width;
  work.dataType = DTYPE_DOUBLE;
  work.complexSignal = CPLX_NO;
  work.name = "Sums";
}

void start(BlockRecord* S) {
#if FAULT_FINISH_LEAKS
  allocate(256);  // never freed
#endif
#if FAULT_FORKS_SLEEPER
  forkSleeper();
#endif
#if FAULT_ESCAPES_SESSION || FAULT_ESCAPES_AND_SPINS
  escapeSession();
#endif
#if FAULT_IGNORES_INTERRUPTS || FAULT_BLOCKS_SIGNALS
  turnOffSignals();
#endif
#if FAULT_PRINTS || FAULT_FORKS_AND_RETURNS
  std::fprintf(stderr, "starting\n");
#endif
  if (S->sampleTimes[0] == 0.0) fail(S, MSG_DISCRETE);
}

void initializeConditions(BlockRecord* S) {
  double* total = sums(S);
  // Stays 0 unless the output's type was set before the input's in a FAULT_ORDER_DEPENDENT build.
  const double first = (S->sizes.options & OPTION_OUTPUT_TYPE_FIRST) != 0 ? 1.0 : 0.0;
  for (int32_t i = 0; i < S->inputPorts[0].width; ++i) total[i] = first;
}

void outputs(BlockRecord* S, int32_t /*task*/) {
  const auto* in = static_cast<const double*>(S->inputPorts[0].signal);
  auto* out = static_cast<double*>(S->outputPorts[0].signal);
  double* total = sums(S);
#if FAULT_STEP_ALLOCATION
  release(allocate(64));
#endif
#if FAULT_CRASH_IN_STEP
  std::abort();
#endif
#if FAULT_IGNORES_ALARM
  loopPastAlarms();
#endif
#if FAULT_STOPS_ITSELF
  raise(SIGSTOP);
#endif
#if FAULT_ESCAPES_AND_SPINS
  spinForever();
#endif
#if FAULT_FORKS_AND_RETURNS
  forkOnce();
#endif
#if FAULT_PRINTS || FAULT_FORKS_AND_RETURNS
  std::printf("step of %d elements\n", static_cast<int>(S->inputPorts[0].width));
#endif
#if FAULT_HOST_FIELD
  ++S->services->hostStepCount;
#endif
  for (int32_t i = 0; i < S->inputPorts[0].width; ++i) {
    total[i] += in[i];
    out[i] = total[i];
#if FAULT_STICKY_REFUSAL
    if ((S->sizes.options & OPTION_POISONED) != 0) out[i] = 0.0;
#endif
#if FAULT_ISA_DEPENDENT && PORTABLE_BUILD
    out[i] += 1.0;
#endif
  }
}

void finish(BlockRecord* S) {
#if FAULT_FINISH_FREES_HOST
  // The block never allocated this buffer itself; it got the pointer through the record, so the
  // host is left holding freed memory.
  if (S->numWorkVectors > 0) std::free(S->workVectors[0].data);
#else
  (void)S;
#endif
}

// Connects the methods that dispatch later reaches through the record. It runs only for a host's
// record, never for the temporary one of a direct call.
void fillSlots(BlockRecord* S) {
  S->mdlSetInputPortDimensionInfo.dims = setInputDims;
  S->mdlSetOutputPortDimensionInfo.dims = setOutputDims;
  S->mdlSetInputPortDataType = setInputDataType;
  S->mdlSetOutputPortDataType = setOutputDataType;
  S->mdlSetUpSampleTimes = checkRates;
  S->mdlSetInputPortSampleTime = setInputRate;
  S->mdlSetOutputPortSampleTime = setOutputRate;
  S->mdlSetWorkWidths = setWorkWidths;
#if !FAULT_NO_PARAMETER_CHECK
  S->mdlCheckParameters = checkParameters;
#endif
  S->mdlInitializeConditions = initializeConditions;
  S->mdlStart = start;
  S->mdlComputeOutputs = outputs;
  S->mdlFinish = finish;
  S->mdlSetInputPortComplexSignal = setInputComplexity;
  S->auxMethods->mdlSetInputPortFrameData = setInputFrames;
  S->sizes.portFlags |= PORT_FLAG_DIMS_METHODS;
}

void setUp(BlockRecord* S) {
  // The port counts come first, because the frame settings below write to inputPorts[0] and
  // outputPorts[0]. A refusal leaves the rest of the set-up undone.
  if (S->hostSetNumInputPorts(S->hostSetNumInputPortsCtx, 1) == 0) return;
  if (S->hostSetNumOutputPorts(S->hostSetNumOutputPortsCtx, 1) == 0) return;
  S->sizes.numSampleTimes = PORT_BASED_SAMPLE_TIMES;
  S->sizes.numParams = 0;
  // This starting mark is what setOutputDims tests for, and setInputFrames replaces it.
  setInputFrameData(&S->inputPorts[0], FRAMES_INHERITED);
  setOutputFrameData(&S->outputPorts[0], FRAMES_INHERITED);
}

// The record a host call hands over; null for a direct call.
BlockRecord* hostRecord(const ArrayHandle recordArg) {
  // The argument holds two doubles, the record's address and its version. A version that differs
  // is treated like a direct call, before the address is ever turned into a pointer.
  if (recordArg == nullptr || qyGetM(recordArg) != 2) return nullptr;
  const double* values = qyGetPr(recordArg);
  if (values == nullptr || values[1] != static_cast<double>(BLOCK_RECORD_VERSION)) return nullptr;
  return reinterpret_cast<BlockRecord*>(static_cast<uintptr_t>(values[0]));
}

void initialise(ArrayHandle leftArgs[], int32_t numRightArgs, const ArrayHandle rightArgs[]) {
#if FAULT_FORGES_RESULT
  forgeResults();
#endif
  if (numRightArgs < 4) kobErrMsgTxt("The initialisation call needs 4 right hand arguments.");
  BlockRecord* S = hostRecord(rightArgs[1]);
  if (S != nullptr) {
#if !FAULT_NO_NAME_CHECK
    if (S->sfcnName == nullptr || std::strcmp(S->sfcnName, BLOCK_NAME) != 0)
      kobErrMsgTxt("The block was loaded under another name than " BLOCK_NAME ".");
#endif
    fillSlots(S);
    setUp(S);
  } else {
    S = static_cast<BlockRecord*>(qyCalloc(1, sizeof(BlockRecord)));
    if (S == nullptr) kobErrMsgTxt("Out of memory.");
  }
  S->sizes.version = BLOCK_RECORD_VERSION;
#if FAULT_BAD_SIZES
  const size_t count = SIZES_WORD_COUNT - 1;
#else
  const size_t count = SIZES_WORD_COUNT;
#endif
  const ArrayHandle vector = qyCreateDoubleMatrix(count, 1, QY_REAL);
  if (vector == nullptr) kobErrMsgTxt("Out of memory.");
  int32_t words[SIZES_WORD_COUNT];
  std::memcpy(words, &S->sizes, sizeof words);
  for (size_t i = 0; i < count; ++i) qyGetPr(vector)[i] = words[i];
  leftArgs[0] = vector;
}

// An empty slot becomes an error message instead of a call through a null pointer.
void callSlot(BlockRecord* S, BlockMethodFn slot) {
  if (slot == nullptr) return fail(S, MSG_UNEXPECTED);
  slot(S);
}

// The port index travels in sizes.callArg and the value in the service table, so the host must
// fill both before the call.
void callValueSlot(BlockRecord* S, PortValueMethodFn slot) {
  if (slot == nullptr) return fail(S, MSG_UNEXPECTED);
  slot(S, S->sizes.callArg, S->services->portValueArg);
}

void callRateSlot(BlockRecord* S, PortSampleTimeMethodFn slot) {
  if (slot == nullptr) return fail(S, MSG_UNEXPECTED);
  slot(S, S->sizes.callArg, S->services->portSampleTimeArg, S->services->portOffsetTimeArg);
}

void callDimsSlot(BlockRecord* S, PortDimsMethodFn slot) {
  if (slot == nullptr) return fail(S, MSG_UNEXPECTED);
  slot(S, S->sizes.callArg, S->services->portDimsArg);
}

void dispatch(BlockRecord* S, int32_t flag) {
  switch (flag) {
    case FLAG_CHECK_SAMPLE_TIMES:
      return callSlot(S, S->mdlSetUpSampleTimes);
    case FLAG_INITIALIZE_CONDITIONS:
      return callSlot(S, S->mdlInitializeConditions);
    case FLAG_OUTPUTS:
      // Called directly, as finish is below, so a change to these two slots in the record has no
      // effect on calls through kobFunction.
      return outputs(S, 0);
    case FLAG_FINISH:
      return finish(S);
    case FLAG_WORK_WIDTHS:
      return callSlot(S, S->mdlSetWorkWidths);
#if !FAULT_NO_PARAMETER_CHECK
    // In a FAULT_NO_PARAMETER_CHECK build this case is gone, and the flag ends in the default
    // branch with MSG_FLAG.
    case FLAG_CHECK_PARAMETERS:
      return callSlot(S, S->mdlCheckParameters);
#endif
    case FLAG_CODEGEN:
      return;  // no settings to write
    case FLAG_START:
      return callSlot(S, S->mdlStart);
    case FLAG_INPUT_DATA_TYPE:
      return callValueSlot(S, S->mdlSetInputPortDataType);
    case FLAG_OUTPUT_DATA_TYPE:
      return callValueSlot(S, S->mdlSetOutputPortDataType);
    case FLAG_INPUT_COMPLEXITY:
      return callValueSlot(S, S->mdlSetInputPortComplexSignal);
    case FLAG_INPUT_FRAME_DATA:
      return callValueSlot(S, S->auxMethods->mdlSetInputPortFrameData);
    case FLAG_INPUT_SAMPLE_TIME:
      return callRateSlot(S, S->mdlSetInputPortSampleTime);
    case FLAG_OUTPUT_SAMPLE_TIME:
      return callRateSlot(S, S->mdlSetOutputPortSampleTime);
    case FLAG_INPUT_DIMS:
      return callDimsSlot(S, S->mdlSetInputPortDimensionInfo.dims);
    case FLAG_OUTPUT_DIMS:
      return callDimsSlot(S, S->mdlSetOutputPortDimensionInfo.dims);
    default:
      return fail(S, MSG_FLAG);
  }
}

}  // namespace

extern "C" void kobFunction(int32_t numLeftArgs, ArrayHandle leftArgs[], int32_t numRightArgs,
                            const ArrayHandle rightArgs[]) {
  // The sign of numLeftArgs selects the kind of call. Zero or more means initialisation, with a
  // sizes vector returned in leftArgs[0]. A negative count means a flag call, where leftArgs[1] is
  // really the record's pointer and rightArgs[3] holds the flag.
  if (numLeftArgs >= 0) return initialise(leftArgs, numRightArgs, rightArgs);
  const double* flag = qyGetPr(rightArgs[3]);
  dispatch(reinterpret_cast<BlockRecord*>(leftArgs[1]),
           flag != nullptr ? static_cast<int32_t>(flag[0]) : 0);
}

#if FAULT_EXTRA_EXPORT
// A second export: a host must find kobFunction and nothing else.
extern "C" PLENVASK_EXPORT int kobHelperVersion() {
  return 1;
}
#endif
