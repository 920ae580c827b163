// The work of the text comparison window that runs off the user-interface
// thread: reading both files, comparing them under the options and building
// the rows of both panes. Each step includes the ones after it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Error.h"
#include "engine/Result.h"

#include "tools/DiffUnit.h"
#include "tools/HashUnit.h"
#include "tools/TextFile.h"
#include "ui/content/TDiffLines.h"

namespace brisvane {

enum class CompareStep { BuildPanes = 1, Compare = 2, Load = 3 };

struct CompareRequest {
  CompareStep Step = CompareStep::Load;
  std::string File1Path, File2Path;
  // The texts compared when the step does not load them afresh; a load
  // keeps the texts marked Keep (a file with edits not yet saved).
  std::shared_ptr<const TextLines> Lines1, Lines2;
  bool Keep1 = false, Keep2 = false;
  LineOptions Options;
  bool DifferencesOnly = false;
  // Which state of the window's texts the request was made for.
  std::uint64_t Generation = 0;
};

// The rows of both panes for two texts and their change list.
struct PaneLines {
  TDiffLines Rows1, Rows2;
  std::vector<std::size_t> BlockRows; // the first row of each change record
};

PaneLines BuildPaneLines(std::shared_ptr<const TextLines> lines1, std::shared_ptr<const TextLines> lines2,
                         std::span<const ChangeRecord> changes, bool differencesOnly);

struct CompareOutcome {
  CompareStep Step = CompareStep::Load;
  std::uint64_t Generation = 0;
  // The texts read from disk by this step, for the window to edit; none for
  // a file whose bytes are those of the request's text (Unchanged).
  std::shared_ptr<TextLines> Loaded1, Loaded2;
  bool Unchanged1 = false, Unchanged2 = false;
  // Why each file that could not be read was not, in file order.
  std::vector<Error> LoadErrors;
  // The texts the rows show (the loaded ones, or the request's).
  std::shared_ptr<const TextLines> Lines1, Lines2;
  // Set when the engine was run: success, or why it built no change list.
  bool Compared = false;
  Result<void> Status;
  // The change list and the rows of both panes, when the engine holds a
  // change list for the texts.
  bool PanesBuilt = false;
  std::vector<ChangeRecord> Changes;
  PaneLines Panes;
};

// Runs `request` with `engine`, which nothing else may use meanwhile. A load
// failure stops before the engine runs; a failed comparison builds no rows.
CompareOutcome RunCompareStep(const CompareRequest &request, TDiff &engine);

// "The files cannot be compared:" and a line "<path>: <reason>" for each
// file that could not be read.
std::string cannotCompareText(std::span<const Error> errors);

// The text shown for a comparison that built no change list (the errors of
// TDiff::LastResult).
std::string diffFailureText(const Error &error);

} // namespace brisvane
