// The plain-text difference report of the text comparison window.
#pragma once

#include <span>
#include <string>

#include "tools/ChangeRecords.h"
#include "tools/TextFile.h"

namespace brisvane {

// The whole report, every line ending in CR LF: the heading, both file
// paths, "File   Line" and one entry per changed line ("   1 " or "   2 ",
// the 1-based line number right-aligned in six characters, two blanks and
// the line), each entry followed by an empty line (a modified line gives the
// file 1 and file 2 lines, then the empty line).
std::string DifferenceReportText(const std::string &file1Path, const std::string &file2Path,
                                 const TextLines &lines1, const TextLines &lines2,
                                 std::span<const ChangeRecord> changes);

// "Difference Report for " + the name part of file1Path + ".txt", the name
// the save dialog proposes.
std::string DifferenceReportFileName(const std::string &file1Path);

} // namespace brisvane
