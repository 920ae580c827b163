// Random access to a run of bytes, either a file on disk or bytes in memory,
// so that the executable reader can be run on a whole file without loading it
// and on fuzzed buffers alike. Every read is bounds-checked by the source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/RegularFile.h"

namespace brisvane {

class ByteSource {
public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t size() const = 0;
  // Copies exactly `count` bytes from `offset`; false (and nothing promised
  // about `out`) when the range does not lie wholly inside the source.
  virtual bool readAt(std::uint64_t offset, void *out, std::size_t count) const = 0;
};

class MemoryByteSource final : public ByteSource {
public:
  explicit MemoryByteSource(std::span<const unsigned char> bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  bool readAt(std::uint64_t offset, void *out, std::size_t count) const override;

private:
  std::span<const unsigned char> bytes_;
};

class FileByteSource final : public ByteSource {
public:
  explicit FileByteSource(RegularFile &file) : file_(file) {}
  std::uint64_t size() const override { return file_.size(); }
  bool readAt(std::uint64_t offset, void *out, std::size_t count) const override;

private:
  RegularFile &file_;
};

} // namespace brisvane
