// Files with content for the copy and synchronize benchmarks, and the shell
// commands they time the reference tools with.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace brisvane::bench {

// A file of `size` random bytes.
inline void writeRandomFile(const std::filesystem::path &p, std::size_t size, std::mt19937 &random) {
  std::string bytes(size, '\0');
  for (char &c : bytes)
    c = static_cast<char>(random());
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A large file written in 8 MB blocks of random bytes, no two blocks alike.
inline void writeLargeFile(const std::filesystem::path &p, std::uint64_t size) {
  std::ofstream out(p, std::ios::binary);
  std::vector<char> block(8 << 20);
  std::mt19937 random(7);
  for (char &c : block)
    c = static_cast<char>(random());
  for (std::uint64_t done = 0; done < size; done += block.size()) {
    block[0] = static_cast<char>(done >> 23);
    out.write(block.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(block.size(), size - done)));
  }
}

// A path in single quotes for the shell (the benchmarks' own paths hold none).
inline std::string shellQuoted(const std::filesystem::path &p) { return "'" + p.string() + "'"; }

inline int runShell(const std::string &command) { return std::system(command.c_str()); }

} // namespace brisvane::bench
