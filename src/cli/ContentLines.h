// `brisvane-cli --content`: compares the contents of every pair of the
// comparison and writes one line per pair that differs (its name) and one
// per pair that could not be read ("? " and its name).
#pragma once

#include <iosfwd>

#include "engine/ComparisonGrid.h"

namespace brisvane {

// Exit statuses, as diff gives them: all identical, some differ, trouble.
enum ContentStatus { kContentIdentical = 0, kContentDiffer = 1, kContentTrouble = 2 };

// Pairs are taken in grid order and named by their left name. Progress goes
// to standard error unless `quiet`; why a pair could not be read always does.
int writeContentLines(std::ostream &out, const ComparisonGrid &grid, const std::string &leftRoot,
                      const std::string &rightRoot, const DisplayFormat &format, bool quiet);

} // namespace brisvane
