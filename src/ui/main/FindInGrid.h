// The Find File search: the first row, in grid order, whose left or right
// name begins with the typed text (letters A to Z folded).
#pragma once

#include <string_view>

#include "engine/ComparisonGrid.h"

namespace brisvane {

// -1 when the text is blank or no row matches. With nameOnly the names are
// reduced to their part after the last '/'. The typed text counts as typed,
// blanks included.
int rowStartingWith(const ComparisonGrid &grid, std::string_view typed, bool nameOnly);

} // namespace brisvane
