// The grid rows as every report reads them: the ten texts of both sides and
// the difference marks that decide how the export and the printout show a
// row. One place decides the marks, so the CSV flags, the HTML colours and
// the printed marks always agree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/CellFormatter.h"
#include "engine/ComparisonGrid.h"
#include "engine/Result.h"

namespace brisvane {

struct ReportSide {
  bool present = false;
  std::string name, size, date, time, attr; // grid columns 1-5 (or 14-18)
  std::int64_t timeKey = 0;                 // column 8 (or 21) as a number
};

// Marks of a row, all off unless the two names are equal ignoring case.
struct RowMarks {
  bool sizesDiffer = false; // the size texts differ
  bool leftNewer = false;   // the left time key is greater
  bool rightNewer = false;  // the left time key is smaller
  bool datesDiffer = false; // one side is newer and the date texts differ
  bool timesDiffer = false; // one side is newer and the time texts differ
};

struct ReportRow {
  ReportSide left, right;
  RowMarks marks;
  const ReportSide &side(Side s) const { return s == Side::Left ? left : right; }
};

RowMarks rowMarks(const ReportSide &left, const ReportSide &right);

// Reads grid rows into ReportRow values, reusing their strings.
class ReportRowReader {
public:
  ReportRowReader(const ComparisonGrid &grid, const DisplayFormat &format);

  std::size_t rowCount() const { return grid_.rowCount(); }
  // False for a row with no file on either side (the placeholder of an
  // empty grid), which reports leave out.
  bool read(std::size_t r, ReportRow &out) const;

private:
  void readSide(const GridRow &row, Side side, ReportSide &out) const;

  const ComparisonGrid &grid_;
  CellFormatter cells_;
};

// Rows in the order a report takes them, one after the other: from a grid
// here, or from another process that read them (ListingOrder.h).
class ReportRowSource {
public:
  virtual ~ReportRowSource() = default;
  // The next row into out; false when there is none left.
  virtual bool next(ReportRow &out) = 0;
  // After the last row: whether every row arrived.
  virtual Result<void> ended() const { return {}; }
};

// A grid's rows with files, in the grid's order.
class GridReportRows final : public ReportRowSource {
public:
  GridReportRows(const ComparisonGrid &grid, const DisplayFormat &format) : reader_(grid, format) {}
  bool next(ReportRow &out) override {
    while (at_ < reader_.rowCount())
      if (reader_.read(at_++, out))
        return true;
    return false;
  }

private:
  ReportRowReader reader_;
  std::size_t at_ = 0;
};

// The six difference colours, as Windows colour values 0x00BBGGRR.
struct DifferenceColours {
  std::uint32_t sizeF = 0x008000, sizeB = 0xFFFFFF;
  std::uint32_t newerF = 0x0000FF, newerB = 0xFFFFFF;
  std::uint32_t olderF = 0xFF0000, olderB = 0xFFFFFF;
};
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;

// How a printed or exported cell is marked.
enum class CellMark { None, Size, Newer, Older };

// The marks of the size, date and time cells of one side of a row.
struct SideCellMarks {
  CellMark size = CellMark::None, date = CellMark::None, time = CellMark::None;
};
SideCellMarks cellMarks(const RowMarks &marks, Side side);

// "#RRGGBB" with upper-case digits.
std::string colourText(std::uint32_t windowsColour);

} // namespace brisvane
