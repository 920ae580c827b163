// Ctrl-C, SIGTERM and SIGHUP ask the command to stop at its next safe
// point: a comparison ends, a report or a copy under way removes its
// temporary file, and every file already in place stays. A second signal
// ends the program at once, as without these handlers.
#pragma once

#include <atomic>

namespace brisvane {

void catchInterrupts();
bool interrupted();
// The exit status a shell gives a program the signal ended (128 + its number).
int interruptedExitCode();
// A signal also sets `flag` (a comparison's or a report's own stop
// request); one flag at a time, nullptr for none. Set at once when a
// signal has come already.
void forwardInterruptTo(std::atomic<bool> *flag);

} // namespace brisvane
