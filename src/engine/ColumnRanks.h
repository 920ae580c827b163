// Per-row ranks of one grid column, so that sorting compares integers
// instead of cell texts. Ranks order exactly like the sort compares the
// cells: text columns as texts with A-Z folded (an empty cell smallest,
// rank 0), the build number as a number. Equal cells get equal ranks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CellFormatter.h"
#include "engine/ComparisonGrid.h"

namespace brisvane {

// Ranks are worked out for the rows listed in `subset` only (the others
// read 0); an empty subset means every row.
std::vector<std::uint64_t> columnRanks(const ComparisonGrid &grid, int column, const CellFormatter &cells,
                                       const std::vector<std::uint32_t> &subset = {});

// Ranks of texts: 0 for an empty text, 1.. for the others in folded order.
std::vector<std::uint32_t> rankTexts(const std::vector<std::string_view> &texts);

} // namespace brisvane
