#include "tools/HashUnit.h"

#include <bit>
#include <cstring>

#include "tools/CRC.h"

namespace brisvane {

void NormalizeLine(std::string_view line, LineOptions options, std::string &out) {
  out.clear();
  out.reserve(line.size());
  for (char c : line) {
    if (options.IgnoreBlanks && (c == ' ' || c == '\t'))
      continue;
    if (options.IgnoreCase && c >= 'A' && c <= 'Z')
      c = static_cast<char>(c + ('a' - 'A'));
    out.push_back(c);
  }
}

std::uint32_t LineHash(std::string_view line, bool ignoreCase, bool ignoreBlanks) {
  if (!ignoreCase && !ignoreBlanks)
    return Crc32(line.data(), line.size());
  std::string normalized;
  NormalizeLine(line, {ignoreCase, ignoreBlanks}, normalized);
  return Crc32(normalized.data(), normalized.size());
}

namespace {

// Open-addressing table from line text to class number. Lines are found by
// their CRC-32 first and then confirmed by comparing the text with the
// class's first line.
class ClassTable {
public:
  explicit ClassTable(std::size_t lineCount) {
    const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, lineCount * 2));
    slots_.assign(capacity, Slot{0, Empty});
    mask_ = capacity - 1;
  }

  void prefetch(std::uint32_t hash) const { __builtin_prefetch(&slots_[hash & mask_]); }

  std::uint32_t classOf(std::string_view text, std::uint32_t hash) {
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      Slot &slot = slots_[i];
      if (slot.Class == Empty) {
        slot = {hash, static_cast<std::uint32_t>(representatives_.size())};
        representatives_.push_back(text);
        return slot.Class;
      }
      if (slot.Hash == hash) {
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
    std::uint32_t Hash;
    std::uint32_t Class;
  };
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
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
    std::string scratch;
    ends_.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      NormalizeLine(lines[i], options, scratch);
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

std::vector<std::uint32_t> hashes(const ComparableLines &lines) {
  std::vector<std::uint32_t> result(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view text = lines[i];
    result[i] = Crc32(text.data(), text.size());
  }
  return result;
}

// Hashes are computed in a first pass so that the table slot of a line some
// steps ahead can be prefetched while the current line is classified.
void classify(const ComparableLines &lines, ClassTable &table, std::vector<std::uint32_t> &out) {
  constexpr std::size_t Ahead = 16;
  const std::vector<std::uint32_t> hash = hashes(lines);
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
