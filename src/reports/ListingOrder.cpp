/*
 * Sends a print listing order through a file descriptor and reads it back. The sender writes a
 * fixed magic text, the path and two flags, the format's texts, the source texts, the time, the
 * colours and two more flags. It then writes one record per grid row after an R mark, and a final
 * E. The reader takes the same fields in the same order, using the same field-list helpers.
 * Numbers travel as raw native bytes, and texts as a 32-bit length followed by the bytes.
 * readOrder comes first; next then streams the rows, and ended tells whether the end mark arrived.
 */
#include "reports/ListingOrder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <algorithm>
#include <array>
#include <cstring>

namespace brisvane {

namespace {

constexpr char kMagic[] = "brisvane listing 1\n";
constexpr char kRowMark = 'R', kEndMark = 'E';

// Fills a buffer and writes it to the descriptor whenever it is full.
class Sender {
public:
  // Collects bytes in a buffer and writes them once at least 65536 have gathered. The block can
  // exceed that by the last append, such as a long text.
  explicit Sender(int fd) : fd_(fd) { buffer_.reserve(kBlock); }

  void bytes(const void *data, std::size_t n) {
    const char *p = static_cast<const char *>(data);
    buffer_.insert(buffer_.end(), p, p + n);
    if (buffer_.size() >= kBlock)
      flush();
  }
  // Sends the object's raw bytes in the machine's layout, which the reader takes back with sizeof
  // of the same type.
  template <typename T> void value(T v) { bytes(&v, sizeof v); }
  void text(const std::string &s) {
    value(static_cast<std::uint32_t>(s.size()));
    bytes(s.data(), s.size());
  }
  void flag(bool b) { value(static_cast<std::uint8_t>(b)); }

  // The first failure stays; what follows it is dropped.
  void flush() {
    // Retries partial writes and EINTR, and stops on any other error. The buffer is cleared either
    // way, so after an error every later flush discards its bytes.
    for (std::size_t done = 0; error_ == 0 && done < buffer_.size();) {
      const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
      if (n < 0 && errno != EINTR)
        error_ = errno;
      else if (n > 0)
        done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
  }
  int error() const { return error_; }

private:
  static constexpr std::size_t kBlock = 1 << 16;
  int fd_;
  int error_ = 0;
  std::vector<char> buffer_;
};

// Sends the presence flag, five texts and timeKey, in the order takeSide reads them.
void sendSide(Sender &out, const ReportSide &side) {
  out.flag(side.present);
  for (const std::string *text : {&side.name, &side.size, &side.date, &side.time, &side.attr})
    out.text(*text);
  out.value(side.timeKey);
}

// Packs the five marks into bits 0 to 4, so sizes differing with the right side newer gives 1|4 =
// 5. marksOf must unpack them in the same order.
std::uint8_t markBits(const RowMarks &m) {
  return static_cast<std::uint8_t>(m.sizesDiffer | m.leftNewer << 1 | m.rightNewer << 2 | m.datesDiffer << 3 |
                                   m.timesDiffer << 4);
}

RowMarks marksOf(std::uint8_t bits) {
  return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0, (bits & 16) != 0};
}

// The format's texts in one fixed order, for both ends.
template <typename Format> auto formatTexts(Format &f) {
  return std::array{&f.datePattern,        &f.timePattern,     &f.dateSeparator,  &f.timeSeparator,
                    &f.thousandsSeparator, &f.decimalSeparator, &f.shortDateFormat, &f.longTimeFormat,
                    &f.amText,             &f.pmText};
}

template <typename Source> auto sourceTexts(Source &s) {
  return std::array{&s.filespecText, &s.excludeText, &s.filterText, &s.sortText,
                    &s.leftRoot,     &s.rightRoot,   &s.leftTotals, &s.rightTotals};
}

template <typename Colours> auto colourValues(Colours &c) {
  return std::array{&c.sizeF, &c.sizeB, &c.newerF, &c.newerB, &c.olderF, &c.olderB};
}

template <typename Moment> auto momentValues(Moment &t) {
  return std::array{&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second};
}

} // namespace

Result<void> sendListingOrder(int fd, const ListingOrder &order) {
  Sender out(fd);
  const PrintListingInput &in = order.input;
  out.bytes(kMagic, sizeof kMagic - 1);
  out.text(order.path);
  out.flag(order.landscape);
  out.flag(order.quiet);
  for (const std::string *text : formatTexts(in.format))
    out.text(*text);
  out.flag(in.format.sizeInKB);
  for (const std::string *text : sourceTexts(in))
    out.text(*text);
  for (const int *part : momentValues(in.now))
    out.value(*part);
  for (const std::uint32_t *colour : colourValues(in.colours))
    out.value(*colour);
  out.flag(in.colour);
  out.flag(in.ownPdfWriter);

  GridReportRows rows(*in.grid, in.format);
  ReportRow row;
  // No more rows are produced after the first write error.
  while (out.error() == 0 && rows.next(row)) {
    out.value(kRowMark);
    sendSide(out, row.left);
    sendSide(out, row.right);
    out.value(markBits(row.marks));
  }
  out.value(kEndMark);
  out.flush();
  if (out.error() != 0)
    return Error::fromErrno(out.error());
  return {};
}

// Returns at once while buffered bytes remain; otherwise one read refills the buffer from its
// start. End of input and errors both give false, and only an error sets readError_.
bool ListingOrderReader::fill() {
  if (at_ < end_)
    return true;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      readError_ = errno;
    at_ = 0;
    end_ = n > 0 ? static_cast<std::size_t>(n) : 0;
    return n > 0;
  }
}

bool ListingOrderReader::take(void *to, std::size_t n) {
  char *p = static_cast<char *>(to);
  while (n > 0) {
    if (!fill())
      return false;
    const std::size_t part = std::min(n, end_ - at_);
    std::memcpy(p, buffer_.data() + at_, part);
    at_ += part;
    p += part;
    n -= part;
  }
  return true;
}

// Sizes the string to the sent length before reading, so a stream cut short leaves it partly
// filled and returns false.
bool ListingOrderReader::takeText(std::string &out) {
  std::uint32_t size = 0;
  if (!take(&size, sizeof size))
    return false;
  out.resize(size);
  return take(out.data(), size);
}

bool ListingOrderReader::takeSide(ReportSide &out) {
  std::uint8_t present = 0;
  if (!take(&present, 1))
    return false;
  out.present = present != 0;
  for (std::string *text : {&out.name, &out.size, &out.date, &out.time, &out.attr})
    if (!takeText(*text))
      return false;
  return take(&out.timeKey, sizeof out.timeKey);
}

Result<ListingOrder> ListingOrderReader::readOrder() {
  ListingOrder order;
  PrintListingInput &in = order.input;
  char magic[sizeof kMagic - 1];
  auto flag = [this](bool &b) {
    std::uint8_t v = 0;
    const bool read = take(&v, 1);
    b = v != 0;
    return read;
  };
  // A wrong magic fails the whole read; each && stops the chain at the first field that fails.
  bool read = take(magic, sizeof magic) && std::memcmp(magic, kMagic, sizeof magic) == 0;
  read = read && takeText(order.path) && flag(order.landscape) && flag(order.quiet);
  for (std::string *text : formatTexts(in.format))
    read = read && takeText(*text);
  read = read && flag(in.format.sizeInKB);
  for (std::string *text : sourceTexts(in))
    read = read && takeText(*text);
  for (int *part : momentValues(in.now))
    read = read && take(part, sizeof *part);
  for (std::uint32_t *colour : colourValues(in.colours))
    read = read && take(colour, sizeof *colour);
  read = read && flag(in.colour) && flag(in.ownPdfWriter);
  if (!read)
    return readError_ != 0 ? Error::fromErrno(readError_) : Error(Errc::NotReadable);
  // The rows point at this reader, so the printing's next calls continue in the stream right after
  // the settings.
  in.rows = this;
  return order;
}

bool ListingOrderReader::next(ReportRow &out) {
  char mark = 0;
  // After the end mark, every call returns false without reading.
  if (complete_ || !take(&mark, 1))
    return false;
  if (mark == kEndMark) {
    complete_ = true;
    return false;
  }
  std::uint8_t bits = 0;
  // A byte other than R or E, or a short row, stops the rows without completing them, so ended
  // reports a failure.
  if (mark != kRowMark || !takeSide(out.left) || !takeSide(out.right) || !take(&bits, 1))
    return false;
  out.marks = marksOf(bits);
  return true;
}

Result<void> ListingOrderReader::ended() const {
  if (complete_)
    return {};
  // A clean end of input before the end mark is reported as EPIPE.
  return Error::fromErrno(readError_ != 0 ? readError_ : EPIPE);
}

} // namespace brisvane
