// Reading the signal state and naming what changed in it.
#include "validate/signal_state.h"

#include <cstring>

namespace plenvask::validate {

namespace {

// Names shown before the rest are counted.
constexpr size_t NAMED = 3;

std::string signalName(int signal) {
  const char* abbreviation = sigabbrev_np(signal);
  if (abbreviation != nullptr) return std::string("SIG") + abbreviation;
  if (signal >= SIGRTMIN && signal <= SIGRTMAX)
    return "SIGRTMIN+" + std::to_string(signal - SIGRTMIN);
  return "signal " + std::to_string(signal);
}

// "SIGHUP, SIGINT, SIGQUIT and 57 more".
std::string namesText(const std::vector<int>& signals) {
  std::string text;
  for (size_t i = 0; i < signals.size() && i < NAMED; ++i)
    text += (i == 0 ? "" : ", ") + signalName(signals[i]);
  if (signals.size() > NAMED) text += " and " + std::to_string(signals.size() - NAMED) + " more";
  return text;
}

// Whether the two sets hold the same signals (the set's bytes beyond the
// signals the kernel has may hold anything).
bool sameSignals(const sigset_t& a, const sigset_t& b) {
  for (int signal = 1; signal < NSIG; ++signal)
    if (sigismember(&a, signal) != sigismember(&b, signal)) return false;
  return true;
}

bool sameAction(const struct sigaction& a, const struct sigaction& b) {
  // The handler is one pointer, whichever of the union's members was set.
  return reinterpret_cast<void*>(a.sa_handler) == reinterpret_cast<void*>(b.sa_handler) &&
         a.sa_flags == b.sa_flags && sameSignals(a.sa_mask, b.sa_mask);
}

}  // namespace

SignalState SignalState::now() {
  SignalState state;
  for (int signal = 1; signal < NSIG; ++signal) {
    Action entry{signal, {}};
    if (sigaction(signal, nullptr, &entry.action) == 0) state.actions_.push_back(entry);
  }
  pthread_sigmask(SIG_BLOCK, nullptr, &state.mask_);
  return state;
}

std::string SignalState::changesSince(const SignalState& earlier) const {
  std::vector<int> acted;
  for (size_t i = 0; i < actions_.size() && i < earlier.actions_.size(); ++i)
    if (!sameAction(actions_[i].action, earlier.actions_[i].action))
      acted.push_back(actions_[i].signal);
  std::vector<int> blocked, unblocked;
  for (int signal = 1; signal < NSIG; ++signal) {
    const bool before = sigismember(&earlier.mask_, signal) == 1;
    const bool after = sigismember(&mask_, signal) == 1;
    if (after && !before) blocked.push_back(signal);
    if (before && !after) unblocked.push_back(signal);
  }
  std::string text;
  if (!acted.empty()) text = "the action of " + namesText(acted);
  if (!blocked.empty() || !unblocked.empty()) {
    std::string mask;
    if (!blocked.empty()) mask = "blocked " + namesText(blocked);
    if (!unblocked.empty())
      mask += (mask.empty() ? "" : "; ") + ("unblocked " + namesText(unblocked));
    text += (text.empty() ? "" : " and ") + ("the signal mask (" + mask + ")");
  }
  return text;
}

}  // namespace plenvask::validate
