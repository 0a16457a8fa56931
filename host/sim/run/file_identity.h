// Whether the files a run reads and writes are distinct, compared by what
// they are (device and inode) rather than by how they are spelt.
#ifndef PLENVASK_SIM_RUN_FILE_IDENTITY_H
#define PLENVASK_SIM_RUN_FILE_IDENTITY_H

#include <string>
#include <vector>

namespace plenvask::sim {

// A file a run uses, named by the option that gives it; "-" is standard
// input for a file read and standard output for a file written.
struct FileUse {
  const char* option;  // "--input", "--output", ...
  std::string path;
  bool writes = false;
};

// Throws UsageError when two of the uses are the same file: the same regular
// file, pipe or FIFO after symbolic links are resolved (hard links included,
// through a standard stream too), or the same path of a file still to be
// created. Two writers may share standard output or one pipe, which they
// write in turn. Nothing is opened.
void checkDistinctFiles(const std::vector<FileUse>& uses);

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_RUN_FILE_IDENTITY_H
