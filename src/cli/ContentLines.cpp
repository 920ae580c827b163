#include "cli/ContentLines.h"

#include <cstdio>
#include <ostream>

#include "cli/CliFolders.h"
#include "engine/RegularFile.h"
#include "remote/FolderLocation.h"
#include "remote/PairDigests.h"
#include "texts/ComparisonErrorText.h"
#include "selection/ContentSelection.h"

namespace brisvane {

int writeContentLines(std::ostream &out, const ComparisonGrid &grid, const std::string &leftRoot,
                      const std::string &rightRoot, const DisplayFormat &format, bool quiet) {
  const ContentPairs pairs = contentPairsOf(grid);
  PairContentsRequest request;
  request.leftRoot = leftRoot;
  request.rightRoot = rightRoot;
  request.pairs = pairs.pairs;
  if (!quiet)
    request.progress = [&](const PairProgress &p) {
      std::fprintf(stderr, "%s\r", contentProgressText(p, format).c_str());
    };
  // A folder on another machine: digests where the files are.
  const bool remote = FolderLocation::isSshText(leftRoot) || FolderLocation::isSshText(rightRoot);
  // Only the local check gets the request and its progress callback; the remote check takes the
  // pairs directly.
  const Result<PairContentsResult> checked = remote ? comparePairDigests(*cliFolderAccess(), leftRoot, rightRoot, pairs.pairs)
                                                    : ComparePairContents(request);
  // Ends the carriage-return progress line so the messages that follow start on their own line.
  if (!quiet)
    std::fputs("\n", stderr);
  if (!checked) { // not cancelled (no flag is given); kept for any later failure
    std::fprintf(stderr, "brisvane-cli: %s\n",
                 (remote ? comparisonErrorText(checked.error()) : describe(checked.error())).c_str());
    return kContentTrouble;
  }
  const PairContentsResult &result = *checked;

  // Problems are printed even when quiet, and any one of them makes the status 2.
  for (const PairProblem &problem : result.problems)
    std::fprintf(stderr, "brisvane-cli: %s\n", fileErrorText(problem.error).c_str());
  bool differ = false;
  for (std::size_t i = 0; i < result.verdicts.size(); ++i) {
    const PairContent verdict = result.verdicts[i];
    if (verdict == PairContent::Identical)
      continue;
    // An Unreadable verdict is listed with "? " but does not by itself make the status 1.
    differ = differ || verdict == PairContent::Different;
    if (verdict == PairContent::Unreadable)
      out << "? ";
    out << pairs.pairs[i].left << '\n';
  }
  out.flush();
  // A failed write or any pair problem outranks differences and gives status 2.
  if (!out || !result.problems.empty())
    return kContentTrouble;
  return differ ? kContentDiffer : kContentIdentical;
}

} // namespace brisvane
