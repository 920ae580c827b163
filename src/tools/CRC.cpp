#include "tools/CRC.h"

#include <memory>

#include "tools/CrcKernels.h"
#include "engine/RegularFile.h"

namespace brisvane {

namespace {

// Below this size the set-up of the folding kernel costs more than it saves.
constexpr std::size_t ClmulThreshold = 128;

// Large enough to keep system-call overhead negligible, small enough to stay
// in the level-2 cache between the read and the checksum.
constexpr std::size_t FileBlockSize = 256 * 1024;

} // namespace

void UpdateCrc32(std::uint32_t &crc, const void *buffer, std::size_t count) {
  const auto *data = static_cast<const unsigned char *>(buffer);
  if (count >= ClmulThreshold && crc::clmulAvailable())
    crc = crc::updateClmul(crc, data, count);
  else
    crc = crc::updateSlicing16(crc, data, count);
}

std::uint32_t Crc32(const void *buffer, std::size_t count) {
  std::uint32_t crc = Crc32Initial;
  UpdateCrc32(crc, buffer, count);
  return ~crc;
}

Result<std::uint32_t> FileCrc32(const std::string &path) {
  Result<RegularFile> file = RegularFile::open(path);
  if (!file)
    return std::move(file).error();
  file->adviseSequential();
  std::unique_ptr<unsigned char[]> block(new unsigned char[FileBlockSize]);
  std::uint32_t crc = Crc32Initial;
  for (;;) {
    const Result<std::size_t> got = file->read(block.get(), FileBlockSize);
    if (!got)
      return Error(got.error().code, path);
    if (*got == 0)
      break;
    UpdateCrc32(crc, block.get(), *got);
  }
  return ~crc;
}

} // namespace brisvane
