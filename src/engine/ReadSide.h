// Reading one side of a comparison into file-table records.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "engine/ComparisonGrid.h"
#include "engine/FileTable.h"
#include "engine/RunProgress.h"
#include "engine/Side.h"

namespace brisvane {

// The comparison's reading options, as the main window's boxes hold them.
struct ReadOptions {
  std::string filespec = "*.*"; // masks separated by ';' or ','
  bool subfolders = true;
  int levelsIndex = 0;          // depth box position: 0 "All", n = "n" levels below the root
  std::string exclude;          // Exclude box: rules separated by ';'
  bool gitignore = false;       // "Use .gitignore"
  // Names that differ only in A-Z case pair up (on) or are two files (off).
  bool namesIgnoreCase = true;
};

// What the readers of both sides share: the running count, the cancel flag
// and where progress goes. Safe to use from two reading threads.
struct ReadProgress {
  std::atomic<long long> filesRead{0};
  const std::atomic<bool> *cancel = nullptr;
  std::atomic<bool> failed{false}; // the other reader failed: stop too
  std::function<void(const RunProgress &)> report; // RunPhase::Reading every 100 files
};

// The finder's depth limit for a depth box position: 0 (none) for "All",
// else position + 1.
int maxLevelFor(int levelsIndex);
// The finder's mask text: trimmed, commas turned into semicolons.
std::string maskTextFor(const std::string &filespec);

// Reads the tree under root into out. Relative names are always relative to
// root, whatever form root was typed in. What the exclusions leave out is
// counted in out.excluded. Returns the folders (full form,
// ending in '/') that could not be read, in walk order: their files are
// missing from out.
std::vector<std::string> ReadSide(Side side, const std::string &root, const ReadOptions &options, SideRecords &out,
              ReadProgress &progress);

} // namespace brisvane
