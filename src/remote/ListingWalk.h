// Turns a remote tree's listing into file-table records exactly as a local
// reading of the same tree would: the same masks, depth, exclusions (the
// Exclude box and the .gitignore files), attribute letters and times, and
// the same folders named as unreadable.
#pragma once

#include <string>
#include <vector>

#include "engine/FileTable.h"
#include "engine/ReadSide.h"
#include "engine/Side.h"
#include "remote/ListingStream.h"

namespace brisvane {

// The find depth that covers what the options read (0 = no limit).
int listingDepth(const ReadOptions &options);

// Appends the records of `listing` (the tree under `rootText`) to `out` and
// returns the folders that could not be read, as `rootText` + their path.
std::vector<std::string> walkListing(const ListingStream &listing, const std::string &rootText, Side side,
                                     const ReadOptions &options, SideRecords &out, ReadProgress &progress);

} // namespace brisvane
