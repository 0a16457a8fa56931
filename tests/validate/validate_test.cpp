// plenvask-validate as a block author runs it: melquarvent and the test
// block pass every check, and each check fails on the test block built with
// the fault it exists to catch.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using plenvask::test::ProgramRun;
using plenvask::test::runProgram;
using plenvask::test::ScratchDir;

// The scratch directory is made and destroyed inside this call, so a caller cannot put files in
// it. Tests whose program needs a file of their own, such as broken.so, make their own ScratchDir
// and call runProgram directly.
ProgramRun validate(const std::vector<std::string>& args) {
  const ScratchDir dir;
  return runProgram(PLENVASK_VALIDATE_PATH, args, dir);
}

// The argument is a part of a file name: "none" gives TEST_BLOCK_DIR/test_block_none.so, the build
// expected to pass, and a fault's name gives the build with that fault. A fault string in the
// tables below must therefore match the built library's name exactly.
std::string testBlock(const std::string& fault) {
  return std::string(TEST_BLOCK_DIR) + "/test_block_" + fault + ".so";
}

// One signal a block is checked with, by its options.
struct SignalCase {
  const char* label;
  // Appended after the block and its parameter options; an empty list leaves the validator on its
  // default signal.
  std::vector<std::string> args;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of SignalCase. Failure messages then show the label instead of the struct's raw bytes.
void PrintTo(const SignalCase& signal, std::ostream* out) {
  *out << signal.label;
}

class MelquarventParameterSets : public testing::TestWithParam<SignalCase> {};

// Each set also against the portable-kernels build, which must give the same bits.
TEST_P(MelquarventParameterSets, PassEveryCheck) {
  std::vector<std::string> args = {MELQUARVENT_MODULE_PATH, "--params-set", MELQUARVENT_PARAMS,
                                   "--compare-block", MELQUARVENT_PORTABLE_MODULE_PATH};
  // The signal options go last, so one common command line serves all the signal cases.
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const ProgramRun run = validate(args);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out.find("FAIL"), std::string::npos) << run.out;
  // The path macro is joined to the text around it as adjacent string literals, so the build must
  // define it as a quoted string. The closing newline requires the line to end with that path. One
  // such line is enough here; the count below covers the other parameter sets.
  EXPECT_NE(
      run.out.find(
          "PASS determinism: the same bits twice and from " MELQUARVENT_PORTABLE_MODULE_PATH "\n"),
      std::string::npos)
      << run.out;
  // The totals are summed over the parameter sets: a set has 12 checks, as the single-set run
  // below shows, so 96 results are 8 sets. A build that counts no allocations skips one check in
  // each set, giving 8 × 11 = 88 passed and 8 skipped. Adding a check or a parameter set changes
  // these numbers.
  EXPECT_NE(run.out.find(VALIDATE_COUNTS_ALLOCATIONS ? "96 passed, 0 failed, 0 skipped\n"
                                                     : "88 passed, 0 failed, 8 skipped\n"),
            std::string::npos)
      << run.out;
}

// The last argument turns the label into the test's name, as in
// Signals/MelquarventParameterSets.PassEveryCheck/matrix. GoogleTest accepts only letters, digits
// and underscores there and refuses duplicates, so labels have no spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(
    Signals, MelquarventParameterSets,
    testing::Values(SignalCase{"matrix", {}},
                    SignalCase{"framesComplex", {"--frames", "--complex", "--dims", "6,2"}},
                    SignalCase{"singleVector", {"--data-type", "single", "--dims", "5"}},
                    SignalCase{"signalFile",
                               {"--input", EXAMPLES_DIR "/noisy-sine.txt", "--dims", "1"}}),
    [](const testing::TestParamInfo<SignalCase>& p) { return std::string(p.param.label); });

// Without a parameter option a block the host has a profile of runs on
// its profile's defaults: melquarvent's three zeros.
TEST(Validate, ABlockWithAProfileRunsOnItsDefaults) {
  const ProgramRun run = validate({MELQUARVENT_MODULE_PATH});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // The text up to the first newline is compared whole, so a further parameter or a different
  // spacing fails too.
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "parameters: 0, 0, 0");
  EXPECT_NE(run.out.find(VALIDATE_COUNTS_ALLOCATIONS ? "12 passed, 0 failed, 0 skipped\n"
                                                     : "11 passed, 0 failed, 1 skipped\n"),
            std::string::npos)
      << run.out;
}

TEST(TestBlock, PassesEveryCheck) {
  // No totals are compared, so a check that is skipped in a sanitizer build does not fail this
  // test.
  const ProgramRun run = validate({testBlock("none")});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out.find("FAIL"), std::string::npos) << run.out;
}

// A fault, the check that must catch it, and what its reason says.
struct FaultCase {
  const char* fault;
  // Used twice: as the value of --check and to find the check's line in the report, so it must be
  // the name exactly as the validator prints it.
  const char* check;
  const char* reason;                  // part of the reason
  const char* sanitizedReason;         // the same in a sanitizer build, where it differs
  // When set, the test is skipped in a build that counts no allocations, so sanitizedReason is not
  // consulted for that case.
  bool needsCounting = false;          // only a counting build can find it
  std::vector<std::string> args = {};  // further options
};

void PrintTo(const FaultCase& fault, std::ostream* out) {
  *out << fault.fault;
}

class Faults : public testing::TestWithParam<FaultCase> {};

TEST_P(Faults, FailTheirCheck) {
  const FaultCase& fault = GetParam();
  // Skipped before the validator is run, since the fault cannot be found in such a build and the
  // expected status 1 would not come.
  if (fault.needsCounting && !VALIDATE_COUNTS_ALLOCATIONS)
    GTEST_SKIP() << "a sanitizer build counts no allocations";
  // Only the one check is requested, so the summary at the end can be exact, and a failure of some
  // other check cannot stand in for the expected one.
  std::vector<std::string> args = {testBlock(fault.fault), "--check", fault.check};
  args.insert(args.end(), fault.args.begin(), fault.args.end());
  const ProgramRun run = validate(args);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  const std::string line = std::string("FAIL ") + fault.check + ": ";
  const size_t at = run.out.find(line);
  ASSERT_NE(at, std::string::npos) << run.out;
  // Cuts out the check's own line, so that the expected text cannot be matched elsewhere in the
  // report. If no newline follows, the length becomes very large and substr stops at the end of
  // the output.
  const std::string reason = run.out.substr(at, run.out.find('\n', at) - at);
  const char* expected = VALIDATE_COUNTS_ALLOCATIONS ? fault.reason : fault.sanitizedReason;
  EXPECT_NE(reason.find(expected), std::string::npos) << reason;
  // One failure and nothing else shows that --check kept the run to the named check on a single
  // parameter set.
  EXPECT_NE(run.out.find("0 passed, 1 failed, 0 skipped"), std::string::npos) << run.out;
}

// The fault is also the test's name, so a fault can have only one row. Members are set by
// position: a row with further options must spell out needsCounting first, as isa_dependent does
// with false. Where both reasons are given, the sanitized one may be a shorter part of the same
// text.
INSTANTIATE_TEST_SUITE_P(
    Cases, Faults,
    testing::Values(
        FaultCase{"extra_export", "loading", "besides kobFunction: kobHelperVersion",
                  "besides kobFunction: kobHelperVersion"},
        FaultCase{"no_name_check", "loading", "is accepted by the initialisation call",
                  "is accepted by the initialisation call"},
        FaultCase{"no_parameter_check", "host-order",
                  "plenvask-sim stops: the block refused flag 112 (mdlCheckParameters), whose "
                  "slot it left empty: Invalid flag.",
                  "the block refused flag 112 (mdlCheckParameters), whose slot it left empty"},
        FaultCase{"bad_sizes", "initialisation", "returned 37 sizes elements instead of 38",
                  "returned 37 sizes elements instead of 38"},
        FaultCase{"host_field", "host-fields", "flag 104 changed the host field hostStepCount",
                  "flag 104 changed the host field hostStepCount"},
        FaultCase{"stack_message", "messages", "is not in the block's read-only data",
                  "is not in the block's read-only data"},
        FaultCase{"order_dependent", "propagation-orders",
                  "in the backward order (input 0 frame attribute, output 0 dimensions, output 0 "
                  "data type",
                  "in the backward order"},
        FaultCase{"sticky_refusal", "refusals",
                  "uint8 on the data input was refused (\"Only double-precision signals are "
                  "taken.\"); after the fresh proposal output step 1, element 0: 0 instead of -7.5",
                  "after the fresh proposal output step 1, element 0: 0 instead of -7.5"},
        FaultCase{"global_state", "isolation", "interleaved with another instance",
                  "interleaved with another instance"},
        FaultCase{"isa_dependent",
                  "determinism",
                  "portable/test_block_isa_dependent.so: output step 1, element 0",
                  "portable/test_block_isa_dependent.so: output step 1, element 0",
                  false,
                  {"--compare-block", TEST_BLOCK_DIR "/portable/test_block_isa_dependent.so"}},
        FaultCase{"step_allocation", "step-allocation",
                  "output step 1 allocated 1 time; 32 allocations in 32 steps", "", true},
        FaultCase{"finish_leaks", "finish",
                  "finishing after mdlStart left 1 block that the block allocated and nobody frees",
                  "LeakSanitizer found blocks that nobody frees"},
        FaultCase{"finish_frees_host", "finish",
                  "finishing after mdlStart, the block freed 1 of the host's blocks",
                  "the check's process"}),
    [](const testing::TestParamInfo<FaultCase>& p) { return std::string(p.param.fault); });

// What the validator passes runs in plenvask-sim; a block that leaves the
// slot of a flag the host sends empty fails host-order, and plenvask-sim
// names the flag and the call it stops at.
struct HostRunCase {
  const char* label;
  const char* fault;
  // Expected of both programs: the simulator's run and the validator's host-order check must end
  // with the same status.
  int status;
  // Compared whole, as is err, so any additional output from the simulator fails the case.
  const char* out;
  const char* err;
};

void PrintTo(const HostRunCase& c, std::ostream* out) {
  *out << c.label;
}

class HostRun : public testing::TestWithParam<HostRunCase> {};

TEST_P(HostRun, AgreesWithTheValidator) {
  const HostRunCase& c = GetParam();
  const ScratchDir dir;
  // The block without a fault answers with the running sum: 1, then 1 + 2 = 3, then 3 + 4 = 7,
  // which is the expected output "1\n3\n7\n". The file is passed by its relative name, so the
  // simulator has to run with dir as its working directory.
  dir.write("in.txt", "1\n2\n4\n");
  const ProgramRun run =
      runProgram(PLENVASK_SIM_PATH, {"--block", testBlock(c.fault), "--input", "in.txt"}, dir);
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  const ProgramRun validated = validate({testBlock(c.fault), "--check", "host-order"});
  EXPECT_EQ(validated.status, c.status) << validated.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostRun,
    testing::Values(HostRunCase{"blockThatAnswersEveryFlag", "none", 0, "1\n3\n7\n", ""},
                    HostRunCase{"blockWithoutParameterCheck", "no_parameter_check", 1, "",
                                "plenvask-sim: error: the block refused flag 112 "
                                "(mdlCheckParameters), whose slot it left empty: Invalid flag.\n"}),
    [](const testing::TestParamInfo<HostRunCase>& p) { return std::string(p.param.label); });

// The determinism check beside other builds: without one it compares two
// runs only, so the block whose other build differs passes; a build that
// does not load fails the check.
struct CompareCase {
  const char* label;
  // A full path made by testBlock, unlike the bare fault name in the tables above.
  std::string block;
  std::vector<std::string> args;
  int status;
  // The passing case includes the newline and so fixes the line's end; the failing case stops at
  // the colon, because the loader's own message follows.
  const char* line;  // the start of the check's line
};

void PrintTo(const CompareCase& c, std::ostream* out) {
  *out << c.label;
}

class CompareBlock : public testing::TestWithParam<CompareCase> {};

TEST_P(CompareBlock, DecidesTheDeterminismCheck) {
  const CompareCase& c = GetParam();
  const ScratchDir dir;
  // Written for each case, though only otherBuildThatDoesNotLoad names it. Plain text is no ELF
  // file, so the loader rejects it.
  dir.write("broken.so", "not a library\n");
  std::vector<std::string> args = {c.block, "--check", "determinism"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const ProgramRun run = runProgram(PLENVASK_VALIDATE_PATH, args, dir);
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  EXPECT_NE(run.out.find(c.line), std::string::npos) << run.out << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompareBlock,
    testing::Values(CompareCase{"withoutOtherBuild",
                                testBlock("isa_dependent"),
                                {},
                                0,
                                "PASS determinism: the same bits twice; no other build to "
                                "compare with\n"},
                    CompareCase{"otherBuildThatDoesNotLoad",
                                testBlock("none"),
                                {"--compare-block", "broken.so"},
                                1,
                                "FAIL determinism: the build to compare with does not load: "}),
    [](const testing::TestParamInfo<CompareCase>& p) { return std::string(p.param.label); });

TEST(Validate, ABlockThatCrashesFailsThatCheckAndTheOthersStillRun) {
  // The second check is there to show that a crash is confined: loading must still report its pass
  // although determinism's process dies.
  const ProgramRun run =
      validate({testBlock("crash_in_step"), "--check", "determinism", "--check", "loading"});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.out.find("PASS loading"), std::string::npos) << run.out;
  // Signal 6 is SIGABRT on Linux; the crash is reported as the check's failure, and the validator
  // itself still exits with status 1.
  EXPECT_NE(run.out.find("FAIL determinism: the check's process crashed with signal 6"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("1 passed, 1 failed, 0 skipped"), std::string::npos) << run.out;
}

TEST(Validate, JsonReportsEachCheckAndTheCounts) {
  const ProgramRun run =
      validate({testBlock("none"), "--json", "--check", "loading", "--check", "timing"});
  // An assertion that ends the test, since the text searches below mean little if the run failed.
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // These searches depend on the exact layout, with one space after the colon.
  // HostileBlocks.GetValidJson parses the report instead.
  EXPECT_NE(run.out.find("\"name\": \"loading\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"status\": \"pass\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"passed\": 2"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"failed\": 0"), std::string::npos) << run.out;
  // A check that was not requested must be absent from the report, not listed as skipped.
  EXPECT_EQ(run.out.find("initialisation"), std::string::npos) << run.out;
}

TEST(Validate, ListsEveryCheckWithALine) {
  const ProgramRun run = validate({"--list"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The two spaces after the name require it to stand as a column entry, so a mention inside
  // another check's description does not count.
  for (const char* name :
       {"loading", "initialisation", "host-fields", "messages", "propagation-orders", "refusals",
        "isolation", "determinism", "step-allocation", "finish", "timing"})
    EXPECT_NE(run.out.find(std::string(name) + "  "), std::string::npos) << name;
}

TEST(Validate, ALibraryThatDoesNotLoadFailsLoadingAndSkipsTheRest) {
  const ScratchDir dir;
  const std::string notALibrary = dir.write("broken.so", "not a library\n");
  const ProgramRun run = runProgram(PLENVASK_VALIDATE_PATH, {notALibrary}, dir);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.out.find("FAIL loading: dlopen with RTLD_NOW fails"), std::string::npos) << run.out;
  // Loading fails and the other 11 of the 12 checks are skipped. The numbers are the same in both
  // builds, because the allocation check is skipped here either way.
  EXPECT_NE(run.out.find("0 passed, 1 failed, 11 skipped"), std::string::npos) << run.out;
}

#ifdef VALIDATE_MAN_PAGE
TEST(Validate, HasAManualPageMadeFromItsHelp) {
  // A file that cannot be opened gives an empty text, and both searches below then fail.
  std::ifstream in(VALIDATE_MAN_PAGE);
  // The parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(".TH PLENVASK-VALIDATE"), std::string::npos);
  // The C++ literal stands for params\-set: in roff source a hyphen that must print as a minus
  // sign is written with a backslash.
  EXPECT_NE(text.find("params\\-set"), std::string::npos);
}
#endif

}  // namespace
