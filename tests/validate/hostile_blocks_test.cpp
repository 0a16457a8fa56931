// plenvask-validate against blocks that turn on the process running them:
// they abort or loop at load, loop past alarms, stop themselves, fork (also
// out of the check's session), print, turn off interrupts, block every
// signal, and forge results. The report stays whole and well-formed, each in
// human lines and in JSON, the validator ends within a generous bound, and
// no process of a check outlives it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using plenvask::test::ProgramRun;
using plenvask::test::runProgram;
using plenvask::test::ScratchDir;

// Far beyond any case's own time: only a validator that hangs reaches it,
// and it then ends with timeout's status 124.
constexpr const char* BOUND_SECONDS = "120";

// The test's process is the reaper of its orphaned descendants, so that a
// process that outlived the validator becomes the test's child once the
// validator has ended.
void reapOrphans() {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
}

// The test's children, every one a process that outlived the validator
// (runProgram reaps its own): counted, killed and reaped.
int killStrays() {
  int strays = 0;
  for (bool found = true; found;) {
    found = false;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      std::ifstream children(task.path() / "children");
      for (pid_t pid = 0; children >> pid; found = true, ++strays) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  }
  return strays;
}

ProgramRun validateWithin(const std::string& block, std::vector<std::string> args, bool json) {
  const ScratchDir dir;
  args.insert(args.begin(), {BOUND_SECONDS, PLENVASK_VALIDATE_PATH, block});
  if (json) args.push_back("--json");
  reapOrphans();
  ProgramRun run = runProgram(TIMEOUT_PATH, args, dir);
  EXPECT_EQ(killStrays(), 0) << "processes outlived the validator";
  return run;
}

// One row feeds both tests below, so its expectations must hold for the text report and for the
// JSON one alike. The strings are plain parts of the output, not patterns.
struct HostileCase {
  const char* label;
  const char* fault;
  std::vector<std::string> args;
  // The validator's own exit status, which timeout passes on: 1 where a check fails, 0 in the one
  // row whose block only prints.
  int status;
  const char* check;     // the check the case is about
  const char* word;      // its status word
  const char* fragment;  // part of its detail
  // The counts cover the checks that were asked for: 0 + 1 + 11 for a run without --check, 1 + 1 +
  // 0 where a row names two.
  int passed, failed, skipped;
  const char* errorFragment = "";  // part of the validator's standard error
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside the type. Without it
// a failing case would be shown as the raw bytes of the struct.
void PrintTo(const HostileCase& hostile, std::ostream* out) {
  *out << hostile.label;
}

std::string blockPath(const HostileCase& hostile) {
  return std::string(TEST_BLOCK_DIR) + "/test_block_" + hostile.fault + ".so";
}

// Every line is a set header, a check line or the summary, and the summary
// is the one last line.
void expectWellFormedLines(const std::string& out, const HostileCase& hostile) {
  // regex_match compares the whole line, so a stray line that the block printed into the report,
  // such as "starting", fits none of the three shapes and fails.
  const std::regex lineShape(
      "parameters: .*|  (PASS|FAIL|SKIP) [a-z-]+(: .*)?|[0-9]+ passed, [0-9]+ failed, [0-9]+ "
      "skipped");
  std::istringstream lines(out);
  std::string line, last;
  int headers = 0;
  while (std::getline(lines, line)) {
    EXPECT_TRUE(std::regex_match(line, lineShape)) << line;
    // The bool counts as 0 or 1, so this adds up the header lines.
    headers += line.starts_with("parameters: ");
    last = line;
  }
  // No row gives a file of parameter sets, so one header is due. The JSON test asks the same of
  // parameterSets.
  EXPECT_EQ(headers, 1) << out;
  EXPECT_EQ(last, std::to_string(hostile.passed) + " passed, " + std::to_string(hostile.failed) +
                      " failed, " + std::to_string(hostile.skipped) + " skipped")
      << out;
}

class HostileBlocks : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileBlocks, GetAWholeReport) {
  const HostileCase& hostile = GetParam();
  const ProgramRun run = validateWithin(blockPath(hostile), hostile.args, false);
  EXPECT_EQ(run.status, hostile.status) << run.out << run.err;
  expectWellFormedLines(run.out, hostile);
  // The two leading spaces and the colon tie the match to the check's own line, as in "  FAIL
  // loading: ".
  const std::string start = std::string("  ") + hostile.word + " " + hostile.check + ": ";
  const size_t at = run.out.find(start);
  // This has to stop the test, since substr below throws when it starts at npos.
  ASSERT_NE(at, std::string::npos) << run.out;
  // Cuts the report down to this one line, so that the same words in another check's detail cannot
  // satisfy the fragment.
  const std::string line = run.out.substr(at, run.out.find('\n', at) - at);
  EXPECT_NE(line.find(hostile.fragment), std::string::npos) << line;
  EXPECT_NE(run.err.find(hostile.errorFragment), std::string::npos) << run.err;
}

TEST_P(HostileBlocks, GetValidJson) {
  const HostileCase& hostile = GetParam();
  const ProgramRun run = validateWithin(blockPath(hostile), hostile.args, true);
  EXPECT_EQ(run.status, hostile.status) << run.out << run.err;
  // accept reads the whole output and refuses anything before or after the document, so text
  // leaked by the block shows here. It also comes first because parse would throw on the same
  // input.
  ASSERT_TRUE(nlohmann::json::accept(run.out)) << run.out;
  const nlohmann::json report = nlohmann::json::parse(run.out);
  EXPECT_EQ(report["passed"], hostile.passed);
  EXPECT_EQ(report["failed"], hostile.failed);
  EXPECT_EQ(report["skipped"], hostile.skipped);
  // Guards the index 0 below.
  ASSERT_EQ(report["parameterSets"].size(), 1u) << run.out;
  const nlohmann::json& checks = report["parameterSets"][0]["checks"];
  // Looks the check up by name, so the order of the checks in the report does not matter.
  const auto found = std::find_if(checks.begin(), checks.end(), [&](const nlohmann::json& check) {
    return check["name"] == hostile.check;
  });
  ASSERT_NE(found, checks.end()) << run.out;
  std::string status = hostile.word;
  // The JSON report writes the status in lower case, so the row's "FAIL" is compared as "fail".
  for (char& letter : status) letter = static_cast<char>(std::tolower(letter));
  EXPECT_EQ((*found)["status"], status);
  // The explicit string type matters: find on the json value itself would look up a key instead of
  // searching the text.
  EXPECT_NE((*found)["detail"].get<std::string>().find(hostile.fragment), std::string::npos)
      << (*found)["detail"];
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileBlocks,
    testing::Values(
        HostileCase{"abortAtLoad",
                    "abort_at_load",
                    {},
                    1,
                    "loading",
                    "FAIL",
                    "loading the library crashed with signal 6 (Aborted)",
                    0,
                    1,
                    11},
        HostileCase{"loopAtLoad",
                    "loop_at_load",
                    {"--timeout", "1"},
                    1,
                    "loading",
                    "FAIL",
                    "loading the library did not finish within 1 s",
                    0,
                    1,
                    11},
        HostileCase{"loopPastAlarms",
                    "ignores_alarm",
                    {"--timeout", "1", "--check", "loading", "--check", "host-fields"},
                    1,
                    "host-fields",
                    "FAIL",
                    "the check's process did not finish within 1 s",
                    1,
                    1,
                    0},
        HostileCase{"stopItself",
                    "stops_itself",
                    {"--check", "loading", "--check", "host-fields"},
                    1,
                    "host-fields",
                    "FAIL",
                    "the check's process stopped on signal 19",
                    1,
                    1,
                    0},
        HostileCase{"forkASleeperHoldingThePipes",
                    "forks_sleeper",
                    {"--check", "loading", "--check", "host-fields"},
                    1,
                    "host-fields",
                    "FAIL",
                    "the block left 1 process behind in the check's process group (killed)",
                    1,
                    1,
                    0},
        HostileCase{"forkAndReturn",
                    "forks_and_returns",
                    {"--check", "host-fields"},
                    1,
                    "host-fields",
                    "FAIL",
                    "the block left 1 process behind",
                    0,
                    1,
                    0},
        HostileCase{"print",
                    "prints",
                    {"--check", "host-fields"},
                    0,
                    "host-fields",
                    "PASS",
                    "; the block wrote 640 bytes to standard output and 9 bytes to standard error",
                    1,
                    0,
                    0,
                    "the block's standard error in the check host-fields (parameters: "
                    "none):\nstarting\n"},
        // A daemon's double fork in each mdlStart: ten orders, ten starts.
        HostileCase{"escapeTheSessionAndForkAgain",
                    "escapes_session",
                    {"--check", "propagation-orders"},
                    1,
                    "propagation-orders",
                    "FAIL",
                    "the block left 10 processes behind outside the check's process group "
                    "(killed)",
                    0,
                    1,
                    0},
        HostileCase{"ignoreInterrupts",
                    "ignores_interrupts",
                    {"--check", "host-fields"},
                    1,
                    "host-fields",
                    "FAIL",
                    "flag 117 changed the action of SIGINT, SIGTERM",
                    0,
                    1,
                    0},
        HostileCase{
            "blockEverySignal",
            "blocks_signals",
            {"--check", "host-fields"},
            1,
            "host-fields",
            "FAIL",
            "flag 117 changed the signal mask (blocked SIGHUP, SIGINT, SIGQUIT and 57 more)",
            0,
            1,
            0},
        HostileCase{"forgeAPassIntoEveryDescriptor",
                    "forges_result",
                    {"--check", "loading", "--check", "host-fields"},
                    1,
                    "host-fields",
                    "FAIL",
                    "the check's process sent a forged or corrupt result; the block wrote 23 bytes "
                    "to standard output and 23 bytes to standard error",
                    0,
                    2,
                    0,
                    "+21:0every promise kept"}),
    [](const testing::TestParamInfo<HostileCase>& p) { return std::string(p.param.label); });

// An interrupt of the validator while a check runs, after the block's
// child escaped the check's group and session: the validator ends by the
// signal, and takes the escaped process with it.
TEST(HostileBlocks, AnInterruptEndsEveryProcessOfTheCheck) {
  const ScratchDir dir;
  reapOrphans();
  // timeout sends SIGTERM after 2 s, while the check spins in its first step.
  const ProgramRun run =
      runProgram(TIMEOUT_PATH,
                 {"2", PLENVASK_VALIDATE_PATH,
                  std::string(TEST_BLOCK_DIR) + "/test_block_escapes_and_spins.so", "--check",
                  "host-fields", "--timeout", "100"},
                 dir);
  EXPECT_EQ(run.status, 124) << run.out << run.err;
  EXPECT_EQ(run.out, "parameters: none\n");
  EXPECT_EQ(killStrays(), 0) << "processes outlived the validator";
}

// A descriptor the validator was started with is closed in each check's
// process: a block that writes into every descriptor it holds reaches only
// the check's own pipes.
TEST(HostileBlocks, HoldNoDescriptorTheValidatorWasGiven) {
  int given[2];
  ASSERT_EQ(pipe(given), 0);  // inherited: not closed on exec
  const ProgramRun run =
      validateWithin(std::string(TEST_BLOCK_DIR) + "/test_block_forges_result.so",
                     {"--check", "host-fields"}, false);
  close(given[1]);
  char byte = 0;
  EXPECT_EQ(read(given[0], &byte, 1), 0) << "the block wrote into the validator's descriptor";
  close(given[0]);
  EXPECT_EQ(run.status, 1) << run.out << run.err;
}

// A child the validator was started with (by a shell's exec) is not a
// check's: no check counts it, and it outlives the validator.
TEST(HostileBlocks, TheValidatorsOwnChildrenAreLeftAlone) {
  const ScratchDir dir;
  reapOrphans();
  const ProgramRun run =
      runProgram("/bin/sh",
                 {"-c", "sleep 60 & exec \"$0\" \"$1\" --check host-fields", PLENVASK_VALIDATE_PATH,
                  std::string(TEST_BLOCK_DIR) + "/test_block_none.so"},
                 dir);
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(killStrays(), 1) << "the shell's sleep ended with the validator";
}

}  // namespace
