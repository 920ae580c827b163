#include "tools/PaneRows.h"

#include <algorithm>

namespace brisvane {

namespace {

class PaneBuilder {
public:
  void add(std::size_t left, LineKind leftKind, std::size_t right, LineKind rightKind) {
    rows_.Left.push_back({static_cast<std::uint32_t>(left), leftKind});
    rows_.Right.push_back({static_cast<std::uint32_t>(right), rightKind});
  }
  void startBlock() { rows_.BlockRows.push_back(rows_.Left.size()); }
  void reserve(std::size_t rows, std::size_t blocks) {
    rows_.Left.reserve(rows);
    rows_.Right.reserve(rows);
    rows_.BlockRows.reserve(blocks);
  }
  PaneRows take() { return std::move(rows_); }

private:
  PaneRows rows_;
};

} // namespace

PaneRows BuildPanes(std::size_t lineCount1, std::size_t lineCount2, std::span<const ChangeRecord> changes,
                    bool differencesOnly) {
  PaneBuilder panes;
  panes.reserve(differencesOnly ? 0 : std::max(lineCount1, lineCount2), changes.size());
  std::size_t a = 0, b = 0; // next line of file 1 and of file 2
  for (const ChangeRecord &c : changes) {
    const auto x = static_cast<std::size_t>(c.X), y = static_cast<std::size_t>(c.Y);
    const auto range = static_cast<std::size_t>(c.Range);
    if (differencesOnly) {
      b += x - a;
    } else {
      for (; a < x; ++a, ++b)
        panes.add(a + 1, LineKind::Unchanged, b + 1, LineKind::Unchanged);
    }
    panes.startBlock();
    switch (c.Kind) {
    case ChangeKind::Add:
      for (std::size_t i = 0; i < range; ++i, ++b)
        panes.add(0, LineKind::Added, b + 1, LineKind::Added);
      a = x;
      b = y + range;
      break;
    case ChangeKind::Modify:
      for (std::size_t i = 0; i < range; ++i)
        panes.add(x + i + 1, LineKind::Modified, b + i + 1, LineKind::Modified);
      a = x + range;
      b = y + range;
      break;
    case ChangeKind::Delete:
      for (std::size_t i = 0; i < range; ++i)
        panes.add(x + i + 1, LineKind::Deleted, 0, LineKind::Deleted);
      a = x + range;
      break;
    }
  }
  if (!differencesOnly)
    for (; a < lineCount1; ++a, ++b)
      panes.add(a + 1, LineKind::Unchanged, b + 1, LineKind::Unchanged);
  return panes.take();
}

} // namespace brisvane
