// The interchangeable implementations behind UpdateCrc32. All of them work on
// the raw register (no pre- or post-inversion) and give identical results;
// they are public so that tests and benchmarks can hold each one against the
// plain table rule.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace brisvane::crc {

// The reflected CRC-32 polynomial of ISO-HDLC / IEEE 802.3.
constexpr std::uint32_t Polynomial = 0xEDB88320u;

// tables[0] is the classic byte table; tables[j][n] is the register after
// feeding byte n followed by j zero bytes, which lets 16 bytes be folded in
// one step.
using SliceTables = std::array<std::array<std::uint32_t, 256>, 16>;
const SliceTables &sliceTables();

// One byte at a time through the table: the reference rule.
std::uint32_t updateBytewise(std::uint32_t crc, const unsigned char *data, std::size_t count);
// Sixteen bytes a step through sixteen tables; portable.
std::uint32_t updateSlicing16(std::uint32_t crc, const unsigned char *data, std::size_t count);
// Carry-less multiplication folding (x86-64 PCLMULQDQ + SSE4.1). Call only
// when clmulAvailable() is true.
std::uint32_t updateClmul(std::uint32_t crc, const unsigned char *data, std::size_t count);
// Whether this processor can run updateClmul.
bool clmulAvailable();

} // namespace brisvane::crc
