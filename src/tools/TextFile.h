// Text files as the comparison window loads them: the whole file read at
// once and split into lines, plus the test that refuses binary files.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/RegularFile.h"
#include "engine/Result.h"

namespace brisvane {

// The lines of one text, kept as ranges of one buffer. Lines end at CR LF, at
// a lone LF or at a lone CR; the terminator is not part of the line, and a
// terminator at the very end does not start another (empty) line. A NUL byte
// ends the text.
class TextLines {
public:
  TextLines() = default;
  explicit TextLines(ByteBuffer bytes);
  explicit TextLines(std::string_view text) : TextLines(ByteBuffer(text.begin(), text.end())) {}

  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  std::string_view operator[](std::size_t index) const {
    const Range &r = lines_[index];
    return {bytes_.data() + r.Begin, r.End - r.Begin};
  }

private:
  struct Range {
    std::size_t Begin;
    std::size_t End;
  };
  ByteBuffer bytes_;
  std::vector<Range> lines_;
};

// Reads and splits a whole file; a file that is not a regular file, or that
// cannot be opened or read, gives the error of readWholeFile.
Result<TextLines> LoadTextFile(const std::string &path);

// How many leading bytes the binary test looks at.
constexpr std::size_t BinaryTestLength = 2000;

// The binary rule on the leading bytes of a file: any byte below 32 other
// than TAB (9), LF (10), form feed (12) and CR (13) makes the file binary.
bool LooksBinary(std::span<const unsigned char> head);

// Applies LooksBinary to the first min(size, BinaryTestLength) bytes; fails
// as RegularFile does when the file cannot be read (`path` as subject).
Result<bool> IsBinaryFile(const std::string &path);

} // namespace brisvane
