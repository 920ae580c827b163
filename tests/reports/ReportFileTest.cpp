// Exports go through a temporary file: a write that fails part-way (here the
// file-size limit, as a full disk would) leaves the earlier file as it was
// and nothing else behind.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

#include "reports/CsvExport.h"
#include "reports/HtmlExport.h"
#include "reports/ReportFile.h"
#include "texts/ExportStatusText.h"
#include "support/GridBuilder.h"
#include "support/TempTree.h"

using namespace brisvane;

namespace {

std::string contents(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> entries(const std::filesystem::path &folder) {
  std::vector<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Lowers the file-size limit for the lifetime of the object; writes past it
// fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = saved_;
    lower.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }

private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

} // namespace

TEST(ReportFile, FailedExportLeavesTheEarlierFileAndNoTemporary) {
  std::vector<testsupport::FakeFile> files;
  for (int i = 0; i < 40000; ++i) // a page of a few megabytes: several blocks
    files.push_back({1 + i % 2, "folder/file" + std::to_string(i / 2) + ".txt", i, 20240101100000 + i % 2});
  const auto grid = testsupport::buildGrid(files);
  Totals totals;
  UpdateTotals(grid, totals);
  HtmlExportInput html;
  html.grid = &grid;
  CsvExportInput csv;
  csv.grid = &grid;
  csv.totals = &totals;

  testsupport::TempTree tree;
  const std::string htmlPath = tree.path("out.htm"), csvPath = tree.path("out.csv");
  std::ofstream(htmlPath) << "earlier page";
  std::ofstream(csvPath) << "earlier csv";
  {
    FileSizeLimit limit(1 << 20);
    for (const Result<void> &done : {exportHtmlFile(htmlPath, html), exportCsvFile(csvPath, csv)}) {
      ASSERT_FALSE(done);
      EXPECT_EQ(done.error().code, std::errc::file_too_large);
      EXPECT_EQ(exportStatusText("x", done), " Error exporting to file");
    }
    EXPECT_EQ(exportCsvFile(csvPath, csv).error().subject, csvPath);
  }
  EXPECT_EQ(contents(htmlPath), "earlier page");
  EXPECT_EQ(contents(csvPath), "earlier csv");
  EXPECT_EQ(entries(tree.root()), (std::vector<std::string>{"out.csv", "out.htm"}));

  // Without the limit the same exports replace the files whole.
  EXPECT_EQ(exportStatusText(htmlPath, exportHtmlFile(htmlPath, html)), " Export to " + htmlPath + " completed");
  EXPECT_TRUE(exportCsvFile(csvPath, csv));
  EXPECT_EQ(contents(htmlPath), htmlText(html));
  std::ostringstream direct;
  writeCsv(direct, csv);
  EXPECT_EQ(contents(csvPath), direct.str());
  EXPECT_EQ(entries(tree.root()), (std::vector<std::string>{"out.csv", "out.htm"}));
  // A new export is an ordinary file (mkstemp alone would make it private).
  const mode_t savedMask = ::umask(022);
  EXPECT_TRUE(exportHtmlFile(htmlPath, html));
  ::umask(savedMask);
  EXPECT_EQ(std::filesystem::status(htmlPath).permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::others_read);
}
