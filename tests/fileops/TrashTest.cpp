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
  FreshHome() : home_(testsupport::makeTempDir("home-")) {
    for (const char *name : {"HOME", "XDG_DATA_HOME"})
      if (const char *v = std::getenv(name))
        saved_.emplace_back(name, v);
    setenv("HOME", home_.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
  }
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

std::string infoPathLine(const std::string &infoFile) {
  const std::string info = readAll(infoFile);
  const auto start = info.find("\nPath=");
  return start == std::string::npos ? std::string() : info.substr(start + 6, info.find('\n', start + 1) - start - 6);
}

} // namespace

TEST(Trash, FreshHomeGetsARealTrashAndNothingBesideTheFile) {
  FreshHome home;
  testsupport::TempTree t;
  t.text("L/fresh \xE9.txt", "restore me");
  EXPECT_TRUE(ShellFileOperation(t.path("L/fresh \xE9.txt"), "", FO_DELETE, kDeleteFlags));
  const std::string trash = home.path(".local/share/Trash");
  EXPECT_EQ(readAll(trash + "/files/fresh \xE9.txt"), "restore me");
  EXPECT_EQ(infoPathLine(trash + "/info/fresh \xE9.txt.trashinfo"),
            encodeTrashPath(std::filesystem::canonical(t.path("L")).string() + "/fresh \xE9.txt"));
  EXPECT_NE(readAll(trash + "/info/fresh \xE9.txt.trashinfo").find("\nDeletionDate="), std::string::npos);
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
  EXPECT_EQ(readAll(trash + "/files/twin.txt.2"), "second");
  EXPECT_EQ(infoPathLine(trash + "/info/twin.txt.2.trashinfo"),
            encodeTrashPath(std::filesystem::canonical(t.path("B")).string() + "/twin.txt"));
}

TEST(Trash, PathsAreEncodedByteForByte) {
  EXPECT_EQ(encodeTrashPath("/a b/caf\xE9/100%.txt"), "/a%20b/caf%E9/100%25.txt");
}

TEST(Trash, ASecondMountUsesItsOwnTopTrash) {
  TmpfsMount mount("4m");
  if (!mount.mounted())
    GTEST_SKIP() << "cannot mount a tmpfs here";
  { std::ofstream(mount.path("on mount.txt")) << "elsewhere"; }
  std::filesystem::create_directories(mount.path("deep/er"));
  EXPECT_TRUE(ShellFileOperation(mount.path("on mount.txt") + "|" + mount.path("deep"), "", FO_DELETE, kDeleteFlags));
  const std::string trash = mount.path(".Trash-" + std::to_string(::geteuid()));
  EXPECT_EQ(readAll(trash + "/files/on mount.txt"), "elsewhere");
  EXPECT_TRUE(exists(trash + "/files/deep/er"));
  EXPECT_EQ(infoPathLine(trash + "/info/on mount.txt.trashinfo"), encodeTrashPath(mount.path("on mount.txt")));
}

TEST(Trash, WithoutAUsableTrashItAsksOnceAndErasesOnlyOnYes) {
  TmpfsMount mount("4m");
  if (!mount.mounted())
    GTEST_SKIP() << "cannot mount a tmpfs here";
  // A file where the trash folder would go: no trash can be made here.
  { std::ofstream(mount.path(".Trash-" + std::to_string(::geteuid()))) << "not a folder"; }
  for (const bool answer : {false, true}) {
    SCOPED_TRACE(answer ? "yes" : "no");
    { std::ofstream(mount.path("a.txt")) << "a"; }
    { std::ofstream(mount.path("b.txt")) << "b"; }
    int questions = 0;
    std::string asked;
    FileOpContext context;
    context.confirmPermanentDelete = [&](const std::string &path) {
      ++questions;
      asked = path;
      return answer;
    };
    EXPECT_EQ(ShellFileOperation(std::vector<std::string>{mount.path("a.txt"), mount.path("b.txt")}, "", FO_DELETE, kDeleteFlags, context),
              answer);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(asked, mount.path("a.txt"));
    EXPECT_EQ(exists(mount.path("a.txt")), !answer);
    EXPECT_EQ(exists(mount.path("b.txt")), !answer);
    if (!answer) { // the first item's refusal is the failure reported
      EXPECT_TRUE(context.lastError->is(brisvane::Errc::Cancelled));
    }
  }
  // Without anyone to ask nothing is erased.
  { std::ofstream(mount.path("c.txt")) << "c"; }
  FileOpContext nobodyAsked;
  EXPECT_FALSE(ShellFileOperation(mount.path("c.txt"), "", FO_DELETE, kDeleteFlags, nobodyAsked));
  EXPECT_TRUE(exists(mount.path("c.txt")));
  EXPECT_TRUE(nobodyAsked.lastError->is(brisvane::Errc::NoTrash));
  EXPECT_EQ(nobodyAsked.lastError->subject, mount.path("c.txt"));
}
