/*
 * Gives each row a dense integer rank for texts that are costly to make or compare, so the sort
 * compares ranks instead of texts. rankTexts is the common step: it sorts texts case-folded and
 * numbers the distinct ones from 1. timeTextRanks formats each distinct day and each distinct
 * second of the day only once and combines their ranks, falling back to whole texts when day texts
 * could mislead. extensionRanks folds each extension once and ranks only the distinct ones.
 */
#include "engine/TextRanks.h"

#include <algorithm>
#include <unordered_map>

#include "engine/TextRules.h"

namespace brisvane {

namespace {

// Packs the first 8 folded bytes into one integer, the first byte highest, with 0 for bytes past
// the end. Comparing keys as integers therefore orders like compareFolded over those 8 bytes. For
// example, "Ab" gives 0x6162000000000000.
std::uint64_t foldedPrefix(std::string_view s) {
  std::uint64_t k = 0;
  for (std::size_t i = 0; i < 8; ++i)
    k = (k << 8) | (i < s.size() ? foldLower(static_cast<unsigned char>(s[i])) : 0);
  return k;
}

constexpr int kSecondsPerDay = 86400;

} // namespace

// Sorts by the packed prefix and falls back to the full folded comparison only on equal prefixes.
// It then walks the sorted order and raises the rank whenever a neighbour differs. For example,
// {"b", "A", "a"} gives {2, 1, 1}. Ranks start at 1, so 0 stays free for rows without text.
std::vector<std::uint32_t> rankTexts(const std::vector<std::string> &texts) {
  struct Prefixed {
    std::uint64_t prefix;
    std::uint32_t index;
  };
  std::vector<Prefixed> order(texts.size());
  for (std::uint32_t i = 0; i < order.size(); ++i)
    order[i] = {foldedPrefix(texts[i]), i};
  std::sort(order.begin(), order.end(), [&](const Prefixed &a, const Prefixed &b) {
    if (a.prefix != b.prefix)
      return a.prefix < b.prefix;
    return compareFolded(texts[a.index], texts[b.index]) < 0;
  });
  std::vector<std::uint32_t> ranks(texts.size());
  std::uint32_t rank = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i == 0 || order[i - 1].prefix != order[i].prefix ||
        compareFolded(texts[order[i - 1].index], texts[order[i].index]) != 0)
      ++rank;
    ranks[order[i].index] = rank;
  }
  return ranks;
}

// The code reads a time as day * 1000000 + HHMMSS; the day part is looked up by day and the second
// of the day is worked out from its HH, MM and SS digits.
std::vector<std::uint64_t> timeTextRanks(const ComparisonGrid &grid, int side, const CellFormatter &cells) {
  const auto &rows = grid.rows();
  const DisplayFormat &format = cells.format();
  const DateTimePattern datePattern(format.shortDateFormat, format);
  const DateTimePattern timePattern(format.longTimeFormat, format);

  // The text is the day's text, then " " and the time of day's text unless
  // it is midnight. Days and times of day are few, so each is formatted and
  // ranked once; the pair of ranks orders like the whole text as long as no
  // day text is a prefix of another one.
  std::vector<std::int64_t> days;
  // Marks which seconds of the day occur, so only those are formatted and ranked.
  std::vector<char> todSeen(kSecondsPerDay, 0);
  for (const GridRow &row : rows)
    if (const FileRecord *f = grid.file(row, side)) {
      days.push_back(f->time / 1000000);
      // For example, HHMMSS 123456 gives 12*3600 + 34*60 + 56 = 45296.
      todSeen[static_cast<std::size_t>(f->time % 1000000 / 10000 * 3600 + f->time % 10000 / 100 * 60 + f->time % 100)] = 1;
    }
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());

  std::vector<std::string> dayTexts(days.size());
  for (std::size_t i = 0; i < days.size(); ++i)
    dayTexts[i] = datePattern.format(LocalDateTime::fromKey(days[i] * 1000000));
  std::vector<std::uint32_t> dayRank = rankTexts(dayTexts);

  bool prefixFree = true;
  {
    std::vector<std::uint32_t> byRank(days.size());
    for (std::uint32_t i = 0; i < byRank.size(); ++i)
      byRank[i] = i;
    std::sort(byRank.begin(), byRank.end(), [&](auto a, auto b) { return dayRank[a] < dayRank[b]; });
    // A text that is a prefix of others sorts just before every text that starts with it, so
    // comparing neighbours in rank order is enough. Equal lengths are skipped, since equal texts
    // share a rank.
    for (std::size_t i = 1; i < byRank.size() && prefixFree; ++i) {
      const std::string &a = dayTexts[byRank[i - 1]], &b = dayTexts[byRank[i]];
      if (a.size() != b.size() && equalFolded(std::string_view(b).substr(0, a.size()), a))
        prefixFree = false;
    }
  }

  std::vector<std::uint64_t> ranks(rows.size(), 0);
  if (!prefixFree) { // rare formats: rank the whole texts
    std::vector<std::string> texts;
    std::vector<std::size_t> owner;
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (const FileRecord *f = grid.file(rows[r], side)) {
        texts.push_back(cells.timeText(f->time));
        owner.push_back(r);
      }
    const std::vector<std::uint32_t> textRank = rankTexts(texts);
    for (std::size_t i = 0; i < owner.size(); ++i)
      ranks[owner[i]] = textRank[i];
    return ranks;
  }

  std::vector<std::string> todTexts;
  std::vector<int> todOf;
  for (int s = 1; s < kSecondsPerDay; ++s) // midnight has no time text
    if (todSeen[static_cast<std::size_t>(s)]) {
      todTexts.push_back(timePattern.format(LocalDateTime{2000, 1, 1, s / 3600, s / 60 % 60, s % 60}));
      todOf.push_back(s);
    }
  const std::vector<std::uint32_t> todTextRank = rankTexts(todTexts);
  // Midnight keeps 0 and the other seconds get their text ranks from 1 upwards, so todSpan = k + 1
  // covers every time rank within one day.
  std::vector<std::uint32_t> todRank(kSecondsPerDay, 0); // midnight: 0, before any " ..." text
  for (std::size_t i = 0; i < todOf.size(); ++i)
    todRank[static_cast<std::size_t>(todOf[i])] = todTextRank[i];
  const std::uint64_t todSpan = todTexts.size() + 1;

  for (std::size_t r = 0; r < rows.size(); ++r)
    if (const FileRecord *f = grid.file(rows[r], side)) {
      const std::size_t d = static_cast<std::size_t>(
          std::lower_bound(days.begin(), days.end(), f->time / 1000000) - days.begin());
      const std::int64_t t = f->time % 1000000;
      const int tod = static_cast<int>(t / 10000 * 3600 + t % 10000 / 100 * 60 + t % 100);
      // The day rank outweighs every time rank, because todRank is always below todSpan. For
      // example, todSpan 3, dayRank 2 and todRank 1 give 2*3 + 1 + 1 = 8. The result is never 0,
      // and rows without a file keep 0.
      ranks[r] = dayRank[d] * todSpan + todRank[static_cast<std::size_t>(tod)] + 1;
    }
  return ranks;
}

std::vector<std::uint32_t> extensionRanks(const ComparisonGrid &grid, int side) {
  const auto &rows = grid.rows();
  std::unordered_map<std::string, std::uint32_t> idOf; // folded extension -> distinct id
  std::vector<std::string> distinct;
  // UINT32_MAX marks rows that have no file or no extension; they keep rank 0.
  std::vector<std::uint32_t> idOfRow(rows.size(), UINT32_MAX);
  std::string folded;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const FileRecord *f = grid.file(rows[r], side);
    if (!f || f->extension().empty())
      continue;
    folded = toLowerAscii(f->extension());
    // Each folded extension gets the next id the first time it is seen, so rankTexts sorts only
    // the distinct ones.
    auto [it, added] = idOf.try_emplace(folded, static_cast<std::uint32_t>(distinct.size()));
    if (added)
      distinct.push_back(folded);
    idOfRow[r] = it->second;
  }
  const std::vector<std::uint32_t> rankOfId = rankTexts(distinct);
  std::vector<std::uint32_t> ranks(rows.size(), 0);
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (idOfRow[r] != UINT32_MAX)
      ranks[r] = rankOfId[idOfRow[r]];
  return ranks;
}

} // namespace brisvane
