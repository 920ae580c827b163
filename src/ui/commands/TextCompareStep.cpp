#include "ui/commands/TextCompareStep.h"

#include "engine/RegularFile.h"
#include "tools/PaneRows.h"
#include "tools/TextCompare.h"

namespace brisvane {

namespace {

std::shared_ptr<const TextLines> load(const std::string &path, std::vector<Error> &errors) {
  Result<TextLines> text = LoadTextFile(path);
  if (!text) {
    errors.push_back(std::move(text).error());
    return nullptr;
  }
  return std::make_shared<const TextLines>(std::move(*text));
}

TDiffLines paneLines(const std::vector<PaneRow> &rows, std::shared_ptr<const TextLines> source) {
  TDiffLines lines;
  lines.setSource(std::move(source));
  lines.reserve(rows.size());
  for (const PaneRow &row : rows)
    lines.add(row.Number, static_cast<int>(row.Kind));
  return lines;
}

} // namespace

CompareOutcome RunCompareStep(const CompareRequest &request, TDiff &engine) {
  CompareOutcome out;
  out.Step = request.Step;
  out.Lines1 = request.Lines1;
  out.Lines2 = request.Lines2;
  if (request.Step >= CompareStep::Load) {
    out.Lines1 = load(request.File1Path, out.LoadErrors);
    out.Lines2 = load(request.File2Path, out.LoadErrors);
    if (!out.LoadErrors.empty())
      return out;
  }
  if (!out.Lines1 || !out.Lines2)
    return out;
  if (request.Step >= CompareStep::Compare) {
    out.Compared = true;
    if (!CompareLoadedFiles(*out.Lines1, *out.Lines2, request.Options, engine)) {
      out.Status = engine.LastResult();
      return out;
    }
  }
  const PaneRows rows = BuildPanes(out.Lines1->size(), out.Lines2->size(), engine.Changes(), request.DifferencesOnly);
  out.Rows1 = paneLines(rows.Left, out.Lines1);
  out.Rows2 = paneLines(rows.Right, out.Lines2);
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
