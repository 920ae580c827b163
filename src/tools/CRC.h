// CRC-32 (ISO-HDLC / IEEE 802.3, the checksum zlib computes): the register
// update, the checksum of a whole file, and the content check of a file pair.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Result.h"

namespace brisvane {

constexpr std::uint32_t Crc32Initial = 0xFFFFFFFFu;

// Feeds `count` bytes into the register `crc` in place. Start from
// Crc32Initial and complement the register at the end; any count is
// accepted and 0 leaves the register unchanged. Picks the fastest kernel
// the processor supports; every kernel gives the same value.
void UpdateCrc32(std::uint32_t &crc, const void *buffer, std::size_t count);

// Complete CRC-32 of a byte range ("123456789" gives 0xCBF43926).
std::uint32_t Crc32(const void *buffer, std::size_t count);

// Checksum of a file's whole content, or why it could not be read (the
// errors of RegularFile::open and of reading, with `path` as subject). A file
// that cannot be read never yields a checksum: it is not the same as an
// empty file.
Result<std::uint32_t> FileCrc32(const std::string &path);

} // namespace brisvane
