// The copy loop of the command-line synchronize: a source that vanishes
// between the plan and its copy is named and skipped, the rest is copied.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/SyncCommand.h"
#include "support/TempTree.h"

using namespace brisvane;

namespace {

// Reads the whole file as bytes, so contents compare exactly.
std::string readAll(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

} // namespace

TEST(SyncCopies, SourceVanishingAfterThePlanIsNamedAndTheRestCopied) {
  testsupport::TempTree t;
  // Three left files and an empty right folder, so every left file is missing on the right.
  t.text("L/a.txt", "a");
  t.text("L/gone/b.txt", "b");
  t.text("L/c.txt", "c");
  t.dir("R");
  Comparison comparison;
  ComparisonInputs inputs{t.path("L"), t.path("R"), "*.*", true, 0, DisplayFilter::AllFiles, {}, false};
  ASSERT_EQ(comparison.RunComparison(inputs), RunOutcome::Completed);
  fileops::PlanSynchronize(comparison.grid(), fileops::SyncFiles::MissingAndNewer, fileops::SyncDirection::Both);
  const std::vector<SyncCopy> copies = syncCopies(comparison.grid(), comparison.LeftRoot(), comparison.RightRoot());
  // MissingAndNewer in both directions plans one copy per left-only file: a.txt, gone/b.txt and
  // c.txt.
  ASSERT_EQ(copies.size(), 3u);

  // Removing the folder after planning makes exactly one planned source vanish.
  std::filesystem::remove_all(t.path("L/gone"));
  std::vector<std::string> failed;
  SyncCopyObserver observer;
  observer.failed = [&](const SyncCopy &copy, const Error &error) {
    failed.push_back(copy.transfer.source);
    // The failure keeps the system error of the missing source.
    EXPECT_EQ(error.code, std::errc::no_such_file_or_directory) << describe(error);
  };
  fileops::FileOpContext context;
  // The result is the count of failed copies; the loop goes on after the failure, so a.txt and
  // c.txt still arrive.
  EXPECT_EQ(runSyncCopies(copies, context, observer), 1u);
  EXPECT_EQ(failed, std::vector<std::string>{comparison.LeftRoot() + "gone/b.txt"});
  EXPECT_EQ(readAll(t.path("R/a.txt")), "a");
  EXPECT_EQ(readAll(t.path("R/c.txt")), "c");
  EXPECT_FALSE(std::filesystem::exists(t.path("R/gone/b.txt")));
}

TEST(SyncCopies, TargetChangedSinceThePlanIsLeftAlone) {
  testsupport::TempTree t;
  t.text("L/new.txt", "planned");
  t.text("L/newer.txt", "newer");
  t.text("R/newer.txt", "older");
  t.text("L/kept.txt", "kept");
  // The left newer.txt is later by epoch seconds, so it is planned left to right along with the
  // two left-only files.
  t.setEpoch("L/newer.txt", 2000000000);
  t.setEpoch("R/newer.txt", 1000000000);
  Comparison comparison;
  ComparisonInputs inputs{t.path("L"), t.path("R"), "*.*", true, 0, DisplayFilter::AllFiles, {}, false};
  ASSERT_EQ(comparison.RunComparison(inputs), RunOutcome::Completed);
  fileops::PlanSynchronize(comparison.grid(), fileops::SyncFiles::MissingAndNewer,
                           fileops::SyncDirection::LeftToRight);
  const std::vector<SyncCopy> copies = syncCopies(comparison.grid(), comparison.LeftRoot(), comparison.RightRoot());
  ASSERT_EQ(copies.size(), 3u);

  // Someone writes on the right while the plan waits.
  t.text("R/new.txt", "written meanwhile");
  t.text("R/newer.txt", "rewritten meanwhile");
  // Both planned targets now differ from what the plan saw: new.txt exists, and newer.txt has new
  // contents and a later time.
  t.setEpoch("R/newer.txt", 2100000000);
  std::vector<std::string> failed;
  SyncCopyObserver observer;
  observer.failed = [&](const SyncCopy &copy, const Error &error) {
    failed.push_back(copy.name);
    EXPECT_TRUE(error.is(Errc::TargetChanged)) << describe(error);
  };
  fileops::FileOpContext context;
  // Two copies fail with TargetChanged, and their targets keep what was written meanwhile;
  // kept.txt still copies.
  EXPECT_EQ(runSyncCopies(copies, context, observer), 2u);
  EXPECT_EQ(failed, (std::vector<std::string>{"new.txt", "newer.txt"}));
  EXPECT_EQ(readAll(t.path("R/new.txt")), "written meanwhile");
  EXPECT_EQ(readAll(t.path("R/newer.txt")), "rewritten meanwhile");
  EXPECT_EQ(readAll(t.path("R/kept.txt")), "kept");
}
