// Comparing two loaded texts under the comparison options: the step the
// window runs after loading and whenever an ignore option changes.
#pragma once

#include "tools/DiffUnit.h"
#include "tools/HashUnit.h"
#include "tools/TextFile.h"

namespace brisvane {

// Classifies the lines of both texts (equal text after the options gives
// equal class) and runs the engine on the classes. Returns the engine's
// result; the change list is left in `engine`.
bool CompareLoadedFiles(const TextLines &file1, const TextLines &file2, LineOptions options, TDiff &engine);

} // namespace brisvane
