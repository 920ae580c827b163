// The bytes of a report collect in one buffer and leave it in large blocks,
// so writers append plain bytes instead of formatting through a stream.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace brisvane {

class ReportOutput {
public:
  // Receives each block; returns false when it could not be written.
  using Drain = std::function<bool(std::string_view)>;

  explicit ReportOutput(Drain drain, std::size_t blockSize = 1 << 20);

  std::string &bytes() { return buffer_; }
  ReportOutput &operator<<(std::string_view text) {
    buffer_.append(text);
    return *this;
  }
  ReportOutput &operator<<(char c) {
    buffer_.push_back(c);
    return *this;
  }
  // Hands a full block on; false once any block could not be written.
  bool pace() { return buffer_.size() >= blockSize_ ? drain() : ok_; }
  // Hands the rest on.
  bool finish() { return drain(); }

private:
  bool drain();

  Drain drain_;
  std::size_t blockSize_;
  std::string buffer_;
  bool ok_ = true;
};

} // namespace brisvane
