// How far a comparison run has come, as values: the window and the command
// line turn these into their own texts.
#pragma once

#include <cstddef>
#include <functional>

namespace brisvane {

enum class RunPhase {
  Started,    // validated (a run) or begun (a re-read); reading is next
  Reading,    // both trees are being read
  Populating, // the table is ordered and the rows are made
  Finished,   // the rows are in place (or none, after a cancel or failure)
};

struct RunProgress {
  RunPhase phase = RunPhase::Started;
  bool cancellable = false;    // Started: whether a Cancel request stops this run
  long long filesRead = 0;     // Reading: files found so far on both sides
  int percent = -1;            // Populating: -1 before the rows are counted, then 0..100
  // Finished: what the last run left out.
  std::size_t unreadableFolders = 0;
  bool exclusionsUsed = false;
  std::size_t excludedLeft = 0, excludedRight = 0;
};

// Where a run reports; called from the reading threads too.
struct RunObserver {
  std::function<void(const RunProgress &)> progress;
};

} // namespace brisvane
