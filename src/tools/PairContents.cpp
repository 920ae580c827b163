#include "tools/PairContents.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace brisvane {

namespace {

bool cancelled(const std::atomic<bool> *cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

} // namespace

Result<PairContent> CompareFileContents(const std::string &leftPath, const std::string &rightPath,
                                        PairBuffers &buffers, std::atomic<std::uint64_t> *bytesRead,
                                        const std::atomic<bool> *cancel) {
  // Opening refuses folders, FIFOs and devices before they are opened.
  Result<RegularFile> openedLeft = RegularFile::open(leftPath);
  if (!openedLeft)
    return std::move(openedLeft).error();
  Result<RegularFile> openedRight = RegularFile::open(rightPath);
  if (!openedRight)
    return std::move(openedRight).error();
  RegularFile &left = *openedLeft, &right = *openedRight;
  if (left.size() != right.size())
    return PairContent::Different;
  if (left.device() == right.device() && left.inode() == right.inode())
    return PairContent::Identical;

  const std::size_t block = std::min(buffers.left.size(), buffers.right.size());
  std::uint64_t remaining = left.size();
  // A pair that differs near its start is found from a small first read
  // of each file; only then is read-ahead asked for the rest.
  constexpr std::size_t kFirstRead = 64 * 1024;
  bool first = remaining > std::min(kFirstRead, block);
  // The sizes were taken when the files were opened; the bytes up to there
  // are compared. A file cut short meanwhile differs from its partner.
  while (remaining > 0) {
    if (cancelled(cancel))
      return Errc::Cancelled;
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(remaining, first ? std::min(kFirstRead, block) : block));
    const Result<std::size_t> gotLeft = left.readFully(buffers.left.data(), want);
    if (!gotLeft)
      return Error(gotLeft.error().code, leftPath);
    const Result<std::size_t> gotRight = right.readFully(buffers.right.data(), want);
    if (!gotRight)
      return Error(gotRight.error().code, rightPath);
    if (bytesRead)
      bytesRead->fetch_add(static_cast<std::uint64_t>(*gotLeft + *gotRight), std::memory_order_relaxed);
    if (*gotLeft != *gotRight || std::memcmp(buffers.left.data(), buffers.right.data(), *gotLeft) != 0)
      return PairContent::Different;
    if (*gotLeft < want)
      break; // both were cut short at the same place
    remaining -= want;
    if (first) {
      first = false;
      if (remaining > block) {
        left.adviseSequential();
        right.adviseSequential();
      }
    }
  }
  return PairContent::Identical;
}

Result<PairContentsResult> ComparePairContents(const PairContentsRequest &request) {
  const std::size_t count = request.pairs.size();
  PairContentsResult result;
  result.verdicts.assign(count, PairContent::Unreadable);

  std::atomic<std::size_t> next{0}, done{0};
  std::atomic<std::uint64_t> bytes{0};
  std::atomic<bool> stopped{false};
  std::mutex mutex; // guards problems, running
  std::condition_variable finished;

  unsigned threads = request.threads ? request.threads : std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
  // Buffers are made here so that a failure to get them reaches the caller.
  std::vector<PairBuffers> buffers;
  buffers.reserve(threads);
  for (unsigned i = 0; i < threads; ++i)
    buffers.emplace_back(request.blockSize);
  unsigned running = threads;

  auto work = [&](PairBuffers &own) {
    std::string leftPath = request.leftRoot, rightPath = request.rightRoot;
    for (;;) {
      if (cancelled(request.cancel)) {
        stopped = true;
        break;
      }
      const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= count)
        break;
      const FilePair &pair = request.pairs[i];
      PairContent verdict = PairContent::Different;
      if (pair.leftSize < 0 || pair.rightSize < 0 || pair.leftSize == pair.rightSize) {
        leftPath.resize(request.leftRoot.size());
        leftPath += pair.left;
        rightPath.resize(request.rightRoot.size());
        rightPath += pair.right;
        Result<PairContent> compared = CompareFileContents(leftPath, rightPath, own, &bytes, request.cancel);
        if (compared) {
          verdict = *compared;
        } else if (compared.error().is(Errc::Cancelled)) { // part-way
          stopped = true;
          break;
        } else {
          verdict = PairContent::Unreadable;
          const std::lock_guard lock(mutex);
          result.problems.push_back({i, std::move(compared).error()});
        }
      }
      result.verdicts[i] = verdict;
      done.fetch_add(1, std::memory_order_relaxed);
    }
    const std::lock_guard lock(mutex);
    if (--running == 0)
      finished.notify_all();
  };

  // Joined however this ends: a thread that cannot be started throws, and
  // the ones already running finish their pairs first.
  std::vector<std::jthread> workers;
  workers.reserve(threads);
  for (unsigned i = 0; i < threads; ++i)
    workers.emplace_back(work, std::ref(buffers[i]));

  auto report = [&] {
    if (request.progress)
      request.progress({done.load(std::memory_order_relaxed), count, bytes.load(std::memory_order_relaxed)});
  };
  {
    std::unique_lock lock(mutex);
    while (running > 0) {
      finished.wait_for(lock, request.progressInterval, [&] { return running == 0; });
      if (running > 0) {
        lock.unlock();
        report();
        lock.lock();
      }
    }
  }
  for (std::jthread &t : workers)
    t.join();

  if (stopped || cancelled(request.cancel))
    return Errc::Cancelled;
  std::sort(result.problems.begin(), result.problems.end(),
            [](const PairProblem &a, const PairProblem &b) { return a.pair < b.pair; });
  report();
  return result;
}

} // namespace brisvane
