// Report rows formatted on every core and written in row order: the rows
// are cut into chunks, worker threads format the chunks ahead while the
// calling thread writes the finished ones in order (and formats too when
// the next one is not ready), so the output is the same bytes as one
// thread writing row after row.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "reports/ReportOutput.h"

namespace brisvane {

// Appends the bytes of rows [begin, end) to out. Called on several threads
// at once, each with its own range and its own out.
using FormatRows = std::function<void(std::size_t begin, std::size_t end, std::string &out)>;

// Formats rows [0, rowCount) and appends them to out in order, handing
// full blocks on as they fill; false once a block could not be written.
bool writeRowsInOrder(ReportOutput &out, std::size_t rowCount, const FormatRows &format,
                      std::size_t chunkRows = 4096);

} // namespace brisvane
