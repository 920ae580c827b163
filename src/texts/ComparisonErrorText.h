// The texts people read for the failures of a comparison run. The engine returns
// typed errors; the window and the command line show these texts for them.
#pragma once

#include <string>

#include "engine/Error.h"

namespace brisvane {

std::string comparisonErrorText(const Error &error);

} // namespace brisvane
