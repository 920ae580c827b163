// Writes a file through a temporary file beside it that is renamed into
// place only when every byte has been written: a failed write (disk full,
// no permission) leaves any earlier file of that name untouched and no
// partial file behind.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "reports/ReportOutput.h"

namespace brisvane {

class ReplacingFile {
public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile &) = delete;
  ReplacingFile &operator=(const ReplacingFile &) = delete;
  ~ReplacingFile(); // removes the temporary file unless committed

  bool open(const std::string &path);
  bool write(std::string_view bytes);
  // Closes the temporary file and renames it over the target.
  bool commit();

private:
  void discard();

  std::string path_, tempPath_;
  int fd_ = -1;
};

// Runs a report writer into `path` through a ReplacingFile and returns the
// status text: " Export to <path> completed" or " Error exporting to file".
std::string exportReportFile(const std::string &path, const std::function<bool(ReportOutput &)> &write);

} // namespace brisvane
