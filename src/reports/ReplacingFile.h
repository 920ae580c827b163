// Writes a file through a temporary file beside it that is renamed into
// place only when every byte has been written: a failed write (disk full,
// no permission) leaves any earlier file of that name untouched and no
// partial file behind.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/Result.h"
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
  // The errno of the first failure, 0 when none.
  int error() const { return error_; }

private:
  void discard();
  bool failed(int err); // records err, returns false

  std::string path_, tempPath_;
  int fd_ = -1;
  int error_ = 0;
};

// Runs a report writer into `path` through a ReplacingFile. A failure carries
// the system's reason and the path.
Result<void> exportReportFile(const std::string &path, const std::function<bool(ReportOutput &)> &write);
// The status text of an export: " Export to <path> completed" or
// " Error exporting to file".
std::string exportStatusText(const std::string &path, const Result<void> &done);

} // namespace brisvane
