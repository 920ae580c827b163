/*
 * Streams a report writer's blocks into a WholeFileWriter, checking for a cancel request before
 * each block and once more before committing.
 */
#include "reports/ReportFile.h"

#include <cerrno>

#include "engine/WholeFileWriter.h"

namespace brisvane {

Result<void> exportReportFile(const std::string &path, const std::function<bool(ReportOutput &)> &write,
                              const ReportProgress *progress) {
  Result<WholeFileWriter> file = WholeFileWriter::open(path);
  if (!file)
    return file.error();
  Result<void> written;
  ReportOutput out([&](std::string_view block) {
    if (progress && progress->cancelled()) {
      written = Error(Errc::Cancelled, path);
      return false;
    }
    written = file->write(block);
    return written.ok();
  });
  // A writer failing with no recorded write error reports EIO; otherwise the write error or cancel
  // itself.
  if (!write(out) || !out.finish())
    return written ? Error::fromErrno(EIO, path) : written;
  if (progress && progress->cancelled())
    return Error(Errc::Cancelled, path);
  return file->commit();
}

} // namespace brisvane
