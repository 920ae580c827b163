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

Result<TextLines> LoadTextFile(const std::string &path) {
  Result<ByteBuffer> bytes = readWholeFile(path);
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
