/*
 * Keeps the box history newest first, capped at ten entries.
 */
#include "engine/History.h"

namespace brisvane {

void History::push(const std::string &value) {
  items_.insert(items_.begin(), value);
  // The cap is applied before duplicates go, so re-pushing a listed value onto a full list leaves
  // nine.
  if (items_.size() == kLimit + 1)
    items_.erase(items_.begin() + kLimit);
  for (std::size_t i = items_.size() - 1; i >= 1; --i)
    if (items_[i] == value)
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
}

} // namespace brisvane
