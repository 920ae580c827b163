// How far a report has come, shared by its writer (any thread) and whoever
// shows the progress: rows written or printed so far, the printed page, and
// a request to stop. A stopped export or print leaves any earlier file of
// that name untouched and ends with Errc::Cancelled.
#pragma once

#include <atomic>
#include <cstddef>

namespace brisvane {

struct ReportProgress {
  std::atomic<std::size_t> rowsDone{0};
  std::atomic<int> page{0}; // printing: the page being printed
  std::atomic<bool> cancel{false};

  bool cancelled() const { return cancel.load(std::memory_order_relaxed); }
  void addRows(std::size_t rows) { rowsDone.fetch_add(rows, std::memory_order_relaxed); }
};

} // namespace brisvane
