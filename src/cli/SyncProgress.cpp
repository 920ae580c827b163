/*
 * Keeps the running counts of a sync and shows them as one line on standard error. addBytes and
 * fileDone add to the counts and ask for a redraw at most every 100 ms. clearLine wipes the line
 * so a message can take its place, and finish forces a last draw and ends the line. Nothing is
 * written when the progress is not shown.
 */
#include "cli/SyncProgress.h"

#include <cstdio>

namespace brisvane {

namespace {

// Divides by 1000 up to the T prefix. For example, 3400000 is divided twice to give "3.4 MB",
// while 999 stays unscaled and prints "999 B" with no decimals.
std::string amount(double value, const char *unit) {
  static const char *const kPrefixes[] = {"", "k", "M", "G", "T"};
  int p = 0;
  while (value >= 1000.0 && p < 4) {
    value /= 1000.0;
    ++p;
  }
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, p == 0 ? "%.0f %s%s" : "%.1f %s%s", value, kPrefixes[p], unit);
  return buffer;
}

constexpr auto kRedraw = std::chrono::milliseconds(100);

} // namespace

SyncProgress::SyncProgress(bool shown) : shown_(shown), start_(Clock::now()), lastDraw_(start_) {}

std::string SyncProgress::text(std::uint64_t files, std::uint64_t bytes, double seconds) {
  std::string t = std::to_string(files) + " files copied, " + amount(static_cast<double>(bytes), "B");
  if (seconds > 0)
    t += ", " + amount(static_cast<double>(bytes) / seconds, "B/s");
  return t;
}

void SyncProgress::addBytes(std::uint64_t bytes) {
  bytes_ += bytes;
  draw(false);
}

void SyncProgress::fileDone() {
  ++files_;
  draw(false);
}

void SyncProgress::draw(bool force) {
  if (!shown_)
    return;
  const Clock::time_point now = Clock::now();
  if (!force && now - lastDraw_ < kRedraw)
    return;
  lastDraw_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // The \r goes back to the line start, and \033[K erases what a longer earlier text left after
  // the new one.
  std::fprintf(stderr, "\r %s\033[K", text(files_, bytes_, seconds).c_str());
  std::fflush(stderr);
  drawn_ = true;
}

void SyncProgress::clearLine() {
  if (shown_ && drawn_)
    std::fputs("\r\033[K", stderr);
}

void SyncProgress::finish() {
  if (!shown_)
    return;
  draw(true);
  std::fputs("\n", stderr);
}

} // namespace brisvane
