// The sweep of the validator's children, read from /proc/self/task/*/children
// with system calls and fixed buffers only, so that an interrupt's handler
// may sweep too.
#include "validate/orphan_sweep.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace plenvask::validate {

namespace {

// Children handled in one round; any more are found in the next.
constexpr size_t ROUND_CHILDREN = 256;
// A bound against a block whose processes fork as fast as they are killed.
constexpr int MAX_ROUNDS = 10000;
constexpr size_t PATH_BYTES = 64;

// path = prefix, then number, then suffix (all short).
void makePath(char (&path)[PATH_BYTES], const char* prefix, long number, const char* suffix) {
  char digits[24];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0 && count < sizeof digits);
  size_t at = 0;
  for (const char* c = prefix; *c != '\0' && at + 1 < PATH_BYTES; ++c) path[at++] = *c;
  while (count > 0 && at + 1 < PATH_BYTES) path[at++] = digits[--count];
  for (const char* c = suffix; *c != '\0' && at + 1 < PATH_BYTES; ++c) path[at++] = *c;
  path[at] = '\0';
}

// The pids of one children file (numbers separated by spaces), appended to
// found up to its room.
void readChildren(const char* path, pid_t* found, size_t& count) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char buffer[512];
  long number = 0;
  bool inNumber = false;
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    for (ssize_t i = 0; i < got; ++i) {
      const char c = buffer[i];
      if (c >= '0' && c <= '9') {
        number = number * 10 + (c - '0');
        inNumber = true;
      } else if (inNumber) {
        if (count < ROUND_CHILDREN) found[count++] = static_cast<pid_t>(number);
        number = 0;
        inNumber = false;
      }
    }
    if (got <= 0) break;
  }
  if (inNumber && count < ROUND_CHILDREN) found[count++] = static_cast<pid_t>(number);
  close(fd);
}

// This process's children: the lists of every one of its threads.
size_t listChildren(pid_t* found) {
  size_t count = 0;
  const int tasks = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (tasks < 0) return 0;
  alignas(dirent64) char entries[1024];
  for (;;) {
    const ssize_t got = getdents64(tasks, entries, sizeof entries);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      long thread = 0;
      const char* c = entry->d_name;
      for (; *c >= '0' && *c <= '9'; ++c) thread = thread * 10 + (*c - '0');
      if (*c != '\0' || c == entry->d_name) continue;  // "." and ".."
      char path[PATH_BYTES];
      makePath(path, "/proc/self/task/", thread, "/children");
      readChildren(path, found, count);
    }
  }
  close(tasks);
  return count;
}

// Whether the process is alive (not a zombie) and in another group than
// `group`, from /proc/PID/stat: "PID (NAME) STATE PPID PGRP ...", where
// NAME may hold any character, so the fields start after the last ')'.
bool aliveOutside(pid_t pid, pid_t group) {
  char path[PATH_BYTES];
  makePath(path, "/proc/", pid, "/stat");
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char stat[512];
  ssize_t got = -1;
  while ((got = read(fd, stat, sizeof stat - 1)) < 0 && errno == EINTR) {
  }
  close(fd);
  if (got <= 0) return false;
  const char* fields = nullptr;
  for (ssize_t i = 0; i < got; ++i)
    if (stat[i] == ')') fields = stat + i + 1;
  const char* end = stat + got;
  if (fields == nullptr || end - fields < 4) return false;
  const char state = fields[1];
  if (state == 'Z' || state == 'X' || state == 'x') return false;
  const char* c = fields + 3;
  while (c < end && *c != ' ') ++c;  // the parent's pid
  long pgrp = 0;
  for (++c; c < end && *c >= '0' && *c <= '9'; ++c) pgrp = pgrp * 10 + (*c - '0');
  return pgrp != group;
}

// The children noted before the first check, and how many.
pid_t ownChildren[ROUND_CHILDREN];
size_t ownCount = 0;

bool isOwn(pid_t pid) {
  for (size_t i = 0; i < ownCount; ++i)
    if (ownChildren[i] == pid) return true;
  return false;
}

// Leaves out the noted children, reaps those that have ended, and keeps the
// rest in found; `others` tells whether there was any but the noted ones.
size_t reapEnded(pid_t* found, size_t count, bool& others) {
  size_t kept = 0;
  others = false;
  for (size_t i = 0; i < count; ++i) {
    if (isOwn(found[i])) continue;
    others = true;
    if (waitpid(found[i], nullptr, WNOHANG) == 0) found[kept++] = found[i];
  }
  return kept;
}

}  // namespace

void noteOwnChildren() noexcept {
  ownCount = listChildren(ownChildren);
}

int sweepOrphans(pid_t group) noexcept {
  const int savedErrno = errno;
  int alive = 0;
  for (int round = 0; round < MAX_ROUNDS; ++round) {
    pid_t found[ROUND_CHILDREN];
    bool others = false;
    const size_t count = reapEnded(found, listChildren(found), others);
    if (!others) break;
    for (size_t i = 0; i < count; ++i) {
      alive += aliveOutside(found[i], group) ? 1 : 0;
      kill(found[i], SIGKILL);
    }
    for (size_t i = 0; i < count; ++i)
      while (waitpid(found[i], nullptr, 0) < 0 && errno == EINTR) {
      }
  }
  errno = savedErrno;
  return alive;
}

}  // namespace plenvask::validate
