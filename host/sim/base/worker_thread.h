// Threads of the host's own that take no interrupt: SIGINT, SIGTERM and
// SIGHUP always reach the thread that started them, whose blocked read the
// signal must end.
#ifndef PLENVASK_SIM_BASE_WORKER_THREAD_H
#define PLENVASK_SIM_BASE_WORKER_THREAD_H

#include <pthread.h>
#include <signal.h>

#include <thread>
#include <utility>

namespace plenvask::sim {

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

}  // namespace plenvask::sim

#endif  // PLENVASK_SIM_BASE_WORKER_THREAD_H
