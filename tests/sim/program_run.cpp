/*
 * Creates a temporary directory for a test and runs a program in it to the end. Input and both
 * output streams go through files there instead of pipes, so the parent can wait first and read
 * afterwards without a full pipe blocking the child. The ScratchDir has to outlive the run,
 * because its destructor deletes everything inside.
 */
#include "program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace plenvask::test {

ScratchDir::ScratchDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "plenvask-sim-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a scratch directory");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::write(const std::string& name, const std::string& content) const {
  const std::filesystem::path file = path_ / name;
  // The temporary stream closes at the end of this statement, so the content is flushed before a
  // program reads it.
  std::ofstream(file, std::ios::binary) << content;
  return file.string();
}

std::string ScratchDir::read(const std::string& name) const {
  // A missing file reads as an empty string, the same as an empty one.
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const ScratchDir& dir, const std::string& stdinText) {
  const std::string in = dir.write(".stdin", stdinText);
  const std::string out = (dir.path() / ".stdout").string();
  const std::string err = (dir.path() / ".stderr").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File names in args and in the program's messages are relative to dir.
  posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
  std::vector<std::string> argvText = {program};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argvText) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ProgramRun run;
  if (spawned != 0) throw std::runtime_error("cannot run " + program);
  int status = 0;
  waitpid(pid, &status, 0);
  // A run killed by a signal gets -1, which no exit status (0 to 255) can equal.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = dir.read(".stdout");
  run.err = dir.read(".stderr");
  return run;
}

}  // namespace plenvask::test
