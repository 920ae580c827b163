/*
 * Records SIGINT, SIGTERM and SIGHUP in atomics that the program polls, and can pass the stop on
 * to one other flag.
 */
#include "cli/Interrupts.h"

#include <csignal>

namespace brisvane {

namespace {

std::atomic<bool> signalled{false};
std::atomic<int> signalNumber{0};
// The handler reads and writes these, so they must be lock-free.
std::atomic<std::atomic<bool> *> forwarded{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<std::atomic<bool> *>::is_always_lock_free,
              "set from a signal handler");

void onSignal(int number) {
  signalNumber.store(number);
  signalled.store(true);
  if (std::atomic<bool> *flag = forwarded.load())
    flag->store(true);
}

} // namespace

void catchInterrupts() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  // SA_RESTART resumes the slow system calls that the signal breaks off.
  action.sa_flags = SA_RESETHAND | SA_RESTART; // the second one takes the default action
  sigemptyset(&action.sa_mask);
  for (const int number : {SIGINT, SIGTERM, SIGHUP})
    ::sigaction(number, &action, nullptr);
}

bool interrupted() { return signalled.load(); }

// For example, SIGINT (2) gives 130.
int interruptedExitCode() { return 128 + signalNumber.load(); }

void forwardInterruptTo(std::atomic<bool> *flag) {
  forwarded.store(flag);
  if (flag && signalled.load())
    flag->store(true);
}

} // namespace brisvane
