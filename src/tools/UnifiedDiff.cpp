#include "tools/UnifiedDiff.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tools/DiffBlocks.h"
#include "tools/MyersDiff.h"

namespace brisvane {

namespace {

// A text as patch reads it: lines end at LF only, each keeping its
// terminator, so a lone CR is a byte inside a line and patch puts it back.
std::vector<std::string_view> patchLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::size_t length = end == std::string_view::npos ? bytes.size() : end + 1;
    lines.push_back(bytes.substr(0, length));
    bytes.remove_prefix(length);
  }
  return lines;
}

void appendLine(std::string &out, char mark, std::string_view line) {
  out += mark;
  out.append(line);
  if (line.back() != '\n')
    out += "\n\\ No newline at end of file\n";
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

// The exact change list: lines are equal when their bytes, terminator
// included, are.
Result<std::vector<ChangeRecord>> exactChanges(std::span<const std::string_view> a,
                                               std::span<const std::string_view> b) {
  std::vector<ChangeRecord> changes;
  const auto i32 = [](std::size_t v) { return static_cast<std::int32_t>(v); };
  if (a.empty() || b.empty()) {
    if (!b.empty())
      changes.push_back({ChangeKind::Add, 0, 0, i32(b.size())});
    if (!a.empty())
      changes.push_back({ChangeKind::Delete, 0, 0, i32(a.size())});
    return changes;
  }
  std::unordered_map<std::string_view, std::uint32_t> classes;
  classes.reserve(a.size() + b.size());
  const auto classify = [&](std::span<const std::string_view> lines) {
    std::vector<std::uint32_t> ids;
    ids.reserve(lines.size());
    for (std::string_view line : lines)
      ids.push_back(classes.try_emplace(line, static_cast<std::uint32_t>(classes.size())).first->second);
    return ids;
  };
  const std::vector<std::uint32_t> idsA = classify(a), idsB = classify(b);
  ChangeRecordBuilder builder(changes);
  if (Result<void> found = FindEditScript(idsA, idsB, builder, {}); !found)
    return std::move(found).error();
  builder.Finish();
  return changes;
}

// A file name as patch reads it after "--- ": plain, or in double quotes
// with C escapes when it holds blanks, quotes, backslashes or control
// characters (patch would end the name at a blank or misread the rest).
std::string quotedLabel(const std::string &name) {
  const bool plain = std::none_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= ' ' || u == 0x7f || c == '"' || c == '\\';
  });
  if (plain)
    return name;
  std::string out = "\"";
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    default:
      if (u < ' ' || u == 0x7f) {
        const char octal[] = {'\\', char('0' + (u >> 6)), char('0' + ((u >> 3) & 7)), char('0' + (u & 7)), 0};
        out += octal;
      } else {
        out += c;
      }
    }
  }
  return out + '"';
}

} // namespace

Result<std::string> UnifiedDiffText(const std::string &label1, const std::string &label2, const TextLines &a,
                                    const TextLines &b, std::size_t context) {
  const std::string bytesA = a.bytes(), bytesB = b.bytes();
  const std::vector<std::string_view> linesA = patchLines(bytesA), linesB = patchLines(bytesB);
  Result<std::vector<ChangeRecord>> changes = exactChanges(linesA, linesB);
  if (!changes)
    return std::move(changes).error();
  const std::vector<DiffBlock> blocks = BlocksOf(*changes);
  std::string out;
  if (blocks.empty())
    return out;
  out += "--- " + quotedLabel(label1) + "\n+++ " + quotedLabel(label2) + "\n";
  for (std::size_t i = 0; i < blocks.size();) {
    // Blocks whose contexts meet make one hunk.
    std::size_t j = i + 1;
    while (j < blocks.size() && blocks[j].A - (blocks[j - 1].A + blocks[j - 1].ACount) <= 2 * context)
      ++j;
    const DiffBlock &first = blocks[i], &last = blocks[j - 1];
    const std::size_t before = std::min(context, first.A);
    const std::size_t aStart = first.A - before, bStart = first.B - before;
    const std::size_t after = std::min(context, linesA.size() - (last.A + last.ACount));
    const std::size_t aEnd = last.A + last.ACount + after, bEnd = last.B + last.BCount + after;
    out += "@@ -" + range(aStart, aEnd - aStart) + " +" + range(bStart, bEnd - bStart) + " @@\n";
    std::size_t x = aStart;
    for (std::size_t k = i; k < j; ++k) {
      for (; x < blocks[k].A; ++x)
        appendLine(out, ' ', linesA[x]);
      for (std::size_t n = 0; n < blocks[k].ACount; ++n)
        appendLine(out, '-', linesA[blocks[k].A + n]);
      for (std::size_t n = 0; n < blocks[k].BCount; ++n)
        appendLine(out, '+', linesB[blocks[k].B + n]);
      x = blocks[k].A + blocks[k].ACount;
    }
    for (; x < aEnd; ++x)
      appendLine(out, ' ', linesA[x]);
    i = j;
  }
  return out;
}

std::pair<std::string, std::string> PatchLabels(const std::string &path1, const std::string &path2) {
  // The null device (the side of an added or removed file) keeps its name,
  // so that patch creates or removes the other file; that one is named from
  // the root, the only folder the two have in common.
  const std::string null = "/dev/null";
  if (path1 == null || path2 == null) {
    const auto name = [&](const std::string &path) {
      return path == null || path.empty() || path[0] != '/' ? path : path.substr(1);
    };
    return {name(path1), name(path2)};
  }
  // The longest common leading part that ends in a '/'.
  std::size_t common = 0;
  for (std::size_t i = 0; i < std::min(path1.size(), path2.size()) && path1[i] == path2[i]; ++i)
    if (path1[i] == '/')
      common = i + 1;
  return {path1.substr(common), path2.substr(common)};
}

} // namespace brisvane
