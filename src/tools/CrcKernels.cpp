/*
 * Holds three ways to advance a reflected CRC-32 register, all without pre- or post-inversion. The
 * byte-table rule and the sixteen-table rule share tables built at compile time. The carry-less
 * folding path handles 16-byte multiples of 64 bytes or more and hands the tail to the table rule.
 * The folding path is built only for x86-64 under GCC or Clang; elsewhere it is the table rule
 * under another name.
 */
#include "tools/CrcKernels.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// These compilers are required because the code below relies on their target attribute and on
// __builtin_cpu_supports.
#define BRISVANE_CRC_CLMUL 1
#include <immintrin.h>
#endif

namespace brisvane::crc {

namespace {

// Each tables[0] entry shifts byte n through eight reflected polynomial steps. Each further table
// then feeds one more zero byte into the previous table's entry.
constexpr SliceTables makeSliceTables() {
  SliceTables tables{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit)
      c = (c & 1) ? (c >> 1) ^ Polynomial : c >> 1;
    tables[0][n] = c;
  }
  for (std::size_t j = 1; j < tables.size(); ++j)
    for (std::size_t n = 0; n < 256; ++n)
      tables[j][n] = (tables[j - 1][n] >> 8) ^ tables[0][tables[j - 1][n] & 0xFF];
  return tables;
}

constexpr SliceTables Tables = makeSliceTables();
// Checked at compile time, so a wrong table build fails the build instead of giving wrong
// checksums.
static_assert(Tables[0][1] == 0x77073096u);

// Assembled byte by byte, so the value does not depend on the host's byte order or on alignment.
std::uint32_t loadLittle32(const unsigned char *p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

} // namespace

const SliceTables &sliceTables() { return Tables; }

std::uint32_t updateBytewise(std::uint32_t crc, const unsigned char *data, std::size_t count) {
  // The low register byte, combined with the data byte, picks the table entry; the other three
  // bytes shift down.
  for (std::size_t i = 0; i < count; ++i)
    crc = Tables[0][(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

std::uint32_t updateSlicing16(std::uint32_t crc, const unsigned char *data, std::size_t count) {
  const auto &t = Tables;
  while (count >= 16) {
    // The register is XORed into the first four bytes only, because it holds 32 bits.
    const std::uint32_t w0 = loadLittle32(data) ^ crc;
    const std::uint32_t w1 = loadLittle32(data + 4);
    const std::uint32_t w2 = loadLittle32(data + 8);
    const std::uint32_t w3 = loadLittle32(data + 12);
    // Byte 0 still has 15 bytes after it in this step, so it uses t[15]; the last byte uses t[0].
    crc = t[15][w0 & 0xFF] ^ t[14][(w0 >> 8) & 0xFF] ^ t[13][(w0 >> 16) & 0xFF] ^ t[12][w0 >> 24] ^
          t[11][w1 & 0xFF] ^ t[10][(w1 >> 8) & 0xFF] ^ t[9][(w1 >> 16) & 0xFF] ^ t[8][w1 >> 24] ^
          t[7][w2 & 0xFF] ^ t[6][(w2 >> 8) & 0xFF] ^ t[5][(w2 >> 16) & 0xFF] ^ t[4][w2 >> 24] ^
          t[3][w3 & 0xFF] ^ t[2][(w3 >> 8) & 0xFF] ^ t[1][(w3 >> 16) & 0xFF] ^ t[0][w3 >> 24];
    data += 16;
    count -= 16;
  }
  // Fewer than 16 bytes remain here. For example, 37 bytes take two steps and leave 5 for the byte
  // rule.
  return updateBytewise(crc, data, count);
}

#ifdef BRISVANE_CRC_CLMUL

// The target attribute allows these instructions inside these functions only, without building the
// whole file for them. That is why they may run only when clmulAvailable() is true.
#define BRISVANE_CLMUL_TARGET __attribute__((target("pclmul,sse4.1")))

BRISVANE_CLMUL_TARGET static inline __m128i load16(const unsigned char *p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// acc * x^distance folded onto `next`; k holds the two reflected constants.
BRISVANE_CLMUL_TARGET static inline __m128i fold16(__m128i acc, __m128i k, __m128i next) {
  const __m128i lo = _mm_clmulepi64_si128(acc, k, 0x00);
  const __m128i hi = _mm_clmulepi64_si128(acc, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

// Folding constants for the reflected polynomial: x^(k) mod P for the fold
// distances 512±32 and 128±32 bits, the 64-to-32-bit step, and the Barrett
// pair (P itself and floor(x^64 / P)), all bit-reflected.
BRISVANE_CLMUL_TARGET static std::uint32_t
foldBlocks(std::uint32_t crc, const unsigned char *data, std::size_t count) {
  // count is a multiple of 16 and at least 64.
  const __m128i fold512 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
  const __m128i fold128 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
  const __m128i fold64 = _mm_set_epi64x(0, 0x163cd6124);
  const __m128i barrett = _mm_set_epi64x(0x1F7011641, 0x1DB710641);
  const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);

  // The register is folded into the low 32 bits of the first block, as the table rule XORs it into
  // the first bytes.
  __m128i x1 = _mm_xor_si128(load16(data), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = load16(data + 16);
  __m128i x3 = load16(data + 32);
  __m128i x4 = load16(data + 48);
  data += 64;
  count -= 64;

  // Four independent accumulators, each moved 64 bytes forward per round, let the four
  // multiplications overlap.
  while (count >= 64) {
    x1 = fold16(x1, fold512, load16(data));
    x2 = fold16(x2, fold512, load16(data + 16));
    x3 = fold16(x3, fold512, load16(data + 32));
    x4 = fold16(x4, fold512, load16(data + 48));
    data += 64;
    count -= 64;
  }

  // The four lanes are combined into one, then single 16-byte blocks follow. For example, 112
  // bytes use the first 64, skip the loop and fold the 3 remaining blocks here.
  x1 = fold16(x1, fold128, x2);
  x1 = fold16(x1, fold128, x3);
  x1 = fold16(x1, fold128, x4);
  while (count >= 16) {
    x1 = fold16(x1, fold128, load16(data));
    data += 16;
    count -= 16;
  }

  // 128 -> 64 bits (appending 32 zero bits), then 64 -> 32.
  __m128i t = _mm_clmulepi64_si128(fold128, x1, 0x01);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
  t = _mm_and_si128(x1, mask32);
  x1 = _mm_srli_si128(x1, 4);
  x1 = _mm_xor_si128(x1, _mm_clmulepi64_si128(t, fold64, 0x00));

  // Barrett reduction to the 32-bit register.
  t = _mm_and_si128(x1, mask32);
  t = _mm_clmulepi64_si128(t, barrett, 0x10);
  t = _mm_and_si128(t, mask32);
  t = _mm_clmulepi64_si128(t, barrett, 0x00);
  x1 = _mm_xor_si128(x1, t);
  // The reduced register ends up in the second 32-bit lane.
  return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

bool clmulAvailable() {
  // Both features are required: PCLMUL for the multiplications and SSE4.1 for the lane extraction.
  // The static holds the answer after the first call.
  static const bool available = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return available;
}

std::uint32_t updateClmul(std::uint32_t crc, const unsigned char *data, std::size_t count) {
  if (count >= 64) {
    // Rounds down to whole 16-byte blocks: 100 bytes fold 96 and leave 4 for the table rule. Below
    // 64 bytes nothing is folded, since foldBlocks starts from four blocks.
    const std::size_t bulk = count & ~std::size_t(15);
    crc = foldBlocks(crc, data, bulk);
    data += bulk;
    count -= bulk;
  }
  return updateSlicing16(crc, data, count);
}

#else

bool clmulAvailable() { return false; }

// Without the folding build this only forwards to the table rule, so callers still get the same
// value.
std::uint32_t updateClmul(std::uint32_t crc, const unsigned char *data, std::size_t count) {
  return updateSlicing16(crc, data, count);
}

#endif

} // namespace brisvane::crc
