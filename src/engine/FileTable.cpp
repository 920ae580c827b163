#include "engine/FileTable.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "engine/TextRules.h"

namespace brisvane {

std::string_view FileRecord::extension() const {
  const std::string_view base = baseName();
  const auto dot = base.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : base.substr(dot);
}

const char *NameArena::store(std::string_view folder, std::string_view name) {
  const std::size_t n = folder.size() + name.size();
  if (n > kBlockSize) {
    // A giant path gets a block of its own, kept before the block being filled.
    Block block(static_cast<char *>(allocateLarge(n)), n);
    char *p = block.bytes;
    blocks_.insert(blocks_.empty() ? blocks_.end() : blocks_.end() - 1, std::move(block));
    std::memcpy(p, folder.data(), folder.size());
    std::memcpy(p + folder.size(), name.data(), name.size());
    return p;
  }
  if (kBlockSize - used_ < n) {
    // Every byte is written before use. A first block may hold the few names
    // of a small folder: it stays in small pages.
    blocks_.emplace_back(static_cast<char *>(allocateLarge(kBlockSize, !blocks_.empty())), kBlockSize);
    used_ = 0;
  }
  char *p = blocks_.back().bytes + used_;
  std::memcpy(p, folder.data(), folder.size());
  std::memcpy(p + folder.size(), name.data(), name.size());
  used_ += n;
  return p;
}

void NameArena::trim() noexcept {
  if (!blocks_.empty() && used_ < kBlockSize)
    releasePages(blocks_.back().bytes + used_, kBlockSize - used_);
}

RecordChunks::RecordChunks(RecordChunks &&other) noexcept
    : blocks_(std::move(other.blocks_)), size_(std::exchange(other.size_, 0)) {
  other.blocks_.clear();
}

RecordChunks &RecordChunks::operator=(RecordChunks &&other) noexcept {
  if (this != &other) {
    clear();
    blocks_ = std::move(other.blocks_);
    size_ = std::exchange(other.size_, 0);
    other.blocks_.clear();
  }
  return *this;
}

void RecordChunks::push_back(const FileRecord &record) {
  if (size_ % kBlock == 0) {
    if (blocks_.size() == blocks_.capacity())
      blocks_.reserve(std::max<std::size_t>(16, blocks_.size() * 2));
    // Raw storage: each slot is written once, by the record it receives; a
    // first block, perhaps of a few records, stays in small pages.
    blocks_.push_back(static_cast<FileRecord *>(allocateLarge(kBlockBytes, !blocks_.empty())));
  }
  std::construct_at(&blocks_[size_ / kBlock][size_ % kBlock], record);
  ++size_;
}

void RecordChunks::trim() noexcept {
  if (const std::size_t used = size_ % kBlock; used > 0 && blocks_.back())
    releasePages(&blocks_.back()[used], (kBlock - used) * sizeof(FileRecord));
}

void RecordChunks::release(std::size_t begin, std::size_t end) {
  end = std::min(end, size_);
  if (begin >= end)
    return;
  const std::size_t first = (begin + kBlock - 1) / kBlock;
  const std::size_t whole = end / kBlock;
  for (std::size_t b = first; b < whole; ++b)
    if (blocks_[b]) {
      freeLarge(blocks_[b], kBlockBytes);
      blocks_[b] = nullptr;
    }
  // A block only partly inside the range (the one being read, or one the
  // other half of a merge reads too) gives back the pages wholly inside it,
  // so a side shrinks in small steps while the table grows.
  for (const std::size_t b : {begin / kBlock, (end - 1) / kBlock}) {
    if (!blocks_[b] || (b >= first && b < whole))
      continue;
    const std::size_t from = std::max(begin, b * kBlock), to = std::min(end, (b + 1) * kBlock);
    releasePages(&blocks_[b][from - b * kBlock], (to - from) * sizeof(FileRecord));
  }
}

void RecordChunks::clear() {
  for (FileRecord *block : blocks_)
    freeLarge(block, kBlockBytes);
  blocks_.clear();
  blocks_.shrink_to_fit();
  size_ = 0;
}

void SideRecords::add(std::string_view relativeFolder, std::string_view name, std::int64_t size,
                      std::int64_t time, std::uint8_t attr, std::uint8_t side) {
  FileRecord r;
  r.name = names.store(relativeFolder, name);
  r.nameLength = static_cast<std::uint32_t>(relativeFolder.size() + name.size());
  r.baseStart = static_cast<std::uint32_t>(relativeFolder.size());
  r.size = size;
  r.time = time;
  r.attr = attr;
  r.side = side;
  r.type = relativeFolder.empty() ? 1 : 2;
  records.push_back(r);
  ordered = false;
}

void SideRecords::order() {
  if (!ordered)
    sortTableOrder(records);
  ordered = true;
  records.trim();
  names.trim();
}

namespace {

// The first eight folded bytes as a big-endian number: most comparisons are
// settled by it without touching the name bytes.
std::uint64_t foldedPrefix(const FileRecord &r) {
  std::uint64_t key = 0;
  const std::size_t n = std::min<std::size_t>(8, r.nameLength);
  for (std::size_t i = 0; i < 8; ++i) {
    const unsigned char c = i < n ? foldLower(static_cast<unsigned char>(r.name[i])) : 0;
    key = (key << 8) | c;
  }
  return key;
}

int compareTail(const FileRecord &a, const FileRecord &b) {
  if (const int c = compareFolded(a.fileName(), b.fileName()))
    return c;
  if (const int c = compareBytes(a.fileName(), b.fileName()))
    return c;
  return int(a.side) - int(b.side);
}

} // namespace

bool FileTable::before(const FileRecord &a, const FileRecord &b) {
  if (a.type != b.type)
    return a.type < b.type;
  return compareTail(a, b) < 0;
}

namespace {

// The order of the records by table order through one global sort of
// keys: works for any arrival order.
std::vector<std::uint32_t> sortedByKeys(const RecordChunks &records) {
  struct Keyed {
    std::uint64_t prefix;
    std::uint32_t index;
    std::uint8_t type;
  };
  const std::size_t n = records.size();
  std::vector<Keyed> keyed(n);
  for (std::size_t i = 0; i < n; ++i)
    keyed[i] = {foldedPrefix(records[i]), static_cast<std::uint32_t>(i), records[i].type};
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) {
    if (a.type != b.type)
      return a.type < b.type;
    if (a.prefix != b.prefix)
      return a.prefix < b.prefix;
    return compareTail(records[a.index], records[b.index]) < 0;
  });
  std::vector<std::uint32_t> order(n);
  for (std::size_t k = 0; k < n; ++k)
    order[k] = keyed[k].index;
  return order;
}

// Records [begin, end) that share one folder (the same bytes before the
// base name), as a walk adds them.
struct FolderRun {
  std::string_view folder; // relative, ending in '/'; empty for the root
  std::uint32_t begin = 0, end = 0;
  std::uint32_t next = 0;  // position in `order` of the next record not yet placed
};

bool foldedStartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalFolded(text.substr(0, prefix.size()), prefix);
}

// The order of the records when each folder's records arrive together, as
// the walk reports them: the folders are sorted once (a folder holds many
// files), each folder's names are sorted on their own (short lists, no
// shared path to compare again), and the folders' lists are then interleaved
// as a walk in name order would visit them: a folder's file "n" comes
// before its subfolder "s/" exactly when n sorts before "s/" folded.
// Nothing when the records do not fall into such folders: a folder seen in
// two places, or two folders whose paths fold alike (their files would
// interleave).
std::optional<std::vector<std::uint32_t>> orderedByFolders(const RecordChunks &records) {
  const std::size_t n = records.size();
  std::vector<FolderRun> runs;
  for (std::size_t i = 0; i < n; ++i) {
    const FileRecord &r = records[i];
    const std::string_view folder = r.fileName().substr(0, r.baseStart);
    if (runs.empty() || runs.back().folder != folder)
      runs.push_back({folder, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i), 0});
    runs.back().end = static_cast<std::uint32_t>(i + 1);
    // The root's files are of their own type: they sort before all others.
    if ((r.type == 1) != folder.empty())
      return std::nullopt;
  }
  std::sort(runs.begin(), runs.end(),
            [](const FolderRun &a, const FolderRun &b) { return compareFolded(a.folder, b.folder) < 0; });
  for (std::size_t k = 1; k < runs.size(); ++k)
    if (equalFolded(runs[k - 1].folder, runs[k].folder))
      return std::nullopt;

  // Each folder's records sorted by name, in place inside `byName`.
  std::vector<std::uint32_t> byName(n);
  for (std::size_t i = 0; i < n; ++i)
    byName[i] = static_cast<std::uint32_t>(i);
  for (const FolderRun &run : runs)
    std::sort(byName.begin() + run.begin, byName.begin() + run.end, [&](std::uint32_t a, std::uint32_t b) {
      const std::string_view x = records[a].baseName(), y = records[b].baseName();
      const int c = compareFolded(x, y);
      return c != 0 ? c < 0 : compareBytes(x, y) < 0;
    });

  std::vector<std::uint32_t> order;
  order.reserve(n);
  auto baseOf = [&](std::uint32_t i) { return records[i].baseName(); };
  // The folders entered and not yet left; each places its remaining files
  // as the walk passes them.
  std::vector<FolderRun *> open;
  for (FolderRun &run : runs) {
    run.next = run.begin;
    if (run.folder.empty()) { // the root's files, sorted first as a whole
      order.insert(order.end(), byName.begin() + run.begin, byName.begin() + run.end);
      continue;
    }
    while (!open.empty()) {
      FolderRun &top = *open.back();
      if (foldedStartsWith(run.folder, top.folder)) {
        const std::string_view below = run.folder.substr(top.folder.size());
        while (top.next < top.end && compareFolded(baseOf(byName[top.next]), below) < 0)
          order.push_back(byName[top.next++]);
        break;
      }
      while (top.next < top.end)
        order.push_back(byName[top.next++]);
      open.pop_back();
    }
    open.push_back(&run);
  }
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    while ((*it)->next < (*it)->end)
      order.push_back(byName[(*it)->next++]);
  return order;
}

// Where the merge of a and b puts its first k records: a[0, i) and
// b[0, k - i), with i returned. Ties take a's record first.
std::size_t mergeSplit(const RecordChunks &a, const RecordChunks &b, std::size_t k) {
  std::size_t low = k > b.size() ? k - b.size() : 0, high = std::min(k, a.size());
  while (low < high) {
    const std::size_t i = low + (high - low) / 2;
    const std::size_t j = k - i;
    if (j > 0 && i < a.size() && !FileTable::before(b[j - 1], a[i]))
      low = i + 1; // a[i] comes before b[j - 1]: it belongs to the first k
    else
      high = i;
  }
  return low;
}

// Merges `count` records from a (from ia) and b (from ib) into out, giving
// back each block of the sides that lies wholly behind it and after where it
// began, so two merges of one table's halves never give back each other's
// blocks, and the sides and the table are not all held at once.
void mergeRange(RecordChunks &a, std::size_t ia, RecordChunks &b, std::size_t ib, FileRecord *out,
                std::size_t count) {
  const std::size_t aBegin = ia, bBegin = ib;
  constexpr std::size_t kReleaseStep = 1 << 14;
  for (std::size_t k = 0; k < count; ++k) {
    if (ia < a.size() && (ib >= b.size() || !FileTable::before(b[ib], a[ia])))
      out[k] = a[ia++];
    else
      out[k] = b[ib++];
    if ((k + 1) % kReleaseStep == 0) {
      a.release(aBegin, ia);
      b.release(bBegin, ib);
    }
  }
}

// Whether two neighbours of the table share a group.
bool sameName(const FileRecord &a, const FileRecord &b, bool exact) {
  return a.type == b.type && (exact ? a.fileName() == b.fileName() : equalFolded(a.fileName(), b.fileName()));
}

// Numbers the groups of records[0, count) from 0 (the order puts equal exact
// names next to each other inside a folded run, so either grouping is one
// pass over neighbours).
void numberGroups(FileRecord *records, std::size_t count, bool exact) {
  std::uint32_t group = 0;
  for (std::size_t k = 0; k < count; ++k) {
    if (k > 0 && !sameName(records[k - 1], records[k], exact))
      ++group;
    records[k].group = group;
  }
}

} // namespace

void sortTableOrder(RecordChunks &records) {
  const std::size_t n = records.size();
  std::optional<std::vector<std::uint32_t>> byFolders = orderedByFolders(records);
  std::vector<std::uint32_t> order = byFolders ? std::move(*byFolders) : sortedByKeys(records);
  // Position k takes the record that was at order[k]. The records are
  // moved in place along the cycles of that permutation, so no second copy
  // of the side is ever held; a visited position is marked as done.
  constexpr std::uint32_t kDone = UINT32_MAX;
  for (std::size_t start = 0; start < n; ++start) {
    if (order[start] == kDone || order[start] == start)
      continue;
    const FileRecord held = records[start];
    std::size_t at = start;
    for (;;) {
      const std::size_t from = std::exchange(order[at], kDone);
      if (from == start) {
        records[at] = held;
        break;
      }
      // Each step reads a record far from the last one: the next step's
      // record is fetched while this one is copied.
      if (const std::uint32_t after = order[from]; after != kDone)
        __builtin_prefetch(&records[after]);
      records[at] = records[from];
      at = from;
    }
  }
}

void FileTable::assign(SideRecords left, SideRecords right, NameMatching matching) {
  // Each side not yet ordered is ordered on its own thread; the two runs
  // are then merged.
  // A jthread is joined however this ends (a failed allocation throws).
  {
    std::jthread rightSorter([&] { right.order(); });
    left.order();
  }
  records_.clear();
  records_.shrink_to_fit();
  RecordChunks &a = left.records, &b = right.records;
  const std::size_t n = a.size() + b.size();
  records_.resize(n);
  // Two halves of the table are merged and grouped at once, each on its own
  // thread: the first half is a[0, ia) with b[0, half - ia).
  const std::size_t half = n / 2;
  const std::size_t ia = mergeSplit(a, b, half);
  const bool exact = matching == NameMatching::ExactCase;
  {
    std::jthread second([&] {
      mergeRange(a, ia, b, half - ia, records_.data() + half, n - half);
      numberGroups(records_.data() + half, n - half, exact);
    });
    mergeRange(a, 0, b, 0, records_.data(), half);
    numberGroups(records_.data(), half, exact);
  }
  // The second half numbered its groups from 0: it continues the first
  // half's numbers, sharing its first group with the first half's last one
  // when their names match.
  if (half > 0 && half < n) {
    const std::uint32_t offset =
        records_[half - 1].group + (sameName(records_[half - 1], records_[half], exact) ? 0 : 1);
    for (std::size_t k = half; k < n; ++k)
      records_[k].group += offset;
  }
  a.clear();
  b.clear();
  arenas_.clear();
  arenas_.push_back(std::move(left.names));
  arenas_.push_back(std::move(right.names));
}

void FileTable::clear() {
  records_.clear();
  records_.shrink_to_fit();
  arenas_.clear();
}

} // namespace brisvane
