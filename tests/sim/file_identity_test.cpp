// plenvask-sim refuses to run when two of its files are one file, however
// they are spelt, and leaves the files as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"

// Handed to posix_spawn so that the program runs with this process's environment.
extern char** environ;

namespace {

using plenvask::test::ProgramRun;
using plenvask::test::ScratchDir;

const std::string INPUT = "1\n2\n3\n4\n";

// How the second name of a file is made in the scratch directory.
enum class Alias { SameName, Spelling, HardLink, SymbolicLink };

// Names in args are relative to the scratch directory, where the program runs. The test makes "B"
// only for HardLink and SymbolicLink; with the other aliases the arguments themselves spell the
// file twice.
struct SameFileCase {
  const char* label;
  std::vector<std::string> args;  // "A" is the input file, "B" its alias
  Alias alias;
  std::string message;
};

void PrintTo(const SameFileCase& c, std::ostream* os) {
  *os << c.label;
}

class SameFile : public testing::TestWithParam<SameFileCase> {};

// Exit status 2 and an empty standard output show that the refusal comes before any step is run.
// Reading "A" back shows that it was not truncated either, as opening it for output would do.
TEST_P(SameFile, IsAUsageErrorAndTheFilesStayUntouched) {
  const SameFileCase& c = GetParam();
  const ScratchDir dir;
  dir.write("A", INPUT);
  const std::filesystem::path a = dir.path() / "A", b = dir.path() / "B";
  if (c.alias == Alias::HardLink) std::filesystem::create_hard_link(a, b);
  if (c.alias == Alias::SymbolicLink) std::filesystem::create_symlink(a, b);
  const ProgramRun run = plenvask::test::runProgram(PLENVASK_SIM_PATH, c.args, dir);
  EXPECT_EQ(run.err, "plenvask-sim: usage error: " + c.message + "\n" +
                         "Try 'plenvask-sim --help' for more information.\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(dir.read("A"), INPUT);
}

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
std::string caseName(const testing::TestParamInfo<SameFileCase>& tested) {
  return tested.param.label;
}

const std::string OUTPUT_OVER_INPUT = "--output cannot write the file that --input reads";

// The output defaults to standard output, so the message can name --output when only --input is
// given. In the last case new.txt does not exist yet, so its two spellings must be matched without
// an existing file to compare.
INSTANTIATE_TEST_SUITE_P(
    Program, SameFile,
    testing::Values(
        SameFileCase{"outputOverInput",
                     {"--input", "A", "--output", "A", "--running", "1"},
                     Alias::SameName,
                     OUTPUT_OVER_INPUT},
        SameFileCase{"outputOverInputSpeltWithItsDirectory",
                     {"--input", "A", "--output", "./A"},
                     Alias::SameName,
                     OUTPUT_OVER_INPUT},
        SameFileCase{"outputOverAHardLinkOfTheInput",
                     {"--input", "A", "--output", "B"},
                     Alias::HardLink,
                     OUTPUT_OVER_INPUT},
        SameFileCase{"outputOverASymbolicLinkToTheInput",
                     {"--input", "B", "--output", "A"},
                     Alias::SymbolicLink,
                     OUTPUT_OVER_INPUT},
        SameFileCase{
            "standardOutputIsTheInput", {"--input", ".stdout"}, Alias::SameName, OUTPUT_OVER_INPUT},
        SameFileCase{"codegenOverInput",
                     {"--input", "A", "--codegen", "A"},
                     Alias::SameName,
                     "--codegen cannot write the file that --input reads"},
        SameFileCase{"codegenOverReset",
                     {"--input", "-", "--running", "1", "--reset-port", "1", "--reset", "B",
                      "--codegen", "A"},
                     Alias::HardLink,
                     "--codegen cannot write the file that --reset reads"},
        SameFileCase{"inputAndResetOneFile",
                     {"--input", "A", "--running", "1", "--reset-port", "1", "--reset", "B"},
                     Alias::SymbolicLink,
                     "--input and --reset cannot read the same file"},
        SameFileCase{"outputAndCodegenOneNewFileSpeltTwoWays",
                     {"--input", "A", "--output", "./new.txt", "--codegen", "new.txt"},
                     Alias::SameName,
                     "--output and --codegen cannot write the same file"}),
    caseName);

// Runs plenvask-sim in dir with standard input from a pipe that holds text
// and whose other end is then closed.
ProgramRun runReadingAPipe(const std::vector<std::string>& args, const ScratchDir& dir,
                           const std::string& text) {
  int ends[2];
  // A default ProgramRun is returned when the pipe, the spawn or the wait fails; the caller's
  // checks on the message then fail.
  if (pipe(ends) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child performs these actions in the order they are added, so the read end becomes
  // descriptor 0 before its original number is closed.
  posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  // The child must not keep the write end: while it held one, reading standard input would never
  // reach the end.
  posix_spawn_file_actions_addclose(&actions, ends[1]);
  const std::string out = (dir.path() / ".stdout").string();
  const std::string err = (dir.path() / ".stderr").string();
  // Both opens are added before the change of directory, so the paths resolve from this process's
  // directory even if dir.path() is relative.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
  std::vector<std::string> argvText = {PLENVASK_SIM_PATH};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of argvText, which must stay unchanged until the spawn has
  // returned.
  for (std::string& arg : argvText) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, PLENVASK_SIM_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the read end still open here, a write after the program has ended would not fail with
  // EPIPE.
  close(ends[0]);
  // The program may refuse its options and end before it reads: the write
  // then fails with EPIPE instead of ending this process.
  struct sigaction ignore {
  }, previous{};
  // Set only after the spawn, because an ignored signal stays ignored across exec and the program
  // would inherit that.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  // On any other write error the program is killed, so that the wait below still ends.
  if (spawned == 0 && ::write(ends[1], text.data(), text.size()) < 0 && errno != EPIPE)
    kill(pid, SIGKILL);
  // Closing the last write end gives the program its end of input. It has to come before waitpid,
  // or a program that reads to the end and this process would wait for each other.
  close(ends[1]);
  sigaction(SIGPIPE, &previous, nullptr);
  ProgramRun run;
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid) return run;
  // A program ended by a signal gets status -1, which cannot be mistaken for an exit status.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = dir.read(".stdout");
  run.err = dir.read(".stderr");
  return run;
}

// As in SameFileCase, message is only the part between the program's prefix and the "Try" line.
struct SamePipeCase {
  const char* label;
  std::vector<std::string> args;  // standard input is a pipe; "fifo" a FIFO that holds steps
  std::string message;
};

void PrintTo(const SamePipeCase& c, std::ostream* os) {
  *os << c.label;
}

class SamePipe : public testing::TestWithParam<SamePipeCase> {};

// A step limit ends the run that reads its own output, should it start.
TEST_P(SamePipe, IsAUsageError) {
  const SamePipeCase& c = GetParam();
  const ScratchDir dir;
  const std::string fifo = (dir.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Held open for writing, so that the FIFO opens for reading at once.
  const int held = open(fifo.c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  // Two steps wait in the FIFO. As held also counts as a writer, a reader never sees its end, so a
  // run that is wrongly started needs --steps 2 to stop after these.
  ASSERT_EQ(::write(held, "1\n2\n", 4), 4);
  const ProgramRun run = runReadingAPipe(c.args, dir, INPUT);
  close(held);
  EXPECT_EQ(run.err, "plenvask-sim: usage error: " + c.message + "\n" +
                         "Try 'plenvask-sim --help' for more information.\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
}

// /dev/stdin and /proc/self/fd/0 both lead to the pipe on descriptor 0, which has no path of its
// own in the scratch directory, so comparing names could not find these matches.
INSTANTIATE_TEST_SUITE_P(
    Program, SamePipe,
    testing::Values(SamePipeCase{"outputIsStandardInputByName",
                                 {"--input", "-", "--output", "/dev/stdin", "--steps", "1000"},
                                 OUTPUT_OVER_INPUT},
                    SamePipeCase{"outputIsStandardInputByItsDescriptor",
                                 {"--input", "-", "--output", "/proc/self/fd/0", "--steps", "1000"},
                                 OUTPUT_OVER_INPUT},
                    SamePipeCase{"outputIsTheFifoThatTheInputReads",
                                 {"--input", "fifo", "--output", "fifo", "--steps", "2"},
                                 OUTPUT_OVER_INPUT},
                    SamePipeCase{"resetReadsThePipeOfTheInput",
                                 {"--input", "-", "--running", "1", "--reset-port", "1", "--reset",
                                  "/dev/stdin", "--steps", "2"},
                                 "--input and --reset cannot read the same file"}),
    [](const testing::TestParamInfo<SamePipeCase>& tested) { return tested.param.label; });

// Unlike a regular file, which the last SameFile case refuses for the same two options, a FIFO may
// take both outputs. The record must arrive first and the step line after it.
TEST(SamePipe, OutputAndCodegenMayBothWriteIt) {
  const ScratchDir dir;
  dir.write("in.txt", "1 2\n");
  const std::string fifo = (dir.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Held open for reading, so that the program's opens do not wait; what it
  // writes fits in the FIFO's buffer.
  const int held = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(held, 0);
  const ProgramRun run = plenvask::test::runProgram(
      PLENVASK_SIM_PATH, {"--input", "in.txt", "--codegen", "fifo", "--output", "./fifo"}, dir);
  std::string written;
  char buffer[4096];
  // held is itself a writer, so an empty FIFO gives no end of file. O_NONBLOCK makes read return
  // -1 instead of waiting, and that ends the loop.
  for (ssize_t count; (count = read(held, buffer, sizeof buffer)) > 0;)
    written.append(buffer, static_cast<size_t>(count));
  close(held);
  EXPECT_EQ(run.status, 0) << run.err;
  // The step 1 2 has mean 1.5 and squared deviations 0.25 + 0.25; divided by n - 1 = 1 this gives
  // the 0.5 of the last line.
  EXPECT_EQ(written,
            "SFcnParamSettings {\n  Fcn 0\n  isRunning \"No\"\n  isRstPort \"No\"\n}\n0.5\n");
}

// Without --output the step lines go to standard output, and "-" sends the record there too, so
// the two share one stream without being refused.
TEST(SameFile, OutputAndCodegenMayBothGoToStandardOutput) {
  const ScratchDir dir;
  dir.write("in.txt", "1 2\n");
  const ProgramRun run =
      plenvask::test::runProgram(PLENVASK_SIM_PATH, {"--input", "in.txt", "--codegen", "-"}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("SFcnParamSettings {"), std::string::npos);
  // The last four characters are the single step's line, so the record does not follow it.
  EXPECT_EQ(run.out.substr(run.out.size() - 4), "0.5\n");
}

}  // namespace
