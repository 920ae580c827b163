// Builds comparison grids from a list of files, without touching the disk.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ComparisonGrid.h"
#include "engine/FileAttributes.h"
#include "engine/FileTable.h"

namespace testsupport {

// A file for one side of the grid: side 1 goes into the left records and any other value into the
// right.
struct FakeFile {
  int side;
  std::string name; // relative, '/'-separated
  long long size = 0;
  long long time = 20240131090506; // LocalDateTime key
  std::uint32_t attr = 0;
};

inline brisvane::ComparisonGrid buildGrid(const std::vector<FakeFile> &files) {
  brisvane::SideRecords left, right;
  for (const FakeFile &f : files) {
    // The name is split at its last '/': "a/b/c.txt" gives the folder "a/b/" with its trailing
    // slash and the base "c.txt". A name without '/' gets the folder "".
    const auto slash = f.name.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : f.name.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? f.name : f.name.substr(slash + 1);
    (f.side == 1 ? left : right)
        .add(folder, base, f.size, f.time, static_cast<std::uint8_t>(f.attr), static_cast<std::uint8_t>(f.side));
  }
  auto table = std::make_shared<brisvane::FileTable>();
  table->assign(std::move(left), std::move(right));
  brisvane::ComparisonGrid grid;
  grid.populate(table);
  return grid;
}

// Column text of every row, for compact expectations.
inline std::vector<std::string> column(const brisvane::ComparisonGrid &grid, int c,
                                       const brisvane::DisplayFormat &format = {}) {
  // One entry per row, in row order.
  std::vector<std::string> out;
  for (std::size_t r = 0; r < grid.rowCount(); ++r)
    out.push_back(grid.cellText(r, c, format));
  return out;
}

} // namespace testsupport
