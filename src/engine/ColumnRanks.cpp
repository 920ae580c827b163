#include "engine/ColumnRanks.h"

#include <algorithm>
#include <unordered_map>

#include "engine/FileAttributes.h"
#include "engine/GridLayout.h"
#include "engine/TextRules.h"

namespace brisvane {

namespace {

constexpr int kSecondsPerDay = 86400;

// Folded bytes [from, from + 8) as a big-endian number: orders like the
// folded text wherever two texts differ there.
std::uint64_t foldedBytes(std::string_view s, std::size_t from) {
  std::uint64_t k = 0;
  for (std::size_t i = from; i < from + 8; ++i)
    k = (k << 8) | (i < s.size() ? foldLower(static_cast<unsigned char>(s[i])) : 0);
  return k;
}

int secondOfDay(std::int64_t timeKey) {
  const std::int64_t t = timeKey % 1000000;
  return static_cast<int>(t / 10000 * 3600 + t % 10000 / 100 * 60 + t % 100);
}

// Ranks of a value per row: the distinct values of the side's files are
// turned into texts once each, ranked, and looked up for every row.
// `out` first holds each row's distinct value, then its rank.
template <typename Value, typename ValueOf, typename TextOf>
void ranksOfDistinct(const ComparisonGrid &grid, Side side, RowSubset subset, RowRanks &out, ValueOf valueOf,
                     TextOf textOf) {
  const auto &rows = grid.rows();
  constexpr std::uint64_t kNoFile = ~std::uint64_t{0};
  std::unordered_map<Value, std::uint32_t> idOf;
  std::vector<std::string> texts;
  for (std::uint32_t r : subset)
    if (const FileRecord *f = grid.file(rows[r], side)) {
      auto [it, added] = idOf.try_emplace(valueOf(*f), static_cast<std::uint32_t>(texts.size()));
      if (added)
        texts.push_back(textOf(*f));
      out[r] = it->second;
    } else {
      out[r] = kNoFile;
    }
  const std::vector<std::uint32_t> rank = rankTexts(std::vector<std::string_view>(texts.begin(), texts.end()));
  for (std::uint32_t r : subset)
    out[r] = out[r] == kNoFile ? 0 : rank[out[r]];
}

// Ranks of a text that each file holds itself (names): one sort of all.
template <typename TextOf>
void ranksOfOwnText(const ComparisonGrid &grid, Side side, RowSubset subset, RowRanks &out, TextOf textOf) {
  const auto &rows = grid.rows();
  std::vector<std::string_view, LargeAllocator<std::string_view>> texts(subset.size());
  for (std::size_t i = 0; i < subset.size(); ++i)
    if (const FileRecord *f = grid.file(rows[subset[i]], side))
      texts[i] = textOf(*f);
  const std::vector<std::uint32_t> rank = rankTexts(texts);
  for (std::size_t i = 0; i < subset.size(); ++i)
    out[subset[i]] = rank[i];
}

// Relative names: within one type the table's group numbers already follow
// the folded names, so only the few root files (type 1) need merging into
// the subfolder files (type 2) by comparing names.
void nameRanks(const ComparisonGrid &grid, Side side, RowSubset subset, RowRanks &out) {
  const auto &rows = grid.rows();
  std::vector<std::uint32_t> groups[2]; // distinct groups of type 1 and type 2
  std::vector<const FileRecord *> sample;  // one record per group, by group number
  if (const FileTable *table = grid.table(); table && !table->empty())
    sample.assign(table->records().back().group + 1, nullptr);
  for (std::uint32_t r : subset)
    if (const FileRecord *f = grid.file(rows[r], side))
      if (!sample[f->group]) {
        sample[f->group] = f;
        groups[f->type - 1].push_back(f->group);
      }
  for (auto &g : groups)
    std::sort(g.begin(), g.end());
  std::vector<std::uint32_t> rankOfGroup(sample.size(), 0);
  std::uint32_t rank = 0;
  std::size_t i = 0, j = 0;
  while (i < groups[0].size() || j < groups[1].size()) {
    const bool takeRoot = j == groups[1].size() ||
                          (i < groups[0].size() &&
                           compareFolded(sample[groups[0][i]]->fileName(), sample[groups[1][j]]->fileName()) < 0);
    rankOfGroup[takeRoot ? groups[0][i++] : groups[1][j++]] = ++rank;
  }
  for (std::uint32_t r : subset) {
    const FileRecord *f = grid.file(rows[r], side);
    out[r] = f ? rankOfGroup[f->group] : 0;
  }
}

// The "c" text is the day's text, then " " and the time of day's text
// unless it is midnight. Days and times of day are few, so each is
// formatted and ranked once; the pair of ranks orders like the whole text
// as long as no day text is a proper prefix of another.
void timeTextRanks(const ComparisonGrid &grid, Side side, const CellFormatter &cells, RowSubset subset,
                   RowRanks &out) {
  const auto &rows = grid.rows();
  const DisplayFormat &format = cells.format();
  const DateTimePattern datePattern(format.shortDateFormat, format);
  const DateTimePattern timePattern(format.longTimeFormat, format);

  // One pass gives each row its day (as an index into the few distinct
  // days) and second of the day, kept in `out` until the ranks replace them.
  constexpr int kTodBits = 17; // seconds of a day
  constexpr std::uint64_t kNoFile = ~std::uint64_t{0};
  std::unordered_map<std::int64_t, std::uint32_t> dayIndex;
  std::vector<std::int64_t> days;
  std::vector<char> todSeen(kSecondsPerDay, 0);
  for (std::uint32_t r : subset)
    if (const FileRecord *f = grid.file(rows[r], side)) {
      const std::int64_t day = f->time / 1000000;
      auto [it, added] = dayIndex.try_emplace(day, static_cast<std::uint32_t>(days.size()));
      if (added)
        days.push_back(day);
      const auto tod = static_cast<std::uint32_t>(secondOfDay(f->time));
      out[r] = (std::uint64_t{it->second} << kTodBits) | tod;
      todSeen[tod] = 1;
    } else {
      out[r] = kNoFile;
    }
  std::vector<std::string> dayTexts(days.size());
  for (std::size_t i = 0; i < days.size(); ++i)
    dayTexts[i] = datePattern.format(LocalDateTime::fromKey(days[i] * 1000000));
  const std::vector<std::string_view> dayViews(dayTexts.begin(), dayTexts.end());
  const std::vector<std::uint32_t> dayRank = rankTexts(dayViews);

  std::vector<std::string_view> byRank(dayViews);
  std::sort(byRank.begin(), byRank.end(), [](std::string_view a, std::string_view b) { return compareFolded(a, b) < 0; });
  bool prefixFree = true;
  for (std::size_t i = 1; i < byRank.size() && prefixFree; ++i)
    if (byRank[i - 1].size() < byRank[i].size() && equalFolded(byRank[i].substr(0, byRank[i - 1].size()), byRank[i - 1]))
      prefixFree = false;
  if (!prefixFree) {
    ranksOfDistinct<std::int64_t>(
        grid, side, subset, out, [](const FileRecord &f) { return f.time; },
        [&](const FileRecord &f) { return cells.timeText(f.time); });
    return;
  }

  std::vector<std::string> todTexts;
  std::vector<int> todOf;
  for (int s = 1; s < kSecondsPerDay; ++s) // midnight has no time text
    if (todSeen[static_cast<std::size_t>(s)]) {
      todTexts.push_back(timePattern.format(LocalDateTime{2000, 1, 1, s / 3600, s / 60 % 60, s % 60}));
      todOf.push_back(s);
    }
  const std::vector<std::uint32_t> todTextRank = rankTexts(std::vector<std::string_view>(todTexts.begin(), todTexts.end()));
  std::vector<std::uint64_t> todRank(kSecondsPerDay, 0); // midnight sorts before any " ..." text
  for (std::size_t i = 0; i < todOf.size(); ++i)
    todRank[static_cast<std::size_t>(todOf[i])] = todTextRank[i] + 1;
  const std::uint64_t todSpan = todTexts.size() + 2;

  constexpr std::uint64_t kTodMask = (std::uint64_t{1} << kTodBits) - 1;
  for (std::uint32_t r : subset)
    if (out[r] != kNoFile)
      out[r] = dayRank[out[r] >> kTodBits] * todSpan + todRank[out[r] & kTodMask];
    else
      out[r] = 0;
}

} // namespace

std::vector<std::uint32_t> rankTexts(std::span<const std::string_view> texts) {
  // The first sixteen folded bytes settle most comparisons; only texts
  // that share them are compared in full.
  struct Prefixed {
    std::uint64_t head, next;
    std::uint32_t index;
  };
  std::vector<Prefixed, LargeAllocator<Prefixed>> order;
  order.reserve(texts.size());
  for (std::uint32_t i = 0; i < texts.size(); ++i)
    if (!texts[i].empty())
      order.push_back({foldedBytes(texts[i], 0), foldedBytes(texts[i], 8), i});
  auto sameHead = [](const Prefixed &a, const Prefixed &b) { return a.head == b.head && a.next == b.next; };
  std::sort(order.begin(), order.end(), [&](const Prefixed &a, const Prefixed &b) {
    if (a.head != b.head)
      return a.head < b.head;
    if (a.next != b.next)
      return a.next < b.next;
    // Equal heads: a text shorter than 16 bytes ended inside them (names
    // hold no NUL bytes), so the two texts are equal.
    const std::string_view ta = texts[a.index], tb = texts[b.index];
    if (ta.size() < 16 || tb.size() < 16)
      return false;
    return compareFolded(ta.substr(16), tb.substr(16)) < 0;
  });
  std::vector<std::uint32_t> ranks(texts.size(), 0);
  std::uint32_t rank = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i == 0 || !sameHead(order[i - 1], order[i]) ||
        compareFolded(texts[order[i - 1].index], texts[order[i].index]) != 0)
      ++rank;
    ranks[order[i].index] = rank;
  }
  return ranks;
}

void columnRanks(const ComparisonGrid &grid, int column, const CellFormatter &cells, RowSubset only,
                 RowRanks &ranks) {
  const auto &rows = grid.rows();
  if (ranks.size() < rows.size())
    ranks.resize(rows.size());
  RowList all;
  if (only.empty()) {
    all.resize(rows.size());
    for (std::uint32_t r = 0; r < all.size(); ++r)
      all[r] = r;
  }
  RowSubset subset = only.empty() ? all : only;
  switch (column) {
  case col::LeftCheck:
  case col::RightCheck:
  case col::Divider:
    for (std::uint32_t r : subset)
      ranks[r] = 0; // always empty
    return;
  case col::BuildNumber:
    for (std::uint32_t r : subset)
      ranks[r] = rows[r].buildNumber;
    return;
  case col::SyncLeftToRight:
  case col::SyncRightToLeft:
    for (std::uint32_t r : subset)
      ranks[r] = column == col::SyncLeftToRight ? rows[r].syncLeftToRight : rows[r].syncRightToLeft;
    return;
  default:
    break;
  }
  const Side side = col::sideOf(column);
  const DisplayFormat &format = cells.format();
  // Numeric keys are 0 for rows without a file on the side.
  auto numeric = [&](auto valueOf) {
    for (std::uint32_t r : subset) {
      const FileRecord *f = grid.file(rows[r], side);
      ranks[r] = f ? valueOf(*f) : 0;
    }
  };
  switch (col::leftKind(column)) {
  case col::LeftName: nameRanks(grid, side, subset, ranks); return;
  case col::LeftBaseName:
    ranksOfOwnText(grid, side, subset, ranks, [](const FileRecord &f) { return f.baseName(); });
    return;
  case col::LeftExt: // few distinct values: rank each folded extension once
    ranksOfDistinct<std::string>(
        grid, side, subset, ranks, [](const FileRecord &f) { return toLowerAscii(f.extension()); },
        [](const FileRecord &f) { return std::string(f.extension()); });
    return;
  case col::LeftSize:
    ranksOfDistinct<std::int64_t>(
        grid, side, subset, ranks, [](const FileRecord &f) { return f.size; },
        [&](const FileRecord &f) { return formatSize(f.size, format); });
    return;
  case col::LeftDate:
  case col::LeftTime: {
    const bool date = col::leftKind(column) == col::LeftDate;
    ranksOfDistinct<std::int64_t>(
        grid, side, subset, ranks, [](const FileRecord &f) { return f.time; },
        [&](const FileRecord &f) {
          DateTimeTexts t = cells.dateTimeTexts(f.time);
          return date ? t.date : t.time;
        });
    return;
  }
  case col::LeftAttr:
    ranksOfDistinct<std::uint8_t>(
        grid, side, subset, ranks, [](const FileRecord &f) { return f.attr; },
        [](const FileRecord &f) { return attributeLetters(f.attr); });
    return;
  case col::LeftPathKey: numeric([](const FileRecord &f) { return std::uint64_t(f.group) + 1; }); return;
  case col::LeftTimeKey: numeric([](const FileRecord &f) { return std::uint64_t(f.time) + 1; }); return;
  case col::LeftSizeKey: numeric([](const FileRecord &f) { return std::uint64_t(f.size) + 1; }); return;
  case col::LeftTimeText: timeTextRanks(grid, side, cells, subset, ranks); return;
  default:
    for (std::uint32_t r : subset)
      ranks[r] = 0;
    return;
  }
}

RowRanks columnRanks(const ComparisonGrid &grid, int column, const CellFormatter &cells) {
  RowRanks ranks(grid.rows().size(), 0);
  columnRanks(grid, column, cells, {}, ranks);
  return ranks;
}

} // namespace brisvane
