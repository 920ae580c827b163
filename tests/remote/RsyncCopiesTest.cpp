// Copies between a local folder and one on another machine through rsync,
// against a real sshd: both ways byte for byte with times and modes, hostile
// names as data, a target that changed since the comparison left alone, and
// a host without rsync named as such; folders copied whole take nothing
// beyond the named files.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "StartTestSshd.h"
#include "remote/RsyncCopies.h"
#include "remote/WholeFolders.h"
#include "support/TempTree.h"

using namespace brisvane;
using testsupport::fileContents;
using testsupport::TempTree;
namespace fs = std::filesystem;

namespace {

// Pairs each name with itself and an empty FileState, the state given for a target the comparison
// saw missing.
std::vector<RsyncCopy> sameNames(std::initializer_list<std::string> names) {
  std::vector<RsyncCopy> copies;
  for (const std::string &n : names)
    copies.push_back({n, n, fileops::FileState{}});
  return copies;
}

} // namespace

// Copies five hostile names up, then the same list back into a fresh tree; each file gets its own
// time, one second apart, so times that were swapped or dropped would show.
TEST(RsyncCopies, BothWaysKeepBytesTimesAndModesOfHostileNames) {
  START_TEST_SSHD(sshd);
  TempTree here, there;
  const std::vector<std::string> names{"plain.txt", "sub/deep/$(touch pwned) it's.txt", "-rf", "new\nline",
                                       std::string("\xff\xfe.bin", 6)};
  for (std::size_t i = 0; i < names.size(); ++i) {
    here.text(names[i], "content " + std::to_string(i));
    here.setEpoch(names[i], 1700000001 + static_cast<std::time_t>(i));
  }
  ::chmod(here.path("-rf").c_str(), 0640);
  // -rf alone gets mode 0640, set apart from the others, so the mode check below has a mode to
  // carry.
  SshFolders folders{SshSettings{}};
  std::vector<RsyncCopy> copies;
  for (const std::string &n : names)
    copies.push_back({n, n, fileops::FileState{}});

  // remoteRoot is the ssh address of there's folder; each copy names paths relative to its root.
  const std::string remoteRoot = sshd.url(there.path());
  Result<fileops::TransferSummary> up = copyWithRsync(folders, here.path(), remoteRoot, copies, {});
  ASSERT_TRUE(up) << describe(up.error());
  EXPECT_EQ(up->done, names.size());
  EXPECT_EQ(up->failed, 0u);
  for (const std::string &n : names) {
    SCOPED_TRACE(n);
    EXPECT_EQ(fileContents(there.path(n)), fileContents(here.path(n)));
    EXPECT_EQ(fs::last_write_time(there.path(n)), fs::last_write_time(here.path(n)));
  }
  EXPECT_EQ(fs::status(there.path("-rf")).permissions(), fs::status(here.path("-rf")).permissions());
  // No pwned file appears in the target root.
  EXPECT_FALSE(fs::exists(there.path("pwned")));

  TempTree back;
  // The same copies run from the remote root into a fresh local tree.
  Result<fileops::TransferSummary> down = copyWithRsync(folders, remoteRoot, back.path(), copies, {});
  ASSERT_TRUE(down) << describe(down.error());
  EXPECT_EQ(down->done, names.size());
  for (const std::string &n : names)
    EXPECT_EQ(fileContents(back.path(n)), fileContents(here.path(n))) << n;
}

TEST(RsyncCopies, ATargetThatChangedSinceTheComparisonIsLeftAlone) {
  START_TEST_SSHD(sshd);
  TempTree here, there;
  here.text("a.txt", "new contents");
  here.text("B.TXT", "upper");
  there.text("a.txt", "changed meanwhile");
  there.text("b.txt", "lower, older");
  SshFolders folders{SshSettings{}};
  std::vector<Error> failures;
  RsyncCopyOptions options;
  options.failed = [&](const RsyncCopy &, const Error &e) { failures.push_back(e); };
  // The comparison saw a.txt missing; B.TXT pairs with b.txt as it is now.
  const fileops::FileState lowerNow = fileops::stateAt(AT_FDCWD, there.path("b.txt"));
  const std::vector<RsyncCopy> copies{{"a.txt", "a.txt", fileops::FileState{}}, {"B.TXT", "b.txt", lowerNow}};
  Result<fileops::TransferSummary> done =
      copyWithRsync(folders, here.path(), sshd.url(there.path()), copies, options);
  ASSERT_TRUE(done) << describe(done.error());
  // done 1 is B.TXT onto b.txt; changed 1 is a.txt, which keeps its bytes and reaches failed once
  // with TargetChanged.
  EXPECT_EQ(done->done, 1u);
  EXPECT_EQ(done->changed, 1u);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].code, Errc::TargetChanged);
  EXPECT_EQ(fileContents(there.path("a.txt")), "changed meanwhile");
  EXPECT_EQ(fileContents(there.path("b.txt")), "upper"); // replaced under its own name
  EXPECT_FALSE(fs::exists(there.path("B.TXT")));
  // What it replaced is in the host's trash, not overwritten.
  EXPECT_EQ(done->trashed, 1u);
  EXPECT_EQ(fileContents(sshd.dir() / "data/Trash/files/b.txt"), "lower, older");
}

TEST(RsyncCopies, AReplacedRemoteFileThatNoTrashTakesIsNotOverwritten) {
  START_TEST_SSHD(sshd);
  TempTree here, there;
  here.text("a.txt", "new contents");
  there.text("a.txt", "old contents");
  // A file where the host's trash would be: no trash can be made there.
  fs::create_directories(sshd.dir() / "data");
  std::ofstream(sshd.dir() / "data/Trash") << "not a folder";
  SshFolders folders{SshSettings{}};
  std::vector<Error> failures;
  RsyncCopyOptions options;
  options.failed = [&](const RsyncCopy &, const Error &e) { failures.push_back(e); };
  // The expected state matches a.txt as it is, so only the missing trash can stop the copy.
  const std::vector<RsyncCopy> copies{{"a.txt", "a.txt", fileops::stateAt(AT_FDCWD, there.path("a.txt"))}};
  Result<fileops::TransferSummary> done =
      copyWithRsync(folders, here.path(), sshd.url(there.path()), copies, options);
  ASSERT_TRUE(done) << describe(done.error());
  EXPECT_EQ(done->done, 0u);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].code, Errc::NoTrash);
  EXPECT_EQ(fileContents(there.path("a.txt")), "old contents");
}

TEST(RsyncCopies, AHostWithoutRsyncIsNamedAsSuch) {
  TempTree tools, here, there;
  // The host's commands come from a folder that has find but no rsync.
  fs::create_directories(tools.path("bin"));
  // The tools folder is filled before the server starts with it as the second START_TEST_SSHD
  // argument.
  fs::create_symlink("/usr/bin/find", tools.path("bin/find"));
  START_TEST_SSHD(sshd, tools.path("bin"));
  here.text("a.txt", "x");
  SshFolders folders{SshSettings{}};
  const Result<fileops::TransferSummary> done =
      copyWithRsync(folders, here.path(), sshd.url(there.path()), sameNames({"a.txt"}), {});
  // The whole call fails with RemoteToolMissing, and its detail names rsync.
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().code, Errc::RemoteToolMissing);
  EXPECT_NE(done.error().detail.find("rsync"), std::string::npos);
}

TEST(RsyncCopies, ACancelledCopyCountsTheRestAsNotTriedAndLeavesNoPartFile) {
  START_TEST_SSHD(sshd);
  TempTree here, there;
  std::vector<RsyncCopy> copies;
  // 50 files of 256 KiB each, 12.5 MiB in all, each filled with its own letter.
  for (int i = 0; i < 50; ++i) {
    const std::string name = "f" + std::to_string(i) + ".bin";
    here.file(name, 256 * 1024, static_cast<char>('a' + i % 26));
    copies.push_back({name, name, fileops::FileState{}});
  }
  SshFolders folders{SshSettings{}};
  RsyncCopyOptions options;
  options.cancelled = [] { return true; }; // Cancel pressed before rsync got far
  std::size_t failures = 0;
  options.failed = [&](const RsyncCopy &, const Error &) { ++failures; };
  const Result<fileops::TransferSummary> done =
      copyWithRsync(folders, here.path(), sshd.url(there.path()), copies, options);
  ASSERT_TRUE(done) << describe(done.error());
  EXPECT_TRUE(done->cancelled);
  // Cancelling is not a failure: failed is never called, and each copy counts as either done or
  // not tried.
  EXPECT_EQ(failures, 0u);
  EXPECT_EQ(done->done + done->notTried, copies.size());
  // What is there arrived whole; rsync's temporary files are gone.
  for (const fs::directory_entry &e : fs::directory_iterator(there.root())) {
    const std::string name = e.path().filename().string();
    ASSERT_EQ(name.front(), 'f') << name;
    EXPECT_EQ(fileContents(e.path()), fileContents(here.path(name))) << name;
  }
}

TEST(RsyncCopies, NamesBeyondWhatOneCommandLineHoldsAreCheckedAndCopied) {
  START_TEST_SSHD(sshd);
  TempTree here, there;
  // 800 names of 200 bytes: more than the 128 KiB one argument of a command
  // line may hold (the remote shell gets its command as one).
  std::vector<RsyncCopy> copies;
  for (int i = 0; i < 800; ++i) {
    // Each name is its index plus 200 "n"s, 201 to 203 bytes; the 800 come to 162,290 bytes before
    // separators, beyond 131,072.
    const std::string name = std::to_string(i) + std::string(200, 'n');
    here.text(name, std::to_string(i));
    copies.push_back({name, name, fileops::FileState{}});
  }
  SshFolders folders{SshSettings{}};
  const Result<fileops::TransferSummary> done =
      copyWithRsync(folders, here.path(), sshd.url(there.path()), copies, {});
  ASSERT_TRUE(done) << describe(done.error());
  EXPECT_EQ(done->done, copies.size());
  EXPECT_EQ(done->failed, 0u);
  // The last copy holds its index, "799", so the end of the list arrived too.
  EXPECT_EQ(fileContents(there.path(copies.back().name)), "799");
}

TEST(WholeFolders, OnlyFoldersHoldingNothingButTheNamedFilesAreTakenWhole) {
  TempTree here;
  const std::vector<std::string> names{"top.txt",     "all/a.txt",         "all/deep/b.txt", "mixed/x.txt",
                                       "mixed/sub/y.txt", "withempty/z.txt", "linked/l.txt",   "filelink/f"};
  for (const std::string &n : names)
    if (n != "filelink/f")
      here.text(n, n);
  here.text("mixed/masked.o", "left out by a mask");
  here.dir("withempty/nothing");
  fs::create_directory_symlink(here.path("all"), here.path("linked/to-folder"));
  fs::create_directories(here.path("filelink"));
  fs::create_symlink(here.path("all/a.txt"), here.path("filelink/f"));
  here.text("unnamed/u.txt", "no copy below");

  // all holds only named files, deep/ included; filelink holds only the named link f; mixed/sub
  // counts though mixed does not, since mixed holds masked.o. Left out: withempty for its empty
  // folder, linked for its folder link, unnamed and the root for unnamed files, and all/deep as it
  // lies inside all.
  EXPECT_EQ(foldersCopiedWhole(here.path(), names), (std::vector<std::string>{"all", "filelink", "mixed/sub"}));
  // liesBelowOneOf is true for a path inside a listed folder and false for mixed/x.txt, which lies
  // in mixed but not in mixed/sub.
  EXPECT_TRUE(liesBelowOneOf("mixed/sub/y.txt", {"all", "mixed/sub"}));
  EXPECT_FALSE(liesBelowOneOf("mixed/x.txt", {"all", "mixed/sub"}));
}

// By the rules above, late and new/sub/deeper hold only named files, while new holds masked.o and
// new/sub the empty folder; only named files may arrive, and late, now present on the target, must
// be checked.
TEST(RsyncCopies, FoldersCopiedWholeBringOnlyTheNamedFilesAndAFolderThatAppearedIsChecked) {
  START_TEST_SSHD(sshd);
  TempTree here, there;
  here.text("new/a.txt", "a");
  here.text("new/sub/b.txt", "b");
  here.setEpoch("new/sub/b.txt", 1700000002);
  here.text("new/masked.o", "not in the comparison");
  here.dir("new/sub/empty");
  here.text("new/sub/deeper/c.txt", "c");
  here.text("late/d.txt", "ours");
  // After the comparison the target got a folder the copy would fill.
  there.text("late/d.txt", "arrived meanwhile");
  const std::vector<RsyncCopy> copies =
      sameNames({"new/a.txt", "new/sub/b.txt", "new/sub/deeper/c.txt", "late/d.txt"});
  SshFolders folders{SshSettings{}};
  std::vector<std::string> verified;
  RsyncCopyOptions options;
  // verified gets each copy that arrived and was checked; the list is sorted below so the check
  // does not depend on the order of calls.
  options.verified = [&](const RsyncCopy &c) { verified.push_back(c.name); };
  const Result<fileops::TransferSummary> done =
      copyWithRsync(folders, here.path(), sshd.url(there.path()), copies, options);
  ASSERT_TRUE(done) << describe(done.error());
  EXPECT_EQ(done->done, 3u);
  EXPECT_EQ(done->changed, 1u);
  std::sort(verified.begin(), verified.end());
  EXPECT_EQ(verified, (std::vector<std::string>{"new/a.txt", "new/sub/b.txt", "new/sub/deeper/c.txt"}));
  EXPECT_EQ(fileContents(there.path("new/sub/deeper/c.txt")), "c");
  EXPECT_EQ(fs::last_write_time(there.path("new/sub/b.txt")), fs::last_write_time(here.path("new/sub/b.txt")));
  // Neither the masked file nor the empty folder reaches the target.
  EXPECT_FALSE(fs::exists(there.path("new/masked.o")));
  EXPECT_FALSE(fs::exists(there.path("new/sub/empty")));
  // late/d.txt was expected absent and is now there, so it keeps its bytes and counts as changed.
  EXPECT_EQ(fileContents(there.path("late/d.txt")), "arrived meanwhile");
}
