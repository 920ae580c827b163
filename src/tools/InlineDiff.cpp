/*
 * Finds the differing bytes of two paired lines: both are cut into word pieces, each piece gets an
 * id from its key (lower-cased under IgnoreCase), and FindEditScript aligns the two id lists under
 * a step limit. Neighbouring change blocks are merged into runs; a run present on both sides is
 * narrowed by trimming common leading and trailing characters, and a one-sided run is marked
 * whole. Without an alignment the whole lines are trimmed instead, and marks on lines that share
 * too little are dropped.
 */
#include "tools/InlineDiff.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

#include "tools/DiffBlocks.h"
#include "tools/LocaleLowerCase.h"
#include "tools/MyersDiff.h"

namespace brisvane {

namespace {

// Past this many words a side, or search iterations, the whole differing
// middle of the lines is marked: painting must stay quick on any line.
constexpr std::size_t kMaxWords = 4000;
// The progress callback counts its calls: the 401st returns false and the search gives up.
constexpr int kMaxSteps = 400;
// Lines that keep less than this share of their characters are unrelated:
// marking nearly all of both would only hide what little they share.
constexpr double kLeastShared = 1.0 / 3.0;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isWordByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Bytes of 0x80 and above count as word bytes, so a UTF-8 character stays inside its word;
  // OR-ing 0x20 folds A-Z onto a-z, e.g. 'Q' 0x51 becomes 'q' 0x71.
  return u >= 0x80 || u == '_' || (u >= '0' && u <= '9') || ((u | 0x20) >= 'a' && (u | 0x20) <= 'z');
}

struct Piece {
  std::uint32_t Begin, End;
};

// Words, single other characters and runs of blanks.
std::vector<Piece> words(std::string_view line, bool dropBlanks) {
  std::vector<Piece> out;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t j = i + 1;
    if (isBlank(line[i]))
      while (j < line.size() && isBlank(line[j]))
        ++j;
    else if (isWordByte(line[i]))
      while (j < line.size() && isWordByte(line[j]))
        ++j;
    // A dropped blank run still advances i: "a  =b" gives the pieces a, blanks, = and b, or three
    // pieces without the blanks.
    if (!(dropBlanks && isBlank(line[i])))
      out.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)});
    i = j;
  }
  return out;
}

// Characters (whole UTF-8 sequences) of line[begin, end).
std::vector<Piece> characters(std::string_view line, std::uint32_t begin, std::uint32_t end, bool dropBlanks) {
  std::vector<Piece> out;
  for (std::uint32_t i = begin; i < end;) {
    std::uint32_t j = i + 1;
    // A lead byte of 0xC0 or more takes its continuation bytes up to end; any other byte, a stray
    // continuation byte included, is one piece.
    if (static_cast<unsigned char>(line[i]) >= 0xC0)
      while (j < end && (static_cast<unsigned char>(line[j]) & 0xC0) == 0x80)
        ++j;
    if (!(dropBlanks && isBlank(line[i])))
      out.push_back({i, j});
    i = j;
  }
  return out;
}

class Comparer {
public:
  explicit Comparer(LineOptions options) : options_(options) {
    if (options.IgnoreCase)
      lower_.emplace();
  }

  std::string key(std::string_view text) const {
    std::string out;
    if (lower_)
      lower_->Append(text, out);
    else
      out.assign(text);
    return out;
  }
  bool same(std::string_view x, std::string_view y) const { return x == y || (lower_ && key(x) == key(y)); }

  // Marks what differs between left[lb, le) and right[rb, re) after their
  // common characters at start and end are taken off.
  void trimmed(std::string_view left, Piece l, std::string_view right, Piece r, InlineChanges &out) const {
    const std::vector<Piece> cl = characters(left, l.Begin, l.End, options_.IgnoreBlanks);
    const std::vector<Piece> cr = characters(right, r.Begin, r.End, options_.IgnoreBlanks);
    const auto text = [](std::string_view line, Piece p) { return line.substr(p.Begin, p.End - p.Begin); };
    std::size_t head = 0;
    while (head < cl.size() && head < cr.size() && same(text(left, cl[head]), text(right, cr[head])))
      ++head;
    std::size_t tail = 0;
    // Tail stops at the characters head already took, so the two never cross: "line1" against
    // "line2" gives head 4, tail 0 and marks only "1" and "2".
    while (tail < cl.size() - head && tail < cr.size() - head &&
           same(text(left, cl[cl.size() - 1 - tail]), text(right, cr[cr.size() - 1 - tail])))
      ++tail;
    mark(cl, head, cl.size() - tail, out.Left);
    mark(cr, head, cr.size() - tail, out.Right);
  }

  // Characters [from, to) of `pieces`, joined where they touch.
  static void mark(const std::vector<Piece> &pieces, std::size_t from, std::size_t to, std::vector<ByteRange> &out) {
    for (std::size_t i = from; i < to; ++i) {
      // out holds earlier runs too, so a range starting where the last one ended extends it; under
      // IgnoreBlanks a dropped blank leaves a gap that starts a new range.
      if (!out.empty() && out.back().End == pieces[i].Begin)
        out.back().End = pieces[i].End;
      else
        out.push_back({pieces[i].Begin, pieces[i].End});
    }
  }

private:
  LineOptions options_;
  std::optional<LocaleLowerCase> lower_;
};

std::size_t nonBlank(std::string_view text) {
  std::size_t n = 0;
  for (char c : text)
    n += !isBlank(c);
  return n;
}

bool unrelated(std::string_view left, const std::vector<ByteRange> &l, std::string_view right,
               const std::vector<ByteRange> &r) {
  const auto kept = [](std::string_view line, const std::vector<ByteRange> &marked) {
    std::size_t n = nonBlank(line);
    for (const ByteRange &m : marked)
      n -= nonBlank(line.substr(m.Begin, m.End - m.Begin));
    return n;
  };
  const std::size_t longest = std::max(nonBlank(left), nonBlank(right));
  // Counts are non-blank bytes: 9 and 12 on the two sides with 3 and 5 left unmarked give a
  // minimum of 3, below 12/3 = 4, so the lines are unrelated.
  return static_cast<double>(std::min(kept(left, l), kept(right, r))) < kLeastShared * static_cast<double>(longest);
}

} // namespace

InlineChanges DiffInsideLine(std::string_view left, std::string_view right, LineOptions options) {
  InlineChanges out;
  std::string normalLeft, normalRight;
  NormalizeLine(left, options, normalLeft);
  NormalizeLine(right, options, normalRight);
  // Lines that are equal once blanks or case are set aside get no marks at all.
  if (normalLeft == normalRight)
    return out;

  const Comparer comparer(options);
  const std::vector<Piece> wl = words(left, options.IgnoreBlanks), wr = words(right, options.IgnoreBlanks);
  const Piece wholeLeft{0, static_cast<std::uint32_t>(left.size())};
  const Piece wholeRight{0, static_cast<std::uint32_t>(right.size())};
  std::vector<ChangeRecord> records;
  bool found = false;
  // An empty word list, such as an all-blank line under IgnoreBlanks, or more than kMaxWords on a
  // side skips the word alignment.
  if (!wl.empty() && !wr.empty() && wl.size() <= kMaxWords && wr.size() <= kMaxWords) {
    // Shared by both lines, so equal keys get equal ids, numbered in order of first appearance.
    std::unordered_map<std::string, std::uint32_t> classes;
    const auto ids = [&](std::string_view line, const std::vector<Piece> &pieces) {
      std::vector<std::uint32_t> v;
      v.reserve(pieces.size());
      for (const Piece &p : pieces)
        v.push_back(classes
                        .try_emplace(comparer.key(line.substr(p.Begin, p.End - p.Begin)),
                                     static_cast<std::uint32_t>(classes.size()))
                        .first->second);
      return v;
    };
    const std::vector<std::uint32_t> a = ids(left, wl), b = ids(right, wr);
    ChangeRecordBuilder builder(records);
    int steps = 0;
    found = static_cast<bool>(FindEditScript(a, b, builder, [&] { return ++steps <= kMaxSteps; }));
    if (found)
      builder.Finish();
  }
  if (!found) {
    comparer.trimmed(left, wholeLeft, right, wholeRight, out);
    return unrelated(left, out.Left, right, out.Right) ? InlineChanges() : out;
  }

  // Neighbouring blocks make one run of differing words on each side.
  std::vector<DiffBlock> runs;
  for (const DiffBlock &k : BlocksOf(records)) {
    // A block ending where the next starts on both sides joins it: deleting word 2 (A=2, B=2,
    // BCount=0) then adding at A=3, B=2 gives one run with ACount and BCount 1.
    if (!runs.empty() && runs.back().A + runs.back().ACount == k.A && runs.back().B + runs.back().BCount == k.B) {
      runs.back().ACount += k.ACount;
      runs.back().BCount += k.BCount;
    } else {
      runs.push_back(k);
    }
  }
  for (const DiffBlock &k : runs) {
    // A run spans from its first word's start to its last word's end; an empty side gets {0, 0},
    // which only a one-sided run has and which is never marked.
    const Piece l = k.ACount ? Piece{wl[k.A].Begin, wl[k.A + k.ACount - 1].End} : Piece{0, 0};
    const Piece r = k.BCount ? Piece{wr[k.B].Begin, wr[k.B + k.BCount - 1].End} : Piece{0, 0};
    if (k.ACount && k.BCount) {
      comparer.trimmed(left, l, right, r, out);
    } else if (k.ACount) {
      const std::vector<Piece> c = characters(left, l.Begin, l.End, options.IgnoreBlanks);
      Comparer::mark(c, 0, c.size(), out.Left);
    } else {
      const std::vector<Piece> c = characters(right, r.Begin, r.End, options.IgnoreBlanks);
      Comparer::mark(c, 0, c.size(), out.Right);
    }
  }
  if (unrelated(left, out.Left, right, out.Right))
    return {};
  return out;
}

} // namespace brisvane
