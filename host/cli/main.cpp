// plenvask-sim: runs one simulation of a plug-in block from the command line.
#include <iostream>

#include "cli/block_file.h"
#include "cli/program.h"
#include "cli/program_options.h"
#include "sim/crash_watch.h"
#include "sim/interrupt.h"

int main(int argc, char** argv) {
  const plenvask::cli::CommandLine commandLine = plenvask::cli::parseCommandLine(argc, argv);
  std::cout << commandLine.out;
  std::cerr << commandLine.err;
  if (commandLine.versionBlock) {
    const std::string file = plenvask::cli::loadedBlockFile(*commandLine.versionBlock);
    if (!file.empty()) std::cout << "plug-in: " << file << '\n';
  }
  if (!commandLine.options) return commandLine.exitStatus;
  plenvask::sim::installCrashReport(plenvask::cli::PROGRAM);
  plenvask::sim::allowInterruptHandlers();
  return plenvask::cli::runProgram(*commandLine.options, std::cout, std::cerr);
}
