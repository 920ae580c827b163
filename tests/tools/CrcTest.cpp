/*
 * Tests the CRC-32 code: the register update kernels, the one-shot and incremental helpers, the
 * checksum of a file's content, and the texts shown for a content check. Each kernel, including
 * the dispatching UpdateCrc32, is compared against a local bytewise rule with the reflected
 * polynomial over many lengths and start offsets. A large buffer is also checked both whole and
 * fed in random pieces. File tests write their inputs through TempTree. They require that paths
 * which cannot be read, including a FIFO, a socket and a device, give an error naming the path
 * instead of a checksum.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "support/TempTree.h"
#include "tools/CRC.h"
#include "tools/ContentCheck.h"
#include "tools/CrcKernels.h"
#include "engine/RegularFile.h"

using namespace brisvane;

namespace {

// The rule as written: one byte at a time, table built bit by bit here so the
// test does not lean on the library's own table.
std::uint32_t referenceUpdate(std::uint32_t crc, const unsigned char *data, std::size_t count) {
  // The reflected form: each byte is XORed into the low end, then shifted right eight times,
  // folding in the polynomial whenever the bit shifted out is 1. There is no inversion at the
  // start or end, so callers seed and invert the register themselves.
  for (std::size_t i = 0; i < count; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc;
}

std::vector<unsigned char> randomBytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<unsigned char> bytes(count);
  // Each mt19937 output is cut to its low byte. The fixed seed makes every run see the same bytes.
  for (auto &b : bytes)
    b = static_cast<unsigned char>(random());
  return bytes;
}

using Kernel = std::uint32_t (*)(std::uint32_t, const unsigned char *, std::size_t);

std::vector<std::pair<const char *, Kernel>> kernels() {
  std::vector<std::pair<const char *, Kernel>> list = {
      {"bytewise", crc::updateBytewise},
      {"slicing16", crc::updateSlicing16},
      {"dispatch", [](std::uint32_t c, const unsigned char *d, std::size_t n) {
         // UpdateCrc32 updates a register passed by reference, so this wrapper gives it the same
         // function shape as the kernels.
         UpdateCrc32(c, d, n);
         return c;
       }}};
  // The clmul kernel is tested only where the machine provides it.
  if (crc::clmulAvailable())
    list.push_back({"clmul", crc::updateClmul});
  return list;
}

} // namespace

TEST(Crc32, StandardValues) {
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
  // The initial and final inversions cancel on empty input, so the checksum must be 0.
  EXPECT_EQ(Crc32("", 0), 0u);
  EXPECT_EQ(crc::sliceTables()[0][1], 0x77073096u);
  std::uint32_t reg = 0x12345678;
  // A zero count must leave the register untouched.
  UpdateCrc32(reg, "x", 0);
  EXPECT_EQ(reg, 0x12345678u);
}

TEST(Crc32, EveryKernelMatchesTheTableRuleForAllLengthsAndAlignments) {
  // The 16 spare bytes let every start offset from 0 to 15 still read 300 bytes.
  const auto bytes = randomBytes(300 + 16, 7);
  for (const auto &[name, kernel] : kernels()) {
    for (std::size_t align = 0; align < 16; ++align) {
      for (std::size_t length = 0; length <= 300; ++length) {
        // The seed changes with the length, so kernels are not only checked from the all-ones
        // start. Length 0 gives 0xFFFFFFFF, and length 1 gives 0xFFFFFFFF ^ 0x9E3779B1 =
        // 0x61C8864E.
        const std::uint32_t seed = 0xFFFFFFFFu ^ static_cast<std::uint32_t>(length * 2654435761u);
        ASSERT_EQ(kernel(seed, bytes.data() + align, length),
                  referenceUpdate(seed, bytes.data() + align, length))
            << name << " length " << length << " alignment " << align;
      }
    }
  }
}

TEST(Crc32, LargeBuffersAgreeWhetherFedWholeOrInPieces) {
  // 8 MiB plus 13 bytes, so the tail is not a whole number of any block size.
  const auto bytes = randomBytes((8 << 20) + 13, 11);
  // The full checksum starts from all ones and is inverted at the end, the same framing as the
  // ~reg comparison below.
  const std::uint32_t expected = ~referenceUpdate(0xFFFFFFFFu, bytes.data(), bytes.size());
  for (const auto &[name, kernel] : kernels())
    EXPECT_EQ(~kernel(0xFFFFFFFFu, bytes.data(), bytes.size()), expected) << name;

  std::mt19937 random(3);
  std::uint32_t reg = Crc32Initial;
  for (std::size_t at = 0; at < bytes.size();) {
    // Pieces of 0 to 69999 bytes, zero included, are cut at random, and the last piece is clipped
    // to what remains. Incremental updates must still give the whole-buffer checksum.
    const std::size_t piece = std::min<std::size_t>(random() % 70000, bytes.size() - at);
    UpdateCrc32(reg, bytes.data() + at, piece);
    at += piece;
  }
  EXPECT_EQ(~reg, expected);
}

TEST(FileCrc32, ChecksumsWholeContent) {
  testsupport::TempTree tree;
  EXPECT_EQ(FileCrc32(tree.text("digits", "123456789").string()), 0xCBF43926u);
  EXPECT_EQ(FileCrc32(tree.file("empty", 0).string()), 0u);

  // A length that is an exact multiple of the classic 65521-byte block, and
  // of the read block, differing only in the last byte.
  for (std::size_t size : {std::size_t(65521) * 3, std::size_t(256 * 1024) * 2}) {
    const std::string a(size, 'q');
    std::string b = a;
    // Only the final byte differs, so a reader that lost or repeated the last block would give
    // equal checksums.
    b.back() = 'r';
    const Result<std::uint32_t> ca = FileCrc32(tree.text("a", a).string());
    const Result<std::uint32_t> cb = FileCrc32(tree.text("b", b).string());
    ASSERT_TRUE(ca && cb);
    EXPECT_EQ(*ca, Crc32(a.data(), a.size()));
    EXPECT_NE(*ca, *cb);
  }
}

// The system's errno where there is one, NotReadable for the special kinds;
// the path is the subject, and the text names both.
TEST(FileCrc32, FilesThatCannotBeReadGiveNoChecksum) {
  testsupport::TempTree tree;
  tree.dir("folder");
  ASSERT_EQ(mkfifo(tree.path("fifo").c_str(), 0600), 0);

  // A bound socket, for the remaining special kind.
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = tree.path("sock");
  // sun_path is a fixed array, so the path and its terminating NUL must fit before strcpy copies
  // it.
  ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);

  // The library code converts to std::error_code, so it compares directly with the system codes in
  // the table.
  const std::error_code notReadable = Errc::NotReadable;
  struct Case {
    std::string path;
    std::error_code code;
    std::string reason;
  } cases[] = {
      {tree.path("missing"), std::make_error_code(std::errc::no_such_file_or_directory), "No such file or directory"},
      {tree.path("folder"), std::make_error_code(std::errc::is_a_directory), "Is a directory"},
      {tree.path("fifo"), notReadable, "Not a regular file"},
      {socketPath, notReadable, "Not a regular file"},
      {"/dev/null", notReadable, "Not a regular file"},
  };
  // Each failure is checked three ways: the code, the subject path, and the text "path: reason".
  for (const Case &c : cases) {
    const Result<std::uint32_t> result = FileCrc32(c.path); // a FIFO must not block
    ASSERT_FALSE(result) << c.path;
    EXPECT_EQ(result.error().code, c.code) << c.path;
    EXPECT_EQ(result.error().subject, c.path);
    EXPECT_EQ(fileErrorText(result.error()), c.path + ": " + c.reason);
  }
  // The socket file stays in the tree until TempTree removes it.
  close(sock);
}

TEST(ContentCheck, ResultTexts) {
  testsupport::TempTree tree;
  const std::string same1 = tree.text("l/a.txt", "same").string();
  // The same content under different names, so identity rests on content alone.
  const std::string same2 = tree.text("r/other-name.txt", "same").string();
  const std::string other = tree.text("r/c.txt", "diff").string();
  const std::string empty = tree.file("r/empty", 0).string();
  const std::string missing = tree.path("r/missing");

  const std::string folder = tree.dir("r/folder").string();
  struct Case {
    std::string left, right, expected;
  } cases[] = {
      {same1, same2, "CRC Result: \r\nFiles a.txt are identical"},
      {same1, other, "CRC Result: \r\nFiles a.txt are different"},
      {missing, empty, "CRC Result: \r\nThe left file " + missing + " could not be read: No such file or directory"},
      {empty, folder, "CRC Result: \r\nThe right file " + folder + " could not be read: Is a directory"},
      {missing, "/dev/null",
       "CRC Result: \r\nThe left file " + missing + " could not be read: No such file or directory\r\n"
       "The right file /dev/null could not be read: Not a regular file"},
  };
  for (const Case &c : cases) {
    const ContentCheck check = CheckContent(c.left, c.right);
    // The name passed in, not each file's own name, appears in the verdict. An unreadable side
    // replaces the verdict with its own line, and two unreadable sides give two lines joined by
    // CRLF.
    EXPECT_EQ(CrcResultText("a.txt", check), c.expected);
  }
  EXPECT_EQ(CrcOneSidedText("lonely.exe", true),
            "CRC Result: \r\nlonely.exe is on the left side only: there is no right file to compare it with");
  // Unreadable files are never identical, not even the same path checked against itself.
  EXPECT_FALSE(CheckContent(missing, missing).identical());
  EXPECT_FALSE(CheckContent(missing, empty).identical());
}
