#include "tools/UnifiedDiff.h"

#include <algorithm>

#include "tools/DiffBlocks.h"
#include "tools/HashUnit.h"
#include "tools/MyersDiff.h"

namespace brisvane {

namespace {

void appendLine(std::string &out, char mark, const TextLine &line) {
  out += mark;
  out.append(line.text());
  if (line.Ending == LineEnding::None)
    out += "\n\\ No newline at end of file\n";
  else
    out.append(lineEndingBytes(line.Ending));
}

// "start,count" as diff writes it: an empty range names the line before it,
// a count of 1 is left out.
std::string range(std::size_t first, std::size_t count) {
  if (count == 0)
    return std::to_string(first) + ",0";
  if (count == 1)
    return std::to_string(first + 1);
  return std::to_string(first + 1) + "," + std::to_string(count);
}

// The exact change list: lines are equal when their texts and terminators are.
Result<std::vector<ChangeRecord>> exactChanges(const TextLines &a, const TextLines &b) {
  std::vector<ChangeRecord> changes;
  const auto i32 = [](std::size_t v) { return static_cast<std::int32_t>(v); };
  if (a.empty() || b.empty()) {
    if (!b.empty())
      changes.push_back({ChangeKind::Add, 0, 0, i32(b.size())});
    if (!a.empty())
      changes.push_back({ChangeKind::Delete, 0, 0, i32(a.size())});
    return changes;
  }
  LineClasses classes = ClassifyLines(a, b, {});
  for (std::size_t i = 0; i < a.size(); ++i)
    classes.A[i] = classes.A[i] * 4 + static_cast<std::uint32_t>(a.line(i).Ending);
  for (std::size_t i = 0; i < b.size(); ++i)
    classes.B[i] = classes.B[i] * 4 + static_cast<std::uint32_t>(b.line(i).Ending);
  ChangeRecordBuilder builder(changes);
  if (Result<void> found = FindEditScript(classes.A, classes.B, builder, {}); !found)
    return std::move(found).error();
  builder.Finish();
  return changes;
}

} // namespace

Result<std::string> UnifiedDiffText(const std::string &label1, const std::string &label2, const TextLines &a,
                                    const TextLines &b, std::size_t context) {
  Result<std::vector<ChangeRecord>> changes = exactChanges(a, b);
  if (!changes)
    return std::move(changes).error();
  const std::vector<DiffBlock> blocks = BlocksOf(*changes);
  std::string out;
  if (blocks.empty())
    return out;
  out += "--- " + label1 + "\n+++ " + label2 + "\n";
  for (std::size_t i = 0; i < blocks.size();) {
    // Blocks whose contexts meet make one hunk.
    std::size_t j = i + 1;
    while (j < blocks.size() && blocks[j].A - (blocks[j - 1].A + blocks[j - 1].ACount) <= 2 * context)
      ++j;
    const DiffBlock &first = blocks[i], &last = blocks[j - 1];
    const std::size_t before = std::min(context, first.A);
    const std::size_t aStart = first.A - before, bStart = first.B - before;
    const std::size_t after = std::min(context, a.size() - (last.A + last.ACount));
    const std::size_t aEnd = last.A + last.ACount + after, bEnd = last.B + last.BCount + after;
    out += "@@ -" + range(aStart, aEnd - aStart) + " +" + range(bStart, bEnd - bStart) + " @@\n";
    std::size_t x = aStart;
    for (std::size_t k = i; k < j; ++k) {
      for (; x < blocks[k].A; ++x)
        appendLine(out, ' ', a.line(x));
      for (std::size_t n = 0; n < blocks[k].ACount; ++n)
        appendLine(out, '-', a.line(blocks[k].A + n));
      for (std::size_t n = 0; n < blocks[k].BCount; ++n)
        appendLine(out, '+', b.line(blocks[k].B + n));
      x = blocks[k].A + blocks[k].ACount;
    }
    for (; x < aEnd; ++x)
      appendLine(out, ' ', a.line(x));
    i = j;
  }
  return out;
}

std::pair<std::string, std::string> PatchLabels(const std::string &path1, const std::string &path2) {
  // The longest common leading part that ends in a '/'.
  std::size_t common = 0;
  for (std::size_t i = 0; i < std::min(path1.size(), path2.size()) && path1[i] == path2[i]; ++i)
    if (path1[i] == '/')
      common = i + 1;
  return {path1.substr(common), path2.substr(common)};
}

} // namespace brisvane
