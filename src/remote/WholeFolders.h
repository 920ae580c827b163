// Which folders of a local tree a copy takes whole, so that rsync can copy
// them by recursion instead of reading one name per file: a long list of
// single names costs rsync its incremental recursion (it reads every name
// before it sends the first file).
#pragma once

#include <string>
#include <vector>

namespace brisvane {

// The topmost folders below `root` (a local folder ending in '/') whose every
// entry, at any depth, is either a file named in `names` or a folder of that
// kind. A folder that also holds another file (one a mask left out, one that
// arrived since the comparison), an empty folder, a link to a folder or a
// special file is not whole: recursion would copy more than the names.
// `names` are relative to root; links to files count as files.
std::vector<std::string> foldersCopiedWhole(const std::string &root, const std::vector<std::string> &names);

// Whether `name` lies below one of `folders` (as foldersCopiedWhole gives them).
bool liesBelowOneOf(const std::string &name, const std::vector<std::string> &sortedFolders);

} // namespace brisvane
