// The host side of a remote listing when the host has brisvane-cli: writes
// the record stream of ListingStream.h for a tree, read with the engine's
// own folder reader (getdents and statx, as a local comparison reads), so
// the host spends what a local reading spends instead of what find does.
// The records say what `find -L` in listingCommand() says of the same tree.
#pragma once

#include <string>

namespace brisvane {

// Writes the listing of the folder `root` to the descriptor `fd`, ending
// with the end record; `maxDepth` 0 = no limit; with `gitignore` the
// .gitignore files' contents come along. Returns false when `fd` could not
// be written (the reader went away).
bool writeListing(int fd, const std::string &root, int maxDepth, bool gitignore);

} // namespace brisvane
