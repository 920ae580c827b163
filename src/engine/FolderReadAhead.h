// Reads and examines the subfolders a walk is about to enter on a few
// threads of its own, so that the disk serves several folders at once and
// both cores work on one side when the other side is done. A listing read
// ahead is handed to the walk with its entries' status kept, as if the walk
// had read the folder itself when it gets there, so nothing is read twice;
// a folder no reader has started yet the walk reads itself.
//
// It pays only while the tree comes from the disk: the walk tells it how
// long its own reads take, and a few slow ones in a row start the readers
// (one alone may be the walk losing its core for a while); once the
// readers' reads find nearly everything in the cache it goes idle again. A
// walk of a cached tree starts no thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/FolderListing.h"

namespace brisvane {

class FolderReadAhead {
public:
  // Whether a folder's listing of `entries` entries that took `took` came
  // from the disk: a cached one takes a few microseconds, plus a little for
  // each entry.
  static bool fromDisk(std::chrono::steady_clock::duration took, std::size_t entries);

  using Ticket = std::uint64_t; // 0: not read ahead
  // An open folder whose subfolders are read ahead: a descriptor of the
  // readers' own, so the walk may close or park its listing meanwhile.
  using Parent = std::shared_ptr<const int>;

  explicit FolderReadAhead(int threads = 4);
  ~FolderReadAhead(); // drops what is pending and waits for the reads under way
  FolderReadAhead(const FolderReadAhead &) = delete;
  FolderReadAhead &operator=(const FolderReadAhead &) = delete;

  // The walk's own read of a folder took `took`: a slow one starts the readers.
  void noteWalkRead(std::chrono::steady_clock::duration took, std::size_t entries);
  // Starts the readers without waiting for a slow read; `walkWaits`: the
  // walk waits for them instead of reading a folder not started yet, so
  // every folder handed over is read ahead (tests).
  void switchOn(bool walkWaits = false);
  bool active() const { return active_.load(std::memory_order_relaxed); }

  // A descriptor of `fd`'s folder for the readers; null when none is left
  // or enough are held already.
  Parent parentOf(int fd);
  // Starts reading the subfolder `name` of `parent` (never following a
  // link); 0 while idle or when enough is pending already.
  Ticket request(const Parent &parent, const char *name);
  // Hands over the listing read for `ticket` (swapped into `listing`, whose
  // old one is kept for later reads), waiting when it is being read; false
  // when no reader had started it or a reader could not read it (out of
  // descriptors, say): it is forgotten and the walk reads the folder
  // itself, so a folder error is always the walk's own.
  bool take(Ticket ticket, std::unique_ptr<FolderListing> &listing);
  // The walk will not enter the folder of `ticket`.
  void drop(Ticket ticket);

private:
  enum class Stage { Waiting, Reading, Done, Dropped };
  struct Job {
    Parent parent;
    std::string name;
    Stage stage = Stage::Waiting;
    std::unique_ptr<FolderListing> listing; // null: not read
  };
  void run();
  std::unique_ptr<FolderListing> spareListing(); // under the lock
  void keepSpare(std::unique_ptr<FolderListing> listing); // under the lock

  const int threadCount_;
  std::mutex mutex_;
  std::condition_variable work_;  // readers wait for jobs
  std::condition_variable done_;  // the walk waits for a job being read
  std::map<Ticket, Job> jobs_;
  std::deque<Ticket> waiting_;
  std::vector<std::unique_ptr<FolderListing>> spares_;
  std::vector<std::thread> threads_;
  // Parents alive; shared with their deleters, which may run after this is gone.
  std::shared_ptr<std::atomic<int>> liveParents_ = std::make_shared<std::atomic<int>>(0);
  Ticket lastTicket_ = 0;
  std::atomic<bool> active_{false};
  bool stopping_ = false;
  bool walkWaits_ = false;
  int slowInARow_ = 0;  // the walk's own reads from the disk
  int windowReads_ = 0; // the readers' reads in the current window
  int windowSlow_ = 0;  // of those, the ones from the disk
};

} // namespace brisvane
