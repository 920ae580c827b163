// A printed listing handed from one process to another through a pipe:
// the command line, which has no Qt, sends it to the printing program,
// which draws it. The rows travel as the texts and marks reports read from
// the grid, so the pages are the ones the grid itself would print.
// Both ends are the same build: the layout is the machine's own.
#pragma once

#include <string>
#include <vector>

#include "engine/Result.h"
#include "reports/PrintListingInput.h"

namespace brisvane {

// Where and how to print, and what: input.grid is read on the sending side;
// on the receiving side input.rows reads the rows.
struct ListingOrder {
  std::string path; // the PDF file
  bool landscape = false;
  bool quiet = false; // no status texts
  PrintListingInput input;
};

// Writes the order and every row of its grid to fd; the system's reason
// when the other end stops reading (EPIPE: SIGPIPE is the caller's).
Result<void> sendListingOrder(int fd, const ListingOrder &order);

// Reads an order from fd: its settings at once, its rows as the printing
// takes them (order.input.rows). The reader must outlive the printing.
class ListingOrderReader final : public ReportRowSource {
public:
  explicit ListingOrderReader(int fd) : fd_(fd), buffer_(1 << 16) {}

  // Errc::NotReadable when fd carries no listing order.
  Result<ListingOrder> readOrder();
  bool next(ReportRow &out) override;
  // EPIPE when the rows stopped before their end mark; the read error else.
  Result<void> ended() const override;

private:
  bool fill();
  bool take(void *to, std::size_t n);
  bool takeText(std::string &out);
  bool takeSide(ReportSide &out);

  int fd_;
  std::vector<char> buffer_;
  std::size_t at_ = 0, end_ = 0;
  int readError_ = 0;
  bool complete_ = false;
};

} // namespace brisvane
