/*
 * Formats the change records of two files as a CR LF text report, one entry per changed line with
 * its file number and 1-based line number, and builds a report file name from the first file's
 * path.
 */
#include "tools/DifferenceReport.h"

#include <cstdio>

namespace brisvane {

namespace {

void appendEntry(std::string &out, char file, std::size_t lineNumber, std::string_view text) {
  char head[32];
  // The field is six wide but grows for larger numbers; 32 bytes hold the blanks, the file digit
  // and even a 20-digit count.
  const int length = std::snprintf(head, sizeof head, "   %c %6zu  ", file, lineNumber);
  out.append(head, static_cast<std::size_t>(length));
  out.append(text);
  out.append("\r\n");
}

} // namespace

std::string DifferenceReportText(const std::string &file1Path, const std::string &file2Path,
                                 const TextLines &lines1, const TextLines &lines2,
                                 std::span<const ChangeRecord> changes) {
  std::string out = "Difference Report\r\nFile 1: " + file1Path + "\r\nFile 2: " + file2Path +
                    "\r\n\r\nFile   Line\r\n";
  std::size_t a = 0, b = 0;
  for (const ChangeRecord &c : changes) {
    const auto x = static_cast<std::size_t>(c.X), y = static_cast<std::size_t>(c.Y);
    const auto range = static_cast<std::size_t>(c.Range);
    // a and b are the next unread line of each file; lines between records are unchanged and move
    // both alike, e.g. a=3, b=5 and X=7 give b=9.
    b += x - a;
    switch (c.Kind) {
    case ChangeKind::Add:
      for (std::size_t i = 0; i < range; ++i, ++b) {
        appendEntry(out, '2', b + 1, lines2[b]);
        out.append("\r\n");
      }
      a = x;
      // The added lines of file 2 are passed; file 1 has none, so a stays at X.
      b = y + range;
      break;
    case ChangeKind::Modify:
      for (std::size_t i = 0; i < range; ++i) {
        appendEntry(out, '1', x + i + 1, lines1[x + i]);
        appendEntry(out, '2', b + i + 1, lines2[b + i]);
        out.append("\r\n");
      }
      a = x + range;
      b = y + range;
      break;
    case ChangeKind::Delete:
      for (std::size_t i = 0; i < range; ++i) {
        appendEntry(out, '1', x + i + 1, lines1[x + i]);
        out.append("\r\n");
      }
      a = x + range;
      break;
    }
  }
  return out;
}

std::string DifferenceReportFileName(const std::string &file1Path) {
  // Only '/' separates the name, so "dir/notes" gives "Difference Report for notes.txt" and a path
  // without '/' is used whole.
  const std::size_t slash = file1Path.find_last_of('/');
  const std::string name = slash == std::string::npos ? file1Path : file1Path.substr(slash + 1);
  return "Difference Report for " + name + ".txt";
}

} // namespace brisvane
