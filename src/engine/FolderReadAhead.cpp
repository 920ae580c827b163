#include "engine/FolderReadAhead.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace brisvane {

namespace {
// Enough to keep the disk busy; every one holds a listing until the walk
// gets there.
constexpr std::size_t kMaxJobs = 64;
// The walk's reads from the disk in a row that start the readers.
constexpr int kSlowToStart = 4;
// Fewer of the readers' reads than this in a window of that many came from
// the disk: the tree is in the cache, and reading ahead only costs.
constexpr int kWindow = 256;
constexpr int kSlowToStay = 16;
constexpr std::size_t kMaxSpares = 16;
// Every folder down the walk's path may hold one while its subfolders are
// read ahead; past this many (a deep tree), folders further down read
// nothing ahead, so that a side keeps to the walk's own open levels, these
// and the pending listings: about 130 descriptors, whatever the depth.
constexpr int kMaxParents = 32;
} // namespace

FolderReadAhead::FolderReadAhead(int threads) : threadCount_(std::max(1, threads)) {}

FolderReadAhead::~FolderReadAhead() {
  {
    std::lock_guard<std::mutex> held(mutex_);
    stopping_ = true;
    waiting_.clear();
  }
  work_.notify_all();
  for (std::thread &t : threads_)
    t.join();
}

bool FolderReadAhead::fromDisk(std::chrono::steady_clock::duration took, std::size_t entries) {
  using std::chrono::microseconds;
  return took >= microseconds(150) && took >= microseconds(2) * static_cast<long>(entries);
}

void FolderReadAhead::noteWalkRead(std::chrono::steady_clock::duration took, std::size_t entries) {
  if (active())
    return;
  slowInARow_ = fromDisk(took, entries) ? slowInARow_ + 1 : 0;
  if (slowInARow_ >= kSlowToStart)
    switchOn();
}

void FolderReadAhead::switchOn(bool walkWaits) {
  std::lock_guard<std::mutex> held(mutex_);
  walkWaits_ = walkWaits_ || walkWaits;
  slowInARow_ = 0;
  windowReads_ = 0;
  windowSlow_ = 0;
  active_ = true;
  while (threads_.size() < static_cast<std::size_t>(threadCount_))
    threads_.emplace_back([this] { run(); });
}

FolderReadAhead::Parent FolderReadAhead::parentOf(int fd) {
  if (liveParents_->fetch_add(1) >= kMaxParents) {
    liveParents_->fetch_sub(1);
    return nullptr;
  }
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) {
    liveParents_->fetch_sub(1);
    return nullptr;
  }
  return Parent(new int(own), [live = liveParents_](const int *p) {
    ::close(*p);
    delete p;
    live->fetch_sub(1);
  });
}

FolderReadAhead::Ticket FolderReadAhead::request(const Parent &parent, const char *name) {
  if (!active() || !parent)
    return 0;
  Ticket ticket = 0;
  {
    std::lock_guard<std::mutex> held(mutex_);
    if (jobs_.size() >= kMaxJobs || stopping_)
      return 0;
    ticket = ++lastTicket_;
    Job &job = jobs_[ticket];
    job.parent = parent;
    job.name = name;
    waiting_.push_back(ticket);
  }
  work_.notify_one();
  return ticket;
}

bool FolderReadAhead::take(Ticket ticket, std::unique_ptr<FolderListing> &listing) {
  if (ticket == 0)
    return false;
  std::unique_lock<std::mutex> held(mutex_);
  auto job = jobs_.find(ticket);
  if (job == jobs_.end())
    return false;
  if (job->second.stage == Stage::Waiting && !walkWaits_) {
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), ticket));
    jobs_.erase(job);
    return false;
  }
  done_.wait(held, [&] { return job->second.stage == Stage::Done; });
  const bool read = job->second.listing != nullptr;
  if (read)
    listing.swap(job->second.listing);
  keepSpare(std::move(job->second.listing));
  jobs_.erase(job);
  return read;
}

void FolderReadAhead::drop(Ticket ticket) {
  if (ticket == 0)
    return;
  std::lock_guard<std::mutex> held(mutex_);
  auto job = jobs_.find(ticket);
  if (job == jobs_.end())
    return;
  switch (job->second.stage) {
  case Stage::Waiting:
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), ticket));
    jobs_.erase(job);
    break;
  case Stage::Reading:
    job->second.stage = Stage::Dropped; // its reader forgets it
    break;
  case Stage::Done:
  case Stage::Dropped:
    keepSpare(std::move(job->second.listing));
    jobs_.erase(job);
    break;
  }
}

std::unique_ptr<FolderListing> FolderReadAhead::spareListing() {
  if (spares_.empty())
    return std::make_unique<FolderListing>();
  std::unique_ptr<FolderListing> listing = std::move(spares_.back());
  spares_.pop_back();
  return listing;
}

void FolderReadAhead::keepSpare(std::unique_ptr<FolderListing> listing) {
  if (!listing)
    return;
  listing->close();
  if (spares_.size() < kMaxSpares)
    spares_.push_back(std::move(listing));
}

void FolderReadAhead::run() {
  std::unique_lock<std::mutex> held(mutex_);
  while (true) {
    work_.wait(held, [&] { return stopping_ || !waiting_.empty(); });
    if (stopping_)
      return;
    const Ticket ticket = waiting_.front();
    waiting_.pop_front();
    Job &job = jobs_.at(ticket); // stays in place: a map's nodes do not move
    job.stage = Stage::Reading;
    std::unique_ptr<FolderListing> listing = spareListing();
    held.unlock();

    const auto start = std::chrono::steady_clock::now();
    const Result<void> outcome = listing->read(*job.parent, job.name.c_str(), /*followLink=*/false);
    const bool cached = !fromDisk(std::chrono::steady_clock::now() - start, listing->entries().size());
    if (outcome)
      listing->examineAll();

    held.lock();
    job.parent.reset();
    if (job.stage == Stage::Dropped) {
      keepSpare(std::move(listing));
      jobs_.erase(ticket);
    } else {
      if (outcome)
        job.listing = std::move(listing);
      else
        keepSpare(std::move(listing));
      job.stage = Stage::Done;
      done_.notify_all();
    }
    windowSlow_ += cached ? 0 : 1;
    if (++windowReads_ < kWindow)
      continue;
    const bool fromCache = windowSlow_ < kSlowToStay;
    windowReads_ = 0;
    windowSlow_ = 0;
    if (fromCache && active() && !walkWaits_) {
      active_ = false;
      for (const Ticket t : waiting_)
        jobs_.erase(t);
      waiting_.clear();
    }
  }
}

} // namespace brisvane
