// Transfers of a command: collisions between its own files, targets that
// changed since the comparison, links on the target side, replaced files
// kept in the trash, and folders that must still be empty to go.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/LocalDateTime.h"
#include "fileops/FileCopy.h"
#include "fileops/ShellFileOperation.h"
#include "fileops/SyncPlan.h"
#include "fileops/Trash.h"
#include "fileops/TransferFiles.h"
#include "FileOpsTestSupport.h"
#include "support/GridBuilder.h"

using namespace brisvane;
using namespace brisvane::fileops;
using namespace fileopstest;

namespace {

// Builds a transfer from a source, a target root, a relative target name and an optional expected
// target state. The flat-folder test shows that a transfer with no expected state still refuses to
// write onto an existing file.
Transfer to(const std::string &source, const std::string &root, const std::string &name,
            std::optional<FileState> expected = std::nullopt) {
  return {source, root, name, expected};
}

// A missing path gives the empty FileState, the same "no file here" value a plan records. An
// existing path gives its size and a time key in local even seconds. Because stat follows links, a
// link reports the file it points to.
FileState stateOfPath(const std::string &path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return {};
  return {true, static_cast<std::int64_t>(info.st_size), localTimeEvenSeconds(info.st_mtime).key()};
}

// Each call gets a fresh context. Errors are collected only when a vector is passed, and trash
// sets trashReplaced.
TransferSummary run(const std::vector<Transfer> &transfers, TransferKind kind, bool trash = false,
                    std::vector<Error> *errors = nullptr) {
  FileOpContext context;
  TransferObserver observer;
  observer.failed = [&](const Transfer &, const Error &e) {
    if (errors)
      errors->push_back(e);
  };
  TransferOptions options;
  options.trashReplaced = trash;
  return runTransfers(transfers, kind, context, observer, options);
}

} // namespace

TEST(Collisions, FoundAndResolved) {
  testsupport::TempTree t;
  const std::string d = t.path("D") + "/";
  // A file named "x (2).txt" already exists on disk, so numbering under KeepBoth must pass over 2.
  t.text("D/x (2).txt", "already there");
  const std::vector<Transfer> transfers{to("/L/a/x.txt", d, "x.txt"), to("/L/b/x.txt", d, "x.txt"),
                                        to("/L/c/y.txt", d, "y.txt"), to("/L/d/x.txt", d, "x.txt")};
  // One collision groups the three transfers to D/x.txt by their indices. y.txt has a target of
  // its own and is not part of it.
  const std::vector<Collision> collisions = findCollisions(transfers);
  ASSERT_EQ(collisions.size(), 1u);
  EXPECT_EQ(collisions[0].target, d + "x.txt");
  EXPECT_EQ(collisions[0].transfers, (std::vector<std::size_t>{0, 1, 3}));

  // Skip keeps the first transfer of each collision and drops the others, so four transfers become
  // two.
  const std::vector<Transfer> skipped = resolveCollisions(transfers, collisions, CollisionChoice::Skip);
  ASSERT_EQ(skipped.size(), 2u);
  EXPECT_EQ(skipped[0].source, "/L/a/x.txt");
  EXPECT_EQ(skipped[1].source, "/L/c/y.txt");

  // Numbers skip names that exist on disk or are planned.
  const std::vector<Transfer> both = resolveCollisions(transfers, collisions, CollisionChoice::KeepBoth);
  // KeepBoth keeps all four transfers. The first keeps its name; the next take 3 and 4, because 2
  // is taken on disk.
  ASSERT_EQ(both.size(), 4u);
  EXPECT_EQ(both[0].targetName, "x.txt");
  EXPECT_EQ(both[1].targetName, "x (3).txt");
  EXPECT_EQ(both[3].targetName, "x (4).txt");
  // The renamed list has no collisions left.
  EXPECT_TRUE(findCollisions(both).empty());

  // A target that is another file's source: nobody writes onto it.
  const std::vector<Transfer> ontoSource{to("/L/a/x.txt", "/L/", "x.txt"), to("/L/x.txt", "/M/", "x.txt")};
  // /L/x.txt is the first transfer's target and the second transfer's source, and this counts as a
  // collision.
  const std::vector<Collision> c2 = findCollisions(ontoSource);
  ASSERT_EQ(c2.size(), 1u);
  // KeepBoth moves the first transfer to "x (2).txt", so the second one's source is never
  // overwritten. Skip keeps only one of the two.
  EXPECT_EQ(resolveCollisions(ontoSource, c2, CollisionChoice::KeepBoth)[0].targetName, "x (2).txt");
  EXPECT_EQ(resolveCollisions(ontoSource, c2, CollisionChoice::Skip).size(), 1u);

  // A target on another machine: its own check says which names are taken.
  const std::string remote = "ssh://host/D/";
  const std::vector<Transfer> there{to("/L/a/x.txt", remote, "x.txt"), to("/L/b/x.txt", remote, "x.txt")};
  // For a remote root the disk is not consulted. This callback reports which names exist on the
  // host, here "x (2).txt", so the next free number is 3.
  const auto onHost = [&](const std::string &p) { return p == remote + "x (2).txt"; };
  EXPECT_EQ(resolveCollisions(there, findCollisions(there), CollisionChoice::KeepBoth, onHost)[1].targetName,
            "x (3).txt");
}

TEST(Transfers, MovesIntoOneFlatFolderNeverDestroyAFile) {
  testsupport::TempTree t;
  t.text("L/a/x.txt", "from a");
  t.text("L/b/x.txt", "from b");
  const std::string d = t.path("D") + "/";
  const std::vector<Transfer> transfers{to(t.path("L/a/x.txt"), d, "x.txt"), to(t.path("L/b/x.txt"), d, "x.txt")};
  // Even without a resolution the second step never replaces the first one's file.
  std::vector<Error> errors;
  // Without any resolution the second move fails with TargetTaken. The first file stays at the
  // target, and the refused move keeps its source.
  const TransferSummary summary = run(transfers, TransferKind::Move, false, &errors);
  EXPECT_EQ(summary.done, 1u);
  EXPECT_EQ(summary.failed, 1u);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].is(Errc::TargetTaken));
  EXPECT_EQ(readAll(d + "x.txt"), "from a");
  EXPECT_EQ(readAll(t.path("L/b/x.txt")), "from b");

  // Keep both: every content ends up somewhere.
  testsupport::TempTree u;
  u.text("L/a/x.txt", "from a");
  u.text("L/b/x.txt", "from b");
  const std::string e = u.path("D") + "/";
  const std::vector<Transfer> fresh{to(u.path("L/a/x.txt"), e, "x.txt"), to(u.path("L/b/x.txt"), e, "x.txt")};
  const TransferSummary both =
      run(resolveCollisions(fresh, findCollisions(fresh), CollisionChoice::KeepBoth), TransferKind::Move);
  EXPECT_EQ(both.done, 2u);
  EXPECT_EQ(readAll(e + "x.txt"), "from a");
  EXPECT_EQ(readAll(e + "x (2).txt"), "from b");
}

TEST(Transfers, ATargetThatChangedSinceTheComparisonIsLeftAlone) {
  testsupport::TempTree t;
  t.text("L/x.txt", "old left");
  t.setTime("L/x.txt", 2020, 1, 1, 0, 0, 0);
  t.text("R/x.txt", "old right");
  t.setTime("R/x.txt", 2019, 1, 1, 0, 0, 0);
  // The state is taken before the file changes, standing for what the comparison showed.
  const FileState shown = stateOfPath(t.path("R/x.txt"));
  // Changed after the comparison: newer content of another size.
  t.text("R/x.txt", "the user's new work");
  // And a file that appeared where the comparison saw none.
  t.text("L/y.txt", "left y");
  // y.txt was planned onto no file (FileState{}), but a file has appeared there since.
  t.text("R/y.txt", "appeared");
  const std::string r = t.path("R") + "/";
  std::vector<Error> errors;
  // Both targets differ from their expected states, so both count as changed. Nothing is written,
  // and nothing goes to the trash, even with trash on.
  const TransferSummary summary = run({to(t.path("L/x.txt"), r, "x.txt", shown), to(t.path("L/y.txt"), r, "y.txt", FileState{})},
                                      TransferKind::Copy, true, &errors);
  EXPECT_EQ(summary.done, 0u);
  EXPECT_EQ(summary.changed, 2u);
  EXPECT_EQ(readAll(t.path("R/x.txt")), "the user's new work");
  EXPECT_EQ(readAll(t.path("R/y.txt")), "appeared");
  // As the comparison showed it: replaced.
  const TransferSummary asShown =
      run({to(t.path("L/x.txt"), r, "x.txt", stateOfPath(t.path("R/x.txt")))}, TransferKind::Copy);
  EXPECT_EQ(asShown.done, 1u);
  EXPECT_EQ(readAll(t.path("R/x.txt")), "old left");
}

TEST(Transfers, NothingIsWrittenThroughALinkedFolderOnTheTargetSide) {
  testsupport::TempTree t;
  t.text("L/sub/x.bin", "new");
  t.text("L/sub/new.bin", "new file");
  t.text("outside/x.bin", "outside the tree");
  t.dir("R");
  // The target's "sub" folder is a link to a folder outside the tree.
  ASSERT_EQ(::symlink(t.path("outside").c_str(), t.path("R/sub").c_str()), 0);
  const std::string r = t.path("R") + "/";
  // Copy and move must refuse in the same way.
  for (const TransferKind kind : {TransferKind::Copy, TransferKind::Move}) {
    std::vector<Error> errors;
    const TransferSummary summary =
        run({to(t.path("L/sub/x.bin"), r, "sub/x.bin"), to(t.path("L/sub/new.bin"), r, "sub/new.bin", FileState{})}, kind,
            false, &errors);
    EXPECT_EQ(summary.failed, 2u);
    ASSERT_EQ(errors.size(), 2u);
    // The error names the linked folder R/sub, not the file below it.
    EXPECT_TRUE(errors[0].is(Errc::LinkInTarget));
    EXPECT_EQ(errors[0].subject, t.path("R/sub"));
    EXPECT_EQ(readAll(t.path("outside/x.bin")), "outside the tree");
    // No new file is created through the link either.
    EXPECT_FALSE(exists(t.path("outside/new.bin")));
    EXPECT_TRUE(exists(t.path("L/sub/x.bin"))); // a refused move keeps its source
  }
}

TEST(Transfers, AReplacedFileGoesToTheTrash) {
  testsupport::TempTree t;
  t.text("L/x.txt", "replacement");
  t.text("R/x.txt", "precious older work");
  ::chmod(t.path("R/x.txt").c_str(), 0444);
  const std::string r = t.path("R") + "/";
  const TransferSummary summary =
      run({to(t.path("L/x.txt"), r, "x.txt", stateOfPath(t.path("R/x.txt")))}, TransferKind::Copy, true);
  EXPECT_EQ(summary.done, 1u);
  EXPECT_EQ(summary.replaced, 1u);
  EXPECT_EQ(summary.trashed, 1u);
  EXPECT_EQ(readAll(t.path("R/x.txt")), "replacement");
  // The old contents are kept under the target's own name in the home trash.
  EXPECT_EQ(readAll(homeTrash().value() + "/files/x.txt"), "precious older work");
  EXPECT_EQ(partialFiles(t.path("R")), 0);
}

TEST(Transfers, AStopInsideAFileLeavesItsTargetAsItWas) {
  // The stop is asked after each chunk: the second file stops after its
  // first, the files before it stay copied and the ones after are not tried.
  testsupport::TempTree t;
  t.text("L/a.txt", "first");
  t.text("L/b.txt", "second, stopped inside");
  t.text("L/c.txt", "third");
  t.text("R/b.txt", "kept as it was");
  const std::string r = t.path("R") + "/";
  FileOpContext context;
  std::size_t current = 0;
  // The stop check is true only while the transfer at index 1 is running. The starting callback
  // records which transfer that is.
  context.stopRequested = [&] { return current == 1; };
  TransferObserver observer;
  observer.starting = [&](std::size_t i) { current = i; };
  std::vector<Error> errors;
  observer.failed = [&](const Transfer &, const Error &e) { errors.push_back(e); };
  TransferOptions options;
  options.trashReplaced = false;
  const TransferSummary summary =
      runTransfers({to(t.path("L/a.txt"), r, "a.txt"), to(t.path("L/b.txt"), r, "b.txt", stateOfPath(t.path("R/b.txt"))),
                    to(t.path("L/c.txt"), r, "c.txt")},
                   TransferKind::Copy, context, observer, options);
  // A stop counts as a cancel, not a failure: no error is reported, and the stopped file and the
  // one after it count as not tried.
  EXPECT_TRUE(summary.cancelled);
  EXPECT_EQ(summary.done, 1u);
  EXPECT_EQ(summary.failed, 0u);
  EXPECT_EQ(summary.notTried, 2u);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(readAll(t.path("R/a.txt")), "first");
  // The stopped copy does not reach R/b.txt, which keeps its old contents. No ".brisvane-" working
  // file is left behind either.
  EXPECT_EQ(readAll(t.path("R/b.txt")), "kept as it was");
  EXPECT_FALSE(std::filesystem::exists(t.path("R/c.txt")));
  EXPECT_EQ(partialFiles(t.path("R")), 0);
}

TEST(Transfers, SyncReplacesThePairedFileUnderItsOwnName) {
  // Report.TXT (newer) on the left pairs with report.txt on the right.
  ComparisonGrid grid = testsupport::buildGrid({{1, "Sub/Report.TXT", 5, 20240101120002}, {2, "sub/report.txt", 3, 20240101120000}});
  PlanSynchronize(grid, SyncFiles::MissingAndNewer, SyncDirection::Both);
  const std::vector<Transfer> transfers = SyncTransfers(grid, "/A/", "/B/");
  ASSERT_EQ(transfers.size(), 1u);
  EXPECT_EQ(transfers[0].source, "/A/Sub/Report.TXT");
  // The target takes the right file's folder and name in their own case, so the paired file is
  // replaced rather than joined by a second one.
  EXPECT_EQ(transfers[0].target(), "/B/sub/report.txt");
  // The expected state is the right file's size and stamp from the grid.
  EXPECT_EQ(transfers[0].expected, (FileState{true, 3, 20240101120000}));
}

TEST(Transfers, ALinkTargetIsComparedAsTheComparisonReadIt) {
  // A link to an older file: the comparison shows the target's size and
  // time, and so does the check; the link itself is replaced, never written through.
  testsupport::TempTree t;
  t.text("L/x.txt", "newer");
  t.text("elsewhere/old.txt", "older file outside");
  t.setTime("elsewhere/old.txt", 2001, 1, 1, 0, 0, 0);
  t.dir("R");
  // The target-side file is an absolute link to an older file outside R.
  ASSERT_EQ(::symlink(t.path("elsewhere/old.txt").c_str(), t.path("R/x.txt").c_str()), 0);
  // Because stat follows the link, the expected state is that of the linked file, just as the
  // comparison read it.
  const FileState shown = stateOfPath(t.path("R/x.txt"));
  const TransferSummary summary = run({to(t.path("L/x.txt"), t.path("R") + "/", "x.txt", shown)}, TransferKind::Copy);
  EXPECT_EQ(summary.done, 1u);
  EXPECT_EQ(readAll(t.path("R/x.txt")), "newer");
  // The link was replaced by a file, and the file it pointed to is unchanged.
  EXPECT_EQ(readAll(t.path("elsewhere/old.txt")), "older file outside");
}

TEST(FileCopy, AFolderIsNeverCopiedIntoItselfThroughALink) {
  testsupport::TempTree t;
  t.text("d/sub/a.txt", "a");
  // "dl" links to "d", so the destination dl/sub/deeper lies inside the source folder d/sub.
  ASSERT_EQ(::symlink(t.path("d").c_str(), t.path("dl").c_str()), 0);
  FileOpContext context;
  const Result<void> copied = ShellFileOperation(std::vector<std::string>{t.path("d/sub")}, t.path("dl/sub/deeper"),
                                                 FO_COPY, kCopyMoveFlags, context);
  ASSERT_FALSE(copied);
  // The copy is refused with invalid_argument before any nested copy is made.
  EXPECT_EQ(copied.error().code, std::errc::invalid_argument);
  EXPECT_FALSE(exists(t.path("d/sub/deeper/sub/deeper")));
}

TEST(EmptyFolders, OnlyFoldersThatAreStillEmptyAreErased) {
  testsupport::TempTree t;
  t.dir("e/inner/deeper");
  t.dir("f/inner");
  t.text("f/inner/put later.txt", "new");
  // A tree holding nothing but folders counts as holding only empty folders, and it is removed
  // whole.
  EXPECT_TRUE(holdsOnlyEmptyFolders(t.path("e")));
  EXPECT_TRUE(removeEmptyFolders(t.path("e")));
  EXPECT_FALSE(exists(t.path("e")));
  // A file below "f" makes the removal fail with directory_not_empty, and the file is kept.
  const Result<void> refused = removeEmptyFolders(t.path("f"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, std::errc::directory_not_empty);
  EXPECT_EQ(readAll(t.path("f/inner/put later.txt")), "new");
}
