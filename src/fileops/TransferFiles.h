// Copying or moving a list of files one by one into their target folders,
// and the target folders of the commands that do so.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fileops/FileOpContext.h"

namespace brisvane::fileops {

struct Transfer {
  std::string source;       // root + relative name
  std::string targetFolder; // the folder the file goes into, created when missing
};

struct TransferObserver {
  std::function<void(std::size_t index)> starting;  // before each file, with its place in the list
  std::function<void(std::size_t done)> succeeded; // after each file, with the running count
  std::function<void(const Transfer &)> failed;    // the loop then goes on with the next file
};

// One file operation per file, in list order. Returns the number done.
std::size_t runTransfers(const std::vector<Transfer> &transfers, int operation, FileOpContext &context,
                         const TransferObserver &observer);

// How much of the source folders a transfer to another place recreates.
enum class FolderStructure { EntireBase = 0, Relative = 1, None = 2 };

// The folder a file with relative name `name` goes to below `destination`
// (which ends in "/" once it is not empty). EntireBase puts the source root
// below it without its drive part and first "/" ("/data/left/" gives
// "data/left/"), Relative the folder part of the name, None nothing.
std::string transferFolder(const std::string &destination, const std::string &sourceRoot, std::string_view name,
                           FolderStructure structure);

} // namespace brisvane::fileops
