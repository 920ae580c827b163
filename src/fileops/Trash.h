// The freedesktop.org trash: the home trash ($XDG_DATA_HOME/Trash) for items
// on the home trash's mount, else $topdir/.Trash/$uid or $topdir/.Trash-$uid
// on the item's own mount, with a .trashinfo that names the original path so
// the desktop can restore the item.
#pragma once

#include <string>

#include "fileops/FileOpContext.h"

namespace brisvane::fileops {

enum class TrashResult {
  Trashed,   // the item is in a trash
  NoTrash,   // no trash can take the item (nothing was changed)
  Failed,    // the item could not be moved (missing, no access); nothing was changed
};

// Moves `path` (a file, a link itself, or a folder with its contents) into
// the trash of its mount.
TrashResult moveToTrash(const std::string &path, FileOpContext &context);

// The home trash folder, created with its files/ and info/ folders when
// missing (with every missing parent, so a fresh home gets a real trash).
// Empty when it cannot be made.
std::string homeTrash(FileOpContext &context);

// "%" encoding of a path for the Path= line of a .trashinfo file.
std::string encodeTrashPath(const std::string &path);

} // namespace brisvane::fileops
