// The progress line of a sync on a terminal: files copied, bytes and rate,
// redrawn in place at most ten times a second. Silent when not shown.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace brisvane {

class SyncProgress {
public:
  explicit SyncProgress(bool shown);

  void addBytes(std::uint64_t bytes);
  void fileDone();
  // Wipes the line so a message can be written in its place.
  void clearLine();
  // Draws the final figures and ends the line.
  void finish();

  // "12 files copied, 3.4 MB, 56.7 MB/s"
  static std::string text(std::uint64_t files, std::uint64_t bytes, double seconds);

private:
  void draw(bool force);

  using Clock = std::chrono::steady_clock;
  bool shown_;
  std::uint64_t files_ = 0, bytes_ = 0;
  Clock::time_point start_, lastDraw_;
  bool drawn_ = false;
};

} // namespace brisvane
