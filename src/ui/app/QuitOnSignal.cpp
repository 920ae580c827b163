#include "ui/app/QuitOnSignal.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace brisvane {

namespace {

// The handler may only write a byte; the event loop reads it (the usual
// self-pipe: nothing else is safe inside a signal handler).
int wakePipe[2] = {-1, -1};
volatile std::sig_atomic_t arrived = 0;

extern "C" void onQuitSignal(int) {
  arrived = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(wakePipe[1], &byte, 1);
}

} // namespace

void closeWindowsOnQuitSignals() {
  if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
    return; // without the pipe the signals keep their default action
  auto *notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
    char bytes[16];
    while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
    QApplication::closeAllWindows();
  });
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGHUP, SIGINT})
    ::sigaction(signal, &action, nullptr);
}

bool quitSignalArrived() { return arrived != 0; }

} // namespace brisvane
