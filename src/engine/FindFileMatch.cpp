/*
 * Matching tests for a file search: wildcard and file-name masks, date bounds, and a phrase inside
 * a file. MatchFileName splits name and mask at their last dot and runs MatchWildcard on each
 * half. InDateRange decides for each bound whether to compare the full date-time, the date alone
 * or the time of day. FileContainsPhrase reads the file block by block, carrying over the bytes
 * that could still start a match.
 */
#include "engine/FindFileMatch.h"

#include <cmath>
#include <vector>

#include "engine/FindFileByteTables.h"
#include "engine/MaskMatch.h"
#include "engine/PathForm.h"
#include "engine/RegularFile.h"
#include "engine/TextRules.h"

namespace brisvane {

bool MatchWildcard(std::string_view text, std::string_view pattern) {
  return wildcardMatches(text, pattern, /*looseEnd=*/true);
}

namespace {

// Base name and extension (from the last dot, dot included).
std::pair<std::string_view, std::string_view> splitExtension(std::string_view name) {
  // The last dot decides: "a.b.c" splits into "a.b" and ".c".
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos)
    return {name, {}};
  return {name.substr(0, dot), name.substr(dot)};
}

} // namespace

bool MatchFileName(std::string_view name, std::string_view mask) {
  const auto [maskBase, maskExt] = splitExtension(mask);
  auto [nameBase, nameExt] = splitExtension(name);
  // Against the mask "*", "a.txt" is judged on "a" alone.
  if (maskExt.empty())
    return MatchWildcard(nameBase, maskBase);
  // So "README" against "*.txt" tests "." against ".txt" and fails.
  if (nameExt.empty())
    nameExt = ".";
  return MatchWildcard(nameExt, maskExt) && MatchWildcard(nameBase, maskBase);
}

bool InDateRange(double time, double before, double after) {
  const double timeDate = std::trunc(time);
  const double timeOfDay = time - timeDate;
  const auto within = [&](double bound, bool upper) {
    const double boundDate = std::trunc(bound);
    const double boundTime = bound - boundDate;
    double value = time;
    // Example with time 45000.5: an upper bound 0.75 has date 0, so 0.5 <= 0.75 passes. An upper
    // bound 45000 has time 0, so 45000 <= 45000 passes, and the bound covers that whole day.
    if (boundDate == 0)
      value = timeOfDay;
    else if (boundTime == 0)
      value = timeDate;
    return upper ? value <= bound : value >= bound;
  };
  if (before != 0 && !within(before, true))
    return false;
  if (after != 0 && !within(after, false))
    return false;
  return true;
}

namespace {

constexpr std::size_t kBlockSize = 61440;

} // namespace

bool FileContainsPhrase(const std::string &path, const TContentCriteria &content) {
  const std::string &phrase = content.searchForm();
  const std::size_t length = phrase.size();
  if (length == 0)
    return true;
  Result<RegularFile> opened = RegularFile::open(path); // never a FIFO or device
  if (!opened || opened->size() < length)
    return false;
  RegularFile &file = *opened;

  const ByteMap &map = content.byteMap();
  const auto *wanted = reinterpret_cast<const unsigned char *>(phrase.data());
  // A phrase longer than a block gets a block of its length plus one. Otherwise a block is never
  // larger than the file.
  const std::size_t blockSize =
      length > kBlockSize ? length + 1
                          : std::min<std::size_t>(kBlockSize, static_cast<std::size_t>(file.size()));

  // `buffer` holds the bytes not yet ruled out as a start; `before` is the
  // byte preceding buffer[0], or -1 at the start of the file.
  std::vector<unsigned char> buffer;
  buffer.reserve(blockSize + length);
  int before = -1;
  bool atEnd = false;
  while (true) {
    if (!atEnd) {
      const std::size_t kept = buffer.size();
      buffer.resize(kept + blockSize);
      const Result<std::size_t> got = file.readFully(buffer.data() + kept, blockSize);
      if (!got)
        return false;
      buffer.resize(kept + *got);
      atEnd = *got < blockSize;
    }
    std::size_t pos = 0;
    bool needMore = false;
    for (; pos + length <= buffer.size(); ++pos) {
      // Each file byte is mapped through the criteria's byte map before it is compared with the
      // phrase's bytes.
      if (map[buffer[pos]] != wanted[0])
        continue;
      std::size_t i = 1;
      while (i < length && map[buffer[pos + i]] == wanted[i])
        ++i;
      if (i < length)
        continue;
      if (!content.WholeWord)
        return true;
      // A whole word needs a delimiter, or the start of the file, before it and after it.
      const int prior = pos == 0 ? before : buffer[pos - 1];
      if (prior >= 0 && !WordDelimiters[static_cast<unsigned char>(prior)])
        continue;
      if (pos + length == buffer.size()) {
        if (atEnd)
          return true; // the phrase ends the file
        needMore = true; // the byte after it is not read yet
        break;
      }
      if (WordDelimiters[buffer[pos + length]])
        return true;
    }
    if (atEnd)
      return false;
    // Keep every start position not yet tested.
    if (!needMore)
      pos = buffer.size() >= length ? buffer.size() - (length - 1) : 0;
    // After a match that waits for its next byte, pos is that match's start, so the match is
    // tested again with the next block.
    if (pos > 0) {
      before = buffer[pos - 1];
      buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(pos));
    }
  }
}

} // namespace brisvane
