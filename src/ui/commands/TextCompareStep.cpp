/*
 * Runs the text comparison work for a CompareRequest: from its step onward it reads the files,
 * compares them with the TDiff engine and lays out the rows of both panes (Load 3, then Compare 2,
 * then BuildPanes 1). RunCompareStep fills a CompareOutcome and stops early at a load error, a
 * missing text or a failed comparison; only the full path sets PanesBuilt. The two text functions
 * word load and comparison failures.
 */
#include "ui/commands/TextCompareStep.h"

#include <algorithm>

#include "engine/RegularFile.h"
#include "tools/PaneRows.h"
#include "tools/TextCompare.h"

namespace brisvane {

namespace {

// A failed read adds its error and gives a null text; the caller checks LoadErrors.
std::shared_ptr<TextLines> load(const std::string &path, std::vector<Error> &errors) {
  Result<TextLines> text = LoadTextFile(path);
  if (!text) {
    errors.push_back(std::move(text).error());
    return nullptr;
  }
  return std::make_shared<TextLines>(std::move(*text));
}

} // namespace

PaneLines BuildPaneLines(std::shared_ptr<const TextLines> lines1, std::shared_ptr<const TextLines> lines2,
                         std::span<const ChangeRecord> changes, bool differencesOnly) {
  // The rows are runs straight from the walk: one step per change record.
  struct Sink {
    PaneLines &out;
    void rows(std::size_t left, LineKind leftKind, std::size_t right, LineKind rightKind, std::size_t count) {
      out.Rows1.add(static_cast<std::uint32_t>(left), static_cast<int>(leftKind), count);
      out.Rows2.add(static_cast<std::uint32_t>(right), static_cast<int>(rightKind), count);
    }
    // The row a change record starts at is Rows1's size then; both panes get the same counts, so
    // their sizes stay equal.
    void block() { out.BlockRows.push_back(out.Rows1.size()); }
  };
  PaneLines out;
  out.BlockRows.reserve(changes.size());
  Sink sink{out};
  WalkPanes(lines1->size(), changes, differencesOnly, sink);
  // The sources are set after the walk; the rows hold line indexes into them.
  out.Rows1.setSource(std::move(lines1));
  out.Rows2.setSource(std::move(lines2));
  return out;
}

CompareOutcome RunCompareStep(const CompareRequest &request, TDiff &engine) {
  CompareOutcome out;
  out.Step = request.Step;
  out.Generation = request.Generation;
  out.Lines1 = request.Lines1;
  out.Lines2 = request.Lines2;
  // A Compare or BuildPanes step skips loading and uses the request's texts.
  if (request.Step >= CompareStep::Load) {
    if (!request.Keep1)
      out.Lines1 = out.Loaded1 = load(request.File1Path, out.LoadErrors);
    if (!request.Keep2)
      out.Lines2 = out.Loaded2 = load(request.File2Path, out.LoadErrors);
    if (!out.LoadErrors.empty())
      return out;
    // A file read again with the very bytes the window holds keeps the
    // window's text, and with it the undo steps made on it.
    for (auto [loaded, lines, held, same] :
         {std::tuple{&out.Loaded1, &out.Lines1, &request.Lines1, &out.Unchanged1},
          std::tuple{&out.Loaded2, &out.Lines2, &request.Lines2, &out.Unchanged2}}) {
      // When the bytes match, Loaded stays null and Unchanged is set, so the window has no new
      // text to take.
      if (*loaded && *held && (*loaded)->sameBytes(**held)) {
        loaded->reset();
        *lines = *held;
        *same = true;
      }
    }
  }
  // A request without both texts returns with nothing compared or built.
  if (!out.Lines1 || !out.Lines2)
    return out;
  if (request.Step >= CompareStep::Compare) {
    out.Compared = true;
    // On failure Status holds the engine's last result and no change list or rows are built.
    if (!CompareLoadedFiles(*out.Lines1, *out.Lines2, request.Options, engine)) {
      out.Status = engine.LastResult();
      return out;
    }
  }
  // A BuildPanes step reuses the engine's change list from its last run, so the request's texts
  // must be the ones it compared.
  out.Changes = engine.Changes();
  out.Panes = BuildPaneLines(out.Lines1, out.Lines2, out.Changes, request.DifferencesOnly);
  out.PanesBuilt = true;
  return out;
}

std::string cannotCompareText(std::span<const Error> errors) {
  std::string text = "The files cannot be compared:";
  for (const Error &error : errors)
    text += '\n' + fileErrorText(error);
  return text;
}

std::string diffFailureText(const Error &error) {
  // Known errors get fixed sentences; any other is described after a generic opening.
  if (error.is(Errc::NoLines))
    return "A file without lines cannot be compared";
  if (error.is(Errc::TooManyLines))
    return "The files have too many lines to be compared";
  if (error.is(Errc::OutOfMemory))
    return "Not enough memory to compare the files";
  if (error.is(Errc::Cancelled))
    return "The comparison was cancelled";
  return "The files cannot be compared: " + describe(error);
}

} // namespace brisvane
