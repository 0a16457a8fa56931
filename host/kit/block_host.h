// The host kit: builds a block record the way the Plenvask host does, offers
// every host service (a script may leave some out or make them refuse),
// records the calls the plug-in makes to them, and calls the plug-in's entry
// by flag with the port index and values set as the host sets them.
#ifndef PLENVASK_KIT_BLOCK_HOST_H
#define PLENVASK_KIT_BLOCK_HOST_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/call_run.h"
#include "kit/call_watch.h"
#include "kit/entry_call.h"
#include "kit/host_arrays.h"
#include "kit/service_script.h"
#include "kit/setting_value.h"
#include "plenvask/block_record.h"
#include "plenvask/host_constants.h"
#include "plenvask/kob.h"

namespace plenvask::kit {

// The host's mark for an output data type that propagation has not chosen
// yet; a host that runs the block gives such an output double.
inline constexpr int32_t DTYPE_OPEN = -1;

// A port shape as the host's dimension services and methods see it.
struct Dims {
  int32_t width = DYN_SIZED;
  int32_t numDims = DYN_SIZED;
  std::vector<int32_t> dims;

  static Dims dynamic() { return {}; }
  static Dims vector(int32_t width) { return {width, 1, {width}}; }
  static Dims matrix(int32_t rows, int32_t cols);
  bool operator==(const Dims&) const = default;
};
std::string toString(const Dims& dims);

// One call of a host service by the plug-in, with copies of its arguments.
struct ServiceCall {
  Service service{};
  int32_t port = 0;   // dimension services: the port index
  int32_t count = 0;  // port and work-vector counts
  Dims dims;          // dimension services: the descriptor received
  std::string text;   // WriteText: the text; WriteNameValue: the name
  int32_t kind = 0, dataTypeWord = 0, rows = 0, cols = 0;  // WriteNameValue
  const void* value = nullptr;  // WriteNameValue: the pointer received (valid only during the call)
  SettingValue valueCopy;       // WriteNameValue: what the value held
  int32_t result = 0;           // what the service returned
};

class BlockHost {
 public:
  explicit BlockHost(KobEntry entry, std::string sfcnName = "melquarvent");
  BlockHost(const BlockHost&) = delete;
  BlockHost& operator=(const BlockHost&) = delete;
  ~BlockHost();

  BlockRecord* record() { return record_.get(); }
  const BlockRecord* record() const { return record_.get(); }

  // Dialog parameters handed to the block (numParamsGiven, params, paramAttributes).
  void setParams(std::vector<Array> params);
  void setParamValues(std::initializer_list<double> values);  // each a 1 x 1 real double

  // The script of the services (null: every service offered, answering 1);
  // it must outlive its use. refreshServices() reinstalls the services after
  // the script changed which are present.
  void setServiceScript(ServiceScript* script);
  void refreshServices();
  // While a hold lives, the warning capture stays installed between calls,
  // for a run of many calls on one thread.
  class CaptureHold {
   public:
    explicit CaptureHold(BlockHost& host) : capture_(host.capture_) { capture_.hold(); }
    ~CaptureHold() { capture_.release(); }
    CaptureHold(const CaptureHold&) = delete;
    CaptureHold& operator=(const CaptureHold&) = delete;

   private:
    WarningCapture& capture_;
  };
  // The watch told of every call of the entry (null: none); it must outlive
  // its use.
  void setCallWatch(CallWatch* watch) { watch_ = watch; }
  CallWatch* callWatch() const { return watch_; }
  // Whether each call clears errorMessage once its outcome has read it, as
  // a host does that goes on after a refusal; off unless set.
  void setClearsErrorMessage(bool clears) { clearsErrorMessage_ = clears; }

  // The attributes word that port records get when the port counts are set
  // (by the services or by setNumInputPorts/setNumOutputPorts); 0 unless given.
  void setNewPortAttributes(uint32_t inputAttributes, uint32_t outputAttributes);
  // Host-side port set-up, as the port-count and dimension services do it, not recorded.
  void setNumInputPorts(int32_t count);
  void setNumOutputPorts(int32_t count);
  void setInputDims(int32_t port, const Dims& dims);
  void setOutputDims(int32_t port, const Dims& dims);
  InputPortRecord& input(int32_t port) { return record_->inputPorts[port]; }
  OutputPortRecord& output(int32_t port) { return record_->outputPorts[port]; }
  const InputPortRecord& input(int32_t port) const { return record_->inputPorts[port]; }
  const OutputPortRecord& output(int32_t port) const { return record_->outputPorts[port]; }
  Dims inputDims(int32_t port) const;
  Dims outputDims(int32_t port) const;
  void setBlockSampleTime(double sampleTime) { blockSampleTimes_[0] = sampleTime; }

  // The initialisation call, as the host makes it (numLeftArgs 1 unless given).
  InitOutcome initialise(int32_t numLeftArgs = 1);
  // A method call: FLAG holds flag, callArg holds callArg.
  CallOutcome call(double flag, int32_t callArg = 0);
  CallOutcome callWithValue(int32_t flag, int32_t port, int32_t value);
  CallOutcome callWithDims(int32_t flag, int32_t port, const Dims& dims);
  CallOutcome callWithSampleTime(int32_t flag, int32_t port, double sampleTime, double offsetTime);
  // times calls of one method through one MethodRun, the watch told around
  // each: a tight loop of steps. The outcome tells whether any raised (with
  // the text of the last that did), holds the warnings of all, and
  // errorMessage as the last call left it.
  CallOutcome callRepeatedly(double flag, int32_t callArg, long times);
  // The FLAG of the last call of the entry (0 for an initialisation call).
  double lastFlag() const { return lastFlag_; }

  // Many calls of one method in a row on this thread (FLAG flag, callArg
  // callArg, both set again before each call), through one CallRun: the
  // steps of a run. told() after a call says whether it warned or left
  // errorMessage; only then is its outcome worth reading.
  class MethodRun {
   public:
    MethodRun(BlockHost& host, double flag, int32_t callArg);
    template <class Body>
    bool loop(Body& body) {
      return run_.loop(body);
    }
    void call() {
      host_.record_->sizes.callArg = callArg_;
      *flagValue_ = flag_;
      run_.call();
    }
    bool told() const { return run_.warned() || host_.record_->errorMessage != nullptr; }
    // What the last call left, as call() gives it; raised: it raised (loop
    // returned false).
    CallOutcome outcome(bool raised);

   private:
    BlockHost& host_;
    double flag_;
    int32_t callArg_;
    double* flagValue_;
    CallRun run_;
  };

  const char* errorMessage() const { return record_->errorMessage; }
  void clearErrorMessage() { record_->errorMessage = nullptr; }
  const std::vector<ServiceCall>& serviceCalls() const { return calls_; }
  std::vector<ServiceCall> serviceCalls(Service service) const;
  void clearServiceCalls() { calls_.clear(); }

  // Storage, once the attributes are settled: each port's signal (width
  // elements of its type, pairs when complex) and each declared work vector.
  // Zero-filled, 64-byte aligned; reallocated on every call.
  void allocateSignals();
  void allocateWorkVectors();
  template <class T>
  T* inputSignal(int32_t port) {
    return static_cast<T*>(const_cast<void*>(record_->inputPorts[port].signal));
  }
  template <class T>
  T* outputSignal(int32_t port) {
    return static_cast<T*>(record_->outputPorts[port].signal);
  }
  template <class T>
  T* workVector(int32_t index) {
    return static_cast<T*>(record_->workVectors[index].data);
  }

  struct State;  // the host's storage behind the record

 private:
  CallOutcome callEntry(double flag);
  ArrayHandle flagArray(double flag);
  void readErrorMessage(CallOutcome& outcome);

  KobEntry entry_;
  CallWatch* watch_ = nullptr;
  bool clearsErrorMessage_ = false;
  WarningCapture capture_;
  std::unique_ptr<BlockRecord> record_;
  std::unique_ptr<State> state_;
  std::vector<ServiceCall> calls_;
  double blockSampleTimes_[1] = {1.0};
  Array flagArray_;  // the flag argument, made once and set at each call
  double lastFlag_ = 0.0;
};

// Bytes of one element (one part) of a host data type id; 8 for unknown ids.
size_t dataTypeSize(int32_t dtype);

}  // namespace plenvask::kit

#endif  // PLENVASK_KIT_BLOCK_HOST_H
