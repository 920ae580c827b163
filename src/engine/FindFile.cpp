#include "engine/FindFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/FindFileMatch.h"
#include "engine/FolderListing.h"
#include "engine/FolderReadAhead.h"
#include "engine/LocalTimeCache.h"
#include "engine/MaskMatch.h"
#include "engine/PathForm.h"
#include "engine/TextRules.h"
#include "engine/WalkExclusions.h"

namespace brisvane {

std::vector<std::string> SplitList(std::string_view text, bool ignoreCase) {
  std::vector<std::string> pieces;
  forEachListPiece(text, [&](std::string_view piece) {
    const bool seen = std::any_of(pieces.begin(), pieces.end(), [&](const std::string &p) {
      return ignoreCase ? equalFolded(p, piece) : p == piece;
    });
    if (!seen)
      pieces.emplace_back(piece);
  });
  return pieces;
}

namespace {

// One folder to search with the masks and depth window that apply to it.
struct TargetFolder {
  std::string Path; // full form, ending in "/"
  std::vector<FileMask> Masks;
  bool Subfolders = true;
  std::uint16_t MinLevel = 0;
  std::uint16_t MaxLevel = 0;
};

// The folders of a search in the order they were first named. Paths are
// compared exactly: on Linux "/data/A" and "/data/a" are two folders.
class TargetFolderList {
public:
  TargetFolder &findOrAdd(std::string_view path) {
    std::string full = expandPath(path);
    if (!full.empty() && full.back() != '/')
      full += '/';
    for (TargetFolder &folder : folders_)
      if (folder.Path == full)
        return folder;
    folders_.push_back(TargetFolder{std::move(full), {}, true, 0, 0});
    return folders_.back();
  }
  const std::vector<TargetFolder> &folders() const { return folders_; }

private:
  std::vector<TargetFolder> folders_;
};

// A search prepared from a copy of the criteria; later changes to the
// criteria do not reach a running search.
struct TargetSearch {
  TargetFolderList Folders;
  TAttributeCriteria Attribute;
  TDateTimeCriteria TimeStamp;
  TSizeCriteria Size;
  TContentCriteria Content;
  WalkExclusions Exclusions;

  explicit TargetSearch(const TSearchCriteria &criteria)
      : Attribute(criteria.Attribute), TimeStamp(criteria.TimeStamp), Size(criteria.Size),
        Content(criteria.Content), Exclusions(criteria.Files.Excluded, criteria.Files.UseGitignore) {
    const TFileCriteria &files = criteria.Files;
    if (!Content.Phrase().empty())
      Attribute.Mask &= ~faDirectory; // folders are never content-searched

    const auto addTarget = [&](std::string_view entry, const std::vector<std::string> &masks,
                               bool wholeEntryIsFolder) {
      bool subfolders = files.Subfolders;
      if (!entry.empty() && (entry.front() == '<' || entry.front() == '>')) {
        subfolders = entry.front() == '>';
        entry.remove_prefix(1);
      }
      TargetFolder &folder = Folders.findOrAdd(wholeEntryIsFolder ? entry : pathPart(entry));
      if (wholeEntryIsFolder)
        for (const std::string &mask : masks)
          folder.Masks.emplace_back(mask);
      else
        folder.Masks.emplace_back(namePart(entry));
      folder.Subfolders = subfolders;
      folder.MinLevel = files.MinLevel;
      folder.MaxLevel = files.MaxLevel;
    };
    for (const std::string &entry : files.Included)
      addTarget(entry, {}, false);
    const std::vector<std::string> masks = SplitList(files.FileName);
    for (const std::string &location : SplitList(files.Location, /*ignoreCase=*/false))
      addTarget(location, masks, true);
    for (const std::string &path : files.Folders) {
      TargetFolder &folder = Folders.findOrAdd(path);
      for (const std::string &mask : masks)
        folder.Masks.emplace_back(mask);
      folder.Subfolders = files.Subfolders;
      folder.MinLevel = files.MinLevel;
      folder.MaxLevel = files.MaxLevel;
    }
  }
};

constexpr std::int64_t kNanosecondsPerSecond = 1000000000;

std::int64_t nanoseconds(const struct statx_timestamp &t) {
  return t.tv_sec * kNanosecondsPerSecond + t.tv_nsec;
}

int niceDelta(TThreadPriority priority) {
  switch (priority) {
  case tpIdle: return 19;
  case tpLowest: return 10;
  case tpLower: return 5;
  case tpNormal: return 0;
  case tpHigher: return -5;
  case tpHighest: return -10;
  case tpTimeCritical: return -20;
  }
  return 0;
}

// Linux keeps a nice value per thread; raising priority needs privileges and
// quietly stays at the current level without them.
void applyThreadPriority(TThreadPriority priority) {
  const int delta = niceDelta(priority);
  if (delta == 0)
    return;
  const id_t thread = static_cast<id_t>(::gettid());
  errno = 0;
  const int current = ::getpriority(PRIO_PROCESS, thread);
  if (errno != 0)
    return;
  ::setpriority(PRIO_PROCESS, thread, std::clamp(current + delta, -20, 19));
}

// Lets a dispatched end notification find out whether its finder still exists.
struct LifeToken {
  std::recursive_mutex mutex;
  TFindFile *finder = nullptr;
};

} // namespace

struct TFindFile::State {
  explicit State(TFindFile &finder) : owner(finder), token(std::make_shared<LifeToken>()) {
    token->finder = &owner;
  }

  TFindFile &owner;
  std::recursive_mutex lock; // held while a handler runs
  std::atomic<bool> busy{false};
  std::atomic<bool> aborted{false};
  std::atomic<bool> ending{false};
  std::atomic<int> currentLevel{0};
  std::atomic<std::uint64_t> generation{0};
  std::atomic<bool> abortInProgress{false};
  std::atomic<std::thread::id> abortThread{};
  bool destroying = false;

  // Hand-offs between the worker and a thread that aborts it: the end of a
  // handler wakes an Abort waiting for the handler lock, and the end of an
  // Abort wakes a search end waiting for it.
  std::mutex handoff;
  std::condition_variable handoffChanged;
  std::uint64_t handlersReturned = 0; // counted while lockWaiters > 0
  std::atomic<int> lockWaiters{0};

  // The running search.
  std::unique_ptr<TargetSearch> search;
  const TargetFolder *target = nullptr;
  std::string path; // folder being searched, grows and shrinks with the walk
  std::vector<std::unique_ptr<FolderListing>> listings; // one per depth, reused
  std::unique_ptr<FolderReadAhead> readAhead;          // for the running search
  LocalTimeCache clock;
  std::string scratchPath;
  std::string relativePath; // of the entry being checked against the exclusions

  // Threaded mode.
  std::mutex threadMutex; // guards `worker` (joining, replacing)
  std::thread worker;
  std::atomic<std::thread::id> workerId{};
  std::atomic<std::uint64_t> pendingEnd{0}; // generation whose end is still due
  MainThreadDispatcher dispatcher;
  std::exception_ptr workerError;
  std::shared_ptr<LifeToken> token;

  bool onWorker() const { return std::this_thread::get_id() == workerId.load(); }

  std::unique_ptr<FolderListing> &listingSlot(int level) {
    while (listings.size() <= static_cast<std::size_t>(level))
      listings.push_back(std::make_unique<FolderListing>());
    return listings[static_cast<std::size_t>(level)];
  }
  FolderListing &listingFor(int level) { return *listingSlot(level); }

  void searchAllTargets() {
    readAhead = std::make_unique<FolderReadAhead>();
    struct EndReadAhead {
      State &s;
      ~EndReadAhead() {
        s.readAhead.reset(); // before the listings its readers may hold parents of
      }
    } endReadAhead{*this};
    if (owner.ReadAheadFromStart)
      readAhead->switchOn(/*walkWaits=*/true);
    for (const TargetFolder &folder : search->Folders.folders()) {
      if (aborted)
        break;
      currentLevel = 0;
      target = &folder;
      path = folder.Path;
      if (!path.empty())
        searchFolder(AT_FDCWD, path.c_str(), /*isTarget=*/true);
      listingFor(1).close();
    }
  }

  // Every folder of the current branch stays open so that each subfolder
  // opens relative to its parent and the depth has no limit. Below this many
  // open levels the shallowest one is parked and reopened through ".." on
  // the way back up, so a deep tree holds a bounded number of descriptors.
  static constexpr int kOpenLevels = 32;

  // While the tree comes from the disk, this many of a folder's next
  // subfolders are read ahead of the walk.
  static constexpr std::size_t kFoldersAhead = 8;

  // The subfolders of one folder handed to the read-ahead, in the order
  // the walk enters them; those the walk does not enter are dropped.
  struct Ahead {
    FolderReadAhead &readAhead;
    FolderReadAhead::Parent parent;
    std::deque<std::pair<std::size_t, FolderReadAhead::Ticket>> handed; // entry index, ticket
    std::size_t next = 0;                                               // entries before it were looked at
    ~Ahead() {
      for (const auto &[index, ticket] : handed)
        readAhead.drop(ticket);
    }
    // The ticket of the subfolder at `index`, which the walk enters now.
    FolderReadAhead::Ticket entering(std::size_t index) {
      FolderReadAhead::Ticket ticket = 0;
      while (!handed.empty() && handed.front().first <= index) {
        if (handed.front().first == index)
          ticket = handed.front().second;
        else
          readAhead.drop(handed.front().second);
        handed.pop_front();
      }
      next = std::max(next, index + 1);
      return ticket;
    }
    // Hands the next subfolders over until kFoldersAhead are on their way.
    void topUp(const FolderListing &listing) {
      const std::vector<FolderListing::Entry> &entries = listing.entries();
      for (; next < entries.size() && handed.size() < kFoldersAhead; ++next) {
        if (entries[next].type != DT_DIR)
          continue;
        if (!parent && !(parent = readAhead.parentOf(listing.fd())))
          return;
        const FolderReadAhead::Ticket ticket = readAhead.request(parent, listing.cName(entries[next]));
        if (ticket == 0)
          return; // idle again, or enough on its way
        handed.emplace_back(next, ticket);
      }
    }
  };

  // Searches the folder `name` inside the open folder `at` (`path` already
  // names it). Leaves its listing open for the caller to close.
  // `ticket`: the folder was handed to the read-ahead.
  void searchFolder(int at, const char *name, bool isTarget, FolderReadAhead::Ticket ticket = 0) {
    if (aborted) {
      readAhead->drop(ticket);
      return;
    }
    const int level = ++currentLevel;
    struct LevelGuard {
      std::atomic<int> &level;
      ~LevelGuard() { --level; }
    } guard{currentLevel};

    const TFolderIgnore answer = owner.DoFolderChange(path);
    const bool wantFiles =
        (answer == fiProcessAll || answer == fiSkipSubfolders) && level >= target->MinLevel;
    const bool wantFolders = target->Subfolders && (answer == fiProcessAll || answer == fiSkipFiles) &&
                             (target->MaxLevel == 0 || level < target->MaxLevel);
    if (!wantFiles && !wantFolders) {
      readAhead->drop(ticket);
      return;
    }
    Result<void> opened;
    if (!readAhead->take(ticket, listingSlot(level))) {
      const auto readStart = std::chrono::steady_clock::now();
      opened = listingFor(level).read(at, name, isTarget);
      readAhead->noteWalkRead(std::chrono::steady_clock::now() - readStart, listingFor(level).entries().size());
    }
    FolderListing &listing = listingFor(level);
    if (!opened) {
      // A folder that has gone, or is no longer one, is not a failure to read.
      const std::error_code error = opened.error().code;
      if (error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory &&
          error != std::errc::too_many_symbolic_link_levels)
        owner.DoFolderError(path, Error(error, path));
      return;
    }
    if (search->Exclusions.active())
      leaveOutExcluded(listing, level);
    if (level > kOpenLevels)
      listingFor(level - kOpenLevels).park();

    if (wantFiles) {
      int failure = 0; // the first entry that could not be examined
      for (auto mask = target->Masks.rbegin(); mask != target->Masks.rend() && !aborted; ++mask)
        for (const FolderListing::Entry &entry : listing.entries()) {
          if (aborted)
            break;
          if (mask->matches(listing.name(entry)))
            if (const int error = report(listing, entry); error != 0 && error != ENOENT && failure == 0)
              failure = error;
        }
      if (failure != 0)
        owner.DoFolderError(path, Error::fromErrno(failure, path));
    }

    if (wantFolders && !aborted) {
      for (FolderListing::Entry &entry : listing.entries())
        listing.isFolder(entry); // settles unknown types while the folder is open
      const std::size_t base = path.size();
      const std::vector<FolderListing::Entry> &entries = listing.entries();
      // Only now, with every subfolder examined as an entry of this folder,
      // may a reader open it (and touch its access time).
      Ahead ahead{*readAhead, nullptr, {}, 0};
      for (std::size_t i = 0; i < entries.size(); ++i) {
        const FolderListing::Entry &entry = entries[i];
        if (aborted)
          break;
        if (entry.type != DT_DIR)
          continue;
        const FolderReadAhead::Ticket childTicket = ahead.entering(i);
        if (readAhead->active())
          ahead.topUp(listing);
        path.append(listing.name(entry));
        path += '/';
        searchFolder(listing.fd(), listing.cName(entry), /*isTarget=*/false, childTicket);
        path.resize(base);
        FolderListing &child = listingFor(level + 1);
        const bool back = listing.unpark(child.fd());
        child.close();
        if (!back) {
          owner.DoFolderError(path, Error::fromErrno(ESTALE, path)); // moved away during the walk
          break;
        }
      }
    }
  }

  // Drops the excluded entries from the listing before anything looks at
  // them: no excluded file is reported, no excluded folder opened.
  void leaveOutExcluded(FolderListing &listing, int level) {
    WalkExclusions &exclusions = search->Exclusions;
    const std::string_view relative = std::string_view(path).substr(std::min(path.size(), target->Path.size()));
    exclusions.enterFolder(level, relative, exclusions.usesGitignore() ? gitignoreOf(listing) : std::string());
    std::vector<FolderListing::Entry> &entries = listing.entries();
    std::size_t kept = 0;
    for (FolderListing::Entry &entry : entries) {
      const bool folder = listing.isFolder(entry);
      relativePath.assign(relative);
      relativePath.append(listing.name(entry));
      if (exclusions.excludes(relativePath, folder))
        owner.DoEntryExcluded(path, listing.name(entry), folder);
      else
        entries[kept++] = entry;
    }
    entries.resize(kept);
  }

  // The folder's .gitignore file, empty when it has none or it cannot be read.
  static std::string gitignoreOf(const FolderListing &listing) {
    const auto &entries = listing.entries();
    if (std::none_of(entries.begin(), entries.end(),
                     [&](const FolderListing::Entry &e) { return listing.name(e) == ".gitignore"; }))
      return {};
    const int fd = ::openat(listing.fd(), ".gitignore", O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
      return {};
    std::string text;
    char buffer[8192];
    constexpr std::size_t kLimit = 4 << 20; // far beyond any real ignore file
    for (ssize_t n; text.size() < kLimit && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
  }

  // Reports one entry that matched a mask; returns 0 or the errno that kept
  // it from being examined.
  int report(const FolderListing &listing, const FolderListing::Entry &entry) {
    struct statx st; // filled by the call; zeroing its 256 bytes for every file costs
    if (const Result<void> examined = listing.status(entry, st); !examined)
      return examined.error().code.value();
    TSearchRec rec;
    rec.Name = listing.name(entry);
    const bool folder = S_ISDIR(st.stx_mode);
    if (folder)
      rec.Attr |= faDirectory;
    else if (!S_ISREG(st.stx_mode))
      rec.Attr |= faSysFile;
    if (!(st.stx_mode & S_IWUSR))
      rec.Attr |= faReadOnly;
    if (rec.Name.front() == '.')
      rec.Attr |= faHidden;
    rec.Size = folder ? 0 : static_cast<std::int64_t>(st.stx_size);
    rec.Time = clock.localTimeEvenSeconds(static_cast<std::time_t>(st.stx_mtime.tv_sec));
    rec.LastWriteTime = nanoseconds(st.stx_mtime);
    rec.LastAccessTime = nanoseconds(st.stx_atime);
    rec.CreationTime = (st.stx_mask & STATX_BTIME) ? nanoseconds(st.stx_btime) : 0;
    if (owner.AcceptFile(path, rec))
      owner.DoFileMatch(path, rec);
    return 0;
  }

  // The lock that handlers run under: taking it waits for a running handler.
  class HandlerLock {
  public:
    explicit HandlerLock(State &state) : s_(state) { s_.lock.lock(); }
    ~HandlerLock() {
      s_.lock.unlock();
      s_.handlerReturned();
    }
    HandlerLock(const HandlerLock &) = delete;
    HandlerLock &operator=(const HandlerLock &) = delete;

  private:
    State &s_;
  };

  void handlerReturned() {
    if (lockWaiters.load() == 0)
      return;
    {
      std::lock_guard<std::mutex> held(handoff);
      ++handlersReturned;
    }
    handoffChanged.notify_all();
  }

  // How often the owner's messages run while Abort waits for a handler.
  static constexpr std::chrono::milliseconds kPumpInterval{5};

  // Takes the handler lock for Abort. A handler may itself wait for the
  // owner's thread, so with ProcessMessages set the owner's messages run
  // while waiting; the wait ends as soon as the handler returns.
  void acquireLockPumping() {
    if (!owner.ProcessMessages) {
      lock.lock();
      return;
    }
    ++lockWaiters;
    struct Leave {
      std::atomic<int> &waiters;
      ~Leave() { --waiters; }
    } leave{lockWaiters};
    for (;;) {
      std::uint64_t seen = 0;
      {
        std::lock_guard<std::mutex> held(handoff);
        seen = handlersReturned;
      }
      if (lock.try_lock())
        return;
      owner.ProcessMessages();
      std::unique_lock<std::mutex> held(handoff);
      handoffChanged.wait_for(held, kPumpInterval, [&] { return handlersReturned != seen; });
    }
  }

  // An Abort on another thread raises OnSearchAbort before the search may
  // end, so that OnSearchFinish always comes last.
  bool abortRunningHere() const {
    return abortInProgress && abortThread.load() == std::this_thread::get_id();
  }
  void beginAbort() {
    std::lock_guard<std::mutex> held(handoff);
    abortThread = std::this_thread::get_id();
    abortInProgress = true;
  }
  void endAbort() {
    {
      std::lock_guard<std::mutex> held(handoff);
      abortInProgress = false;
    }
    handoffChanged.notify_all();
  }
  void waitForAbortElsewhere() {
    std::unique_lock<std::mutex> held(handoff);
    handoffChanged.wait(held, [&] { return !abortInProgress || abortRunningHere(); });
  }

  // Raises OnSearchFinish, drops the prepared search and leaves Busy.
  void endSearch() {
    waitForAbortElsewhere();
    HandlerLock held(*this);
    ending = true;
    struct Reset {
      State &s;
      ~Reset() {
        s.search.reset();
        s.target = nullptr;
        s.workerError = nullptr;
        s.busy = false;
        s.ending = false;
      }
    } reset{*this};
    if (workerError && owner.OnError && !destroying)
      owner.OnError(owner, errorFromException(workerError));
    owner.DoSearchFinish();
  }

  // Ends the search of `gen` unless someone else already did.
  void claimEnd(std::uint64_t gen) {
    if (abortRunningHere())
      return; // reached from inside Abort's message pump; Abort ends it after
    if (gen != 0 && pendingEnd.compare_exchange_strong(gen, 0))
      endSearch();
  }

  // Joins the worker unless called on it. A finished worker is joined at
  // once; one that is still running is waited for.
  void joinWorker() {
    if (onWorker())
      return;
    std::lock_guard<std::mutex> held(threadMutex);
    if (worker.joinable())
      worker.join();
    workerId = std::thread::id();
  }

  void workerMain(std::uint64_t gen) {
    workerId = std::this_thread::get_id(); // before any handler can ask
    applyThreadPriority(owner.ThreadPriority);
    try {
      searchAllTargets();
    } catch (...) {
      workerError = std::current_exception();
    }
    if (dispatcher) {
      std::shared_ptr<LifeToken> life = token;
      dispatcher([life, gen] {
        std::lock_guard<std::recursive_mutex> alive(life->mutex);
        if (!life->finder)
          return;
        State &s = *life->finder->state_;
        s.joinWorker();
        s.claimEnd(gen);
      });
    } else {
      claimEnd(gen);
    }
  }
};

TFindFile::TFindFile() : state_(std::make_unique<State>(*this)) {}

TFindFile::~TFindFile() {
  {
    std::lock_guard<std::recursive_mutex> alive(state_->token->mutex);
    state_->token->finder = nullptr;
  }
  state_->destroying = true;
  Abort();
  if (!state_->onWorker()) {
    state_->joinWorker();
    state_->claimEnd(state_->pendingEnd.load());
  } else {
    state_->worker.detach(); // a handler on the worker is destroying its finder
  }
}

void TFindFile::Execute() {
  State &s = *state_;
  if (s.busy.exchange(true))
    return;
  s.aborted = false;
  const std::uint64_t gen = ++s.generation;
  s.joinWorker(); // a previous worker that ended on its own
  try {
    s.search = std::make_unique<TargetSearch>(Criteria);
    s.currentLevel = 0;
    DoSearchBegin();
  } catch (...) {
    s.endSearch();
    throw;
  }

  if (!Threaded) {
    try {
      s.searchAllTargets();
    } catch (...) {
      s.endSearch();
      throw;
    }
    s.endSearch();
    return;
  }

  s.dispatcher = Dispatcher;
  s.pendingEnd = gen;
  try {
    std::lock_guard<std::mutex> held(s.threadMutex);
    s.worker = std::thread([&s, gen] { s.workerMain(gen); });
  } catch (...) {
    s.pendingEnd = 0;
    s.endSearch();
    throw;
  }
}

void TFindFile::Abort() {
  State &s = *state_;
  if (!s.busy || s.aborted || s.ending)
    return;
  const std::uint64_t gen = s.generation;
  s.beginAbort();
  s.aborted = true;
  struct AbortDone {
    State &s;
    ~AbortDone() {
      s.lock.unlock();
      s.handlerReturned();
      s.endAbort();
    }
  };
  {
    // Once the lock is ours no handler runs any more.
    s.acquireLockPumping();
    AbortDone done{s};
    if (s.busy && !s.ending && s.generation == gen)
      DoSearchAbort();
  }
  if (s.onWorker())
    return; // the worker ends the search itself when it unwinds
  s.joinWorker();
  s.claimEnd(gen);
}

void TFindFile::WaitFor() {
  State &s = *state_;
  if (s.onWorker())
    return;
  const std::uint64_t gen = s.generation;
  s.joinWorker();
  s.claimEnd(gen);
}

bool TFindFile::Busy() const { return state_->busy; }
bool TFindFile::Aborted() const { return state_->aborted; }
int TFindFile::CurrentLevel() const { return state_->currentLevel; }

void TFindFile::DoSearchBegin() {
  if (OnSearchBegin && !state_->destroying)
    OnSearchBegin(*this);
}

void TFindFile::DoSearchFinish() {
  if (OnSearchFinish && !state_->destroying)
    OnSearchFinish(*this);
}

void TFindFile::DoSearchAbort() {
  if (OnSearchAbort && !state_->destroying)
    OnSearchAbort(*this);
}

TFolderIgnore TFindFile::DoFolderChange(std::string_view folder) {
  TFolderIgnore ignore = fiProcessAll;
  if (OnFolderChange && !state_->aborted) {
    State::HandlerLock held(*state_);
    OnFolderChange(*this, folder, ignore);
  }
  return ignore;
}

void TFindFile::DoFolderError(std::string_view folder, const Error &error) {
  if (OnFolderError && !state_->destroying) {
    State::HandlerLock held(*state_);
    OnFolderError(*this, folder, error);
  }
}

void TFindFile::DoEntryExcluded(std::string_view folder, std::string_view name, bool isFolder) {
  if (OnEntryExcluded && !state_->aborted) {
    State::HandlerLock held(*state_);
    OnEntryExcluded(*this, folder, name, isFolder);
  }
}

void TFindFile::DoFileMatch(std::string_view folder, const TSearchRec &entry) {
  if (OnFileMatch && !state_->aborted) {
    State::HandlerLock held(*state_);
    OnFileMatch(*this, folder, entry);
  }
}

namespace {

double dateTimeValue(LocalTimeCache &clock, std::int64_t nanos) {
  const std::int64_t seconds =
      nanos >= 0 ? nanos / kNanosecondsPerSecond : -((-nanos + kNanosecondsPerSecond - 1) / kNanosecondsPerSecond);
  const std::int64_t rest = nanos - seconds * kNanosecondsPerSecond;
  return toDateTimeValue(clock.localTime(static_cast<std::time_t>(seconds))) +
         static_cast<double>(rest) / (86400.0 * kNanosecondsPerSecond);
}

} // namespace

bool TFindFile::AcceptFile(std::string_view folder, const TSearchRec &entry) {
  State &s = *state_;
  if (s.aborted || !s.search)
    return false;
  const TargetSearch &search = *s.search;

  const std::uint32_t attr = entry.Attr & faMatchMask;
  const std::uint32_t wanted = search.Attribute.Mask & faMatchMask;
  if (search.Attribute.ExactMatch ? attr != wanted : (attr & ~wanted) != 0)
    return false;

  if (search.Size.Min != 0 && entry.Size < static_cast<std::int64_t>(search.Size.Min))
    return false;
  if (search.Size.Max != 0 && entry.Size > static_cast<std::int64_t>(search.Size.Max))
    return false;

  const TDateTimeCriteria &times = search.TimeStamp;
  const auto inRange = [&](std::int64_t stamp, double before, double after) {
    return (before == 0 && after == 0) ||
           InDateRange(dateTimeValue(s.clock, stamp), before, after);
  };
  // Where the file system keeps no creation time, the last write stands in.
  const std::int64_t created = entry.CreationTime != 0 ? entry.CreationTime : entry.LastWriteTime;
  if (!inRange(created, times.CreatedBefore, times.CreatedAfter) ||
      !inRange(entry.LastWriteTime, times.ModifiedBefore, times.ModifiedAfter) ||
      !inRange(entry.LastAccessTime, times.AccessedBefore, times.AccessedAfter))
    return false;

  if (!search.Content.Phrase().empty()) {
    s.scratchPath.assign(folder);
    s.scratchPath.append(entry.Name);
    if (!FileContainsPhrase(s.scratchPath, search.Content))
      return false;
  }
  return true;
}

} // namespace brisvane
