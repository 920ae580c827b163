// CRC-32 throughput: the library's kernels and FileCrc32 against zlib's
// crc32() in the same run.
//
//   bench_tools_crc [folder]      (default $TMPDIR or /tmp)
//
// Writes a 1 GiB file into the folder, reads it once so it sits in the page
// cache, then times FileCrc32 against the same read loop feeding zlib. The
// file is removed at the end.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "tools/CRC.h"
#include "tools/CrcKernels.h"

using namespace brisvane;

namespace {

using Clock = std::chrono::steady_clock;

// Best of `runs` wall times in seconds.
double bestOf(int runs, const std::function<void()> &work) {
  // Starts at 1e30 so that the first run always replaces it; if `runs` is 0 the result stays 1e30.
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

// GB here means 1e9 bytes, not GiB: 256 MiB (268,435,456 bytes) in 0.1 s gives 2.68 GB/s.
double gbPerSecond(std::size_t bytes, double seconds) { return double(bytes) / seconds / 1e9; }

std::uint32_t zlibFile(const std::string &path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  std::vector<unsigned char> block(256 * 1024);
  // Calling crc32 with Z_NULL and length 0 returns zlib's starting value, which each 256 KiB block
  // then extends.
  uLong crc = crc32(0L, Z_NULL, 0);
  ssize_t got;
  while ((got = ::read(fd, block.data(), block.size())) > 0)
    crc = crc32(crc, block.data(), static_cast<uInt>(got));
  ::close(fd);
  return static_cast<std::uint32_t>(crc);
}

} // namespace

int main(int argc, char **argv) {
  const char *tmp = std::getenv("TMPDIR");
  // An explicit folder argument wins; otherwise TMPDIR is used when it is set and non-empty, and
  // /tmp when it is not.
  const std::string folder = argc > 1 ? argv[1] : tmp && *tmp ? tmp : "/tmp";

  // In memory: 256 MiB of random bytes.
  const std::size_t memBytes = std::size_t(256) << 20;
  std::vector<unsigned char> data(memBytes);
  std::mt19937_64 random(42);
  // Fills eight bytes per draw; 256 MiB is a multiple of 8, so every byte gets set.
  for (std::size_t i = 0; i + 8 <= data.size(); i += 8) {
    const std::uint64_t v = random();
    std::memcpy(&data[i], &v, 8);
  }

  std::printf("CRC-32 throughput, %zu MiB in memory (best of 3)\n", memBytes >> 20);
  std::printf("%-26s %10s %10s %10s\n", "kernel", "seconds", "GB/s", "vs zlib");
  std::uint32_t zlibValue = 0;
  // zlib's checksum of the buffer is the reference that every kernel's value is checked against
  // below.
  const double zlibSeconds = bestOf(3, [&] {
    zlibValue = static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), data.data(), static_cast<uInt>(data.size())));
  });
  std::printf("%-26s %10.3f %10.2f %10s\n", "zlib crc32()", zlibSeconds, gbPerSecond(memBytes, zlibSeconds), "1.00");
  struct Kernel {
    const char *name;
    std::function<std::uint32_t()> run;
  };
  std::vector<Kernel> kernels = {
      {"UpdateCrc32 (dispatch)", [&] { return Crc32(data.data(), data.size()); }},
      {"slicing-by-16 (portable)", [&] { return ~crc::updateSlicing16(~0u, data.data(), data.size()); }},
  };
  // The folding kernel is only listed when the CPU offers it, so the table shows two or three
  // library rows.
  if (crc::clmulAvailable())
    kernels.push_back({"PCLMULQDQ folding", [&] { return ~crc::updateClmul(~0u, data.data(), data.size()); }});
  for (const Kernel &k : kernels) {
    std::uint32_t value = 0;
    const double seconds = bestOf(3, [&] { value = k.run(); });
    // The ratio is zlib's time over the kernel's, so above 1.00 means faster than zlib; MISMATCH
    // marks a checksum that differs from zlib's.
    std::printf("%-26s %10.3f %10.2f %10.2f%s\n", k.name, seconds, gbPerSecond(memBytes, seconds),
                zlibSeconds / seconds, value == zlibValue ? "" : "  MISMATCH");
  }

  // A 1 GiB file from the page cache.
  const std::string path = folder + "/brisvane-crc-bench.bin";
  const std::size_t fileBytes = std::size_t(1) << 30;
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
      std::perror(path.c_str());
      return 1;
    }
    // The 256 MiB buffer is written four times (1 GiB / 256 MiB) to build the file.
    for (std::size_t written = 0; written < fileBytes; written += memBytes)
      if (::write(fd, data.data(), memBytes) != static_cast<ssize_t>(memBytes)) {
        std::perror("write");
        return 1;
      }
    ::close(fd);
  }
  // This untimed pass loads the file into the page cache, so the timed runs measure checksumming
  // and cached reads rather than the disk.
  zlibFile(path); // into the page cache

  std::printf("\nFile checksum, 1 GiB file in the page cache (best of 3)\n");
  std::printf("%-26s %10s %10s %10s\n", "reader", "seconds", "GB/s", "vs zlib");
  std::uint32_t zlibFileValue = 0;
  const double zlibFileSeconds = bestOf(3, [&] { zlibFileValue = zlibFile(path); });
  std::printf("%-26s %10.3f %10.2f %10s\n", "read() + zlib crc32()", zlibFileSeconds,
              gbPerSecond(fileBytes, zlibFileSeconds), "1.00");
  // Starts as an error result so that it holds a value before the first timed run assigns to it.
  Result<std::uint32_t> ours = Errc::NotReadable;
  const double oursSeconds = bestOf(3, [&] { ours = FileCrc32(path); });
  std::printf("%-26s %10.3f %10.2f %10.2f%s\n", "FileCrc32", oursSeconds, gbPerSecond(fileBytes, oursSeconds),
              zlibFileSeconds / oursSeconds, ours == zlibFileValue ? "" : "  MISMATCH");
  ::unlink(path.c_str());
  return 0;
}
