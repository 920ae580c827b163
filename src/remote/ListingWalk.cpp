/*
 * Replays a local reading's walk over a remote listing, so the file table gets the same records
 * from a ListingStream as it would from the disk. The Replay constructor indexes every entry, and
 * every folder the host could not read, under its parent's relative path. walk then descends from
 * the root, applying the exclusions, masks and depth limit per folder. record turns each matching
 * non-folder entry into a row. The index holds views into the listing's storage, so the listing
 * must not change until walkListing returns.
 */
#include "remote/ListingWalk.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/ExcludeRules.h"
#include "engine/FileAttributes.h"
#include "engine/FindFile.h"
#include "engine/LocalTimeCache.h"
#include "engine/MaskMatch.h"
#include "engine/WalkExclusions.h"

namespace brisvane {

namespace {

constexpr std::uint32_t kOwnerWrite = 0200;

// The walk of a local reading (TFindFile) replayed over the listing: per
// folder the exclusions first, then the files mask by mask (last mask
// first), then the subfolders.
class Replay {
public:
  Replay(const ListingStream &listing, const std::string &rootText, Side side, const ReadOptions &options,
         SideRecords &out, ReadProgress &progress)
      : listing_(listing), rootText_(rootText), side_(static_cast<std::uint8_t>(sideNumber(side))),
        options_(options), out_(out), progress_(progress),
        exclusions_(excludeRulesOf(options.exclude), options.gitignore),
        maxLevel_(options.subfolders ? maxLevelFor(options.levelsIndex) : 1) {
    for (const std::string &mask : SplitList(maskTextFor(options.filespec)))
      masks_.emplace_back(mask);
    const std::vector<RemoteEntry> &entries = listing.entries();
    // Parents are keyed with their trailing '/', the form walk passes: "a/b.txt" goes under "a/",
    // and a top-level entry under "".
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
      const std::string_view path = listing.path(entries[i]);
      const std::string_view parent = path.substr(0, entries[i].baseStart);
      children_[parent].push_back(i);
    }
    // A folder the host could not read comes as no entry of its own, only
    // as its path: it is a child of its parent all the same, met by the
    // walk (and the exclusions) where a local reading meets it.
    const std::vector<std::string> &unreadable = listing.unreadable();
    // Each unreadable folder gets index entryCount_ + j and a trailing '/' to match walk's key.
    // The root ("") is no child of anything; it is only a key that makes walk report it.
    for (std::uint32_t j = 0; j < unreadable.size(); ++j) {
      const std::string &folder = unreadable[j];
      unreadable_.insert(folder.empty() ? folder : folder + '/');
      if (!folder.empty()) {
        const std::size_t slash = folder.rfind('/');
        const std::string_view parent =
            std::string_view(folder).substr(0, slash == std::string::npos ? 0 : slash + 1);
        children_[parent].push_back(entryCount_ + j);
      }
    }
  }

  std::vector<std::string> run() {
    walk("", 1);
    return std::move(errors_);
  }

private:
  bool cancelled() const {
    return (progress_.cancel && progress_.cancel->load(std::memory_order_relaxed)) ||
           progress_.failed.load(std::memory_order_relaxed);
  }

  static bool isRealFolder(const RemoteEntry &e) { return e.type == 'd' && !e.link; }

  // Children are entries of the listing, or from entryCount_ on the
  // folders that could not be read.
  bool isEntry(std::uint32_t k) const { return k < entryCount_; }
  std::string_view pathOf(std::uint32_t k) const {
    return isEntry(k) ? listing_.path(listing_.entries()[k])
                      : std::string_view(listing_.unreadable()[k - entryCount_]);
  }
  // Placeholders of unreadable folders count as folders, so walk reaches and reports them; links
  // to folders do not count, so they are never entered.
  bool isFolder(std::uint32_t k) const { return !isEntry(k) || isRealFolder(listing_.entries()[k]); }

  void walk(const std::string &folder, int level) {
    // The assignment latches stop_: once a cancel is seen, every later walk and record returns at
    // once.
    if (stop_ || (stop_ = cancelled()))
      return;
    if (unreadable_.count(folder)) {
      errors_.push_back(rootText_ + folder);
      return;
    }
    std::vector<std::uint32_t> kids;
    if (const auto found = children_.find(folder); found != children_.end())
      kids = found->second;
    const std::vector<RemoteEntry> &entries = listing_.entries();
    // The first excluded path is kept for the message, with a '/' when it is a folder, and `kept`
    // packs the remaining children in place.
    if (exclusions_.active()) {
      std::string gitignore;
      if (exclusions_.usesGitignore())
        if (const auto g = listing_.gitignores().find(folder + ".gitignore"); g != listing_.gitignores().end())
          gitignore = g->second;
      exclusions_.enterFolder(level, folder, gitignore);
      std::size_t kept = 0;
      for (std::uint32_t k : kids) {
        if (exclusions_.excludes(pathOf(k), isFolder(k))) {
          if (out_.excluded.count++ == 0) {
            out_.excluded.first.assign(pathOf(k));
            if (isFolder(k))
              out_.excluded.first += '/';
          }
        } else {
          kids[kept++] = k;
        }
      }
      kids.resize(kept);
    }
    // Masks run last to first over the same children. Only listing entries are tested, never the
    // placeholders of unreadable folders.
    for (auto mask = masks_.rbegin(); mask != masks_.rend() && !stop_; ++mask)
      for (std::uint32_t k : kids)
        if (isEntry(k) && mask->matches(listing_.name(entries[k])))
          record(folder, entries[k]);
    // maxLevel_ 0 means no limit. With maxLevel_ 2 the root (level 1) enters its subfolders, whose
    // files are read but whose subfolders are not entered.
    if (!options_.subfolders || (maxLevel_ != 0 && level >= maxLevel_))
      return;
    for (std::uint32_t k : kids) {
      if (stop_)
        return;
      if (isFolder(k))
        walk(std::string(pathOf(k)) + '/', level + 1);
    }
  }

  void record(const std::string &folder, const RemoteEntry &e) {
    if (stop_ || (stop_ = cancelled()))
      return; // a local reading records the entry at hand; here nothing is lost by stopping before it
    if (e.type == 'd')
      return; // folders (and links to them) are never file-table records
    std::uint32_t attr = 0;
    // Anything but a regular file is a system file, a name starting with '.' is hidden, and a file
    // its owner cannot write is read-only.
    if (e.type != 'f')
      attr |= faSysFile;
    if (!(e.mode & kOwnerWrite))
      attr |= faReadOnly;
    const std::string_view name = listing_.name(e);
    if (name.front() == '.')
      attr |= faHidden;
    out_.add(folder, name, e.size, clock_.localTimeEvenSeconds(static_cast<std::time_t>(e.seconds)).key(),
             static_cast<std::uint8_t>(attr), side_);
    // The counter is atomic, so n is this file's place in the shared count, and a report goes out
    // at every hundredth.
    const long long n = progress_.filesRead.fetch_add(1, std::memory_order_relaxed) + 1;
    if (n % 100 == 0 && progress_.report)
      progress_.report({.phase = RunPhase::Reading, .filesRead = n});
  }

  const ListingStream &listing_;
  const std::string &rootText_;
  std::uint8_t side_;
  const ReadOptions &options_;
  SideRecords &out_;
  ReadProgress &progress_;
  WalkExclusions exclusions_;
  int maxLevel_;
  std::uint32_t entryCount_ = static_cast<std::uint32_t>(listing_.entries().size());
  std::vector<FileMask> masks_;
  std::unordered_map<std::string_view, std::vector<std::uint32_t>> children_;
  std::unordered_set<std::string> unreadable_;
  std::vector<std::string> errors_;
  LocalTimeCache clock_;
  bool stop_ = false;
};

} // namespace

// This gives the same level count as maxLevel_ in Replay, so the listing reaches as deep as the
// walk uses: without subfolders, only the root's own entries.
int listingDepth(const ReadOptions &options) { return options.subfolders ? maxLevelFor(options.levelsIndex) : 1; }

std::vector<std::string> walkListing(const ListingStream &listing, const std::string &rootText, Side side,
                                     const ReadOptions &options, SideRecords &out, ReadProgress &progress) {
  return Replay(listing, rootText, side, options, out, progress).run();
}

} // namespace brisvane
