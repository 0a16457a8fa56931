// Fuzz target: the dialog parameter check (flag 112). Random parameter arrays
// of every class, shape, complexity and sparsity, holding any bit pattern,
// against the rule: the check passes exactly when every parameter is a 1 x 1
// real full double equal to 0 or 1; otherwise the message is that of the
// first bad parameter in the order Fcn, reset flag, running flag.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "block/block_methods.h"
#include "entry/plenvask.h"
#include "fuzz_arrays.h"
#include "fuzz_support.h"
#include "kit/block_host.h"

namespace {

using fuzzsupport::Input;
using fuzzsupport::require;
using plenvask::kit::Array;
using plenvask::kit::BlockHost;

constexpr const char* BAD_FCN =
    "Fcn parameter must be 0 (variance) or 1 (standard deviation) only.";
constexpr const char* BAD_RESET = "Reset inport flag must be 0 or 1.";
constexpr const char* BAD_RUNNING = "Parameter must be 0 (non-running) or 1 (running) only.";
constexpr const char* EARLIER = "an earlier failure";

// A parameter array as the fuzzer built it, with what the rule needs to know.
struct Param {
  Array array;
  bool valid = false;
  std::string description;
};

Param drawParam(Input& in) {
  Param p;
  p.array = fuzzsupport::drawArray(in);
  double value = 0.0;
  p.valid =
      fuzzsupport::realFullDoubleScalar(p.array.get(), &value) && (value == 0.0 || value == 1.0);
  p.description = fuzzsupport::describeArray(p.array.get());
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  // The host passes the three parameters; now and then fewer or more, which
  // the check treats as missing or ignores.
  const int count = in.range<int>(0, 7) == 0 ? in.range<int>(0, 4) : 3;
  std::vector<Param> params;
  for (int i = 0; i < count; ++i) params.push_back(drawParam(in));
  const bool earlier = in.flag();

  BlockHost host(kobFunction);
  std::vector<Array> arrays;
  for (Param& p : params) arrays.push_back(std::move(p.array));
  host.setParams(std::move(arrays));
  host.record()->mdlCheckParameters = mdlCheckParameters;
  if (earlier) host.record()->errorMessage = EARLIER;

  const plenvask::kit::CallOutcome outcome = host.call(112);

  const auto valid = [&](int index) { return index < count && params[index].valid; };
  const char* want = earlier ? EARLIER : nullptr;
  if (!valid(0))
    want = BAD_FCN;
  else if (!valid(2))
    want = BAD_RESET;
  else if (!valid(1))
    want = BAD_RUNNING;

  std::string detail = "count " + std::to_string(count);
  for (const Param& p : params) detail += "; " + p.description;
  require(!outcome.raised, "the check never raises the host's error", detail);
  require(outcome.warnings.empty(), "the check issues no warning", detail);
  require(fuzzsupport::sameText(host.errorMessage(), want), "message of the first bad parameter",
          detail + ": got \"" + fuzzsupport::textOr(host.errorMessage()) + "\", want \"" +
              fuzzsupport::textOr(want) + "\"");
  return 0;
}
