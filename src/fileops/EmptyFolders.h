// Finding the empty folders below a base folder: candidates are folders at
// any depth whose name has no dot and that carry none of the attributes
// read-only, hidden, system or archive; a candidate is empty when it can be
// listed and holds no entry at all.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace brisvane::fileops {

struct EmptyFolderProgress {
  std::function<void(std::size_t found)> candidateFound;
  std::function<void(std::size_t processed)> candidateChecked;
};

// Paths relative to `base` (which ends in "/"), sorted with A-Z folded.
std::vector<std::string> findEmptySubfolders(const std::string &base, const EmptyFolderProgress &progress = {});

} // namespace brisvane::fileops
