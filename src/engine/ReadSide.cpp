#include "engine/ReadSide.h"

#include <algorithm>

#include "engine/ExcludeRules.h"
#include "engine/FindFile.h"
#include "engine/TextRules.h"

namespace brisvane {

int maxLevelFor(int levelsIndex) { return levelsIndex <= 0 ? 0 : levelsIndex + 1; }

std::string maskTextFor(const std::string &filespec) {
  std::string masks(trimControl(filespec));
  std::replace(masks.begin(), masks.end(), ',', ';');
  return masks;
}

std::vector<std::string> ReadSide(Side side, const std::string &root, const ReadOptions &options,
                                  SideRecords &out, ReadProgress &progress) {
  TFindFile finder;
  finder.Criteria.Files.Subfolders = options.subfolders;
  finder.Criteria.Files.MaxLevel = static_cast<std::uint16_t>(maxLevelFor(options.levelsIndex));
  // The root goes in as one literal folder: a folder name may hold ';' or
  // begin with '<', which the finder's location list would read as syntax.
  finder.Criteria.Files.Folders = {AddTrailingSeparator(root)};
  finder.Criteria.Files.FileName = maskTextFor(options.filespec);
  finder.Criteria.Files.Excluded = excludeRulesOf(options.exclude);
  finder.Criteria.Files.UseGitignore = options.gitignore;
  finder.Tag = sideNumber(side);

  // The finder hands out folders in their full form; the first folder it
  // enters is the root itself, so its length is what every folder loses.
  std::size_t rootLength = std::string::npos;
  auto cancelled = [&] {
    return (progress.cancel && progress.cancel->load(std::memory_order_relaxed)) ||
           progress.failed.load(std::memory_order_relaxed);
  };

  finder.OnFolderChange = [&](TFindFile &sender, std::string_view folder, TFolderIgnore &) {
    if (sender.CurrentLevel() == 1)
      rootLength = folder.size();
    if (cancelled())
      sender.Abort();
  };
  constexpr long long kCountStep = 100;
  long long uncounted = 0;
  finder.OnFileMatch = [&](TFindFile &sender, std::string_view folder, const TSearchRec &entry) {
    if (cancelled())
      sender.Abort(); // the entry at hand is still recorded
    if (entry.Name.empty() || entry.Name == "." || entry.Name == "..")
      return;
    const std::string_view relative =
        folder.size() >= rootLength ? folder.substr(rootLength) : std::string_view{};
    out.add(relative, entry.Name, entry.Size, entry.Time.key(), static_cast<std::uint8_t>(entry.Attr),
            static_cast<std::uint8_t>(sender.Tag));
    // The count both readers share is written every 100 files, not every
    // file: two cores writing one cache line for each file slow both.
    if (++uncounted == kCountStep) {
      uncounted = 0;
      const long long n = progress.filesRead.fetch_add(kCountStep, std::memory_order_relaxed) + kCountStep;
      if (progress.report)
        progress.report({.phase = RunPhase::Reading, .filesRead = n});
    }
  };
  finder.OnEntryExcluded = [&](TFindFile &, std::string_view folder, std::string_view name, bool isFolder) {
    if (out.excluded.count++ == 0) {
      out.excluded.first.assign(folder.size() >= rootLength ? folder.substr(rootLength) : std::string_view{});
      out.excluded.first.append(name);
      if (isFolder)
        out.excluded.first += '/';
    }
  };
  std::vector<std::string> unreadable;
  finder.OnFolderError = [&](TFindFile &, std::string_view folder, const Error &) {
    if (unreadable.empty() || unreadable.back() != folder)
      unreadable.emplace_back(folder);
  };
  finder.Execute();
  return unreadable;
}

} // namespace brisvane
