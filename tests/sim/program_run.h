// Runs plenvask-sim as a separate process, as a user runs it, in a scratch
// directory of its own.
#ifndef PLENVASK_TESTS_SIM_PROGRAM_RUN_H
#define PLENVASK_TESTS_SIM_PROGRAM_RUN_H

#include <filesystem>
#include <string>
#include <vector>

namespace plenvask::test {

struct ProgramRun {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string out, err;
};

class ScratchDir {
 public:
  ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir();

  const std::filesystem::path& path() const { return path_; }
  // Writes a file in the directory and returns its path.
  std::string write(const std::string& name, const std::string& content) const;
  std::string read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// Runs program with args in the working directory dir, standard input from
// stdinText; standard output and error are collected apart.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const ScratchDir& dir, const std::string& stdinText = "");

}  // namespace plenvask::test

#endif  // PLENVASK_TESTS_SIM_PROGRAM_RUN_H
