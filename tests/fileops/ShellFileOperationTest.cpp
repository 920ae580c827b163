// The contract of the shell file operation: copy, move, delete, rename.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fileops/FileCopy.h"
#include "fileops/ShellFileOperation.h"
#include "fileops/Trash.h"
#include "FileOpsTestSupport.h"

using namespace brisvane::fileops;
using namespace fileopstest;

namespace {

// Both helpers use stat, which follows a link to the file it points to.
time_t mtimeOf(const std::string &path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mtime;
}
mode_t modeOf(const std::string &path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  // Keeps the permission bits, together with the setuid, setgid and sticky bits, and drops the
  // file-type bits.
  return info.st_mode & 07777;
}

} // namespace

TEST(PathList, SplitsAtBarsAndEndsAtTheFirstEmptyPiece) {
  using V = std::vector<std::string>;
  EXPECT_EQ(splitPathList("/a.txt|/b.txt"), (V{"/a.txt", "/b.txt"}));
  // A trailing bar adds no empty entry.
  EXPECT_EQ(splitPathList("/a.txt|/b.txt|"), (V{"/a.txt", "/b.txt"}));
  EXPECT_EQ(splitPathList("/a.txt"), (V{"/a.txt"}));
  // The empty piece between the two bars ends the list, so "/b" is dropped.
  EXPECT_EQ(splitPathList("/a||/b"), (V{"/a"}));
  // An empty string yields an empty list.
  EXPECT_TRUE(splitPathList("").empty());
}

TEST(ShellFileOperation, CopyIntoAFolderKeepsTimeAndModeAndReplacesWithoutAsking) {
  testsupport::TempTree t;
  t.text("L/sub/x.txt", "new contents");
  ::chmod(t.path("L/sub/x.txt").c_str(), 0640);
  // The source gets a set time, so the later check can show that the copy takes that time rather
  // than the moment of copying.
  t.setTime("L/sub/x.txt", 2001, 2, 3, 4, 5, 7);
  // Missing target folders are made; an existing file is replaced.
  EXPECT_TRUE(ShellFileOperation(t.path("L/sub/x.txt"), t.path("R/sub"), FO_COPY, kCopyMoveFlags));
  EXPECT_EQ(readAll(t.path("R/sub/x.txt")), "new contents");
  // The existing target is made longer than the source. Reading back exactly "new contents" then
  // shows the old text left no tail behind.
  t.text("R/sub/x.txt", "an older and longer text");
  EXPECT_TRUE(ShellFileOperation(t.path("L/sub/x.txt"), t.path("R/sub/"), FO_COPY, kCopyMoveFlags));
  EXPECT_EQ(readAll(t.path("R/sub/x.txt")), "new contents");
  EXPECT_EQ(mtimeOf(t.path("R/sub/x.txt")), mtimeOf(t.path("L/sub/x.txt")));
  EXPECT_EQ(modeOf(t.path("R/sub/x.txt")), 0640u);
  // Copying leaves the source as it was.
  EXPECT_EQ(readAll(t.path("L/sub/x.txt")), "new contents");
  // No ".brisvane-" working file is left in the target folder.
  EXPECT_EQ(partialFiles(t.path("R/sub")), 0);
}

// A folder's time is set after its entries are copied in (which change it),
// at every level, whether the target folder is new or already there.
TEST(ShellFileOperation, CopiedFolderKeepsItsTimesAtEveryLevel) {
  testsupport::TempTree t;
  t.text("L/tree/a.txt", "a");
  t.text("L/tree/sub/b.txt", "b");
  t.setTime("L/tree/sub", 2003, 4, 5, 6, 7, 8);
  t.setTime("L/tree", 2002, 3, 4, 5, 6, 7);
  // R2/tree exists beforehand and R1 does not, so the loop covers both a new target folder and one
  // that is already there.
  t.dir("R2/tree");
  for (const char *target : {"R1", "R2"}) {
    ASSERT_TRUE(ShellFileOperation(t.path("L/tree"), t.path(target), FO_COPY, kCopyMoveFlags)) << target;
    EXPECT_EQ(readAll(t.path(std::string(target) + "/tree/sub/b.txt")), "b");
    EXPECT_EQ(mtimeOf(t.path(std::string(target) + "/tree")), mtimeOf(t.path("L/tree"))) << target;
    EXPECT_EQ(mtimeOf(t.path(std::string(target) + "/tree/sub")), mtimeOf(t.path("L/tree/sub"))) << target;
  }
}

TEST(ShellFileOperation, CopyOfALinkCopiesTheFileItPointsTo) {
  testsupport::TempTree t;
  t.file("L/real.bin", 300000, 'q');
  // The link's relative target is resolved from the folder that holds the link, L.
  ASSERT_EQ(::symlink("real.bin", t.path("L/link.bin").c_str()), 0);
  EXPECT_TRUE(ShellFileOperation(t.path("L/link.bin"), t.path("R"), FO_COPY, kCopyMoveFlags));
  struct stat info {};
  // lstat reports on the link itself, so a copied link would fail this check. S_ISREG shows a
  // regular file was written.
  ASSERT_EQ(::lstat(t.path("R/link.bin").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(readAll(t.path("R/link.bin")), readAll(t.path("L/real.bin")));
}

TEST(ShellFileOperation, MoveWithinOneFileSystemRenames) {
  testsupport::TempTree t;
  t.text("L/x.txt", "moved");
  struct stat before {}, after {};
  ::stat(t.path("L/x.txt").c_str(), &before);
  EXPECT_TRUE(ShellFileOperation(t.path("L/x.txt"), t.path("R/deep"), FO_MOVE, kCopyMoveFlags));
  EXPECT_FALSE(exists(t.path("L/x.txt")));
  ::stat(t.path("R/deep/x.txt").c_str(), &after);
  // The same inode number shows the file was renamed into place, not copied.
  EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST(ShellFileOperation, MoveAcrossFileSystemsCopiesThenRemovesTheSource) {
  testsupport::TempTree t;
  TmpfsMount other("16m");
  // If no tmpfs can be mounted, /dev/shm is used instead. The test is skipped when neither lies on
  // another device.
  std::string elsewhere = other.mounted() ? other.path() : std::string("/dev/shm");
  if (deviceOf(elsewhere) == deviceOf(t.path()))
    GTEST_SKIP() << "no second file system here (" << elsewhere << " is on the temporary folder's)";
  // The process id keeps parallel runs from sharing a folder. Cleanup uses an error_code, so a
  // failed removal does not throw.
  const std::string target = elsewhere + "/brisvane-move-" + std::to_string(::getpid());
  // The file is 3 << 20, that is 3,145,728 bytes of 'm'.
  t.file("L/big.bin", 3 << 20, 'm');
  t.setTime("L/big.bin", 2010, 1, 1, 0, 0, 0);
  const time_t time = mtimeOf(t.path("L/big.bin"));
  EXPECT_TRUE(ShellFileOperation(t.path("L/big.bin"), target, FO_MOVE, kCopyMoveFlags));
  EXPECT_FALSE(exists(t.path("L/big.bin")));
  EXPECT_EQ(readAll(target + "/big.bin"), std::string(3 << 20, 'm'));
  // The copy made across file systems keeps the source's modification time.
  EXPECT_EQ(mtimeOf(target + "/big.bin"), time);
  std::error_code ec;
  std::filesystem::remove_all(target, ec);
}

TEST(ShellFileOperation, UnknownCodeOrNoSourceChangesNothing) {
  testsupport::TempTree t;
  t.text("L/x.txt", "stay");
  // The codes 0, 5 and -1 are none of the four operations.
  for (int code : {0, 5, -1})
    EXPECT_FALSE(ShellFileOperation(t.path("L/x.txt"), t.path("R"), code, kCopyMoveFlags)) << code;
  // An empty source fails for every operation, and the target folder R is never created.
  for (int code : {FO_MOVE, FO_COPY, FO_DELETE, FO_RENAME})
    EXPECT_FALSE(ShellFileOperation("", t.path("R"), code, kCopyMoveFlags)) << code;
  EXPECT_FALSE(exists(t.path("R")));
  EXPECT_EQ(readAll(t.path("L/x.txt")), "stay");
}

TEST(ShellFileOperation, SeveralSourcesInOneDeleteGoToTheTrash) {
  testsupport::TempTree t;
  t.text("L/a.txt", "a");
  t.text("L/sub/b.txt", "b");
  t.dir("L/folder/inner");
  t.text("L/folder/inner/c.txt", "c");
  // Bars join the sources, and a delete takes an empty destination.
  EXPECT_TRUE(ShellFileOperation(t.path("L/a.txt") + "|" + t.path("L/sub/b.txt") + "|" + t.path("L/folder"), "",
                                 FO_DELETE, kDeleteFlags));
  const std::string trash = homeTrash().value();
  EXPECT_FALSE(exists(t.path("L/a.txt")));
  EXPECT_FALSE(exists(t.path("L/folder")));
  EXPECT_EQ(readAll(trash + "/files/a.txt"), "a");
  EXPECT_EQ(readAll(trash + "/files/b.txt"), "b");
  // A folder goes to the trash whole, with its inner contents.
  EXPECT_EQ(readAll(trash + "/files/folder/inner/c.txt"), "c");
  // One missing source fails the request; the others are still deleted.
  t.text("L/d.txt", "d");
  // The missing first source makes the call return false, yet d.txt after it is still deleted.
  EXPECT_FALSE(ShellFileOperation(t.path("L/gone.txt") + "|" + t.path("L/d.txt"), "", FO_DELETE, kDeleteFlags));
  EXPECT_FALSE(exists(t.path("L/d.txt")));
}

TEST(ShellFileOperation, RenameNeverReplacesAnExistingFile) {
  testsupport::TempTree t;
  t.text("L/old.txt", "old");
  t.text("L/taken.txt", "taken");
  // Rename takes flags 0 here. When the target name is taken, the call fails and both files are
  // left unchanged.
  EXPECT_FALSE(ShellFileOperation(t.path("L/old.txt"), t.path("L/taken.txt"), FO_RENAME, 0));
  EXPECT_EQ(readAll(t.path("L/taken.txt")), "taken");
  EXPECT_EQ(readAll(t.path("L/old.txt")), "old");
  EXPECT_TRUE(ShellFileOperation(t.path("L/old.txt"), t.path("L/new.txt"), FO_RENAME, 0));
  EXPECT_EQ(readAll(t.path("L/new.txt")), "old");
  EXPECT_FALSE(exists(t.path("L/old.txt")));
}

TEST(ShellFileOperation, NamesThatAreNotUtf8GoThroughEveryOperation) {
  testsupport::TempTree t;
  // The bar inside the name would split a bar-joined string, so every call below passes the path
  // in a vector.
  const std::string name = "caf\xE9 \xFF|no.txt"; // Latin-1 bytes, and a bar inside the name
  t.text("L/" + name, "bytes");
  FileOpContext context;
  EXPECT_TRUE(ShellFileOperation({t.path("L/" + name)}, t.path("R"), FO_COPY, kCopyMoveFlags, context));
  EXPECT_EQ(readAll(t.path("R/" + name)), "bytes");
  EXPECT_TRUE(ShellFileOperation({t.path("R/" + name)}, t.path("M"), FO_MOVE, kCopyMoveFlags, context));
  EXPECT_EQ(readAll(t.path("M/" + name)), "bytes");
  // A rename target is a full path, here in the same folder.
  EXPECT_TRUE(ShellFileOperation({t.path("M/" + name)}, t.path("M/\xE9t\xE9"), FO_RENAME, 0, context));
  EXPECT_EQ(readAll(t.path("M/\xE9t\xE9")), "bytes");
  EXPECT_TRUE(ShellFileOperation(std::vector<std::string>{t.path("M/\xE9t\xE9")}, "", FO_DELETE, kDeleteFlags, context));
  EXPECT_FALSE(exists(t.path("M/\xE9t\xE9")));
  // The deleted file is kept in the trash under its own name.
  EXPECT_EQ(readAll(homeTrash().value() + "/files/\xE9t\xE9"), "bytes");
}
