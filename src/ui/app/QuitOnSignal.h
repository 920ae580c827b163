// Ends the program as closing its windows does when the session asks it to
// (SIGTERM at log-out, SIGHUP when its terminal goes, SIGINT for Ctrl+C):
// each window's close runs, so the main window saves its state and file
// work stops after the current file instead of being cut off.
#pragma once

namespace brisvane {

// Call once, after the application object exists.
void closeWindowsOnQuitSignals();
// A quit signal has arrived (a window shown after it should close at once).
bool quitSignalArrived();

} // namespace brisvane
