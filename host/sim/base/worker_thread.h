// Threads of the host's own that take no interrupt: SIGINT, SIGTERM and
// SIGHUP always reach the thread that started them, whose blocked read the
// signal must end; how many processors they may share, and whether there
// is a core for one.
#ifndef PLENVASK_SIM_BASE_WORKER_THREAD_H
#define PLENVASK_SIM_BASE_WORKER_THREAD_H

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <thread>
#include <utility>

namespace plenvask::sim {

// Whether this thread may run on more than one core, so that another thread
// need not take its turns.
inline bool hasSpareCore() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  return sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 1;
}

// Starts work on a new thread with the interrupt signals blocked there; the
// caller's own signal mask is left as it was.
template <class Work>
std::thread startWorkerThread(Work&& work) {
  sigset_t interrupts, previous;
  sigemptyset(&interrupts);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&interrupts, signal);
  pthread_sigmask(SIG_BLOCK, &interrupts, &previous);
  std::thread thread(std::forward<Work>(work));
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return thread;
}

// The processors this process may run on (1 when the system does not say).
inline unsigned usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_BASE_WORKER_THREAD_H
