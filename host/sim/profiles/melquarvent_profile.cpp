// melquarvent's dialog parameters by name, and its checks: one sample per
// column, a reset port without running mode, and the accuracy check of its
// one-pass sums.
#include "sim/profiles/accuracy_report.h"
#include "sim/profiles/block_profile.h"

namespace plenvask::sim {

namespace {

// Turns the block's positional parameter values and the facts of a run into the texts users read
// and the accuracy check that watches the run. Three indexes tie it together: they pick a value
// out of the numeric parameters and also the matching entry of the named list, so both must keep
// the same order. Setup warnings judge the parameters and dimensions, and closing notes explain a
// result that was reduced along rows. Advice that names a setting takes its wording from the
// Spelling passed in. The profile object holds no state that changes, so one shared instance
// serves every caller.
constexpr size_t FCN = 0, RUNNING = 1, RESET_PORT = 2;

// A value missing from the end of the list reads as 0, the default of all three parameters: {1}
// means standard deviation, not running, no reset port.
double param(const std::vector<double>& params, size_t index) {
  return index < params.size() ? params[index] : 0.0;
}

double param(const ProfileFacts& facts, size_t index) {
  return param(facts.params, index);
}

// A sample-based input that is not a full matrix is one column of all its
// elements: a table's row, or a 2-D array's, reduced to one value, where
// most users of a table mean its columns.
bool rowReduced(const ProfileFacts& facts) {
  const kit::Dims& dims = facts.dims;
  // The number of dimensions is tested first, so the two sizes are read only for a 2-D signal. A 3
  // x 4 input is a full matrix; 1 x 5 is not, and its 5 elements become one column.
  const bool fullMatrix = dims.numDims == 2 && dims.dims[0] > 1 && dims.dims[1] > 1;
  // Frames are left out because their columns are already channels, and a width of 1 because there
  // is no row to mistake for a column.
  return !facts.frames && !fullMatrix && dims.width > 1;
}

class MelquarventProfile : public BlockProfile {
 public:
  const std::string& name() const override { return name_; }
  const std::vector<NamedParam>& namedParams() const override { return params_; }

  // Any nonzero value counts as set, so {1, 1} gives "running standard deviation" and an empty
  // list gives "variance".
  std::string outputLabel(const std::vector<double>& params) const override {
    const std::string statistic = param(params, FCN) != 0.0 ? "standard deviation" : "variance";
    return param(params, RUNNING) != 0.0 ? "running " + statistic : statistic;
  }

  ProfileHelp help() const override {
    // Adjacent literals join into one string, so only the commas separate the fields of the
    // result; a comma added or lost inside a text would shift the later fields.
    return {" (here 0 or 1)",
            "The two common jobs:\n"
            "  plenvask-sim --input data.csv --header --running 1 --last\n"
            "      the variance of each column of a file, over all its rows\n"
            "  plenvask-sim --input data.csv --header --columns 2 --running 1 --fcn std\n"
            "      the running standard deviation of one CSV column (the 2nd), at every row\n"
            "  (without --running 1 each row, one step, is reduced to one value)\n",
            "Examples:\n"
            "  printf '1 2 3 4\\n2 4 4 4\\n' | plenvask-sim --input -\n"
            "      the variance of each of two steps (rows) of four values\n"
            "  plenvask-sim --input in.txt --running 1 --reset-port 1 --reset reset.txt\n"
            "      the running variance of in.txt, restarted where reset.txt is not 0\n"
            "  plenvask-sim --input day2.txt --resume day1.state --save-state day2.state\n"
            "      continues the run that saved day1.state over day2.txt, and saves its end\n"
            "  plenvask-sim --describe --dims 3 --running 1\n"
            "      the block's ports and work vectors, as JSON\n"
            "\n",
            "Accuracy:\n"
            "  The block's one-pass sums lose digits where the data's mean is large against\n"
            "  its spread, or over many samples in single precision; the accuracy check\n"
            "  warns at the first output that lost them. Subtract a value near the mean\n"
            "  before the block, or run in double precision (--double); --no-accuracy-check\n"
            "  turns the check off.\n"
            "\n"};
  }

  std::string resetInputSetting(const Spelling& spelling) const override {
    return "in running mode with " + spelling.param(params_[RESET_PORT], "1");
  }

  std::vector<std::string> setupWarnings(const ProfileFacts& facts,
                                         const Spelling& spelling) const override {
    const kit::Dims& dims = facts.dims;
    // A frame of 1 x 4 counts too: it has four columns, but each gets a single sample per step.
    const bool oneSamplePerColumn =
        dims.width == 1 || (facts.frames && dims.numDims == 2 && dims.dims[0] == 1);
    const bool running = param(facts, RUNNING) != 0.0;
    const std::string runningSetting = spelling.param(params_[RUNNING], "1");
    std::vector<std::string> warnings;
    if (!running && oneSamplePerColumn)
      warnings.push_back(
          "every step has one sample per column, so its variance is 0; the statistic across "
          "steps is " +
          runningSetting);
    // Tested apart from the warning above, so a non-running scalar input with reset_port 1 gets
    // both, in this order.
    if (param(facts, RESET_PORT) == 1.0 && !running)
      warnings.push_back(spelling.param(params_[RESET_PORT], "1") + " without " + runningSetting +
                         ": the block then has no reset input");
    return warnings;
  }

  std::vector<std::string> closingNotes(const ProfileFacts& facts,
                                        const Spelling& spelling) const override {
    // Running mode already gives statistics across steps, so the note is only for non-running
    // input reduced along its rows.
    if (param(facts, RUNNING) != 0.0 || !rowReduced(facts)) return {};
    const std::string statistic = param(facts, FCN) != 0.0 ? "standard deviation" : "variance";
    return {"non-running mode gave the " + statistic + " of each step's " +
            std::to_string(facts.dims.width) + " values, one row of the input each; for each " +
            "column's " + statistic + " over all rows, give " +
            spelling.overAllSteps(spelling.param(params_[RUNNING], "1"))};
  }

  std::unique_ptr<StepCheck> accuracyCheck(const ProfileFacts& facts, const Spelling& spelling,
                                           WarningSink warnings) const override {
    AccuracySetup setup;
    setup.running = param(facts, RUNNING) != 0.0;
    setup.standardDeviation = param(facts, FCN) != 0.0;
    setup.frames = facts.frames;
    setup.complex = facts.complex;
    setup.single = facts.single;
    setup.dims = facts.dims;
    // The two spelled settings go along so that the report can name them, and the warning sink is
    // moved into the check, which the caller then owns.
    return std::make_unique<AccuracyReport>(setup, facts.output,
                                            spelling.setting("--no-accuracy-check", ""),
                                            spelling.setting("--double", ""), std::move(warnings));
  }

 private:
  std::string name_ = "melquarvent";
  // Entries must stay in the order of the index constants: params_[RUNNING] is looked up by
  // position, while the third field of each entry repeats that index.
  std::vector<NamedParam> params_ = {
      {"--fcn",
       "statistic",
       FCN,
       "0 or var: variance, 1 or std: standard deviation (default 0)",
       {{"var", 0.0}, {"std", 1.0}},
       "0 (variance) or 1 (standard deviation)"},
      {"--running",
       "running",
       RUNNING,
       "0 non-running, 1 running (default 0)",
       {},
       "0 (non-running) or 1 (running)"},
      {"--reset-port",
       "reset_port",
       RESET_PORT,
       "1 gives the block a reset input in running mode (default 0)",
       {},
       "0 (no reset input) or 1 (a reset input in running mode)"},
  };
};

}  // namespace

// Registered in block_profile.cpp.
const BlockProfile& melquarventProfile() {
  // Built on the first call, once even when threads race, and the reference stays valid until the
  // program's static objects are destroyed.
  static const MelquarventProfile profile;
  return profile;
}

}  // namespace plenvask::sim
