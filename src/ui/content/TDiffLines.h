// The rows of one pane of the text comparison window, without any drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "tools/TextFile.h"

namespace brisvane {

// The rows of one pane. A row shows line Number-1 of the pane's file, or
// nothing when its number is 0 (a placeholder facing a line of the other
// file). Number and kind are packed in one value: number + kind * 2^28.
class TDiffLines {
public:
  static constexpr int NumberBits = 28;
  static constexpr std::uint32_t NumberMask = (1u << NumberBits) - 1;

  // The file whose lines the numbered rows show; shared, so the window can
  // load new texts while the pane still shows the old ones.
  void setSource(std::shared_ptr<const TextLines> source) { source_ = std::move(source); }
  const std::shared_ptr<const TextLines> &source() const { return source_; }

  void reserve(std::size_t rows) { packed_.reserve(rows); }
  void add(std::uint32_t number, int kind) {
    packed_.push_back((number & NumberMask) | (static_cast<std::uint32_t>(kind & 15) << NumberBits));
  }
  void set(std::size_t row, std::uint32_t number, int kind) {
    packed_[row] = (number & NumberMask) | (static_cast<std::uint32_t>(kind & 15) << NumberBits);
  }
  void clear() { packed_.clear(); }

  std::size_t size() const { return packed_.size(); }
  std::uint32_t number(std::size_t row) const { return packed_[row] & NumberMask; }
  int kind(std::size_t row) const { return static_cast<int>(packed_[row] >> NumberBits); }
  std::string_view text(std::size_t row) const {
    const std::uint32_t n = number(row);
    return n == 0 || !source_ || n > source_->size() ? std::string_view() : (*source_)[n - 1];
  }

private:
  std::shared_ptr<const TextLines> source_;
  std::vector<std::uint32_t> packed_;
};

} // namespace brisvane
