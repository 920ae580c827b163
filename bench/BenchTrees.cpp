/*
 * Generates the two benchmark trees under root. Each file is written either as a sparse file of a
 * set size and modification time or, in linked mode, as a hard link to one of a fixed pool of
 * prepared files. generateTrees draws names, sizes, times and a kind from a generator seeded with
 * 42, so every generation gives the same trees. ensureTrees calls it only while root lacks the
 * "done" marker. dropPageCache syncs, then empties the kernel's caches.
 */
#include "BenchTrees.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace brisvane::bench {

namespace {

// ftruncate sets the size without writing data, which keeps the file sparse; both access and
// modification times become mtime. A failed open or truncate ends the process.
void writeFile(const fs::path &p, long size, std::time_t mtime) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::ftruncate(fd, size) != 0) {
    std::perror(p.c_str());
    std::exit(1);
  }
  const struct timespec t[2] = {{mtime, 0}, {mtime, 0}};
  ::futimens(fd, t);
  ::close(fd);
}

} // namespace

// The pool of linked trees: for each of kPool times one file of the plain
// size, one a byte longer and one an hour newer (well under ext4's 65,000
// links a file).
constexpr long kPool = 2048;
fs::path poolFile(const fs::path &root, long slot, int variant) {
  return root / "pool" / (std::to_string(slot) + "-" + std::to_string(variant));
}

// A file of the tree, or a link to its pool slot's file of that variant.
void makeFile(const fs::path &root, const TreeShape &shape, const fs::path &p, long size, std::time_t mtime,
              long slot, int variant) {
  if (!shape.linked) {
    writeFile(p, size, mtime);
    return;
  }
  if (::link(poolFile(root, slot, variant).c_str(), p.c_str()) != 0) {
    std::perror(p.c_str());
    std::exit(1);
  }
}

void generateTrees(const fs::path &root, const TreeShape &shape) {
  std::mt19937 rng(42);
  fs::remove_all(root);
  const fs::path left = root / "left", right = root / "right";
  const long poolSize = shape.fixedSize >= 0 ? shape.fixedSize : 0;
  if (shape.linked) {
    fs::create_directories(root / "pool");
    for (long slot = 0; slot < kPool; ++slot) {
      const std::time_t t = 1600000000 + slot;
      writeFile(poolFile(root, slot, 0), poolSize, t);
      writeFile(poolFile(root, slot, 1), poolSize + 1, t);
      writeFile(poolFile(root, slot, 2), poolSize, t + 3600);
    }
  }
  // Rounds up: 1000 files at 20 per folder give 50 leaf folders.
  const long leaves = (shape.files + shape.perFolder - 1) / shape.perFolder;
  long made = 0;
  for (long leaf = 0; leaf < leaves && made < shape.files; ++leaf) {
    // Leaf 12 gives d2/e12/f12/g5, since 12 % 3 == 0 adds g and 12 % 7 is 5.
    std::string rel = "d" + std::to_string(leaf % 10) + "/e" + std::to_string(leaf % 97) + "/f" +
                      std::to_string(leaf);
    if (leaf % 3 == 0)
      rel += "/g" + std::to_string(leaf % 7);
    fs::create_directories(left / rel);
    fs::create_directories(right / rel);
    for (long i = 0; i < shape.perFolder && made < shape.files; ++i, ++made) {
      const std::string name = "file_" + std::to_string(made) + (i % 4 == 0 ? ".txt" : i % 4 == 1 ? ".dat" : ".c");
      // Each file takes all three draws even when its size is fixed, so names and kinds stay the
      // same across shapes; maxSize must be above zero.
      const long drawn = static_cast<long>(rng() % static_cast<unsigned long>(shape.maxSize));
      const long size = shape.linked ? poolSize : shape.fixedSize >= 0 ? shape.fixedSize : drawn;
      const long drawnTime = static_cast<long>(rng() % 100000000);
      const long slot = drawnTime % kPool;
      const std::time_t t = 1600000000 + (shape.linked ? slot : drawnTime);
      // Of 20 kinds, 0 leaves the left file out, 1 the right, 2 renames the right one Only_, 3
      // makes it a byte longer and 4 an hour newer.
      const int kind = static_cast<int>(rng() % 20);
      if (kind != 0)
        makeFile(root, shape, left / rel / name, size, t, slot, 0);
      if (kind != 1)
        makeFile(root, shape, right / rel / (kind == 2 ? "Only_" + name : name), kind == 3 ? size + 1 : size,
                 kind == 4 ? t + 3600 : t, slot, kind == 3 ? 1 : kind == 4 ? 2 : 0);
    }
  }
}

void ensureTrees(const fs::path &root, const TreeShape &shape) {
  if (fs::exists(root / "done"))
    return;
  std::printf("generating 2 x %ld files in %s ...\n", shape.files, root.c_str());
  std::fflush(stdout);
  generateTrees(root, shape);
  // Written last, so an interrupted generation is redone on the next call.
  std::ofstream(root / "done") << "ok\n";
}

bool dropPageCache() {
  ::sync();
  const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY);
  if (fd < 0)
    return false;
  // Writing "3" drops the page cache and the dentry and inode caches; only a one-byte write counts
  // as success.
  const bool ok = ::write(fd, "3", 1) == 1;
  ::close(fd);
  return ok;
}

} // namespace brisvane::bench
