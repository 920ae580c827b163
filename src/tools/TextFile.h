// Text files as the comparison window loads, edits and saves them: the whole
// file read at once and split into lines, plus the test that refuses binary
// files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/RegularFile.h"
#include "engine/Result.h"

namespace brisvane {

// How a line ends in its file.
enum class LineEnding : std::uint8_t { None = 0, LF = 1, CRLF = 2, CR = 3 };

std::string_view lineEndingBytes(LineEnding ending);

// One line: its bytes, which live in the file's buffer or in the text kept
// for edits, and how it ends. Copying a line copies only the reference.
struct TextLine {
  const char *Data = nullptr;
  std::uint32_t Size = 0;
  LineEnding Ending = LineEnding::None;

  std::string_view text() const { return {Data, Size}; }
};

// The lines of one text. Lines end at CR LF, at a lone LF or at a lone CR;
// the terminator is not part of the line, and a terminator at the very end
// does not start another (empty) line. A NUL byte ends the text; whatever
// follows it is kept only to be written back.
//
// A text can be edited by replacing whole lines. Edited lines are stored
// beside the file's buffer and never moved, so a copy of the text (a
// snapshot another thread compares, or the lines an undo puts back) stays
// valid while the text goes on being edited. bytes() gives the file again:
// the lines not edited with exactly their own bytes and terminators.
class TextLines {
public:
  TextLines() = default;
  explicit TextLines(ByteBuffer bytes);
  explicit TextLines(std::string_view text) : TextLines(ByteBuffer(text.begin(), text.end())) {}

  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  std::string_view operator[](std::size_t index) const { return lines_[index].text(); }
  const TextLine &line(std::size_t index) const { return lines_[index]; }

  // The terminator new lines get: the file's first one, LF when it has none.
  LineEnding usualEnding() const { return usual_; }
  // The file is in an 8-bit code page, not UTF-8: it has bytes that are not
  // UTF-8 and no character that is. One byte is one character then.
  bool eightBit() const { return eightBit_; }

  // Stores `texts` as lines of this text (they end in usualEnding()); the
  // result can be given to replace().
  std::vector<TextLine> makeLines(std::span<const std::string_view> texts);
  std::vector<TextLine> makeLines(std::span<const std::string> texts);

  // Replaces `count` lines from `first` with `lines` and returns the lines
  // replaced. A file that ended without a final line break still does: the
  // new last line loses its terminator and the line before it gets one.
  std::vector<TextLine> replace(std::size_t first, std::size_t count, std::vector<TextLine> lines);

  // The whole file as it would be written.
  std::string bytes() const;
  // Whether the two would be written as the same bytes.
  bool sameBytes(const TextLines &other) const;

private:
  struct Store;
  std::shared_ptr<const ByteBuffer> file_;
  std::shared_ptr<Store> store_; // texts of edited lines, shared by copies
  std::vector<TextLine> lines_;
  std::string_view tail_; // from a NUL byte to the end of the file
  LineEnding usual_ = LineEnding::LF;
  bool eightBit_ = false;
};

// Whether `text` is 8-bit text rather than UTF-8 (see TextLines::eightBit).
bool LooksEightBit(std::string_view text);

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
