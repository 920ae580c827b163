#include "tools/ByteSource.h"

#include <cstring>

namespace brisvane {

namespace {

bool inside(std::uint64_t size, std::uint64_t offset, std::size_t count) {
  // Subtracting instead of adding offset + count rules out wrap-around: size 10, offset 8, count 5
  // fails, since 5 > 2.
  return offset <= size && count <= size - offset;
}

} // namespace

bool MemoryByteSource::readAt(std::uint64_t offset, void *out, std::size_t count) const {
  if (!inside(bytes_.size(), offset, count))
    return false;
  // Zero-length reads skip memcpy, whose pointers must be valid even when no bytes are copied.
  if (count > 0)
    std::memcpy(out, bytes_.data() + offset, count);
  return true;
}

bool FileByteSource::readAt(std::uint64_t offset, void *out, std::size_t count) const {
  // The range is checked against the file's size before the file is read.
  return inside(file_.size(), offset, count) && file_.readAt(offset, out, count);
}

} // namespace brisvane
