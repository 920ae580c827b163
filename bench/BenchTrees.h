// Two generated folder trees for the comparison benchmarks: the same names
// on both sides nested three or four levels deep, with about 5% of the names
// on one side only, 5% newer and 5% resized on the right. Files are sparse
// (their size without data blocks), so a million of them cost only inodes.
#pragma once

#include <filesystem>

namespace brisvane::bench {

struct TreeShape {
  long files = 200000;   // names per side
  long perFolder = 50;   // files in each leaf folder
  long maxSize = 2048;   // sizes drawn from [0, maxSize)...
  long fixedSize = -1;   // ...unless this is 0 or more
  // Files are hard links to a pool of a few thousand files (sizes and times
  // drawn from the pool), so ten million names a side cost directory
  // entries, not ten million inodes.
  bool linked = false;
};

// Makes root/left and root/right (root itself is emptied first).
void generateTrees(const std::filesystem::path &root, const TreeShape &shape);

// Generates the trees unless root holds a finished generation already.
void ensureTrees(const std::filesystem::path &root, const TreeShape &shape);

// Writes dirty pages out and drops the page cache, so the next run reads the
// trees from disk; false without the right to (root only).
bool dropPageCache();

} // namespace brisvane::bench
