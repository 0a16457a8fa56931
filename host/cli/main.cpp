// plenvask-sim: runs one simulation of a plug-in block from the command line.
#include <csignal>
#include <iostream>
#include <memory>

#include "cli/block_file.h"
#include "cli/program.h"
#include "cli/program_options.h"
#include "sim/base/errors.h"
#include "sim/base/exit_status.h"
#include "sim/base/interrupt.h"
#include "sim/output/output_file.h"
#include "sim/run/crash_watch.h"

int main(int argc, char** argv) {
  // Past a file size limit a write then fails with EFBIG, reported as any
  // write error, instead of the signal ending the program without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  const plenvask::cli::CommandLine commandLine = plenvask::cli::parseCommandLine(argc, argv);
  const std::unique_ptr<plenvask::sim::OutputFile> out =
      plenvask::sim::OutputFile::standardOutput();
  try {
    out->write(commandLine.out);
    std::cerr << commandLine.err;
    if (commandLine.versionBlock) {
      const std::string file = plenvask::cli::loadedBlockFile(*commandLine.versionBlock);
      if (!file.empty()) out->write("plug-in: " + file + '\n');
    }
  } catch (const plenvask::sim::InputError& error) {
    std::cerr << plenvask::cli::PROGRAM << ": " << error.what() << '\n';
    return plenvask::sim::EXIT_USAGE;
  }
  if (!commandLine.options) return commandLine.exitStatus;
  plenvask::sim::installCrashReport(plenvask::cli::PROGRAM);
  plenvask::sim::allowInterruptHandlers();
  return plenvask::cli::runProgram(*commandLine.options, std::cout, std::cerr);
}
