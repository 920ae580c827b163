// A printer set up to make a PDF file writes it through the WholeFileWriter,
// like every other file the program writes whole: a failed job leaves an
// earlier file as it was, a pipe or /dev/stdout is written directly and a
// link keeps pointing at the new file. Qt's PDF engine writes only to a file
// name, so it is given a pipe's, and the bytes reach the writer from there.
#pragma once

#include <functional>

#include "engine/Result.h"

class QPrinter;

namespace brisvane {

// Runs `job` (which paints onto `printer`). For a printer without an output
// file it only runs the job. Otherwise the file named by the printer gets
// the job's bytes, and a failure to write them carries the system's reason
// and the path; the printer names the same file afterwards.
Result<void> printThroughFileWriter(QPrinter &printer, const std::function<Result<void>()> &job);

} // namespace brisvane
