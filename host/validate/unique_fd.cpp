// Pipes for the validator's children.
#include "validate/unique_fd.h"

#include <fcntl.h>

namespace plenvask::validate {

Pipe makePipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  Pipe ends{UniqueFd(fds[0]), UniqueFd(fds[1])};
  fcntl(ends.read.get(), F_SETFL, fcntl(ends.read.get(), F_GETFL) | O_NONBLOCK);
  return ends;
}

}  // namespace plenvask::validate
