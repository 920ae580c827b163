// Dense ranks that let the sort compare costly cell texts as integers:
// equal texts share a rank, and ranks order like the texts compared with
// letters A-Z folded. Rows without a file on the side rank 0 (empty text).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/CellFormatter.h"
#include "engine/ComparisonGrid.h"

namespace brisvane {

// Ranks 1..k of texts (equal folded texts share one).
std::vector<std::uint32_t> rankTexts(const std::vector<std::string> &texts);

// Per row: rank of the side's "c" time text.
std::vector<std::uint64_t> timeTextRanks(const ComparisonGrid &grid, int side, const CellFormatter &cells);

// Per row: rank of the side's extension; an empty extension ranks 0 like a missing file.
std::vector<std::uint32_t> extensionRanks(const ComparisonGrid &grid, int side);

} // namespace brisvane
