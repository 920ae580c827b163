#include "cli/ContentLines.h"

#include <cstdio>
#include <ostream>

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
  const PairContentsResult result = ComparePairContents(request);
  if (!quiet)
    std::fputs("\n", stderr);

  for (const PairProblem &problem : result.problems)
    std::fprintf(stderr, "brisvane-cli: %s\n", problem.text.c_str());
  bool differ = false;
  for (std::size_t i = 0; i < result.verdicts.size(); ++i) {
    const PairContent verdict = result.verdicts[i];
    if (verdict == PairContent::Identical)
      continue;
    differ = differ || verdict == PairContent::Different;
    if (verdict == PairContent::Unreadable)
      out << "? ";
    out << pairs.pairs[i].left << '\n';
  }
  out.flush();
  if (!out || !result.problems.empty())
    return kContentTrouble;
  return differ ? kContentDiffer : kContentIdentical;
}

} // namespace brisvane
