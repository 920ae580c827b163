#include "tools/TextFile.h"

#include <cstring>

#include "engine/RegularFile.h"

namespace brisvane {

TextLines::TextLines(ByteBuffer bytes) : bytes_(std::move(bytes)) {
  if (bytes_.empty())
    return; // no lines; also keeps a null data() away from memchr
  const char *const base = bytes_.data();
  std::size_t end = bytes_.size();
  if (const void *nul = std::memchr(base, '\0', end))
    end = static_cast<std::size_t>(static_cast<const char *>(nul) - base);

  if (!std::memchr(base, '\r', end)) {
    // No CR anywhere: the common case, one search per line.
    for (std::size_t pos = 0; pos < end;) {
      const void *lf = std::memchr(base + pos, '\n', end - pos);
      const std::size_t lfAt = lf ? static_cast<std::size_t>(static_cast<const char *>(lf) - base) : end;
      lines_.push_back({pos, lfAt});
      pos = lfAt + 1;
    }
    return;
  }

  // One memchr finds the next LF; a second looks for a CR before it, which
  // is either the CR of a CR LF pair or a lone CR ending a line of its own.
  std::size_t pos = 0;
  while (pos < end) {
    const void *lf = std::memchr(base + pos, '\n', end - pos);
    const std::size_t lfAt = lf ? static_cast<std::size_t>(static_cast<const char *>(lf) - base) : end;
    const void *cr = std::memchr(base + pos, '\r', lfAt - pos);
    if (!cr) {
      lines_.push_back({pos, lfAt});
      pos = lfAt + 1;
      continue;
    }
    const std::size_t crAt = static_cast<std::size_t>(static_cast<const char *>(cr) - base);
    lines_.push_back({pos, crAt});
    pos = crAt + 1;
    if (pos == lfAt)
      ++pos; // CR LF
  }
}

LoadedText LoadTextFile(const std::string &path) {
  LoadedText result;
  FileBytes file = readWholeFile(path);
  if (!file.Ok) {
    result.Error = file.Error;
    return result;
  }
  result.Lines = TextLines(std::move(file.Bytes));
  result.Ok = true;
  return result;
}

bool LooksBinary(std::span<const unsigned char> head) {
  for (unsigned char b : head)
    if (b < 32 && b != 9 && b != 10 && b != 12 && b != 13)
      return true;
  return false;
}

BinaryTest IsBinaryFile(const std::string &path) {
  BinaryTest result;
  RegularFile file = RegularFile::open(path, result.Error);
  if (!file.isOpen())
    return result;
  unsigned char head[BinaryTestLength];
  const std::ptrdiff_t got = file.readFully(head, sizeof head, result.Error);
  if (got < 0)
    return result;
  result.Ok = true;
  result.Binary = LooksBinary({head, static_cast<std::size_t>(got)});
  return result;
}

} // namespace brisvane
