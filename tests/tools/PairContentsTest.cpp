// Byte-for-byte comparison of file pairs: verdicts, special files, files
// that cannot be read, cancel and progress.
#include <gtest/gtest.h>

#include <filesystem>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempTree.h"
#include "tools/PairContents.h"

using namespace brisvane;
namespace fs = std::filesystem;

namespace {

// A small block size lets each case put its one differing byte at the first, a middle or the last
// byte of a block.
constexpr std::size_t kBlock = 4096;

std::string bytes(std::size_t size, char fill = 'x') { return std::string(size, fill); }

// Takes the string by value and returns the copy with one byte replaced; at must lie inside it.
std::string withByte(std::string s, std::size_t at, char c) {
  s[at] = c;
  return s;
}

// The tests expect a problem's subject to be root plus pair name, such as the tree's
// R/only-left.txt, which is why each root ends in a slash.
PairContentsRequest requestFor(const testsupport::TempTree &tree, std::span<const FilePair> pairs) {
  PairContentsRequest request;
  request.leftRoot = tree.path("L") + "/";
  request.rightRoot = tree.path("R") + "/";
  request.pairs = pairs;
  request.blockSize = kBlock;
  request.threads = 2;
  return request;
}

} // namespace

// boundary.bin differs at offset 4096, the first byte of the second block of a file two blocks and
// seven bytes long; lastbyte.bin differs at offset 12287, its last byte; size.txt differs in
// length only.
TEST(PairContents, VerdictsOfATree) {
  testsupport::TempTree tree;
  const struct {
    const char *name;
    std::string left, right;
    PairContent verdict;
  } cases[] = {
      {"same.txt", "hello", "hello", PairContent::Identical},
      {"empty.txt", "", "", PairContent::Identical},
      {"lastbyte.bin", bytes(3 * kBlock), withByte(bytes(3 * kBlock), 3 * kBlock - 1, 'y'), PairContent::Different},
      {"boundary.bin", bytes(2 * kBlock + 7), withByte(bytes(2 * kBlock + 7), kBlock, 'y'), PairContent::Different},
      {"firstbyte.bin", bytes(kBlock + 1), withByte(bytes(kBlock + 1), 0, 'y'), PairContent::Different},
      {"bigsame.bin", bytes(5 * kBlock + 3, 'q'), bytes(5 * kBlock + 3, 'q'), PairContent::Identical},
      {"size.txt", "abc", "abcd", PairContent::Different},
  };
  std::vector<FilePair> pairs;
  std::vector<std::string> names;
  for (const auto &c : cases) {
    tree.text(std::string("L/sub/") + c.name, c.left);
    tree.text(std::string("R/sub/") + c.name, c.right);
    names.push_back(std::string("sub/") + c.name);
  }
  // Same contents, times a day apart: times play no part.
  tree.setEpoch("L/sub/same.txt", 1'700'000'000);
  // 1'700'086'400 is 86'400 seconds, one day, after the left time, yet the verdict stays
  // Identical.
  tree.setEpoch("R/sub/same.txt", 1'700'086'400);
  for (const std::string &n : names)
    pairs.push_back({n, n});

  const Result<PairContentsResult> checked = ComparePairContents(requestFor(tree, pairs));
  ASSERT_TRUE(checked);
  const PairContentsResult &result = *checked;
  ASSERT_EQ(result.verdicts.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(result.verdicts[i], cases[i].verdict) << cases[i].name;
  EXPECT_TRUE(result.problems.empty());
}

TEST(PairContents, ShortcutsReadNothing) {
  testsupport::TempTree tree;
  // One file under two names (a hard link) is identical to itself; listed
  // sizes that differ settle a pair without opening either file (here they
  // do not even exist).
  tree.text("L/big.bin", bytes(4 * kBlock));
  tree.dir("R");
  fs::create_hard_link(tree.path("L/big.bin"), tree.path("R/big.bin"));
  const FilePair pairs[] = {{"big.bin", "big.bin"}, {"gone.txt", "gone.txt", 10, 11}};
  PairContentsRequest request = requestFor(tree, pairs);
  PairProgress last;
  request.progress = [&](const PairProgress &p) { last = p; };

  const PairContentsResult result = ComparePairContents(request).value();
  EXPECT_EQ(result.verdicts, (std::vector{PairContent::Identical, PairContent::Different}));
  // The last progress report has both pairs done and zero bytes read, so neither the hard link nor
  // the differing listed sizes cost a read.
  EXPECT_EQ(last.pairsDone, 2u);
  EXPECT_EQ(last.pairCount, 2u);
  EXPECT_EQ(last.bytesRead, 0u);
}

TEST(PairContents, ADifferenceNearTheStartIsFoundFromASmallFirstRead) {
  // With the usual 1 MiB blocks, a pair that differs in its first 64 KiB
  // costs 64 KiB of each file; one that differs later is read on to there.
  testsupport::TempTree tree;
  // With 1 MiB blocks, early.bin costs 2 * 65536 = 131072 bytes, while late.bin and same.bin are
  // read whole: 2 * 600 * 1024 = 1228800 bytes.
  constexpr std::size_t kSize = 600 * 1024;
  const struct {
    const char *name;
    std::size_t differsAt; // kSize: identical
    PairContent verdict;
    std::uint64_t bytesRead;
  } cases[] = {
      {"early.bin", 10, PairContent::Different, 2 * 64 * 1024},
      {"late.bin", 100 * 1024, PairContent::Different, 2 * kSize},
      {"same.bin", kSize, PairContent::Identical, 2 * kSize},
  };
  for (const auto &c : cases) {
    const FilePair pair{c.name, c.name};
    tree.text(std::string("L/") + c.name, bytes(kSize));
    tree.text(std::string("R/") + c.name, c.differsAt < kSize ? withByte(bytes(kSize), c.differsAt, 'y') : bytes(kSize));
    // {&pair, 1} is a span over the one pair, and each case gets its own request, so bytesRead
    // counts that pair alone.
    PairContentsRequest request = requestFor(tree, {&pair, 1});
    request.blockSize = 1 << 20;
    PairProgress last;
    request.progress = [&](const PairProgress &p) { last = p; };
    const PairContentsResult result = ComparePairContents(request).value();
    EXPECT_EQ(result.verdicts, std::vector{c.verdict}) << c.name;
    EXPECT_EQ(last.bytesRead, c.bytesRead) << c.name;
  }
}

TEST(PairContents, SpecialAndMissingFilesAreReportedNotOpened) {
  testsupport::TempTree tree;
  tree.dir("L");
  tree.dir("R");
  ASSERT_EQ(::mkfifo(tree.path("L/pipe").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(tree.path("R/pipe").c_str(), 0644), 0);
  tree.text("L/only-left.txt", "x");
  tree.text("L/ok.txt", "same");
  tree.text("R/ok.txt", "same");
  // A FIFO would block a reader for ever; this returns at once.
  const FilePair pairs[] = {{"pipe", "pipe"}, {"only-left.txt", "only-left.txt"}, {"ok.txt", "ok.txt"}};
  const PairContentsResult result = ComparePairContents(requestFor(tree, pairs)).value();
  // Unreadable pairs still get a verdict in their place, and problems list only those two, each
  // with its pair's index.
  EXPECT_EQ(result.verdicts,
            (std::vector{PairContent::Unreadable, PairContent::Unreadable, PairContent::Identical}));
  ASSERT_EQ(result.problems.size(), 2u);
  EXPECT_EQ(result.problems[0].pair, 0u);
  EXPECT_TRUE(result.problems[0].error.is(Errc::NotReadable));
  // The pipe's problem names the left path and reads "Not a regular file", with the kind
  // NotReadable.
  EXPECT_EQ(fileErrorText(result.problems[0].error), tree.path("L/pipe") + ": Not a regular file");
  EXPECT_EQ(result.problems[1].pair, 1u);
  // only-left.txt fails as a missing file, and the subject is the right-hand path, the side that
  // does not exist.
  EXPECT_EQ(result.problems[1].error.code, std::errc::no_such_file_or_directory);
  EXPECT_EQ(result.problems[1].error.subject, tree.path("R/only-left.txt"));
}

// Root reads every file, so the comparison runs in a child that has given up
// root for the unprivileged user, as `setpriv --reuid=65534` would.
TEST(PairContents, PermissionDeniedAsUnprivilegedUser) {
  testsupport::TempTree tree;
  tree.text("L/secret.txt", "abc");
  tree.text("R/secret.txt", "abc");
  tree.text("L/open.txt", "abc");
  tree.text("R/open.txt", "abd");
  ::chmod(tree.path("R/secret.txt").c_str(), 0);
  // Directories get 0755 and the readable files 0644 so the unprivileged user can reach them;
  // R/secret.txt keeps mode 0.
  for (const fs::path &p : {tree.root(), tree.root() / "L", tree.root() / "R"})
    ::chmod(p.c_str(), 0755);
  for (const char *f : {"L/secret.txt", "L/open.txt", "R/open.txt"})
    ::chmod(tree.path(f).c_str(), 0644);
  // The test's own temporary folders above the tree are private: let others pass.
  for (fs::path p = tree.root().parent_path(); p != p.root_path(); p = p.parent_path()) {
    struct stat info {};
    // Each directory above that lacks search permission for others gets it added, keeping its
    // other mode bits.
    if (::stat(p.c_str(), &info) == 0 && !(info.st_mode & S_IXOTH))
      ::chmod(p.c_str(), (info.st_mode & 07777) | S_IXOTH);
  }

  const FilePair pairs[] = {{"secret.txt", "secret.txt"}, {"open.txt", "open.txt"}};
  const PairContentsRequest request = requestFor(tree, pairs);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Groups go first, then the group ID, then the user ID, since after setresuid the process
    // could no longer change the others. A run that is not root skips this and checks as itself.
    // Exit 90 means the switch failed.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                             ::setresuid(65534, 65534, 65534) != 0))
      ::_exit(90);
    // The child reports through its exit status only; _exit skips the exit handlers it inherited
    // from the test process.
    const PairContentsResult r = ComparePairContents(request).value();
    const bool ok = r.verdicts == std::vector{PairContent::Unreadable, PairContent::Different} &&
                    r.problems.size() == 1 && r.problems[0].pair == 0 &&
                    r.problems[0].error.code == std::errc::permission_denied &&
                    fileErrorText(r.problems[0].error) == tree.path("R/secret.txt") + ": Permission denied";
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "90: could not become the unprivileged user; 1: wrong verdicts";
}

TEST(PairContents, CancelPartWayGivesNoVerdicts) {
  testsupport::TempTree tree;
  const std::size_t size = 16 << 20;
  tree.file("L/a.bin", size);
  tree.file("R/a.bin", size);
  const FilePair pairs[] = {{"a.bin", "a.bin"}};
  std::atomic<bool> cancel{false};
  PairContentsRequest request = requestFor(tree, pairs);
  request.cancel = &cancel;
  request.progressInterval = std::chrono::milliseconds(1);
  std::uint64_t seenAtCancel = 0;
  // The first report with bytes read sets cancel and records how far reading had got; later
  // reports change nothing.
  request.progress = [&](const PairProgress &p) {
    if (p.bytesRead > 0 && !cancel) {
      seenAtCancel = p.bytesRead;
      cancel = true;
    }
  };
  const Result<PairContentsResult> result = ComparePairContents(request);
  // A cancelled comparison returns an error of kind Cancelled instead of partial verdicts.
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().is(Errc::Cancelled));
  // Fewer than 2 * size bytes seen means cancel came before both files had been read in full.
  EXPECT_LT(seenAtCancel, 2 * size);
}
