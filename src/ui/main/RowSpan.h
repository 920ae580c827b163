// A run of consecutive grid rows, first to last inclusive: the rows a
// check-box key acts on are kept as runs, so ten million selected rows are
// a handful of numbers instead of a list of every row.
#pragma once

#include <cstddef>
#include <vector>

namespace brisvane {

struct RowSpan {
  int first = 0, last = 0;
  std::size_t size() const { return static_cast<std::size_t>(last - first + 1); }
  bool operator==(const RowSpan &) const = default;
};
using RowSpans = std::vector<RowSpan>;

} // namespace brisvane
