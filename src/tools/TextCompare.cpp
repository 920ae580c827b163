/*
 * Compares two loaded texts by turning their lines into class ids and running the diff engine on
 * those sequences.
 */
#include "tools/TextCompare.h"

#include <new>

namespace brisvane {

bool CompareLoadedFiles(const TextLines &file1, const TextLines &file2, LineOptions options, TDiff &engine) {
  LineClasses classes;
  try {
    classes = ClassifyLines(file1, file2, options);
  } catch (const std::bad_alloc &) {
    engine.SetFailure(Errc::OutOfMemory);
    return false;
  }
  return engine.CompareSequences(classes.A, classes.B);
}

} // namespace brisvane
