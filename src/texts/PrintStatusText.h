// The status text of printing, which the window's status bar and the
// command line show alike.
#pragma once

#include <string>

namespace brisvane {

// " Printing page N"; empty for page 0 (the job has ended).
std::string printingStatusText(int page);

} // namespace brisvane
