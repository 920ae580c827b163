// Faults during copies and moves: each ends with the old target intact or
// the source still there, and no partial file left behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include "fileops/ShellFileOperation.h"
#include "FileOpsTestSupport.h"

using namespace brisvane::fileops;
using namespace fileopstest;

namespace {

// Written into the target before each fault, so reading it back afterwards shows whether the old
// target was overwritten.
const std::string kOld = "the old target, which must survive";

} // namespace

TEST(CopyFaults, FullDiskOrReadErrorLeavesTheOldTargetAndNoPartialFile) {
  struct Case {
    const char *what;
    FailingIo::Which which;
    int error;
  };
  // One case fails on write with ENOSPC, the other on read with EIO; either way the error number
  // must come back unchanged as a generic error_code.
  for (const Case &c : {Case{"disk full", FailingIo::Write, ENOSPC}, Case{"read error", FailingIo::Read, EIO}}) {
    SCOPED_TRACE(c.what);
    testsupport::TempTree t;
    t.file("L/x.bin", 5 << 20, 'n');
    t.text("R/x.bin", kOld);
    FailingIo io(c.which, 3 << 20, c.error); // fails after 3 MB of 5
    FileOpContext context;
    // The context sends the operation's reads and writes through io, which is how the fault gets
    // injected partway through the copy.
    context.io = &io;
    const brisvane::Result<void> copied =
        ShellFileOperation({t.path("L/x.bin")}, t.path("R"), FO_COPY, kCopyMoveFlags, context);
    // These checks come before the ASSERT so the target and any leftovers are still reported when
    // the copy wrongly succeeds.
    EXPECT_EQ(readAll(t.path("R/x.bin")), kOld);
    EXPECT_EQ(partialFiles(t.path("R")), 0);
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error().code, std::error_code(c.error, std::generic_category()));
  }
}

TEST(CopyFaults, ARealFullFileSystemLeavesTheOldTarget) {
  // The tmpfs is 1 MB, so the 3 MB copy cannot fit and the failure comes from the real file system
  // rather than from FailingIo.
  TmpfsMount small("1m");
  if (!small.mounted())
    GTEST_SKIP() << "cannot mount a tmpfs here; the write seam covers a full disk";
  testsupport::TempTree t;
  t.file("L/x.bin", 3 << 20, 'n');
  t.file("L/y.bin", 2 << 20, 'y');
  { std::ofstream(small.path("x.bin")) << kOld; }
  EXPECT_FALSE(ShellFileOperation(t.path("L/x.bin"), small.path(), FO_COPY, kCopyMoveFlags));
  EXPECT_EQ(readAll(small.path("x.bin")), kOld);
  // The 2 MB move below also cannot fit, so its source must stay whole and no y.bin may appear.
  EXPECT_EQ(partialFiles(small.path()), 0);
  // A move that does not fit keeps its source whole.
  EXPECT_FALSE(ShellFileOperation(t.path("L/y.bin"), small.path(), FO_MOVE, kCopyMoveFlags));
  EXPECT_EQ(readAll(t.path("L/y.bin")), std::string(2 << 20, 'y'));
  EXPECT_FALSE(exists(small.path("y.bin")));
  EXPECT_EQ(partialFiles(small.path()), 0);
}

TEST(CopyFaults, MoveAcrossFileSystemsWhoseCopyFailsKeepsTheSource) {
  testsupport::TempTree t;
  TmpfsMount other("16m");
  // Falls back to /dev/shm when no tmpfs can be mounted; the test is skipped if that is on the
  // same device, since it needs a move across file systems.
  const std::string elsewhere = other.mounted() ? other.path() : std::string("/dev/shm");
  if (deviceOf(elsewhere) == deviceOf(t.path()))
    GTEST_SKIP() << "no second file system here";
  // The process id keeps the folder apart from other runs that share /dev/shm; it is removed at
  // the end.
  const std::string target = elsewhere + "/brisvane-fault-" + std::to_string(::getpid());
  t.file("L/x.bin", 2 << 20, 's');
  // Writes fail with EIO after 1 MB of the 2 MB source.
  FailingIo io(FailingIo::Write, 1 << 20, EIO);
  FileOpContext context;
  context.io = &io;
  EXPECT_FALSE(ShellFileOperation({t.path("L/x.bin")}, target, FO_MOVE, kCopyMoveFlags, context));
  EXPECT_EQ(readAll(t.path("L/x.bin")), std::string(2 << 20, 's'));
  EXPECT_FALSE(exists(target + "/x.bin"));
  EXPECT_EQ(partialFiles(target), 0);
  std::error_code ec;
  std::filesystem::remove_all(target, ec);
}

TEST(CopyFaults, VanishingSource) {
  testsupport::TempTree t;
  t.text("R/x.txt", kOld);
  // Gone before the copy: a failure, the target untouched.
  EXPECT_FALSE(ShellFileOperation(t.path("L/x.txt"), t.path("R"), FO_COPY, kCopyMoveFlags));
  EXPECT_FALSE(ShellFileOperation(t.path("L/x.txt"), t.path("R"), FO_MOVE, kCopyMoveFlags));
  EXPECT_EQ(readAll(t.path("R/x.txt")), kOld);
  // Removed while it is being read: the open file is copied whole.
  struct UnlinkOnRead : FailingIo {
    std::string path;
    // The limit is the largest possible value, so the injected failure is never reached within a 3
    // MB file.
    UnlinkOnRead(std::string p) : FailingIo(Read, ~0ull, 0), path(std::move(p)) {}
    // Unlinks the source before every read; because the copy already holds it open, the reads
    // still return its data.
    ssize_t read(int fd, void *buffer, std::size_t count) override {
      ::unlink(path.c_str());
      return FailingIo::read(fd, buffer, count);
    }
  };
  t.file("L/x.txt", 3 << 20, 'v');
  UnlinkOnRead io(t.path("L/x.txt"));
  FileOpContext context;
  context.io = &io;
  EXPECT_TRUE(ShellFileOperation({t.path("L/x.txt")}, t.path("R"), FO_COPY, kCopyMoveFlags, context));
  EXPECT_EQ(readAll(t.path("R/x.txt")), std::string(3 << 20, 'v'));
}

TEST(CopyFaults, CopyOrMoveOntoItselfIsRefused) {
  testsupport::TempTree t;
  t.text("A/x.txt", "only copy");
  // Each case reaches the same file twice: through the folder link B, the hard link in H or the
  // file link in S.
  ASSERT_EQ(::symlink(t.path("A").c_str(), t.path("B").c_str()), 0);  // a folder link
  t.dir("H");
  ASSERT_EQ(::link(t.path("A/x.txt").c_str(), t.path("H/x.txt").c_str()), 0); // a hard link
  t.dir("S");
  ASSERT_EQ(::symlink(t.path("A/x.txt").c_str(), t.path("S/x.txt").c_str()), 0); // a file link
  struct Case {
    std::string source, folder;
  };
  for (const Case &c : {Case{t.path("A/x.txt"), t.path("A")}, Case{t.path("A/x.txt"), t.path("B")},
                        Case{t.path("A/x.txt"), t.path("H")}, Case{t.path("S/x.txt"), t.path("A")},
                        Case{t.path("A/x.txt"), t.path("S")}}) {
    for (int code : {FO_COPY, FO_MOVE}) {
      SCOPED_TRACE(c.source + " -> " + c.folder + " code " + std::to_string(code));
      // Both copy and move must fail for every case, leaving the single copy intact and no partial
      // file beside it.
      EXPECT_FALSE(ShellFileOperation(c.source, c.folder, code, kCopyMoveFlags));
      EXPECT_EQ(readAll(t.path("A/x.txt")), "only copy");
      EXPECT_EQ(partialFiles(t.path("A")), 0);
    }
  }
}
