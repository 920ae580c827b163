#include "tools/TextFile.h"

#include <cstring>
#include <deque>

#include "engine/RegularFile.h"

namespace brisvane {

// Texts of edited lines, one block per edit. A deque never moves its
// strings, and a block is never changed once made.
struct TextLines::Store {
  std::deque<std::string> Blocks;
};

std::string_view lineEndingBytes(LineEnding ending) {
  switch (ending) {
  case LineEnding::LF: return "\n";
  case LineEnding::CRLF: return "\r\n";
  case LineEnding::CR: return "\r";
  case LineEnding::None: break;
  }
  return {};
}

TextLines::TextLines(ByteBuffer bytes) : file_(std::make_shared<const ByteBuffer>(std::move(bytes))) {
  const ByteBuffer &buffer = *file_;
  if (buffer.empty())
    return; // no lines; also keeps a null data() away from memchr
  const char *const base = buffer.data();
  std::size_t end = buffer.size();
  if (const void *nul = std::memchr(base, '\0', end))
    end = static_cast<std::size_t>(static_cast<const char *>(nul) - base);
  tail_ = std::string_view(base + end, buffer.size() - end);
  const auto add = [&](std::size_t begin, std::size_t stop, LineEnding ending) {
    lines_.push_back({base + begin, static_cast<std::uint32_t>(stop - begin), ending});
  };

  if (!std::memchr(base, '\r', end)) {
    // No CR anywhere: the common case, one search per line.
    for (std::size_t pos = 0; pos < end;) {
      const void *lf = std::memchr(base + pos, '\n', end - pos);
      const std::size_t lfAt = lf ? static_cast<std::size_t>(static_cast<const char *>(lf) - base) : end;
      add(pos, lfAt, lf ? LineEnding::LF : LineEnding::None);
      pos = lfAt + 1;
    }
  } else {
    // One memchr finds the next LF; a second looks for a CR before it,
    // which is either the CR of a CR LF pair or a lone CR ending a line.
    // The LF found is kept while lone CRs end the lines before it, so a
    // file of lone CRs is not searched to its end once per line.
    std::size_t pos = 0;
    std::size_t lfAt = 0;
    bool lf = false, lfKnown = false;
    while (pos < end) {
      if (!lfKnown || pos > lfAt) {
        const void *found = std::memchr(base + pos, '\n', end - pos);
        lf = found != nullptr;
        lfAt = lf ? static_cast<std::size_t>(static_cast<const char *>(found) - base) : end;
        lfKnown = true;
      }
      const void *cr = std::memchr(base + pos, '\r', lfAt - pos);
      if (!cr) {
        add(pos, lfAt, lf ? LineEnding::LF : LineEnding::None);
        pos = lfAt + 1;
        continue;
      }
      const std::size_t crAt = static_cast<std::size_t>(static_cast<const char *>(cr) - base);
      // A CR that is the file's last byte is a lone CR, not half a pair.
      const bool pair = lf && crAt + 1 == lfAt;
      add(pos, crAt, pair ? LineEnding::CRLF : LineEnding::CR);
      pos = crAt + (pair ? 2 : 1);
    }
  }
  if (!lines_.empty() && lines_[0].Ending != LineEnding::None)
    usual_ = lines_[0].Ending;
  eightBit_ = LooksEightBit({base, end});
}

bool LooksEightBit(std::string_view text) {
  bool invalid = false;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    bool valid = len > 0 && i + len <= n;
    for (std::size_t k = 1; valid && k < len; ++k)
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (valid)
      return false; // a UTF-8 character: the file is UTF-8, whatever else it holds
    invalid = true;
    ++i;
  }
  return invalid;
}

std::vector<TextLine> TextLines::makeLines(std::span<const std::string_view> texts) {
  if (!store_)
    store_ = std::make_shared<Store>();
  std::size_t total = 0;
  for (std::string_view t : texts)
    total += t.size();
  std::string &block = store_->Blocks.emplace_back();
  block.reserve(total);
  for (std::string_view t : texts)
    block.append(t);
  std::vector<TextLine> made;
  made.reserve(texts.size());
  const char *at = block.data();
  for (std::string_view t : texts) {
    made.push_back({at, static_cast<std::uint32_t>(t.size()), usual_});
    at += t.size();
  }
  return made;
}

std::vector<TextLine> TextLines::makeLines(std::span<const std::string> texts) {
  std::vector<std::string_view> views(texts.begin(), texts.end());
  return makeLines(views);
}

std::vector<TextLine> TextLines::replace(std::size_t first, std::size_t count, std::vector<TextLine> lines) {
  const bool lastOpen = !lines_.empty() && lines_.back().Ending == LineEnding::None;
  const bool atEnd = first + count == lines_.size();
  const auto from = lines_.begin() + static_cast<std::ptrdiff_t>(first);
  std::vector<TextLine> removed(from, from + static_cast<std::ptrdiff_t>(count));
  if (lastOpen && atEnd) {
    // The line that now comes last keeps the file's missing final break.
    if (!lines.empty()) {
      if (!removed.empty() && removed.back().Ending == LineEnding::None && lines.back().Ending != LineEnding::None)
        lines.back().Ending = LineEnding::None;
      else if (removed.empty() && first > 0) {
        lines_[first - 1].Ending = usual_;
        lines.back().Ending = LineEnding::None;
      }
    } else if (first > 0) {
      lines_[first - 1].Ending = LineEnding::None;
    }
  }
  if (lines.size() == count) {
    std::copy(lines.begin(), lines.end(), from);
  } else {
    lines_.erase(from, from + static_cast<std::ptrdiff_t>(count));
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(first), lines.begin(), lines.end());
  }
  return removed;
}

bool TextLines::sameBytes(const TextLines &other) const {
  if (lines_.size() != other.lines_.size() || tail_ != other.tail_)
    return false;
  for (std::size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].Ending != other.lines_[i].Ending || lines_[i].text() != other.lines_[i].text())
      return false;
  return true;
}

std::string TextLines::bytes() const {
  std::size_t total = tail_.size();
  for (const TextLine &l : lines_)
    total += l.Size + 2;
  std::string out;
  out.reserve(total);
  for (const TextLine &l : lines_) {
    out.append(l.text());
    out.append(lineEndingBytes(l.Ending));
  }
  out.append(tail_);
  return out;
}

Result<TextLines> LoadTextFile(const std::string &path) {
  // Text comparison of a file against git's /dev/null: all added or deleted.
  Result<ByteBuffer> bytes = readWholeFile(path, NullDevice::ReadsEmpty);
  if (!bytes)
    return std::move(bytes).error();
  return TextLines(std::move(*bytes));
}

bool LooksBinary(std::span<const unsigned char> head) {
  for (unsigned char b : head)
    if (b < 32 && b != 9 && b != 10 && b != 12 && b != 13)
      return true;
  return false;
}

Result<bool> IsBinaryFile(const std::string &path) {
  Result<RegularFile> file = RegularFile::open(path);
  if (!file)
    return std::move(file).error();
  unsigned char head[BinaryTestLength];
  const Result<std::size_t> got = file->readFully(head, sizeof head);
  if (!got)
    return Error(got.error().code, path);
  return LooksBinary({head, *got});
}

} // namespace brisvane
