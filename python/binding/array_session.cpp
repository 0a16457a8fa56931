// An array session: the simulation session, driven from the module.
#include "binding/array_session.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <thread>

#include "sim/base/errors.h"
#include "sim/base/sample_time.h"
#include "sim/base/small_copy.h"
#include "sim/base/worker_thread.h"
#include "sim/options/run_options.h"

namespace plenvask::binding {

namespace {

bool liesAsInThePort(const PortLayout& layout) {
  return layout.rows == 1 || layout.cols == 1;
}

// Each step's input copied from an array in C order into the ports.
class ArrayFeed : public sim::StepFeed {
 public:
  ArrayFeed(const PortLayout& layout, const std::byte* input, const std::byte* resets,
            size_t resetBytes, long first)
      : layout_(layout),
        input_(input),
        resets_(resets),
        resetBytes_(resetBytes),
        first_(first),
        stepBytes_(layout.stepBytes()),
        asItLies_(liesAsInThePort(layout)) {}
  bool fill(long step, const sim::PortSignal& data, const sim::PortSignal& reset) override {
    const size_t index = static_cast<size_t>(step - first_);
    const std::byte* from = input_ + index * stepBytes_;
    auto* to = static_cast<std::byte*>(data.data);
    if (asItLies_)
      sim::copySmall(to, from, stepBytes_);
    else
      copyToPort(layout_, from, to);
    if (resets_ != nullptr && reset.data != nullptr)
      std::memcpy(reset.data, resets_ + index * resetBytes_, resetBytes_);
    return true;
  }
  sim::HeldPort held() const override { return {input_, stepBytes_, true}; }

 private:
  const PortLayout& layout_;
  const std::byte* input_;
  const std::byte* resets_;
  size_t resetBytes_;
  long first_;
  size_t stepBytes_;
  bool asItLies_;
};

// Each step's output copied from the port into an array in C order.
class ArraySink : public sim::StepSink {
 public:
  ArraySink(const PortLayout& layout, std::byte* output, long first)
      : layout_(layout),
        output_(output),
        first_(first),
        stepBytes_(layout.stepBytes()),
        asItLies_(liesAsInThePort(layout)) {}
  void take(long step, const sim::PortSignal& port) override {
    const size_t index = static_cast<size_t>(step - first_);
    const auto* from = static_cast<const std::byte*>(port.data);
    std::byte* to = output_ + index * stepBytes_;
    if (asItLies_)
      sim::copySmall(to, from, stepBytes_);
    else
      copyFromPort(layout_, from, to);
  }
  sim::HeldPort held() const override { return {output_, stepBytes_, true}; }

 private:
  const PortLayout& layout_;
  std::byte* output_;
  long first_;
  size_t stepBytes_;
  bool asItLies_;
};

// Calls of this many input elements or more check their steps behind them,
// on a thread of their own where a core is spare: in a shorter one (of 10^5
// one-sample steps, or 10^4 of 64 channels, measured) the thread costs the
// steps more than the check it takes off them.
constexpr size_t ELEMENTS_WORTH_A_CHECK_THREAD = size_t{1} << 21;

// Outputs of this many bytes or more are made ready before the steps write
// them; below it the pages are few and may be shared with other objects.
constexpr size_t READIED_BYTES = size_t{1} << 20;
constexpr size_t HUGE_PAGE = size_t{2} << 20;

}  // namespace

// Makes the pages of a large output present and writable ahead of the step
// loop, on a thread of its own, so that the loop neither stops at each
// page's first touch nor waits for the system to clear it; its whole huge
// pages are asked for as such. Both are advice: a system without them
// leaves the pages to be touched as before. The pages at either end, which
// other objects may share, are left alone.
class ArraySession::OutputReadied {
 public:
  OutputReadied(std::byte* begin, size_t bytes) {
    if (bytes < READIED_BYTES) return;
    const auto start = reinterpret_cast<uintptr_t>(begin), end = start + bytes;
    const uintptr_t hugeStart = (start + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    const uintptr_t hugeEnd = end / HUGE_PAGE * HUGE_PAGE;
    if (hugeEnd > hugeStart)
      madvise(reinterpret_cast<void*>(hugeStart), hugeEnd - hugeStart, MADV_HUGEPAGE);
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t pageStart = (start + page - 1) / page * page, pageEnd = end / page * page;
    if (pageEnd <= pageStart) return;
    thread_ = sim::startWorkerThread([pageStart, pageEnd] {
      madvise(reinterpret_cast<void*>(pageStart), pageEnd - pageStart, MADV_POPULATE_WRITE);
    });
  }
  OutputReadied(const OutputReadied&) = delete;
  OutputReadied& operator=(const OutputReadied&) = delete;
  ~OutputReadied() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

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
  readied_.reset();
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
                       size_t steps, bool more) {
  const long first = session_->steps() + 1;
  ArrayFeed feed(input_, input, resetBytes_ > 0 ? resets : nullptr, resetBytes_, first);
  ArraySink sink(output_, output, first);
  try {
    sim::RunLimits limits{first - 1 + static_cast<long>(steps), nullptr, nullptr, behind_};
    limits.catchUp = !more;
    session_->run(feed, sink, limits);
  } catch (...) {
    abandon();
    throw;
  }
  if (!more) readied_.reset();
}

void ArraySession::endCall() {
  readied_.reset();
  session_->catchUpChecks();
}

void ArraySession::beginCall(std::byte* output, size_t steps) {
  readied_.reset();
  readied_ = std::make_unique<OutputReadied>(output, steps * output_.stepBytes());
  behind_ = steps * input_.elements() >= ELEMENTS_WORTH_A_CHECK_THREAD;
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
