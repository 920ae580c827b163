#include "engine/FileTable.h"

#include <algorithm>
#include <cstring>
#include <thread>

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
    auto block = std::make_unique<char[]>(n);
    char *p = block.get();
    blocks_.insert(blocks_.empty() ? blocks_.end() : blocks_.end() - 1, std::move(block));
    std::memcpy(p, folder.data(), folder.size());
    std::memcpy(p + folder.size(), name.data(), name.size());
    return p;
  }
  if (kBlockSize - used_ < n) {
    blocks_.push_back(std::make_unique<char[]>(kBlockSize));
    used_ = 0;
  }
  char *p = blocks_.back().get() + used_;
  std::memcpy(p, folder.data(), folder.size());
  std::memcpy(p + folder.size(), name.data(), name.size());
  used_ += n;
  return p;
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
  if (records.size() == records.capacity())
    records.reserve(std::max<std::size_t>(1000, records.size() * 2));
  records.push_back(r);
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

void sortTableOrder(std::vector<FileRecord> &records) {
  struct Keyed {
    std::uint64_t prefix;
    std::uint32_t index;
    std::uint8_t type;
  };
  std::vector<Keyed> keyed(records.size());
  for (std::size_t i = 0; i < records.size(); ++i)
    keyed[i] = {foldedPrefix(records[i]), static_cast<std::uint32_t>(i), records[i].type};
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) {
    if (a.type != b.type)
      return a.type < b.type;
    if (a.prefix != b.prefix)
      return a.prefix < b.prefix;
    return compareTail(records[a.index], records[b.index]) < 0;
  });
  std::vector<FileRecord> sorted;
  sorted.reserve(records.size());
  for (const Keyed &k : keyed)
    sorted.push_back(records[k.index]);
  records.swap(sorted);
}

void FileTable::assign(SideRecords left, SideRecords right, NameMatching matching) {
  // Each side is ordered on its own thread; the two runs are then merged.
  // A jthread is joined however this ends (a failed allocation throws).
  {
    std::jthread rightSorter([&] { sortTableOrder(right.records); });
    sortTableOrder(left.records);
  }
  records_.clear();
  records_.reserve(left.records.size() + right.records.size());
  std::merge(left.records.begin(), left.records.end(), right.records.begin(), right.records.end(),
             std::back_inserter(records_), &FileTable::before);
  left.records = {};
  right.records = {};
  // The order puts equal exact names next to each other inside a folded
  // run, so either grouping is one pass over neighbours.
  const bool exact = matching == NameMatching::ExactCase;
  std::uint32_t group = 0;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    const std::string_view name = records_[i].fileName();
    if (i > 0 && (records_[i].type != records_[i - 1].type ||
                  !(exact ? name == records_[i - 1].fileName() : equalFolded(name, records_[i - 1].fileName()))))
      ++group;
    records_[i].group = group;
  }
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
