// A comparison run on real folder trees: validation, roots, histories,
// reading options, progress, cancel and the faults the reading must avoid.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

#include "engine/Comparison.h"
#include "texts/ComparisonErrorText.h"
#include "texts/RunStatusText.h"
#include "support/GridBuilder.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

using namespace brisvane;
using testsupport::column;
using testsupport::TempTree;
using V = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {
// Fixture with two empty folders, L and R, as the roots and mask *.*. run() turns each progress
// report into a status text and records it under the lock.
struct TwoTrees {
  TempTree tree;
  Comparison comparison;
  ComparisonInputs inputs;
  std::vector<std::string> statuses;
  std::mutex lock; // both sides are read at once, so texts arrive from two threads

  TwoTrees() {
    tree.dir("L");
    tree.dir("R");
    inputs.leftText = tree.path("L");
    inputs.rightText = tree.path("R");
    inputs.filespec = "*.*";
  }
  Result<RunOutcome> run() {
    RunObserver observer;
    observer.progress = [this](const RunProgress &progress) {
      std::lock_guard<std::mutex> hold(lock);
      statuses.push_back(runProgressText(progress));
    };
    return comparison.RunComparison(inputs, observer);
  }
  // The name column of one side, one entry per grid row; an empty string marks a row that has no
  // file on that side.
  V left() const { return column(comparison.grid(), col::LeftName); }
  V right() const { return column(comparison.grid(), col::RightName); }
};
} // namespace

TEST(RunComparison, ValidationMessagesInOrder) {
  TempTree t;
  t.dir("a");
  t.dir("A");
  t.file("plain");
  fs::create_directory_symlink(t.path("a"), t.path("link"));
  const std::string a = t.path("a"), missing = t.path("nope"), file = t.path("plain");
  const std::string same = "You cannot select the same directory on both sides";
  // Blank text on either side fails first, and a missing left folder is named before the right
  // one. A plain file counts as a missing folder. Paths that resolve to one folder, by trailing
  // slash, link or dot segments, count as the same folder.
  const struct {
    std::string left, right, message;
  } cases[] = {
      {"   ", a, "You must select a directory on each side"},
      {a, "", "You must select a directory on each side"},
      {missing, missing + "2", "The directory " + missing + " does not exist"},
      {a, missing, "The directory " + missing + " does not exist"},
      {a, file, "The directory " + file + " does not exist"},
      {a, a, same},
      // Another spelling of the same folder is the same folder.
      {a, a + "/", same},
      {t.path("link"), a, same},
      {a, t.path("A/../a"), same},
      {a, t.path("A"), ""}, // letter case makes another folder
  };
  // An empty expected message means the pair passes validation.
  for (const auto &c : cases) {
    const Result<void> valid = Comparison::validateFolders(c.left, c.right);
    EXPECT_EQ(valid ? "" : comparisonErrorText(valid.error()), c.message) << c.left << " | " << c.right;
  }
}

// Validation fails before anything is touched: the roots and folder histories stay empty, and the
// error's subject is the right folder as typed.
TEST(RunComparison, FailedValidationChangesNothing) {
  TwoTrees r;
  r.inputs.rightText = r.tree.path("missing");
  const Result<RunOutcome> run = r.run();
  ASSERT_FALSE(run);
  EXPECT_TRUE(run.error().is(Errc::FolderMissing));
  EXPECT_EQ(run.error().subject, r.inputs.rightText);
  EXPECT_TRUE(r.comparison.LeftRoot().empty());
  EXPECT_TRUE(r.comparison.folderHistory(Side::Left).items().empty());
}

// Names pair across sides without regard to case, so b.txt meets B.TXT. Root files come first in
// name order and subfolder files after them. An empty filespec becomes *.* and enters its history.
TEST(RunComparison, PairsTheTwoTreesAndRecordsTheInputs) {
  TwoTrees r;
  r.tree.file("L/a.txt", 3);
  r.tree.file("L/b.txt", 3);
  r.tree.file("R/B.TXT", 4);
  r.tree.file("R/c.txt");
  r.tree.file("L/z.txt");
  r.tree.file("L/sub/a.txt");
  r.inputs.subfolders = true;
  r.inputs.filespec = "";
  ASSERT_EQ(r.run(), RunOutcome::Completed);
  EXPECT_EQ(r.left(), (V{"a.txt", "b.txt", "", "z.txt", "sub/a.txt"}));
  EXPECT_EQ(r.right(), (V{"", "B.TXT", "c.txt", "", ""}));
  // The stored root gains a trailing slash.
  EXPECT_EQ(r.comparison.LeftRoot(), r.tree.path("L") + "/");
  EXPECT_EQ(r.inputs.filespec, "*.*");
  EXPECT_EQ(r.comparison.filespecHistory().items(), (V{"*.*"}));
  EXPECT_EQ(r.comparison.totals().left.fileCount, 4);
  EXPECT_EQ(r.comparison.totals().right.byteTotal, 4);
  EXPECT_EQ(r.statuses.front(), " Reading directories");
  EXPECT_EQ(r.statuses.back(), "");

  // The next run lets go of this result before it reads anything, so two
  // results are never held at once.
  ASSERT_NE(r.comparison.grid().table(), nullptr);
  // beginRun releases the previous grid and its row storage before reading anything.
  ASSERT_TRUE(r.comparison.beginRun(r.inputs, {}));
  EXPECT_EQ(r.comparison.grid().table(), nullptr);
  EXPECT_EQ(r.comparison.grid().rows().capacity(), 0u);
}

// Folders that cannot be read are named in the result and in the status
// text, so an unreadable tree never passes for an empty one.
TEST(RunComparison, UnreadableFoldersAreListedAndCounted) {
  // L/sub and all of R get permissions 0; the reading runs inside the Unprivileged scope.
  TwoTrees r;
  r.tree.file("L/a.txt");
  r.tree.file("L/sub/hidden.txt");
  r.tree.file("L/sub2/seen.txt");
  r.tree.file("R/a.txt");
  r.inputs.subfolders = true;
  ::chmod(r.tree.path("L/sub").c_str(), 0);
  ::chmod(r.tree.path("R").c_str(), 0);
  {
    testsupport::Unprivileged user(r.tree.root());
    ASSERT_EQ(r.run(), RunOutcome::Completed);
  }
  // L/sub is skipped while its sibling sub2 is read, and the unreadable R gives an empty right
  // column. Both are listed, left first, as paths with a trailing slash.
  EXPECT_EQ(r.left(), (V{"a.txt", "sub2/seen.txt"}));
  EXPECT_EQ(r.right(), (V{"", ""}));
  const std::vector<UnreadableFolder> &unreadable = r.comparison.unreadableFolders();
  ASSERT_EQ(unreadable.size(), 2u);
  EXPECT_EQ(unreadable[0].side, Side::Left);
  EXPECT_EQ(unreadable[0].path, r.tree.path("L/sub/"));
  EXPECT_EQ(unreadable[1].side, Side::Right);
  EXPECT_EQ(unreadable[1].path, r.tree.path("R/"));
  EXPECT_EQ(r.statuses.back(), " 2 folders could not be read");

  ::chmod(r.tree.path("R").c_str(), 0755);
  ::chmod(r.tree.path("L/sub").c_str(), 0755);
  // Once permissions are restored, a reread finds no unreadable folder and ends with an empty
  // status text.
  r.statuses.clear();
  (void)r.comparison.RereadComparison(
      r.inputs, {[&](const RunProgress &progress) { r.statuses.push_back(runProgressText(progress)); }});
  EXPECT_TRUE(r.comparison.unreadableFolders().empty());
  EXPECT_EQ(r.statuses.back(), "");
}

TEST(RunComparison, HistoriesKeepTenEntriesWithoutDuplicates) {
  History h;
  for (int i = 0; i < 10; ++i)
    h.push("d" + std::to_string(i));
  // The eleventh push drops the oldest entry, d0, leaving d1 last.
  h.push("new");
  EXPECT_EQ(h.items().size(), 10u);
  EXPECT_EQ(h.items().front(), "new");
  EXPECT_EQ(h.items().back(), "d1");
  h.push("d5");
  EXPECT_EQ(h.items().size(), 9u);
  EXPECT_EQ(h.items().front(), "d5");
  EXPECT_EQ(std::count(h.items().begin(), h.items().end(), "d5"), 1);
  // D5 differs from d5 only in case, so it is added as a new entry.
  h.push("D5"); // letter case counts
  EXPECT_EQ(h.items().size(), 10u);
}

TEST(ReadSide, MasksSubfoldersAndDepth) {
  TwoTrees r;
  r.tree.file("L/a.txt");
  r.tree.file("L/b.doc");
  r.tree.file("L/s1/c.txt");
  r.tree.file("L/s1/s2/d.txt");
  r.tree.file("L/s1/s2/s3/e.txt");
  // Levels 0 with subfolders reads every depth, and levels n reads n folder levels below the root;
  // without subfolders only the root is read. Masks are separated by commas, trimmed, and matched
  // without case.
  const struct {
    std::string filespec;
    bool subfolders;
    int levels;
    V names;
  } cases[] = {
      {"*.*", false, 3, {"a.txt", "b.doc"}},
      {"*.*", true, 0, {"a.txt", "b.doc", "s1/c.txt", "s1/s2/d.txt", "s1/s2/s3/e.txt"}},
      {"*.*", true, 1, {"a.txt", "b.doc", "s1/c.txt"}},
      {" *.TXT , *.doc ", true, 2, {"a.txt", "b.doc", "s1/c.txt", "s1/s2/d.txt"}},
      {"   ", true, 0, {""}}, // no masks: nothing recorded, the grid keeps one empty row
  };
  // The same fixture runs once per case; each run replaces the previous grid.
  for (const auto &c : cases) {
    r.inputs.filespec = c.filespec;
    r.inputs.subfolders = c.subfolders;
    r.inputs.levelsIndex = c.levels;
    ASSERT_EQ(r.run(), RunOutcome::Completed);
    EXPECT_EQ(r.left(), c.names) << "'" << c.filespec << "' " << c.subfolders << " " << c.levels;
  }
}

// 250 + 120 = 370 files are counted across both sides, so reports come at 100, 200 and 300.
TEST(ReadSide, ProgressCountsBothSidesTogether) {
  TwoTrees r;
  for (int i = 0; i < 250; ++i)
    r.tree.file("L/f" + std::to_string(i));
  for (int i = 0; i < 120; ++i)
    r.tree.file("R/g" + std::to_string(i));
  ASSERT_EQ(r.run(), RunOutcome::Completed);
  V reading;
  for (const auto &s : r.statuses)
    if (s.rfind(" Reading directories: ", 0) == 0)
      reading.push_back(s);
  // Sorting makes the check independent of which reading thread sent each report.
  std::sort(reading.begin(), reading.end());
  EXPECT_EQ(reading, (V{" Reading directories: 100 files processed", " Reading directories: 200 files processed",
                        " Reading directories: 300 files processed"}));
  // The last status is empty, so the one before it is the final populating percentage.
  EXPECT_EQ(r.statuses[r.statuses.size() - 2], " Populating grid: 100%");
}

// The grid's progress goes out while its rows are made: a Cancel pressed
// on a text of the middle stops the run before the rows are complete.
TEST(ReadSide, PopulatingProgressArrivesWhileRowsAreMade) {
  // Setting the cancel flag once a populating report reaches 50% stops the run. The percentages
  // rose, more than ten were sent, none reached 100, and no rows remain.
  TwoTrees r;
  for (int i = 0; i < 600; ++i)
    r.tree.file("L/f" + std::to_string(i));
  RunObserver observer;
  std::vector<int> percents;
  observer.progress = [&](const RunProgress &progress) {
    if (progress.phase != RunPhase::Populating || progress.percent < 0)
      return;
    percents.push_back(progress.percent);
    if (percents.back() >= 50)
      r.comparison.CancelRequested() = true;
  };
  ASSERT_EQ(r.comparison.RunComparison(r.inputs, observer), RunOutcome::Cancelled);
  ASSERT_FALSE(percents.empty());
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_GT(percents.size(), 10u);
  // Cancel came before the grid was complete.
  EXPECT_LT(percents.back(), 100);
  EXPECT_EQ(r.comparison.grid().rowCount(), 0u);
}

// Roots are resolved against the current directory, so the test changes into the tree and restores
// the old directory before any assertion can return.
TEST(ReadSide, RootTypedRelativeOrWithDotSegments) {
  TwoTrees r;
  r.tree.file("L/sub/x.txt");
  r.tree.file("R/x.txt");
  r.inputs.subfolders = true;
  const std::string cwd = fs::current_path();
  ASSERT_EQ(::chdir(r.tree.root().c_str()), 0);
  r.inputs.leftText = "./L/sub/../sub/";
  r.inputs.rightText = "R";
  const Result<RunOutcome> outcome = r.run();
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
  ASSERT_EQ(outcome, RunOutcome::Completed);
  EXPECT_EQ(r.left(), (V{"x.txt"}));
  EXPECT_EQ(r.right(), (V{"x.txt"}));
  // The left root keeps its dot segments as typed; R only gains a slash.
  EXPECT_EQ(r.comparison.LeftRoot(), "./L/sub/../sub/"); // the root keeps the typed form
  EXPECT_EQ(r.comparison.RightRoot(), "R/");
}

TEST(ReadSide, KeepsLongPathsCaseTwinsRealDatesAndBigSizes) {
  TwoTrees r;
  r.inputs.subfolders = true;
  // The deep file paths are 242 + 41 = 283 characters below the root.
  const std::string deep = std::string(120, 'd') + "/" + std::string(120, 'e') + "/";
  r.tree.file("L/" + deep + std::string(40, 'f') + "1");
  r.tree.file("L/" + deep + std::string(40, 'f') + "2");
  r.tree.file("L/a.txt");
  r.tree.file("L/A.TXT");
  r.tree.file("L/old");
  r.tree.file("R/old");
  r.tree.setTime("L/old", 1970, 1, 2, 0, 0, 0);
  r.tree.setTime("R/old", 1999, 6, 1, 10, 0, 3);
  {
    std::ofstream big(r.tree.path("L/big"));
  }
  // A 5 GiB sparse file checks sizes beyond 32 bits without writing the data.
  ASSERT_EQ(::truncate(r.tree.path("L/big").c_str(), 5LL << 30), 0);
  ASSERT_EQ(r.run(), RunOutcome::Completed);
  // Case twins stay separate rows in byte order, A.TXT before a.txt.
  EXPECT_EQ(r.left(), (V{"A.TXT", "a.txt", "big", "old", deep + std::string(40, 'f') + "1",
                         deep + std::string(40, 'f') + "2"}));
  const auto &g = r.comparison.grid();
  DisplayFormat f;
  EXPECT_EQ(g.cellText(3, col::LeftTimeKey, f), "19700102000000");
  // The stored time 10:00:03 shows as 02, because time keys keep even seconds.
  EXPECT_EQ(g.cellText(3, col::RightTimeKey, f), "19990601100002"); // even seconds
  EXPECT_EQ(newerSide(g, g.row(3)), -1);
  EXPECT_EQ(g.file(2, Side::Left)->size, 5LL << 30);
}

// Mode 0444 on a dot file gives the attributes rh.
TEST(ReadSide, AttributesSpecialFilesAndLinks) {
  TwoTrees r;
  r.tree.file("L/.hidden");
  r.tree.file("L/plain");
  ::chmod(r.tree.path("L/.hidden").c_str(), 0444);
  ASSERT_EQ(::mkfifo(r.tree.path("L/pipe").c_str(), 0644), 0);
  r.tree.file("L/target", 7);
  fs::create_symlink("target", r.tree.path("L/link"));
  fs::create_symlink("nowhere", r.tree.path("L/dangling")); // a link of its own: "s"
  fs::create_directory_symlink("..", r.tree.path("L/loop")); // must not be walked into
  r.inputs.subfolders = true;
  ASSERT_EQ(r.run(), RunOutcome::Completed);
  EXPECT_EQ(r.left(), (V{".hidden", "dangling", "link", "pipe", "plain", "target"}));
  DisplayFormat f;
  // The link to a file is read as its target, with size 7 and no attribute. The dangling link and
  // the FIFO both show s, and the directory link named loop is neither listed nor walked.
  EXPECT_EQ(column(r.comparison.grid(), col::LeftAttr, f), (V{"rh", "s", "", "s", "", ""}));
  EXPECT_EQ(r.comparison.grid().file(2, Side::Left)->size, 7);
}

// Roots whose names hold a semicolon, a leading '<' or surrounding blanks are taken whole.
// Subfolders are off, so only x.txt matches.
TEST(ReadSide, RootsWithSemicolonsBlanksOrAPrefixCharacter) {
  TempTree t;
  for (const std::string root : {"a;b", "<c", " d "}) {
    t.file(root + "/x.txt");
    t.file(root + "/sub/y.txt");
  }
  t.file("a/stray.txt"); // would be read if "a;b" were split at the ';'
  Comparison comparison;
  ComparisonInputs inputs;
  inputs.subfolders = false;
  inputs.filespec = "*.txt";
  for (const auto &[left, right] : {std::pair{"a;b", "<c"}, std::pair{"<c", " d "}}) {
    inputs.leftText = t.path(left);
    inputs.rightText = t.path(right);
    ASSERT_EQ(comparison.RunComparison(inputs), RunOutcome::Completed) << left;
    EXPECT_EQ(column(comparison.grid(), col::LeftName), (V{"x.txt"})) << left;
    EXPECT_EQ(column(comparison.grid(), col::RightName), (V{"x.txt"})) << right;
  }
}

// A name that is not valid UTF-8 is kept byte for byte and still pairs with its twin. The sizes 2
// and 3 are seen to differ.
TEST(ReadSide, NamesThatAreNotUtf8) {
  TwoTrees r;
  const std::string name = "caf\xe9.txt"; // Latin-1 bytes
  r.tree.file("L/" + name, 2);
  r.tree.file("R/" + name, 3);
  ASSERT_EQ(r.run(), RunOutcome::Completed);
  EXPECT_EQ(r.left(), (V{name}));
  EXPECT_TRUE(sizesDiffer(r.comparison.grid(), r.comparison.grid().row(0)));
}

// The cancel is set from the cancellable start report, so the run ends with no rows.
TEST(RunComparison, CancelLeavesNoRowsAndRereadIsNotCancellable) {
  TwoTrees r;
  for (int i = 0; i < 50; ++i)
    r.tree.file("L/f" + std::to_string(i));
  r.tree.file("R/f1");
  RunObserver observer;
  // The cancel click arrives while the left side is read.
  observer.progress = [&](const RunProgress &progress) {
    if (progress.phase == RunPhase::Started && progress.cancellable)
      r.comparison.CancelRequested() = true;
  };
  // beginRun clears the flag, then reports a cancellable start, which sets it here.
  EXPECT_EQ(r.comparison.RunComparison(r.inputs, observer), RunOutcome::Cancelled);
  EXPECT_EQ(r.comparison.grid().rowCount(), 0u);

  r.comparison.CancelRequested() = true; // a stale request
  // A reread is not cancellable: it ignores the stale flag and reads all 50 left files.
  EXPECT_TRUE(r.comparison.RereadComparison(r.inputs));
  EXPECT_EQ(r.comparison.grid().rowCount(), 50u);
}

TEST(RunComparison, RereadUsesTheStoredRootsAndIsANoOpBeforeTheFirstRun) {
  TwoTrees r;
  r.tree.file("L/one");
  // Before any run, a reread succeeds and does nothing.
  EXPECT_TRUE(r.comparison.RereadComparison(r.inputs));
  EXPECT_EQ(r.comparison.grid().rowCount(), 0u);
  ASSERT_EQ(r.run(), RunOutcome::Completed);
  r.tree.file("L/two");
  // The edited left text and filter are not used: the reread reads the stored roots and picks up
  // the new file two.
  r.inputs.leftText = "/edited/but/not/run";
  r.inputs.filter = DisplayFilter::DifferentNames;
  EXPECT_TRUE(r.comparison.RereadComparison(r.inputs));
  EXPECT_EQ(r.left(), (V{"one", "two"}));
}

// A reader that throws ends the build with a typed error instead of taking
// the process down: the other side's thread is stopped and joined whichever
// side fails, and the failure keeps what it was (memory, a system error, a
// message).
TEST(BuildComparison, AReaderThatThrowsEndsTheBuildWithAnError) {
  // Each case makes one side throw. The other side waits on progress.failed, the flag the build
  // raises to stop it, and records whether that flag arrived.
  TempTree t;
  t.dir("L");
  t.dir("R");
  const struct {
    Side failing;
    std::function<void()> fail;
    std::error_code code;
    std::string subject;
  } cases[] = {
      {Side::Left, [] { throw std::bad_alloc(); }, Errc::OutOfMemory, ""},
      {Side::Right, [] { throw std::bad_alloc(); }, Errc::OutOfMemory, ""},
      {Side::Left, [] { throw std::system_error(EIO, std::generic_category(), "reading"); },
       std::make_error_code(std::errc::io_error), "reading"},
      {Side::Right, [] { throw std::runtime_error("broken record"); }, Errc::WorkerFailed, "broken record"},
  };
  for (const auto &c : cases) {
    std::atomic<bool> otherStopped{false};
    // The side that does not fail reads until told to stop, as a large tree
    // would; it gives up after ten seconds so that a fault cannot hang the suite.
    SideReader reader = [&](Side side, const std::string &, const ReadOptions &, SideRecords &,
                            ReadProgress &progress) -> std::vector<std::string> {
      // bad_alloc becomes OutOfMemory with no subject. A system_error keeps its code and its
      // message as the subject, and any other exception becomes WorkerFailed with its text as the
      // subject.
      if (side == c.failing)
        c.fail();
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!progress.failed && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      otherStopped = progress.failed.load();
      return {};
    };
    std::atomic<bool> cancel{false};
    const Result<ComparisonResult> built = Comparison::buildComparison(
        t.path("L") + "/", t.path("R") + "/", ReadOptions{}, DisplayFilter::AllFiles, cancel, {}, true, reader);
    ASSERT_FALSE(built) << sideNumber(c.failing);
    EXPECT_EQ(built.error().code, c.code) << describe(built.error());
    EXPECT_EQ(built.error().subject, c.subject);
    EXPECT_TRUE(otherStopped) << sideNumber(c.failing);
  }
}

// The user texts of these errors: a system error shows the system's wording with the subject in
// brackets.
TEST(BuildComparison, ErrorTextsOfAFailedRun) {
  EXPECT_EQ(comparisonErrorText(Error(Errc::OutOfMemory)), "There is not enough memory to finish the comparison");
  EXPECT_EQ(comparisonErrorText(Error(Errc::WorkerFailed, "broken record")), "The comparison stopped: broken record");
  EXPECT_EQ(comparisonErrorText(Error::fromErrno(EIO, "/data/")),
            "The comparison stopped: Input/output error (/data/)");
}
