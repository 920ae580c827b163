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
// file).
//
// The rows are kept as runs: consecutive rows of one kind that show
// consecutive lines, or that are all placeholders. Two files of a million
// lines with a few hundred changes make a few hundred runs, so the rows
// after an edit are made again from the change list in a moment, and every
// row after an added or removed line gets its new number without being
// written.
class TDiffLines {
public:
  // The file whose lines the numbered rows show; shared, so the window can
  // load new texts while the pane still shows the old ones.
  void setSource(std::shared_ptr<const TextLines> source) { source_ = std::move(source); }
  const std::shared_ptr<const TextLines> &source() const { return source_; }

  // Appends `count` rows of `kind` showing lines number, number+1, ...; a
  // number of 0 appends placeholders. Numbered rows must ascend.
  void add(std::uint32_t number, int kind, std::size_t count = 1);
  void clear() {
    runs_.clear();
    size_ = 0;
    next_ = 1;
  }

  std::size_t size() const { return size_; }
  std::size_t runCount() const { return runs_.size(); }
  std::uint32_t number(std::size_t row) const {
    const Run &run = runAt(row);
    return run.Placeholder ? 0 : run.Number + static_cast<std::uint32_t>(row - run.FirstRow);
  }
  int kind(std::size_t row) const { return runAt(row).Kind; }
  std::string_view text(std::size_t row) const {
    const std::uint32_t n = number(row);
    return n == 0 || !source_ || n > source_->size() ? std::string_view() : (*source_)[n - 1];
  }
  // The row that shows line `number` (1-based), or -1.
  std::ptrdiff_t rowOfNumber(std::uint32_t number) const;

private:
  struct Run {
    std::size_t FirstRow = 0;
    // The first line shown; for placeholders the number the next numbered
    // row gets, so that Number never descends from run to run.
    std::uint32_t Number = 0;
    std::uint8_t Kind = 0;
    bool Placeholder = false;
  };
  const Run &runAt(std::size_t row) const;
  std::size_t rowsOf(std::size_t run) const {
    return (run + 1 < runs_.size() ? runs_[run + 1].FirstRow : size_) - runs_[run].FirstRow;
  }

  std::shared_ptr<const TextLines> source_;
  std::vector<Run> runs_;
  std::size_t size_ = 0;
  std::uint32_t next_ = 1; // the number after the last numbered row
};

} // namespace brisvane
