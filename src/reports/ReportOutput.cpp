/*
 * Blocks go to the drain until one fails; after that, bytes are dropped.
 */
#include "reports/ReportOutput.h"

namespace brisvane {

ReportOutput::ReportOutput(Drain drain, std::size_t blockSize) : drain_(std::move(drain)), blockSize_(blockSize) {
  buffer_.reserve(blockSize + 4096);
}

bool ReportOutput::drain() {
  if (ok_ && !buffer_.empty())
    ok_ = drain_(buffer_);
  buffer_.clear();
  return ok_;
}

} // namespace brisvane
