// Which plug-in file plenvask-sim loads when --block is not given, and the
// file a loaded plug-in came from.
#ifndef PLENVASK_CLI_BLOCK_FILE_H
#define PLENVASK_CLI_BLOCK_FILE_H

#include <string>

namespace plenvask::cli {

// melquarvent.so beside the running program (a build tree), else the one in
// the installed tree's plug-in folder relative to the program; the former
// when neither exists, so that the message names it.
std::string defaultBlockPath();

// The file that block (empty: the default) loads from, made absolute; empty
// when it does not load.
std::string loadedBlockFile(const std::string& block);

}  // namespace plenvask::cli

#endif  // PLENVASK_CLI_BLOCK_FILE_H
