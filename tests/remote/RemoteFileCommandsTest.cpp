// The file commands on another machine against a real sshd: the trash in
// the freedesktop layout (home, or at the top of the file's own mount), deleting for good, renaming without replacing,
// setting times, moves both ways, finding and removing empty folders, and
// the facts the Properties window shows; every name of the hostile table is
// data (the witness file never appears) and no file changes its bytes.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "StartTestSshd.h"
#include "fileops/Trash.h"
#include "remote/FolderLocation.h"
#include "remote/RemoteEmptyFolders.h"
#include "remote/RemoteFileFacts.h"
#include "remote/RemoteFileCommands.h"
#include "remote/RemoteTransfers.h"
#include "support/TempTree.h"
#include "support/TmpfsMount.h"

using namespace brisvane;
using testsupport::fileContents;
using testsupport::TempTree;
namespace fs = std::filesystem;

namespace {

// Names that would run something, or be taken as options or split, if
// they ever reached a shell as code. Each would touch the witness.
const std::vector<std::string> kHostileNames{
    "plain name.txt", "it's \"quoted\".txt", "$(touch WITNESS)", "`touch WITNESS`", "-rf",
    "new\nline.txt",  "back\\slash; touch WITNESS", std::string("\xff\xfe invalid.bin", 14)};

// witness() names the file that "touch WITNESS" would create in the tree; each test checks at its
// end that it is still missing, which shows no name was run as shell code.
struct RemoteTree {
  TempTree tree;
  std::string witness() const { return tree.path("WITNESS"); }
};

// Opens a session to the test server by parsing its address with path "/" and keeping only the
// target part; the path is needed because an address without one is refused with AddressNoPath.
SshSession sessionFor(const testsupport::TestSshd &sshd) {
  return SshSession(FolderLocation::parse(sshd.url("/")).value().target(), SshSettings{});
}

} // namespace

// Trashes the eight hostile names, a second file named like the first, a 255-byte name and a
// missing file in one call; the outcomes come back one per path, in the given order, so entry i of
// done belongs to paths[i].
TEST(RemoteFileCommands, TrashTakesHostileNamesIntoTheFreedesktopLayout) {
  START_TEST_SSHD(sshd);
  RemoteTree there;
  std::vector<std::string> paths;
  // Each body carries its index, so a file that landed under another file's name would show the
  // wrong body.
  for (std::size_t i = 0; i < kHostileNames.size(); ++i) {
    there.tree.text(kHostileNames[i], "body " + std::to_string(i));
    paths.push_back(there.tree.path(kHostileNames[i]));
  }
  // A second file of the same name gets a name of its own in the trash.
  there.tree.text("sub/plain name.txt", "the other one");
  paths.push_back(there.tree.path("sub/plain name.txt"));
  // A name of the longest length gets a shortened one that leaves room for ".trashinfo".
  const std::string longest(255, 'n');
  there.tree.text(longest, "long");
  paths.push_back(there.tree.path(longest));
  paths.push_back(there.tree.path("gone.txt")); // no such file

  // The outer Result fails only for the call as a whole; a single path's failure sits in its own
  // entry, as gone.txt shows at the end while the call still succeeds.
  const Result<RemoteOutcomes> done = trashOnHost(sessionFor(sshd), paths);
  ASSERT_TRUE(done) << describe(done.error());
  ASSERT_EQ(done->size(), paths.size());
  // The host's home trash, as the test server sets it up, lies at data/Trash below the server's
  // folder, with files/ and info/ side by side.
  const fs::path trash = sshd.dir() / "data/Trash";
  for (std::size_t i = 0; i < kHostileNames.size(); ++i) {
    SCOPED_TRACE(kHostileNames[i]);
    EXPECT_TRUE((*done)[i]);
    EXPECT_FALSE(fs::exists(paths[i]));
    EXPECT_EQ(fileContents(trash / "files" / kHostileNames[i]), "body " + std::to_string(i));
    const std::string info = fileContents(trash / "info" / (kHostileNames[i] + ".trashinfo"));
    // rfind with position 0 is a starts-with check: the info file must begin with the header, the
    // encoded original path and the DeletionDate key, whose value differs each run and is not
    // compared.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + fileops::encodeTrashPath(paths[i]) + "\nDeletionDate=", 0), 0u);
  }
  EXPECT_TRUE((*done)[kHostileNames.size()]);
  EXPECT_EQ(fileContents(trash / "files/plain name.txt.2"), "the other one");
  // paths[8] is sub/plain name.txt: the eight hostile names take indices 0 to 7, then come this
  // file, the long name at 9 and gone.txt at 10, so the second "plain name.txt" gets the suffix
  // ".2".
  EXPECT_NE(fileContents(trash / "info/plain name.txt.2.trashinfo").find(fileops::encodeTrashPath(paths[8])),
            std::string::npos);
  EXPECT_TRUE((*done)[kHostileNames.size() + 1]);
  // With 255 the longest name, adding the ten bytes of ".trashinfo" would not fit, so trashName
  // must give a shorter name, used for both the file and its info file.
  const std::string shortened = fileops::trashName(longest);
  EXPECT_LT(shortened.size(), longest.size());
  EXPECT_EQ(fileContents(trash / "files" / shortened), "long");
  // The info file may be read and written by its owner alone, mode 0600.
  EXPECT_EQ(fs::status(trash / "info" / (shortened + ".trashinfo")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // The last entry, gone.txt, fails with ENOENT while every entry before it succeeded.
  ASSERT_FALSE(done->back());
  EXPECT_EQ(done->back().error().code, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(fs::exists(there.witness()));
  // The trash folder made on the host is open to its owner alone, mode 0700.
  EXPECT_EQ(fs::status(trash).permissions() & fs::perms::all, fs::perms::owner_all);
}

// Erase removes plain files for good but refuses a folder with EISDIR, so a whole tree is never
// removed; the folder stays where it was.
TEST(RemoteFileCommands, EraseDeletesFilesForGoodButNeverAFoldersTree) {
  START_TEST_SSHD(sshd);
  RemoteTree there;
  there.tree.text("$(touch WITNESS)", "keep me");
  there.tree.text("-rf", "and me");
  there.tree.dir("folder");
  const std::vector<std::string> paths{there.tree.path("$(touch WITNESS)"), there.tree.path("-rf"),
                                       there.tree.path("folder")};
  const Result<RemoteOutcomes> erased = eraseOnHost(sessionFor(sshd), paths);
  ASSERT_TRUE(erased) << describe(erased.error());
  EXPECT_TRUE((*erased)[0]);
  EXPECT_TRUE((*erased)[1]);
  ASSERT_FALSE((*erased)[2]);
  EXPECT_EQ((*erased)[2].error().code, std::errc::is_a_directory);
  EXPECT_FALSE(fs::exists(paths[0]));
  EXPECT_FALSE(fs::exists(paths[1]));
  EXPECT_TRUE(fs::is_directory(paths[2]));
  EXPECT_FALSE(fs::exists(there.witness()));
}

// A second mount needs a tmpfs, which only root may mount; elsewhere the
// trash at the top of the temporary folder's mount (maybe "/") would be made.
#define MOUNT_OR_SKIP(name)                                                                                \
  testsupport::TmpfsMount name("4m");                                                                      \
  if (!name.mounted())                                                                                     \
  GTEST_SKIP() << "cannot mount a tmpfs here (needs root) for a file on a mount of its own"

// Four cases, each on a fresh tmpfs, for where a file on another mount goes; trash names the
// folder below the mount each case expects, either uid's folder in a shared sticky .Trash or
// .Trash-uid beside it.
TEST(RemoteFileCommands, AFileOnAnotherMountGoesToTheTrashAtThatMountsTop) {
  START_TEST_SSHD(sshd);
  const std::string uid = std::to_string(::geteuid());
  const std::string name = "$(touch WITNESS) it's\nhere";
  struct Case {
    const char *what;
    // prepare sets up the top of the mount before the file is made.
    std::function<void(const testsupport::TmpfsMount &)> prepare;
    std::string trash; // below the mount
  };
  const Case cases[] = {
      {"none yet: made", [](const auto &) {}, ".Trash-" + uid},
      {"a shared sticky .Trash", [](const auto &m) { fs::create_directory(m.path(".Trash")); ::chmod(m.path(".Trash").c_str(), 01777); },
       ".Trash/" + uid},
      {"a .Trash without the sticky bit is passed over",
       [](const auto &m) { fs::create_directory(m.path(".Trash")); ::chmod(m.path(".Trash").c_str(), 0777); },
       ".Trash-" + uid},
      {"a .Trash that is a link is passed over",
       [](const auto &m) {
         // elsewhere gets mode 01777, so only .Trash being a link, and not a missing sticky bit,
         // can be why it is passed over.
         fs::create_directory(m.path("elsewhere"));
         ::chmod(m.path("elsewhere").c_str(), 01777);
         fs::create_directory_symlink("elsewhere", m.path(".Trash"));
       },
       ".Trash-" + uid},
  };
  const SshSession ssh = sessionFor(sshd);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // MOUNT_OR_SKIP sits inside the loop, so each case gets its own tmpfs; when it cannot mount,
    // GTEST_SKIP returns from the whole test and the later cases are skipped too.
    MOUNT_OR_SKIP(mount);
    c.prepare(mount);
    fs::create_directories(mount.path("sub"));
    std::ofstream(mount.path("sub/" + name)) << "on its own mount";
    // Reached through a link from the home's file system: the real path counts.
    RemoteTree there;
    fs::create_directory_symlink(mount.path("sub"), there.tree.path("link"));

    // The path handed over goes through link/ in the home's tree, yet the expected trash is the
    // tmpfs one, and the home trash is checked to stay without the file.
    const Result<RemoteOutcomes> done = trashOnHost(ssh, {there.tree.path("link/" + name)});
    ASSERT_TRUE(done) << describe(done.error());
    ASSERT_TRUE(done->front()) << describe(done->front().error());
    const fs::path trash = mount.path(c.trash);
    EXPECT_EQ(fileContents(trash / "files" / name), "on its own mount");
    const std::string info = fileContents(trash / "info" / (name + ".trashinfo"));
    // In a trash at a mount's top, Path is relative to that top, so it reads sub/name rather than
    // the absolute path.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + fileops::encodeTrashPath("sub/" + name) + "\nDeletionDate=", 0), 0u)
        << info;
    // The trash made at the mount's top is 0700, like the home one.
    EXPECT_EQ(fs::status(trash).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_FALSE(fs::exists(mount.path("sub/" + name)));
    EXPECT_FALSE(fs::exists(sshd.dir() / "data/Trash/files" / name));
    EXPECT_FALSE(fs::exists(there.witness()));
  }
}

TEST(RemoteFileCommands, ABindMountOfTheHomesFileSystemIsAMountOfItsOwn) {
  START_TEST_SSHD(sshd);
  // Same device as the home trash, another mount: a rename there would fail
  // and mv would copy, so the trash at the bind mount's top takes it.
  TempTree t;
  t.dir("real/sub");
  t.dir("bound");
  if (::mount(t.path("real").c_str(), t.path("bound").c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "cannot bind-mount here (needs root)";
  // Unmount detaches the bind mount when the test ends, also after a failed ASSERT, since ASSERT
  // returns and the destructor still runs.
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{t.path("bound")};
  // The home trash is made beforehand, so the test shows it is passed over and not merely missing.
  fs::create_directories(sshd.dir() / "data/Trash");
  const std::string name = "-rf $(touch WITNESS)";
  t.text("bound/sub/" + name, "bound");

  const Result<RemoteOutcomes> done = trashOnHost(sessionFor(sshd), {t.path("bound/sub/" + name)});
  ASSERT_TRUE(done) << describe(done.error());
  ASSERT_TRUE(done->front()) << describe(done->front().error());
  // geteuid gives the uid in .Trash-uid, the per-user trash made at the top of the mount the path
  // was reached through.
  const fs::path trash = t.path("bound/.Trash-" + std::to_string(::geteuid()));
  EXPECT_EQ(fileContents(trash / "files" / name), "bound");
  EXPECT_NE(fileContents(trash / "info" / (name + ".trashinfo")).find("\nPath=" + fileops::encodeTrashPath("sub/" + name) + "\n"),
            std::string::npos);
  EXPECT_TRUE(fs::is_empty(sshd.dir() / "data/Trash/files"));
  // The witness is checked in the file's own folder as well.
  EXPECT_FALSE(fs::exists(t.path("bound/sub/WITNESS")));
}

TEST(RemoteFileCommands, WithoutATrashOnItsMountAFileStaysWhereItIs) {
  START_TEST_SSHD(sshd);
  // One tmpfs serves both cases.
  MOUNT_OR_SKIP(mount);
  const std::string uid = std::to_string(::geteuid());
  // The home trash is on another file system and the mount's own cannot be
  // made (a file where it would go) or is not ours (a link to a folder).
  struct Case {
    const char *what;
    std::function<void()> block;
  };
  const Case cases[] = {
      {"a file in its place", [&] { std::ofstream(mount.path(".Trash-" + uid)) << "not a folder"; }},
      {"a link in its place",
       [&] {
         fs::create_directory(mount.path("other"));
         fs::create_directory_symlink("other", mount.path(".Trash-" + uid));
       }},
  };
  const SshSession ssh = sessionFor(sshd);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Clears what the previous case left at .Trash-uid and other, since the mount is shared.
    fs::remove_all(mount.path(".Trash-" + uid));
    fs::remove_all(mount.path("other"));
    c.block();
    std::ofstream(mount.path("-rf")) << "keep me";
    const Result<RemoteOutcomes> trashed = trashOnHost(ssh, {mount.path("-rf")});
    ASSERT_TRUE(trashed) << describe(trashed.error());
    ASSERT_FALSE(trashed->front());
    EXPECT_EQ(trashed->front().error().code, Errc::NoTrash);
    EXPECT_EQ(fileContents(mount.path("-rf")), "keep me");
    // No files folder appears inside other, so no trash was made through the link.
    EXPECT_FALSE(fs::exists(mount.path("other/files")));
  }
}

// Renames one file through every hostile name in turn, each new name becoming the next source,
// then tries to rename it onto an existing file.
TEST(RemoteFileCommands, RenameTakesHostileNamesAndNeverReplaces) {
  START_TEST_SSHD(sshd);
  RemoteTree there;
  const SshSession ssh = sessionFor(sshd);
  there.tree.text("a.txt", "first");
  std::string current = "a.txt";
  for (const std::string &name : kHostileNames) {
    SCOPED_TRACE(name);
    const Result<void> renamed = renameOnHost(ssh, there.tree.path(current), there.tree.path(name));
    ASSERT_TRUE(renamed) << describe(renamed.error());
    EXPECT_EQ(fileContents(there.tree.path(name)), "first");
    EXPECT_FALSE(fs::exists(there.tree.path(current)));
    current = name;
  }
  there.tree.text("taken.txt", "second");
  // renameOnHost never replaces: onto taken.txt it fails with EEXIST and both files keep their
  // bytes.
  const Result<void> refused = renameOnHost(ssh, there.tree.path(current), there.tree.path("taken.txt"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, std::errc::file_exists);
  EXPECT_EQ(fileContents(there.tree.path("taken.txt")), "second");
  EXPECT_EQ(fileContents(there.tree.path(current)), "first");
  EXPECT_FALSE(fs::exists(there.witness()));
}

TEST(RemoteFileCommands, TimesAreSetOnHostileNamesAndAMissingFileIsNamed) {
  START_TEST_SSHD(sshd);
  RemoteTree there;
  std::vector<RemoteTime> files;
  for (std::size_t i = 0; i < kHostileNames.size(); ++i) {
    there.tree.text(kHostileNames[i], "same bytes");
    // Each file gets its own time, two seconds apart from the last, so a time set on the wrong
    // file would show.
    files.push_back({there.tree.path(kHostileNames[i]), 1600000000 + static_cast<std::time_t>(i) * 2});
  }
  // gone.txt does not exist; its entry must fail with ENOENT, and the file must not be created as
  // a side effect.
  files.push_back({there.tree.path("gone.txt"), 1600000000});
  const Result<RemoteOutcomes> done = setTimesOnHost(sessionFor(sshd), files);
  ASSERT_TRUE(done) << describe(done.error());
  for (std::size_t i = 0; i < kHostileNames.size(); ++i) {
    SCOPED_TRACE(kHostileNames[i]);
    EXPECT_TRUE((*done)[i]);
    struct stat st {};
    ASSERT_EQ(::stat(files[i].path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, files[i].seconds);
    // Setting times leaves the contents as they were.
    EXPECT_EQ(fileContents(files[i].path), "same bytes");
  }
  ASSERT_FALSE(done->back());
  EXPECT_EQ(done->back().error().code, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(fs::exists(there.tree.path("gone.txt")));
  EXPECT_FALSE(fs::exists(there.witness()));
}

// Three moves in one run, one up and two down; the third expects no target (an empty FileState)
// but a local file was written there, so it is counted as changed rather than done.
TEST(RemoteTransfers, MovesBothWaysRemoveTheSourceOnlyOnceItArrived) {
  START_TEST_SSHD(sshd);
  TempTree here, there;
  here.text("up/$(touch WITNESS).txt", "going up");
  there.text("down/-rf", "coming down");
  there.text("down/kept.txt", "stays: its target changed");
  here.text("down/kept.txt", "written meanwhile");
  // remoteRoot is the ssh address of there's folder; both trees are on this machine, so the test
  // checks either side directly.
  const std::string remoteRoot = sshd.url(there.path());
  SshFolders folders{SshSettings{}};
  // move joins a source root and a name into the source path, with the target root, the name and
  // the state the comparison saw at the target.
  auto move = [&](const std::string &sourceRoot, const std::string &targetRoot, const std::string &name,
                  std::optional<fileops::FileState> expected) {
    return fileops::Transfer{sourceRoot + name, targetRoot, name, expected};
  };
  const std::vector<fileops::Transfer> transfers{
      move(here.path(), remoteRoot, "up/$(touch WITNESS).txt", fileops::FileState{}),
      move(remoteRoot, here.path(), "down/-rf", fileops::FileState{}),
      move(remoteRoot, here.path(), "down/kept.txt", fileops::FileState{})}; // the comparison saw none there
  // Each transfer here has an ssh root on one side, and touchesOtherMachine must report that.
  ASSERT_TRUE(touchesOtherMachine(transfers));
  std::vector<Error> failures;
  fileops::TransferObserver observer;
  observer.failed = [&](const fileops::Transfer &, const Error &e) { failures.push_back(e); };
  // Failures reach observer.failed; here only kept.txt fails, with TargetChanged.
  const fileops::TransferSummary summary = runRemoteTransfers(
      folders, {here.path(), remoteRoot}, transfers, fileops::TransferKind::Move, observer, {});
  // done 2 counts the two moves that arrived; changed 1 is kept.txt.
  EXPECT_EQ(summary.done, 2u);
  EXPECT_EQ(summary.changed, 1u);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].code, Errc::TargetChanged);

  EXPECT_EQ(fileContents(there.path("up/$(touch WITNESS).txt")), "going up");
  EXPECT_FALSE(fs::exists(here.path("up/$(touch WITNESS).txt")));
  EXPECT_EQ(fileContents(here.path("down/-rf")), "coming down");
  EXPECT_FALSE(fs::exists(there.path("down/-rf")));
  // The remote source went to that host's trash, not away.
  EXPECT_EQ(fileContents(sshd.dir() / "data/Trash/files/-rf"), "coming down");
  // Both copies of kept.txt keep their bytes: neither side was touched.
  EXPECT_EQ(fileContents(there.path("down/kept.txt")), "stays: its target changed");
  EXPECT_EQ(fileContents(here.path("down/kept.txt")), "written meanwhile");
  EXPECT_FALSE(fs::exists(here.path("up/WITNESS")));
  EXPECT_FALSE(fs::exists(there.path("up/WITNESS")));
}

// Finds empty folders over ssh, then trashes three of them and removes two, where full has gained
// a file since.
TEST(RemoteEmptyFolders, FoundAsLocallyAndOnlyEmptyOnesLeave) {
  START_TEST_SSHD(sshd);
  RemoteTree there;
  TempTree &t = there.tree;
  for (const char *folder : {"a", "b/c", "e.old/f", ".hid", "ro", "$(touch WITNESS)", "-rf", "full/inner"})
    t.dir(folder);
  t.text("full/x.txt", "keep");
  t.text("d/.hidden", "");
  fs::create_directory_symlink(t.path("a"), t.path("link"));
  ::chmod(t.path("ro").c_str(), 0555);
  const SshSession ssh = sessionFor(sshd);

  // Paths come back relative to the root, in byte-wise ascending order, so "$" and "-" come before
  // "a".
  const Result<std::vector<std::string>> found = findEmptyFoldersOnHost(ssh, t.path());
  ASSERT_TRUE(found) << describe(found.error());
  // Not listed: b and e.old, each holding a folder, d holding .hidden, full holding x.txt, and
  // .hid, ro and the link, which the expectation leaves out although they are empty or point at
  // one.
  EXPECT_EQ(*found, (std::vector<std::string>{"$(touch WITNESS)", "-rf", "a", "b/c", "e.old/f", "full/inner"}));

  // A folder that got something since it was listed stays where it is.
  const Result<RemoteOutcomes> trashed =
      trashEmptyFoldersOnHost(ssh, {t.path("$(touch WITNESS)"), t.path("full"), t.path("-rf")});
  ASSERT_TRUE(trashed) << describe(trashed.error());
  EXPECT_TRUE((*trashed)[0]);
  ASSERT_FALSE((*trashed)[1]);
  EXPECT_EQ((*trashed)[1].error().code, std::errc::directory_not_empty);
  EXPECT_TRUE((*trashed)[2]);
  // The trashed folder lands in the home trash under its own name, still a folder.
  EXPECT_TRUE(fs::is_directory(sshd.dir() / "data/Trash/files/$(touch WITNESS)"));
  EXPECT_EQ(fileContents(t.path("full/x.txt")), "keep");

  // removeEmptyFoldersOnHost deletes for good; full again fails with ENOTEMPTY and full/inner
  // survives.
  const Result<RemoteOutcomes> removed = removeEmptyFoldersOnHost(ssh, {t.path("b/c"), t.path("full")});
  ASSERT_TRUE(removed) << describe(removed.error());
  EXPECT_TRUE((*removed)[0]);
  EXPECT_FALSE(fs::exists(t.path("b/c")));
  ASSERT_FALSE((*removed)[1]);
  EXPECT_EQ((*removed)[1].error().code, std::errc::directory_not_empty);
  EXPECT_TRUE(fs::exists(t.path("full/inner")));
  EXPECT_FALSE(fs::exists(there.witness()));
  ::chmod(t.path("ro").c_str(), 0755);
}

TEST(RemoteFileFacts, ReadAsStatReadsThemWithLinksFollowed) {
  START_TEST_SSHD(sshd);
  RemoteTree there;
  TempTree &t = there.tree;
  const std::string name = "$(touch WITNESS) it's\nhere";
  // "twelve bytes" is 12 bytes long, the size expected below.
  t.text(name, "twelve bytes");
  t.setEpoch(name, 1700000001);
  ::chmod(t.path(name).c_str(), 04751);
  fs::create_symlink(name, t.path("link"));
  fs::create_symlink("nowhere", t.path("dangling"));
  const SshSession ssh = sessionFor(sshd);
  // own is the local stat of the same file, used to compare ctime to the nanosecond and the uid.
  struct stat own {};
  ::stat(t.path(name).c_str(), &own);

  const Result<FileFacts> file = factsOnHost(ssh, t.path(name));
  ASSERT_TRUE(file) << describe(file.error());
  EXPECT_EQ(file->mode, static_cast<unsigned>(S_IFREG | 04751));
  EXPECT_EQ(file->size, 12);
  EXPECT_EQ(file->modified.tv_sec, 1700000001);
  EXPECT_EQ(file->changed.tv_sec, own.st_ctim.tv_sec);
  EXPECT_EQ(file->changed.tv_nsec, own.st_ctim.tv_nsec);
  EXPECT_EQ(file->uid, own.st_uid);
  EXPECT_FALSE(file->user.empty());

  // For a link, ownMode is the link's own type while mode and size are the target's, and
  // linkTarget is the text the link holds.
  const Result<FileFacts> link = factsOnHost(ssh, t.path("link"));
  ASSERT_TRUE(link) << describe(link.error());
  EXPECT_TRUE(S_ISLNK(link->ownMode));
  EXPECT_TRUE(link->followed);
  EXPECT_EQ(link->linkTarget, name);
  EXPECT_EQ(link->size, 12);
  EXPECT_TRUE(S_ISREG(link->mode));

  // A dangling link cannot be followed: followed is false and mode is the link's own.
  const Result<FileFacts> dangling = factsOnHost(ssh, t.path("dangling"));
  ASSERT_TRUE(dangling) << describe(dangling.error());
  EXPECT_FALSE(dangling->followed);
  EXPECT_TRUE(S_ISLNK(dangling->mode));
  EXPECT_EQ(dangling->linkTarget, "nowhere");

  // A missing path fails the whole call with ENOENT.
  const Result<FileFacts> missing = factsOnHost(ssh, t.path("gone"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(fs::exists(there.witness()));
}
