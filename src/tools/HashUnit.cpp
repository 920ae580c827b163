#include "tools/HashUnit.h"

#include <bit>
#include <cstring>

#include "tools/CRC.h"
#include "tools/LocaleLowerCase.h"

namespace brisvane {

namespace {

// Blanks are removed first, then the rest is lower-cased (when `lower` is
// given): a blank between the bytes of a character joins them again.
void normalize(std::string_view line, bool ignoreBlanks, const LocaleLowerCase *lower, std::string &scratch,
               std::string &out) {
  std::string_view text = line;
  if (ignoreBlanks) {
    scratch.clear();
    for (char c : line)
      if (c != ' ' && c != '\t')
        scratch.push_back(c);
    text = scratch;
  }
  out.clear();
  if (lower)
    lower->Append(text, out);
  else
    out.assign(text);
}

} // namespace

void NormalizeLine(std::string_view line, LineOptions options, std::string &out) {
  std::string scratch;
  if (!options.IgnoreCase) {
    normalize(line, options.IgnoreBlanks, nullptr, scratch, out);
    return;
  }
  const LocaleLowerCase lower;
  normalize(line, options.IgnoreBlanks, &lower, scratch, out);
}

std::uint32_t LineHash(std::string_view line, bool ignoreCase, bool ignoreBlanks) {
  if (!ignoreCase && !ignoreBlanks)
    return Crc32(line.data(), line.size());
  std::string normalized;
  NormalizeLine(line, {ignoreCase, ignoreBlanks}, normalized);
  return Crc32(normalized.data(), normalized.size());
}

namespace {

// A fast 64-bit hash for finding lines in the class table. Classes are
// decided by comparing texts, so this hash only needs to spread well; it
// works a word at a time, which matters for millions of short lines.
std::uint64_t textHash(std::string_view text) {
  const char *p = text.data();
  std::size_t n = text.size();
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  if (n > 0) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < n; ++i)
      word |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    h = (h ^ word) * 0xC4CEB9FE1A85EC53ull;
  }
  h ^= h >> 29;
  return h * 0x9E3779B97F4A7C15ull;
}

// Open-addressing table from line text to class number. Lines are found by
// hash first (the high bits pick the slot, the low 32 bits are kept as a
// tag) and then confirmed by comparing the text with the class's first line.
class ClassTable {
public:
  explicit ClassTable(std::size_t lineCount) {
    const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, lineCount * 2));
    slots_.assign(capacity, Slot{0, Empty});
    mask_ = capacity - 1;
    shift_ = 64 - std::countr_zero(capacity);
  }

  void prefetch(std::uint64_t hash) const { __builtin_prefetch(&slots_[hash >> shift_]); }

  std::uint32_t classOf(std::string_view text, std::uint64_t hash) {
    const auto tag = static_cast<std::uint32_t>(hash);
    for (std::size_t i = hash >> shift_;; i = (i + 1) & mask_) {
      Slot &slot = slots_[i];
      if (slot.Class == Empty) {
        slot = {tag, static_cast<std::uint32_t>(representatives_.size())};
        representatives_.push_back(text);
        return slot.Class;
      }
      if (slot.Tag == tag) {
        const std::string_view other = representatives_[slot.Class];
        if (other.size() == text.size() && std::memcmp(other.data(), text.data(), text.size()) == 0)
          return slot.Class;
      }
    }
  }

  std::uint32_t count() const { return static_cast<std::uint32_t>(representatives_.size()); }

private:
  static constexpr std::uint32_t Empty = 0xFFFFFFFFu;
  struct Slot {
    std::uint32_t Tag;
    std::uint32_t Class;
  };
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  int shift_ = 0;
  std::vector<std::string_view> representatives_;
};

// The texts lines are compared by: the lines themselves, or their
// normalized copies kept in one buffer.
class ComparableLines {
public:
  ComparableLines(const TextLines &lines, LineOptions options) : lines_(lines) {
    normalize_ = options.IgnoreCase || options.IgnoreBlanks;
    if (!normalize_)
      return;
    const LocaleLowerCase lower;
    std::string blanksRemoved, scratch;
    ends_.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      normalize(lines[i], options.IgnoreBlanks, options.IgnoreCase ? &lower : nullptr, blanksRemoved, scratch);
      buffer_ += scratch;
      ends_.push_back(buffer_.size());
    }
  }

  std::size_t size() const { return lines_.size(); }
  std::string_view operator[](std::size_t i) const {
    if (!normalize_)
      return lines_[i];
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(buffer_).substr(begin, ends_[i] - begin);
  }

private:
  const TextLines &lines_;
  bool normalize_ = false;
  std::string buffer_;
  std::vector<std::size_t> ends_;
};

std::vector<std::uint64_t> hashes(const ComparableLines &lines) {
  std::vector<std::uint64_t> result(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    result[i] = textHash(lines[i]);
  return result;
}

// Hashes are computed in a first pass so that the table slot of a line some
// steps ahead can be prefetched while the current line is classified.
void classify(const ComparableLines &lines, ClassTable &table, std::vector<std::uint32_t> &out) {
  constexpr std::size_t Ahead = 16;
  const std::vector<std::uint64_t> hash = hashes(lines);
  out.resize(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i + Ahead < lines.size())
      table.prefetch(hash[i + Ahead]);
    out[i] = table.classOf(lines[i], hash[i]);
  }
}

} // namespace

LineClasses ClassifyLines(const TextLines &a, const TextLines &b, LineOptions options) {
  const ComparableLines textA(a, options);
  const ComparableLines textB(b, options);
  ClassTable table(a.size() + b.size());
  LineClasses classes;
  classify(textA, table, classes.A);
  classify(textB, table, classes.B);
  classes.Count = table.count();
  return classes;
}

} // namespace brisvane
