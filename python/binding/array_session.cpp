// An array session: the simulation session, driven from the module.
#include "binding/array_session.h"

#include <cstring>
#include <sstream>

#include "sim/run_options.h"
#include "sim/sample_time.h"
#include "sim/sim_errors.h"

namespace plenvask::binding {

namespace {

// Each step's input copied from an array in C order into the ports.
class ArrayFeed : public sim::StepFeed {
 public:
  ArrayFeed(const PortLayout& layout, const std::byte* input, const std::byte* resets,
            size_t resetBytes, long first)
      : layout_(layout), input_(input), resets_(resets), resetBytes_(resetBytes), first_(first) {}
  bool fill(long step, const sim::PortSignal& data, const sim::PortSignal& reset) override {
    const size_t index = static_cast<size_t>(step - first_);
    copyToPort(layout_, input_ + index * layout_.stepBytes(), static_cast<std::byte*>(data.data));
    if (resets_ != nullptr && reset.data != nullptr)
      std::memcpy(reset.data, resets_ + index * resetBytes_, resetBytes_);
    return true;
  }

 private:
  const PortLayout& layout_;
  const std::byte* input_;
  const std::byte* resets_;
  size_t resetBytes_;
  long first_;
};

// Each step's output copied from the port into an array in C order.
class ArraySink : public sim::StepSink {
 public:
  ArraySink(const PortLayout& layout, std::byte* output, long first)
      : layout_(layout), output_(output), first_(first) {}
  void take(long step, const sim::PortSignal& port) override {
    const size_t index = static_cast<size_t>(step - first_);
    copyFromPort(layout_, static_cast<const std::byte*>(port.data),
                 output_ + index * layout_.stepBytes());
  }

 private:
  const PortLayout& layout_;
  std::byte* output_;
  long first_;
};

}  // namespace

std::unique_ptr<sim::Session> ArraySession::open(const SessionArguments& arguments) {
  sim::SessionSetup setup;
  setup.blockPath = arguments.blockPath;
  for (double value : arguments.params) setup.params.push_back({value, ""});
  setup.feed = arguments.feed;
  setup.feed.dataDims = sim::checkedDims(arguments.dims, "dims", arguments.dimsText);
  sim::checkSampleTime(setup.feed.sampleTime, arguments.sampleTimeText, setup.feed.offsetTime,
                       arguments.offsetText, "sample_time", "offset");
  setup.accuracyCheck = arguments.accuracyCheck;
  setup.spelling = &sim::keywordSpelling();
  try {
    return std::make_unique<sim::Session>(std::move(setup),
                                          [this](long step, const std::string& text) {
                                            warnings_.push_back({step, text});
                                          });
  } catch (const sim::InputError& error) {
    throw LoadError(error.what());
  }
}

ArraySession::ArraySession(const SessionArguments& arguments) : session_(open(arguments)) {
  sim::Session& session = *session_;
  session.initialise();
  if (arguments.wantReset && session.hasResetInput() != *arguments.wantReset)
    throw sim::UsageError(*arguments.wantReset
                              ? "the block has no reset input" + session.resetInputHint()
                              : "the block has a reset input: a reset signal is required");
  session.propagate();
  session.declareWork();
  describe_ = session.describe();
  const BlockRecord* S = session.host().record();
  input_ = portLayout(session.host().inputDims(0), S->inputPorts[0].dataType,
                      S->inputPorts[0].complexSignal == CPLX_YES);
  output_ = portLayout(session.host().outputDims(0), S->outputPorts[0].dataType,
                       S->outputPorts[0].complexSignal == CPLX_YES);
  if (session.hasResetInput()) resetBytes_ = kit::dataTypeSize(S->inputPorts[1].dataType);
  try {
    session.start();
  } catch (...) {
    session.finish(true);
    throw;
  }
}

ArraySession::~ArraySession() {
  abandon();
}

void ArraySession::abandon() {
  try {
    session_->finish(true);
  } catch (...) {
  }
}

std::vector<std::string> ArraySession::codegenLines() {
  std::ostringstream record;
  session_->writeCodegen(record);
  std::vector<std::string> lines;
  std::istringstream text(record.str());
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

void ArraySession::run(const std::byte* input, const std::byte* resets, std::byte* output,
                       size_t steps) {
  const long first = session_->steps() + 1;
  ArrayFeed feed(input_, input, resetBytes_ > 0 ? resets : nullptr, resetBytes_, first);
  ArraySink sink(output_, output, first);
  try {
    session_->run(feed, sink, {first - 1 + static_cast<long>(steps), nullptr, nullptr});
  } catch (...) {
    abandon();
    throw;
  }
}

void ArraySession::finish() {
  session_->finish();
}

std::vector<BlockWarningText> ArraySession::takeWarnings() {
  std::vector<BlockWarningText> taken;
  taken.swap(warnings_);
  return taken;
}

}  // namespace plenvask::binding
