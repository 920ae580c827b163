// Report files (CSV, HTML) are written whole through the WholeFileWriter: a
// failed write (disk full, no permission) leaves any earlier file of that
// name untouched and no partial file behind; a pipe, a device or
// /dev/stdout is written directly, and a link keeps pointing at the report.
#pragma once

#include <functional>
#include <string>

#include "engine/Result.h"
#include "reports/ReportOutput.h"
#include "reports/ReportProgress.h"

namespace brisvane {

// Runs a report writer into `path`. A failure carries the system's reason
// and the path; a cancel request in `progress` stops the writer between
// blocks with Errc::Cancelled.
Result<void> exportReportFile(const std::string &path, const std::function<bool(ReportOutput &)> &write,
                              const ReportProgress *progress = nullptr);

} // namespace brisvane
