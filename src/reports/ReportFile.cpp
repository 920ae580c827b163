#include "reports/ReportFile.h"

#include <cerrno>

#include "engine/WholeFileWriter.h"

namespace brisvane {

Result<void> exportReportFile(const std::string &path, const std::function<bool(ReportOutput &)> &write) {
  Result<WholeFileWriter> file = WholeFileWriter::open(path);
  if (!file)
    return file.error();
  Result<void> written;
  ReportOutput out([&](std::string_view block) {
    written = file->write(block);
    return written.ok();
  });
  if (!write(out) || !out.finish())
    return written ? Error::fromErrno(EIO, path) : written;
  return file->commit();
}

} // namespace brisvane
