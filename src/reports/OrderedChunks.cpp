#include "reports/OrderedChunks.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace brisvane {

namespace {

// The chunks in flight: chunk c is formatted into slot c % slots.size() and
// may start only once chunk c - slots.size() has been written.
class ChunkQueue {
public:
  ChunkQueue(std::size_t rowCount, std::size_t chunkRows, std::size_t slots, const FormatRows &format)
      : rowCount_(rowCount), chunkRows_(chunkRows), chunks_((rowCount + chunkRows - 1) / chunkRows),
        slots_(slots), format_(format) {}

  // Worker threads: format chunks until there are no more or writing stopped.
  // A chunk that cannot be formatted (out of memory) stops the whole report;
  // the writer rethrows it.
  void work() {
    std::unique_lock lock(mutex_);
    try {
      for (;;) {
        changed_.wait(lock, [&] { return stopped_ || next_ >= chunks_ || next_ < written_ + slots_.size(); });
        if (stopped_ || next_ >= chunks_)
          return;
        formatNext(lock);
      }
    } catch (...) {
      if (!lock.owns_lock())
        lock.lock();
      if (!failure_)
        failure_ = std::current_exception();
      stopped_ = true;
      changed_.notify_all();
    }
  }

  // Whatever ends the writing: the workers stop waiting and can be joined.
  void stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }

  // The calling thread: writes chunks in order, formatting one itself
  // whenever the next to write is not ready and there is one to take.
  bool write(ReportOutput &out) {
    std::unique_lock lock(mutex_);
    while (written_ < chunks_) {
      if (failure_)
        std::rethrow_exception(failure_);
      Slot &slot = slots_[written_ % slots_.size()];
      if (slot.ready) {
        lock.unlock();
        // A chunk that would outgrow the buffer's reserve goes after the
        // buffer is handed on, so the buffer never doubles.
        std::string &buffer = out.bytes();
        const bool room = buffer.empty() || buffer.size() + slot.bytes.size() <= buffer.capacity() || out.finish();
        buffer.append(slot.bytes);
        const bool ok = room && out.pace();
        lock.lock();
        slot.ready = false;
        ++written_;
        changed_.notify_all();
        if (!ok) {
          stopped_ = true;
          changed_.notify_all();
          return false;
        }
      } else if (next_ < chunks_ && next_ < written_ + slots_.size()) {
        formatNext(lock);
      } else {
        changed_.wait(lock);
      }
    }
    return true;
  }

private:
  struct Slot {
    std::string bytes;
    bool ready = false;
  };

  // Takes chunk next_ and formats it without the lock.
  void formatNext(std::unique_lock<std::mutex> &lock) {
    const std::size_t chunk = next_++;
    Slot &slot = slots_[chunk % slots_.size()];
    lock.unlock();
    slot.bytes.clear();
    const std::size_t begin = chunk * chunkRows_;
    format_(begin, std::min(rowCount_, begin + chunkRows_), slot.bytes);
    lock.lock();
    slot.ready = true;
    changed_.notify_all();
  }

  const std::size_t rowCount_, chunkRows_, chunks_;
  std::vector<Slot> slots_;
  const FormatRows &format_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0, written_ = 0;
  bool stopped_ = false;
  std::exception_ptr failure_;
};

} // namespace

bool writeRowsInOrder(ReportOutput &out, std::size_t rowCount, const FormatRows &format, std::size_t chunkRows) {
  chunkRows = std::max<std::size_t>(1, chunkRows);
  const std::size_t chunks = (rowCount + chunkRows - 1) / chunkRows;
  const std::size_t workers = std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()) - 1, 7);
  if (workers == 0 || chunks < 2) {
    for (std::size_t begin = 0; begin < rowCount; begin += chunkRows) {
      format(begin, std::min(rowCount, begin + chunkRows), out.bytes());
      if (!out.pace())
        return false;
    }
    return true;
  }
  ChunkQueue queue(rowCount, chunkRows, 2 * (workers + 1), format);
  // Declared after the queue, so joined before it goes; the guard, declared
  // last, stops the queue first however this ends (a thread that could not
  // start, a write that threw), so that no join waits for ever.
  std::vector<std::jthread> threads;
  struct StopQueue {
    ChunkQueue &queue;
    ~StopQueue() { queue.stop(); }
  } stopFirst{queue};
  for (std::size_t i = 0; i < std::min(workers, chunks - 1); ++i)
    threads.emplace_back([&] { queue.work(); });
  return queue.write(out);
}

} // namespace brisvane
