/*
 * Builds and searches the run list of TDiffLines. add appends rows, merging them into the last run
 * when they continue it. runAt and rowOfNumber bisect the runs, which stay sorted by FirstRow and,
 * because placeholders carry the next number, by Number as well.
 */
#include "ui/content/TDiffLines.h"

#include <algorithm>

namespace brisvane {

void TDiffLines::add(std::uint32_t number, int kind, std::size_t count) {
  if (count == 0)
    return;
  const bool placeholder = number == 0;
  const auto k = static_cast<std::uint8_t>(kind & 15);
  const bool joins = !runs_.empty() && runs_.back().Kind == k && runs_.back().Placeholder == placeholder &&
                     (placeholder || number == runs_.back().Number + rowsOf(runs_.size() - 1));
  if (!joins)
    runs_.push_back({size_, placeholder ? next_ : number, k, placeholder});
  size_ += count;
  if (!placeholder)
    next_ = number + static_cast<std::uint32_t>(count);
}

// Needs at least one run and row < size(). upper_bound finds the first run that starts after
// `row`, and the run before it holds the row.
const TDiffLines::Run &TDiffLines::runAt(std::size_t row) const {
  const auto after =
      std::upper_bound(runs_.begin(), runs_.end(), row, [](std::size_t r, const Run &run) { return r < run.FirstRow; });
  return *(after - 1);
}

std::ptrdiff_t TDiffLines::rowOfNumber(std::uint32_t number) const {
  auto at = std::upper_bound(runs_.begin(), runs_.end(), number,
                             [](std::uint32_t n, const Run &run) { return n < run.Number; });
  // upper_bound stops past every run whose Number is at most `number`. A placeholder there only
  // names the next number, so the walk goes back to the numbered run at or before the line. That
  // run holds the line only if the line falls within its row count.
  while (at != runs_.begin()) {
    --at;
    if (at->Placeholder)
      continue;
    const auto index = static_cast<std::size_t>(at - runs_.begin());
    if (number - at->Number < rowsOf(index))
      return static_cast<std::ptrdiff_t>(at->FirstRow + (number - at->Number));
    return -1;
  }
  return -1;
}

} // namespace brisvane
