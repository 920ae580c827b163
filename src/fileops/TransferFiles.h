// Copying or moving a list of files one by one into a target tree, and the
// target folders of the commands that do so. Every target is reached below
// its root without following links, checked against what the comparison
// showed, and never replaced twice by one command.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Error.h"
#include "fileops/FileOpContext.h"
#include "fileops/TargetState.h"

namespace brisvane::fileops {

enum class TransferKind { Copy, Move };

struct Transfer {
  std::string source;     // root + relative name
  std::string targetRoot; // the tree the target stays in, ending in "/"
  std::string targetName; // below targetRoot: folders (made when missing) and the file's name
  // What the comparison showed at the target; without it an existing file
  // there is replaced whatever it is (a folder outside the comparison).
  std::optional<FileState> expected;

  std::string target() const { return targetRoot + targetName; }
};

struct TransferOptions {
  bool trashReplaced = true;          // replaced files go to the trash first
  std::function<bool()> cancelled;    // asked between files
};

struct TransferObserver {
  std::function<void(std::size_t index)> starting;                 // before each file
  std::function<void(std::size_t done)> succeeded;                 // after each file, with the running count
  std::function<void(const Transfer &, const Error &)> failed;     // the loop then goes on with the next file
};

struct TransferSummary {
  std::size_t done = 0;
  std::size_t failed = 0;
  std::size_t changed = 0;   // of the failed: the target changed since the comparison
  std::size_t replaced = 0;  // of the done: an existing file was replaced
  std::size_t trashed = 0;   // of those: the replaced file is in the trash
  std::size_t notTried = 0;  // left when the user cancelled
  bool cancelled = false;
};

// One file after the other, in list order.
TransferSummary runTransfers(const std::vector<Transfer> &transfers, TransferKind kind, FileOpContext &context,
                             const TransferObserver &observer, const TransferOptions &options);

// Targets that more than one transfer would write, or that another
// transfer's source is (the later step would destroy what the earlier one
// put there or took from there). Each names the transfers in list order.
struct Collision {
  std::string target;
  std::vector<std::size_t> transfers;
};
std::vector<Collision> findCollisions(const std::vector<Transfer> &transfers);

enum class CollisionChoice { Skip, KeepBoth };
// Skip keeps the first transfer of each collision and drops the others;
// KeepBoth gives the others a free numbered name ("x (2).txt") that no
// transfer uses and that does not exist where the target is: `exists` says
// (a target on another machine is looked up there); without it, on disk.
using ExistsCheck = std::function<bool(const std::string &path)>;
std::vector<Transfer> resolveCollisions(std::vector<Transfer> transfers, const std::vector<Collision> &collisions,
                                        CollisionChoice choice, const ExistsCheck &exists = {});

// How much of the source folders a transfer to another place recreates.
enum class FolderStructure { EntireBase = 0, Relative = 1, None = 2 };

// The path below `destination` that a file with relative name `name` goes to
// (its folders and its name). EntireBase puts the source root below it without
// its drive part and first "/" ("/data/left/" gives "data/left/"), Relative the
// folder part of the name, None nothing.
std::string transferName(const std::string &sourceRoot, std::string_view name, FolderStructure structure);

// The folder a file goes to: `destination` (ending in "/" once it is not empty)
// followed by the folders of transferName.
std::string transferFolder(const std::string &destination, const std::string &sourceRoot, std::string_view name,
                           FolderStructure structure);

} // namespace brisvane::fileops
