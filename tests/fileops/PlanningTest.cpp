// Synchronize planning, transfer folders, DOS stamps, the empty-folder search
// and the deletion of the folders it listed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "fileops/EmptyFolderDelete.h"
#include "fileops/EmptyFolders.h"
#include "fileops/FileDate.h"
#include "fileops/SyncPlan.h"
#include "fileops/TransferFiles.h"
#include "FileOpsTestSupport.h"
#include "support/GridBuilder.h"

using namespace brisvane;
using namespace brisvane::fileops;
using testsupport::FakeFile;

namespace {

// Left-only, right-only, left newer, right newer, equal times with other sizes.
ComparisonGrid syncFixture() {
  // Each entry gives a side (1 or 2, matching the left and right cases named above), a relative
  // name, and optionally a size and a stamp. The planning cases below rely on same-named entries
  // on both sides forming one row with a file on each side.
  return testsupport::buildGrid({
      {1, "lonly.txt"},
      {2, "sub/ronly.txt"},
      {1, "lnewer.txt", 1, 20240101120002}, {2, "lnewer.txt", 1, 20240101120000},
      {1, "rnewer.txt", 1, 20240101120000}, {2, "rnewer.txt", 1, 20240101120002},
      {1, "same.txt", 1}, {2, "same.txt", 999},
  });
}

// The names whose rows are marked, as "name>" (left to right) and "<name".
std::vector<std::string> marks(const ComparisonGrid &grid) {
  // Builds a sorted list of marks so that a test can compare one plan against an expected list
  // whatever order the grid keeps its rows in.
  std::vector<std::string> out;
  for (const GridRow &row : grid.rows()) {
    // The row's name comes from its left file when there is one, else from its right file. This
    // relies on every row holding a file on at least one side.
    const FileRecord *f = grid.file(row, row.hasFile(Side::Left) ? Side::Left : Side::Right);
    const std::string name(f->baseName());
    // A row can carry both marks, and each one adds its own entry.
    if (row.syncLeftToRight)
      out.push_back(name + ">");
    if (row.syncRightToLeft)
      out.push_back("<" + name);
  }
  // In ASCII '<' sorts before any letter, which is why every expected list below starts with its
  // right-to-left marks.
  std::sort(out.begin(), out.end());
  return out;
}

} // namespace

// Each case plans a fresh grid with one choice of which files to sync and one direction, then
// checks both the marks and the counts the planner returns.
TEST(SyncPlan, FilesAndDirectionChooseTheMarks) {
  using V = std::vector<std::string>;
  struct Case {
    SyncFiles files;
    SyncDirection direction;
    V expected;
  };
  // same.txt has equal times and other sizes, and it is never marked in any case. Only a one-sided
  // file or a newer file gets a mark, and the mark always points away from the side that holds the
  // newer or only copy.
  const Case cases[] = {
      {SyncFiles::MissingAndNewer, SyncDirection::Both, {"<rnewer.txt", "<ronly.txt", "lnewer.txt>", "lonly.txt>"}},
      {SyncFiles::MissingAndNewer, SyncDirection::LeftToRight, {"lnewer.txt>", "lonly.txt>"}},
      {SyncFiles::MissingOnly, SyncDirection::RightToLeft, {"<ronly.txt"}},
      {SyncFiles::NewerOnly, SyncDirection::Both, {"<rnewer.txt", "lnewer.txt>"}},
  };
  for (const Case &c : cases) {
    // Planning writes its marks into the grid, so reusing one grid across cases would carry marks
    // from one case into the next.
    ComparisonGrid grid = syncFixture();
    const SyncCounts counts = PlanSynchronize(grid, c.files, c.direction);
    EXPECT_EQ(marks(grid), c.expected);
    // The two counts must add up to exactly the number of marks set, with no row counted twice.
    EXPECT_EQ(counts.leftToRight + counts.rightToLeft, c.expected.size());
  }
}

TEST(SyncPlan, TransfersAndSummary) {
  ComparisonGrid grid = syncFixture();
  // With MissingOnly in both directions, only lonly.txt and ronly.txt are marked.
  PlanSynchronize(grid, SyncFiles::MissingOnly, SyncDirection::Both);
  // The roots end in a slash, and each transfer joins its root with the row's relative name, for
  // example "/B/" + "sub/ronly.txt".
  const std::vector<Transfer> transfers = SyncTransfers(grid, "/A/", "/B/");
  ASSERT_EQ(transfers.size(), 2u);
  bool sawRight = false;
  // The order of the transfers is not assumed, so each one is matched by its source.
  for (const Transfer &t : transfers) {
    if (t.source == "/B/sub/ronly.txt") {
      EXPECT_EQ(t.target(), "/A/sub/ronly.txt");
      EXPECT_EQ(t.targetRoot, "/A/");
      // An empty FileState records that the plan saw no file at the target. A file that appears
      // there later then counts as a change, which TransferTest checks.
      EXPECT_EQ(t.expected, FileState{}); // planned onto no file
      sawRight = true;
    } else {
      EXPECT_EQ(t.source, "/A/lonly.txt");
      EXPECT_EQ(t.target(), "/B/lonly.txt");
    }
  }
  EXPECT_TRUE(sawRight);
  // The counts {2, 0} name the first root as the source. The space before the blank line is part
  // of the expected text.
  EXPECT_EQ(SyncSummaryText({2, 0}, "/A/", "/B/"),
            "This process will copy: \n\n2 files\nFrom /A/ To /B/\n\nDo you want to proceed?");
  // ClearSyncMarks removes every mark in both directions.
  ClearSyncMarks(grid);
  EXPECT_TRUE(marks(grid).empty());
}

TEST(TransferFolder, StructureModes) {
  struct Case {
    std::string destination, name;
    FolderStructure structure;
    std::string expected;
  };
  // EntireBase appends the base folder without its leading slash, then the name's folder. For
  // example, "/backup" + "data/left/" + "sub/" gives "/backup/data/left/sub/". Relative keeps only
  // the name's folder, and None drops both. A destination with or without a trailing slash joins
  // the same way.
  const Case cases[] = {
      {"/backup", "sub/x.txt", FolderStructure::EntireBase, "/backup/data/left/sub/"},
      {"/backup/", "sub/x.txt", FolderStructure::Relative, "/backup/sub/"},
      {"/backup", "sub/x.txt", FolderStructure::None, "/backup/"},
      {"/backup", "x.txt", FolderStructure::EntireBase, "/backup/data/left/"},
      {"/backup", "x.txt", FolderStructure::Relative, "/backup/"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(transferFolder(c.destination, "/data/left/", c.name, c.structure), c.expected) << c.name;
  // A base of "/" adds nothing, so EntireBase then yields just the destination with a slash.
  EXPECT_EQ(transferFolder("/backup", "/", "x.txt", FolderStructure::EntireBase), "/backup/");
}

TEST(FileDate, DosStampsHaveTwoSecondGrainAndAYearWindow) {
  const LocalDateTime t{2024, 5, 6, 10, 15, 37};
  // A DOS stamp holds seconds in steps of two, so 37 comes back as 36.
  EXPECT_EQ(fromDosDateTime(dosDateTime(t)), (LocalDateTime{2024, 5, 6, 10, 15, 36}));
  // A year outside the stamp's window gives 0, both below it (1975) and above it (2108). The last
  // even second of 2107 still fits.
  EXPECT_EQ(dosDateTime({1975, 6, 1, 0, 0, 0}), 0u);
  EXPECT_EQ(dosDateTime({2108, 1, 1, 0, 0, 0}), 0u);
  EXPECT_NE(dosDateTime({2107, 12, 31, 23, 59, 58}), 0u);

  testsupport::TempTree tree;
  tree.text("x.txt", "x");
  // The stamp becomes the file's modification time, which is read back and converted to local
  // time.
  EXPECT_TRUE(setFileTimeFromDos(tree.path("x.txt"), dosDateTime(t)));
  struct stat info {};
  ::stat(tree.path("x.txt").c_str(), &info);
  EXPECT_EQ(localTime(info.st_mtime), (LocalDateTime{2024, 5, 6, 10, 15, 36}));
  struct Refused {
    std::string path;
    std::uint32_t stamp;
    std::errc why;
  };
  // A stamp of 0, the value that marks an out-of-window time, is refused as invalid_argument. A
  // missing path and a folder are refused with their own codes. In every case the error names the
  // path it was given.
  for (const Refused &c : {Refused{tree.path("x.txt"), 0, std::errc::invalid_argument},
                           Refused{tree.path("missing.txt"), dosDateTime(t), std::errc::no_such_file_or_directory},
                           Refused{tree.path(), dosDateTime(t), std::errc::is_a_directory}}) {
    SCOPED_TRACE(c.path);
    const Result<void> set = setFileTimeFromDos(c.path, c.stamp);
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error().code, c.why);
    EXPECT_EQ(set.error().subject, c.path);
  }
}

TEST(EmptyFolders, OnlyListableFoldersWithoutEntriesDotsOrAttributes) {
  testsupport::TempTree t;
  t.dir("a");
  t.dir("b/c");
  // Folder d holds only a hidden file, so it is not empty and is not listed.
  t.text("d/.hidden", "");
  t.dir("e.old");
  // Folder e.old holds a subfolder and so is not listed itself, but its empty child f is listed.
  t.dir("e.old/f");
  // This folder is empty, but its name starts with a dot, and the search leaves it out.
  t.dir(".hid");
  t.dir("ro");
  ::chmod(t.path("ro").c_str(), 0555);
  t.text("file", "");
  std::size_t found = 0, checked = 0;
  // The two callbacks receive running counts, and the checks read only their last values. Their
  // final values are equal and cover at least four folders.
  const auto empty = findEmptySubfolders(t.path(), {[&](std::size_t n) { found = n; },
                                                   [&](std::size_t n) { checked = n; }});
  EXPECT_EQ(empty, (std::vector<std::string>{"a", "b/c", "e.old/f"}));
  EXPECT_EQ(found, checked);
  EXPECT_GE(found, 4u);
  ::chmod(t.path("ro").c_str(), 0755);
  // Once b/c is gone, b has nothing left and is listed in its place. The result holds relative
  // paths in sorted order.
  std::filesystem::remove(t.path("b/c"));
  EXPECT_EQ(findEmptySubfolders(t.path()), (std::vector<std::string>{"a", "b", "e.old/f", "ro"}));
}

TEST(EmptyFolders, ListDeletionGoesOnAfterAFailureSkipsWhatWentAlongAndStopsWhenCancelled) {
  testsupport::TempTree t;
  t.dir("a/b");
  t.dir("ab");
  t.text("c/got a file.txt", "since the listing");
  t.dir("d");
  t.dir("e");
  // "a/b" follows "a" in the list, so by the time it comes up, deleting "a" has already removed
  // it.
  const std::vector<std::string> list{t.path("a"), t.path("a/b"), t.path("ab"), t.path("c"), t.path("d"), t.path("e")};
  std::vector<std::size_t> started;
  FolderDeleteProgress progress;
  progress.starting = [&](std::size_t index, const std::string &) { started.push_back(index); };
  // The cancel check passes five times and becomes true once five starts are recorded, so index 5
  // ("e") is never begun.
  progress.cancelled = [&] { return started.size() == 5; }; // before "e"
  FileOpContext context;
  const FolderDeletion outcome = deleteEmptyFolders(list, context, progress);
  // "a/b" went with "a"; "ab" merely shares its first letter.
  EXPECT_EQ(outcome.deleted, (std::vector<std::string>{t.path("a"), t.path("ab"), t.path("d")}));
  // Folder c gained a file after the listing. Its failure is recorded, and the deletion goes on
  // with "d".
  ASSERT_EQ(outcome.failures.size(), 1u);
  EXPECT_EQ(outcome.failures[0].path, t.path("c"));
  EXPECT_EQ(outcome.failures[0].error.code, std::errc::directory_not_empty);
  EXPECT_TRUE(outcome.cancelled);
  // Index 1 is still reported as starting, even though it appears in neither the deleted list nor
  // the failures.
  EXPECT_EQ(started, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  using fileopstest::exists;
  EXPECT_FALSE(exists(t.path("a")) || exists(t.path("ab")) || exists(t.path("d")));
  EXPECT_EQ(fileopstest::readAll(t.path("c/got a file.txt")), "since the listing");
  // Folder "e" is still there because the cancel check stopped the run before it.
  EXPECT_TRUE(exists(t.path("e")));
}
