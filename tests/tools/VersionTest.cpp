/*
 * Tests reading version information from program fixtures. It covers the seven string fields from
 * the string table named by the translation, the fixed text VersionText makes of them, the message
 * for files without version information, and the reason given for each unreadable path. It also
 * covers ComposeVersionText, which prints both sides of a row. ReadVersionRecord takes a path or a
 * byte span, and the last test feeds it every truncation and single-byte corruption of a good
 * fixture.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TempTree.h"
#include "tools/Version.h"

using namespace brisvane;

namespace {

// BRISVANE_TOOLS_FIXTURES must name the fixture folder; this file does not compile without it.
std::string fixture(const std::string &name) { return std::string(BRISVANE_TOOLS_FIXTURES) + "/" + name; }

// Reads a fixture whole, for the span overload and for the corruption test.
std::vector<unsigned char> fixtureBytes(const std::string &name) {
  std::ifstream in(fixture(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char *const NoVersion = "No version information available for this file";

} // namespace

TEST(VersionRecord, ReadsTheStringTableNamedByTheTranslation) {
  const VersionRecord record = *ReadVersionRecord(fixture("version_full.exe"));
  EXPECT_EQ(record.CompanyName, "Holtmere Test Works");
  EXPECT_EQ(record.FileDescription, "Fixture program");
  EXPECT_EQ(record.FileVersion, "1.2.3.4");
  EXPECT_EQ(record.InternalName, "fixture");
  // Non-ASCII characters, including one outside the Basic Multilingual Plane, must come out as
  // UTF-8.
  EXPECT_EQ(record.LegalCopyright, "\u00a9 2024 Holtmere \u2603 \U0001F600");
  EXPECT_EQ(record.ProductName, "Fixture Suite");
  EXPECT_EQ(record.ProductVersion, "1.2");
  // The path and byte-span overloads must give equal records.
  EXPECT_EQ(ReadVersionRecord(fixtureBytes("version_full.exe")), record);
}

// The seven fields come in a fixed order, joined by CRLF, with no break after the last.
TEST(VersionText, FullRecordGivesSevenLines) {
  EXPECT_EQ(VersionText(fixture("version_full.exe")),
            "Company Name: Holtmere Test Works\r\n"
            "File Description: Fixture program\r\n"
            "File Version: 1.2.3.4\r\n"
            "Internal Name: fixture\r\n"
            "Legal Copyright: \u00a9 2024 Holtmere \u2603 \U0001F600\r\n"
            "Product Name: Fixture Suite\r\n"
            "Product Version: 1.2");
}

TEST(VersionText, OnlyCompanyNameStillGivesAllLines) {
  // No translation table: the default table 040904E4 is used.
  EXPECT_EQ(VersionText(fixture("version_company_only.dll")),
            "Company Name: Only Company Ltd\r\nFile Description: \r\nFile Version: \r\n"
            "Internal Name: \r\nLegal Copyright: \r\nProduct Name: \r\nProduct Version: ");
}

TEST(VersionText, FilesWithoutVersionInformation) {
  testsupport::TempTree tree;
  // A program without version information, a text file starting with MZ and an empty file all give
  // the no-version message rather than an error.
  const std::string cases[] = {fixture("no_version.exe"), tree.text("readme.txt", "MZ text").string(),
                               tree.file("empty.exe").string()};
  for (const std::string &path : cases)
    EXPECT_EQ(VersionText(path), NoVersion) << path;
}

// A file that cannot be read says why instead of passing for one without
// version information.
TEST(VersionText, UnreadableFilesSayWhy) {
  testsupport::TempTree tree;
  const std::pair<std::string, std::string> cases[] = {
      {tree.path("missing.dll"), "No such file or directory"},
      {tree.dir("folder.exe").string(), "Is a directory"},
      {"/dev/zero", "Not a regular file"},
  };
  for (const auto &[path, reason] : cases) {
    // Each reason follows the same prefix, and ReadVersionRecord itself must fail for the same
    // paths.
    EXPECT_EQ(VersionText(path), "The file could not be read: " + reason) << path;
    EXPECT_FALSE(ReadVersionRecord(path).ok()) << path;
  }
}

TEST(VersionText, ComposesBothSidesOfARow) {
  const std::string root = std::string(BRISVANE_TOOLS_FIXTURES) + "/";
  // An empty name leaves that side out. Each block starts with "File: " and the full path. The
  // left block ends with two CRLFs, so a blank line separates the sides, and the right block has
  // no trailing break.
  const std::string left = ComposeVersionText(root, "no_version.exe", "", "");
  EXPECT_EQ(left, "File: " + root + "no_version.exe\r\n" + NoVersion + "\r\n\r\n");
  const std::string right = ComposeVersionText(root, "", root, "version_company_only.dll");
  EXPECT_EQ(right.rfind("File: " + root + "version_company_only.dll\r\nCompany Name: Only", 0), 0u);
  const std::string both = ComposeVersionText(root, "no_version.exe", root, "no_version.exe");
  EXPECT_EQ(both, left + "File: " + root + "no_version.exe\r\n" + NoVersion);
}

// Damaged files must neither crash nor read outside the bytes (the fuzz
// target covers this in depth; this keeps a quick check in every test run).
TEST(VersionRecord, SurvivesTruncatedAndCorruptedImages) {
  const std::vector<unsigned char> good = fixtureBytes("version_full.exe");
  // Every prefix length, from empty to the whole file, is parsed. Results are discarded, because
  // only a crash or an out-of-range read would fail here.
  for (std::size_t length = 0; length <= good.size(); ++length) {
    const std::vector<unsigned char> cut(good.begin(), good.begin() + length);
    (void)ReadVersionRecord(std::span<const unsigned char>(cut));
  }
  // Each byte in turn is set to each of five boundary values, giving one damaged image per change.
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (const unsigned char value : std::initializer_list<unsigned char>{0x00, 0x01, 0x7F, 0x80, 0xFF}) {
      std::vector<unsigned char> bad = good;
      bad[at] = value;
      (void)ReadVersionRecord(std::span<const unsigned char>(bad));
    }
  }
}
