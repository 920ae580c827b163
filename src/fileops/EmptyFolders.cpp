/*
 * Runs two searches. The first collects candidate folders at any depth below base. The second runs
 * on each candidate in reverse order of finding and stops at its first entry, so a candidate is
 * empty when that search ends without aborting. Results are made relative to base and sorted.
 */
#include "fileops/EmptyFolders.h"

#include <dirent.h>

#include <algorithm>

#include "engine/FindFile.h"
#include "engine/TextRules.h"

namespace brisvane::fileops {

namespace {

bool listable(const std::string &folder) {
  // Only whether the folder opens matters, and the handle is closed at once.
  DIR *dir = ::opendir(folder.c_str());
  if (!dir)
    return false;
  ::closedir(dir);
  return true;
}

} // namespace

std::vector<std::string> findEmptySubfolders(const std::string &base, const EmptyFolderProgress &progress) {
  std::vector<std::string> candidates;
  TFindFile subdirs;
  subdirs.Criteria.Files.Folders = {base};
  subdirs.Criteria.Files.FileName = "*.";
  subdirs.Criteria.Files.Subfolders = true;
  subdirs.Criteria.Attribute.Mask = faDirectory;
  subdirs.OnFileMatch = [&](TFindFile &, std::string_view folder, const TSearchRec &entry) {
    if (!(entry.Attr & faDirectory))
      return;
    candidates.push_back(std::string(folder) + std::string(entry.Name));
    if (progress.candidateFound)
      progress.candidateFound(candidates.size());
  };
  subdirs.Execute();

  TFindFile content;
  content.Criteria.Files.FileName = "*.*";
  content.Criteria.Files.Subfolders = true;
  content.Criteria.Attribute.Mask = faArchive | faReadOnly | faHidden | faSysFile | faDirectory;
  // Any match aborts the search, since one entry is enough to show the folder is not empty.
  content.OnFileMatch = [](TFindFile &sender, std::string_view, const TSearchRec &) { sender.Abort(); };

  std::vector<std::string> empty;
  std::size_t processed = 0;
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    if (progress.candidateChecked)
      progress.candidateChecked(++processed);
    // A folder that cannot be listed shows no entries but is not known to be empty.
    if (!listable(*it))
      continue;
    content.Criteria.Files.Folders = {*it};
    content.Execute();
    if (!content.Aborted())
      empty.push_back(it->substr(base.size()));
  }
  // Stable, so names that differ only in A-Z case keep the order the loop gave them.
  std::stable_sort(empty.begin(), empty.end(), [](const std::string &a, const std::string &b) {
    return compareFolded(a, b) < 0;
  });
  return empty;
}

} // namespace brisvane::fileops
