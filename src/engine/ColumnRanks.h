// Per-row ranks of one grid column, so that sorting compares integers
// instead of cell texts. Ranks order exactly like the sort compares the
// cells: text columns as texts with A-Z folded (an empty cell smallest,
// rank 0), the build number as a number. Equal cells get equal ranks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CellFormatter.h"
#include "engine/ComparisonGrid.h"
#include "engine/LargePages.h"

namespace brisvane {

// Tables of one entry per row, in large pages: a fresh table of a million
// rows in small ones is faulted in page by page.
using RowRanks = std::vector<std::uint64_t, LargeAllocator<std::uint64_t>>;
using RowList = std::vector<std::uint32_t, LargeAllocator<std::uint32_t>>;
using RowSubset = std::span<const std::uint32_t>;

// Ranks of every row.
RowRanks columnRanks(const ComparisonGrid &grid, int column, const CellFormatter &cells);
// Ranks of the rows listed in `subset` (an empty one: every row), written
// into `ranks` at their row numbers; the other entries keep what they held.
// A sort reuses one `ranks` for each column it looks at.
void columnRanks(const ComparisonGrid &grid, int column, const CellFormatter &cells, RowSubset subset,
                 RowRanks &ranks);

// Ranks of texts: 0 for an empty text, 1.. for the others in folded order.
std::vector<std::uint32_t> rankTexts(std::span<const std::string_view> texts);

} // namespace brisvane
