// The freedesktop trash: a fresh home, a second mount, a mount without a
// usable trash, and the .trashinfo the desktop restores from.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "fileops/ShellFileOperation.h"
#include "fileops/Trash.h"
#include "FileOpsTestSupport.h"

using namespace brisvane::fileops;
using namespace fileopstest;

namespace {

// Points HOME at a fresh folder without .local and unsets XDG_DATA_HOME for
// the life of the object.
class FreshHome {
public:
  // The folder is made fresh, with a "home-" prefix. Only variables that are set are saved for
  // restoring.
  FreshHome() : home_(testsupport::makeTempDir("home-")) {
    for (const char *name : {"HOME", "XDG_DATA_HOME"})
      if (const char *v = std::getenv(name))
        saved_.emplace_back(name, v);
    setenv("HOME", home_.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
  }
  // Puts the saved values back, then removes the temporary home using an error_code, so the
  // destructor does not throw.
  ~FreshHome() {
    for (const auto &[name, value] : saved_)
      setenv(name.c_str(), value.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }
  std::string path(const std::string &relative) const { return (home_ / relative).string(); }

private:
  std::filesystem::path home_;
  std::vector<std::pair<std::string, std::string>> saved_;
};

// Returns the value of the Path= line, or an empty string if there is none. The search starts at a
// newline, so the first line of the file is never taken. 6 is the length of "\nPath=". When the
// value is the last line and has no newline, substr takes the rest of the file.
std::string infoPathLine(const std::string &infoFile) {
  const std::string info = readAll(infoFile);
  const auto start = info.find("\nPath=");
  return start == std::string::npos ? std::string() : info.substr(start + 6, info.find('\n', start + 1) - start - 6);
}

} // namespace

TEST(Trash, FreshHomeGetsARealTrashAndNothingBesideTheFile) {
  FreshHome home;
  testsupport::TempTree t;
  // The name holds a byte outside ASCII, to check that it is kept as is.
  t.text("L/fresh \xE9.txt", "restore me");
  EXPECT_TRUE(ShellFileOperation(t.path("L/fresh \xE9.txt"), "", FO_DELETE, kDeleteFlags));
  // With XDG_DATA_HOME unset, the trash is expected under HOME/.local/share/Trash. It has to be
  // created, since .local did not exist.
  const std::string trash = home.path(".local/share/Trash");
  EXPECT_EQ(readAll(trash + "/files/fresh \xE9.txt"), "restore me");
  // Path= holds the percent-encoded absolute path. canonical resolves any link in the temporary
  // folder's path, so the expected value matches.
  EXPECT_EQ(infoPathLine(trash + "/info/fresh \xE9.txt.trashinfo"),
            encodeTrashPath(std::filesystem::canonical(t.path("L")).string() + "/fresh \xE9.txt"));
  EXPECT_NE(readAll(trash + "/info/fresh \xE9.txt.trashinfo").find("\nDeletionDate="), std::string::npos);
  // No files or info folder is created beside the deleted file.
  EXPECT_FALSE(exists(t.path("L/files")));
  EXPECT_FALSE(exists(t.path("L/info")));
  EXPECT_FALSE(exists(t.path("L/fresh \xE9.txt")));
}

TEST(Trash, SameNamesGetTheirOwnEntries) {
  testsupport::TempTree t;
  t.text("A/twin.txt", "first");
  t.text("B/twin.txt", "second");
  EXPECT_TRUE(ShellFileOperation(t.path("A/twin.txt") + "|" + t.path("B/twin.txt"), "", FO_DELETE, kDeleteFlags));
  const std::string trash = homeTrash().value();
  EXPECT_EQ(readAll(trash + "/files/twin.txt"), "first");
  // The second file with the same name is kept as "twin.txt.2". Its info file takes that kept
  // name, while Path= still holds the original name.
  EXPECT_EQ(readAll(trash + "/files/twin.txt.2"), "second");
  EXPECT_EQ(infoPathLine(trash + "/info/twin.txt.2.trashinfo"),
            encodeTrashPath(std::filesystem::canonical(t.path("B")).string() + "/twin.txt"));
}

TEST(Trash, PathsAreEncodedByteForByte) {
  // The slash is kept, a space becomes %20, '%' becomes %25, and a byte above 0x7F is written as %
  // with its two hex digits.
  EXPECT_EQ(encodeTrashPath("/a b/caf\xE9/100%.txt"), "/a%20b/caf%E9/100%25.txt");
}

TEST(Trash, ASecondMountUsesItsOwnTopTrash) {
  TmpfsMount mount("4m");
  if (!mount.mounted())
    GTEST_SKIP() << "cannot mount a tmpfs here";
  { std::ofstream(mount.path("on mount.txt")) << "elsewhere"; }
  std::filesystem::create_directories(mount.path("deep/er"));
  EXPECT_TRUE(ShellFileOperation(mount.path("on mount.txt") + "|" + mount.path("deep"), "", FO_DELETE, kDeleteFlags));
  // On another mount the trash is a ".Trash-" folder at the mount's top, named after the effective
  // user id.
  const std::string trash = mount.path(".Trash-" + std::to_string(::geteuid()));
  EXPECT_EQ(readAll(trash + "/files/on mount.txt"), "elsewhere");
  EXPECT_TRUE(exists(trash + "/files/deep/er"));
  // Relative to the mount's top, so the entry stays right wherever it is mounted next.
  EXPECT_EQ(infoPathLine(trash + "/info/on mount.txt.trashinfo"), "on%20mount.txt");
  // A deleted folder gets an info entry of its own too.
  EXPECT_EQ(infoPathLine(trash + "/info/deep.trashinfo"), "deep");
}

TEST(Trash, WithoutAUsableTrashEachItemIsNamedAndOnlyWhatIsAnsweredIsErased) {
  TmpfsMount mount("4m");
  if (!mount.mounted())
    GTEST_SKIP() << "cannot mount a tmpfs here";
  // A file where the trash folder would go: no trash can be made here.
  { std::ofstream(mount.path(".Trash-" + std::to_string(::geteuid()))) << "not a folder"; }
  struct Case {
    const char *name;
    std::vector<EraseAnswer> answers; // given in turn
    std::vector<std::string> asked;   // the items named
    bool aErased, bErased;
  };
  const Case cases[] = {
      {"yes, then no", {EraseAnswer::Yes, EraseAnswer::No}, {"a.txt", "b.txt"}, true, false},
      {"no, then yes", {EraseAnswer::No, EraseAnswer::Yes}, {"a.txt", "b.txt"}, false, true},
      {"yes to all", {EraseAnswer::YesToAll}, {"a.txt"}, true, true},
      {"cancel", {EraseAnswer::Cancel}, {"a.txt"}, false, false},
  };
  // The two files are recreated for each case, so every case starts with both present.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    { std::ofstream(mount.path("a.txt")) << "a"; }
    { std::ofstream(mount.path("b.txt")) << "b"; }
    std::vector<std::string> asked;
    FileOpContext context;
    // The callback receives the path and whether it is a folder. Answers are handed out in the
    // order of the questions, and at() throws if more questions come than a case gives answers.
    context.confirmPermanentDelete = [&](const std::string &path, bool folder) {
      EXPECT_FALSE(folder);
      asked.push_back(path.substr(path.rfind('/') + 1));
      return c.answers.at(asked.size() - 1);
    };
    const brisvane::Result<void> deleted = ShellFileOperation(
        std::vector<std::string>{mount.path("a.txt"), mount.path("b.txt")}, "", FO_DELETE, kDeleteFlags, context);
    // The call succeeds only when both files are erased. Any other outcome, even a plain No,
    // reports Cancelled.
    EXPECT_EQ(static_cast<bool>(deleted), c.aErased && c.bErased);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(exists(mount.path("a.txt")), !c.aErased);
    EXPECT_EQ(exists(mount.path("b.txt")), !c.bErased);
    if (!(c.aErased && c.bErased)) {
      EXPECT_TRUE(deleted.error().is(brisvane::Errc::Cancelled));
    }
  }
  // A folder is called a folder, and one that is no longer empty stays.
  std::filesystem::create_directories(mount.path("empty/inner"));
  std::filesystem::create_directories(mount.path("filled/inner"));
  { std::ofstream(mount.path("filled/inner/new.txt")) << "put there after the listing"; }
  FileOpContext folders;
  // onlyEmptyFolders is set together with the empty-folder delete flags, so a folder is erased
  // only while nothing but folders is inside it.
  folders.onlyEmptyFolders = true;
  std::vector<bool> asFolder;
  folders.confirmPermanentDelete = [&](const std::string &, bool folder) {
    asFolder.push_back(folder);
    return EraseAnswer::YesToAll;
  };
  EXPECT_TRUE(ShellFileOperation(mount.path("empty"), "", FO_DELETE, kEmptyFolderDeleteFlags, folders));
  const brisvane::Result<void> filled =
      ShellFileOperation(mount.path("filled"), "", FO_DELETE, kEmptyFolderDeleteFlags, folders);
  ASSERT_FALSE(filled);
  // Only one question is recorded across both calls, and it was asked as a folder.
  EXPECT_EQ(asFolder, std::vector<bool>{true});
  EXPECT_FALSE(exists(mount.path("empty")));
  EXPECT_EQ(readAll(mount.path("filled/inner/new.txt")), "put there after the listing");
  // The folder that gained a file is refused with directory_not_empty, and its contents are kept.
  EXPECT_EQ(filled.error().code, std::errc::directory_not_empty);

  // Without anyone to ask nothing is erased.
  { std::ofstream(mount.path("c.txt")) << "c"; }
  FileOpContext nobodyAsked;
  // The context has no confirm callback, so nothing can be asked. The call fails with NoTrash,
  // names the file, and leaves it in place.
  const brisvane::Result<void> unasked =
      ShellFileOperation(mount.path("c.txt"), "", FO_DELETE, kDeleteFlags, nobodyAsked);
  ASSERT_FALSE(unasked);
  EXPECT_TRUE(exists(mount.path("c.txt")));
  EXPECT_TRUE(unasked.error().is(brisvane::Errc::NoTrash));
  EXPECT_EQ(unasked.error().subject, mount.path("c.txt"));
}

TEST(Trash, ANameOfTheLongestLengthStillGoesToTheTrash) {
  testsupport::TempTree t;
  // A 255-byte name plus ".trashinfo" would exceed the 255-byte name limit of common Linux file
  // systems. So the test does not fix the kept name; it accepts any entry that starts with the
  // name's first bytes.
  const std::string name(255, 'n');
  t.text("L/" + name, "long");
  ASSERT_TRUE(moveToTrash(t.path("L/" + name)));
  EXPECT_FALSE(exists(t.path("L/" + name)));
  const std::string trash = homeTrash().value();
  int found = 0;
  for (const auto &entry : std::filesystem::directory_iterator(trash + "/files")) {
    const std::string kept = entry.path().filename().string();
    if (kept.rfind("nnnn", 0) != 0)
      continue;
    ++found;
    EXPECT_EQ(readAll(entry.path().string()), "long");
    // Whatever name the entry is kept under, its Path= line holds the full original path.
    EXPECT_EQ(infoPathLine(trash + "/info/" + kept + ".trashinfo"), encodeTrashPath(t.path("L/" + name)));
  }
  // Exactly one entry must match, holding the file's contents.
  EXPECT_EQ(found, 1);
}
