/*
 * Finds which folders of a local tree hold exactly the given files by reading the disk. The name
 * list becomes a set of files and a set of every folder above them. A recursive walk from each
 * top-level folder then compares what readdir returns with those sets. A folder that is not whole
 * still reports its whole subfolders, so the result is the topmost whole folders, sorted for the
 * binary search in liesBelowOneOf.
 */
#include "remote/WholeFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_set>

namespace brisvane {

namespace {

class WholeFolderWalk {
public:
  WholeFolderWalk(const std::string &root, const std::vector<std::string> &names) : root_(root) {
    for (const std::string &n : names) {
      files_.insert(n);
      // "a/b/c.txt" adds "a" and "a/b" as folders.
      for (std::size_t slash = n.find('/'); slash != std::string::npos; slash = n.find('/', slash + 1))
        folders_.insert(n.substr(0, slash));
    }
  }

  std::vector<std::string> topmost() {
    std::vector<std::string> found;
    for (const std::string &folder : folders_)
      if (folder.find('/') == std::string::npos && whole(folder, found))
        found.push_back(folder);
    std::sort(found.begin(), found.end());
    return found;
  }

private:
  // Whether `folder` is whole; when it is not, its whole subfolders go to `found`.
  bool whole(const std::string &folder, std::vector<std::string> &found) {
    DIR *dir = ::opendir((root_ + folder).c_str());
    if (!dir)
      return false;
    bool all = true;
    std::vector<std::string> wholeChildren;
    // The scan goes on after a mismatch so that whole subfolders deeper down are still found.
    while (const dirent *e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..")
        continue;
      const std::string child = folder + "/" + name;
      unsigned char type = e->d_type;
      if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat info {};
        // fstatat follows links, so a link to a file counts as a file, while a link to a folder
        // becomes unknown and makes its folder not whole.
        if (::fstatat(::dirfd(dir), e->d_name, &info, 0) != 0) {
          all = false;
          continue;
        }
        // A link to a folder: rsync would follow it where the reading may not.
        type = S_ISREG(info.st_mode) ? DT_REG : (S_ISDIR(info.st_mode) && e->d_type != DT_LNK ? DT_DIR : DT_UNKNOWN);
      }
      if (type == DT_REG) {
        all = all && files_.count(child) > 0;
      } else if (type == DT_DIR && folders_.count(child) > 0) {
        // A subfolder that holds none of the names is not in folders_, so an empty or unlisted
        // folder makes its parent not whole.
        if (whole(child, found))
          wholeChildren.push_back(child);
        else
          all = false;
      } else {
        all = false;
      }
    }
    ::closedir(dir);
    // A whole folder covers its children, so they are listed only when it is not whole.
    if (!all)
      found.insert(found.end(), wholeChildren.begin(), wholeChildren.end());
    return all;
  }

  std::string root_;
  std::unordered_set<std::string> files_, folders_;
};

} // namespace

std::vector<std::string> foldersCopiedWhole(const std::string &root, const std::vector<std::string> &names) {
  return WholeFolderWalk(root, names).topmost();
}

bool liesBelowOneOf(const std::string &name, const std::vector<std::string> &sortedFolders) {
  // Each prefix ending before a slash is tried: "a/b/y" checks "a" and "a/b", never the name
  // itself.
  for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
    if (std::binary_search(sortedFolders.begin(), sortedFolders.end(), name.substr(0, slash)))
      return true;
  return false;
}

} // namespace brisvane
