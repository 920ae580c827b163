// The freedesktop.org trash: the home trash ($XDG_DATA_HOME/Trash) for items
// on the home trash's mount, else $topdir/.Trash/$uid or $topdir/.Trash-$uid
// on the item's own mount, with a .trashinfo that names the original path
// (relative to $topdir there) so the desktop can restore the item.
#pragma once

#include <string>

#include "engine/Result.h"

namespace brisvane::fileops {

// Moves `path` (a file, a link itself, or a folder with its contents) into
// the trash of its mount. Errc::NoTrash when no trash can take it; any
// failure leaves the item where it was.
Result<void> moveToTrash(const std::string &path);

// The same for the entry `name` of an open folder (no path is resolved
// again, so a link elsewhere cannot redirect it); `shown` names it in errors.
Result<void> moveToTrashAt(int folder, const std::string &name, const std::string &shown);

// The home trash folder, created with its files/ and info/ folders when
// missing (with every missing parent, so a fresh home gets a real trash).
Result<std::string> homeTrash();

// "%" encoding of a path for the Path= line of a .trashinfo file.
std::string encodeTrashPath(const std::string &path);

// The name an item called `base` gets in a trash's files/ folder: its own,
// or where that and its info file's name would not fit, a shortened one
// (never cut inside a UTF-8 character); `n` > 1 appends ".n" to find a free
// name. The info file is the name with ".trashinfo".
std::string trashName(const std::string &base, int n = 1);

// The .trashinfo of an item: the encoded original path, relative to `topdir`
// for the trash at the top of a mount (empty: the home trash, absolute), and
// the deletion time as local YYYY-MM-DDThh:mm:ss.
std::string trashInfoText(const std::string &originalPath, const std::string &topdir, const std::string &stamp);

} // namespace brisvane::fileops
