// The file table: one record per file found on one side, kept ordered by
// type (root files first), name with A-Z folded, exact name, side.
//
// Names live in a chunked arena so a record costs a few dozen bytes plus its
// name, and growing the table never copies names.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/LargePages.h"

namespace brisvane {

struct FileRecord {
  const char *name = nullptr;  // FILENAME: path relative to the root, '/'-separated
  std::uint32_t nameLength = 0;
  std::uint32_t baseStart = 0; // where the file name begins (after the last '/')
  std::int64_t size = 0;       // FILESIZE
  std::int64_t time = 0;       // FILEDATETIME as LocalDateTime::key(), even seconds
  std::uint8_t attr = 0;       // attribute bits (faReadOnly ...), FILEATTR are their letters
  std::uint8_t side = 0;       // SIDENUM: 1 left, 2 right
  std::uint8_t type = 0;       // FILETYPE: 1 in the root, 2 in a subfolder
  std::uint32_t group = 0;     // equal for records whose type and name match (folded,
                               // or exact when names are matched by case); ascending

  std::string_view fileName() const { return {name, nameLength}; }
  std::string_view baseName() const { return fileName().substr(baseStart); }
  // The extension with its dot, empty when the base name has none.
  std::string_view extension() const;
};

// Append-only storage for name bytes; pointers stay valid until it dies.
class NameArena {
public:
  const char *store(std::string_view folder, std::string_view name);
  // Gives back the pages of the block being filled that no name uses yet
  // (storing more faults them in again).
  void trim() noexcept;

private:
  // Blocks of one large page each (a giant name gets its own).
  static constexpr std::size_t kBlockSize = std::size_t{2} << 20;
  struct Block {
    char *bytes = nullptr;
    std::size_t size = 0;
    Block(char *b, std::size_t n) : bytes(b), size(n) {}
    Block(Block &&other) noexcept : bytes(std::exchange(other.bytes, nullptr)), size(other.size) {}
    Block &operator=(Block &&other) noexcept {
      std::swap(bytes, other.bytes);
      std::swap(size, other.size);
      return *this;
    }
    ~Block() { freeLarge(bytes, size); }
  };
  std::vector<Block> blocks_;
  std::size_t used_ = kBlockSize;
};

// The records of one side in fixed blocks: adding one never moves those
// already there (no copy, no doubled capacity while a side is read), and the
// table's merge gives each block back as soon as it has taken its records.
class RecordChunks {
public:
  RecordChunks() = default;
  RecordChunks(RecordChunks &&other) noexcept;
  RecordChunks &operator=(RecordChunks &&other) noexcept;
  RecordChunks(const RecordChunks &) = delete;
  RecordChunks &operator=(const RecordChunks &) = delete;
  ~RecordChunks() { clear(); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  FileRecord &operator[](std::size_t i) { return blocks_[i / kBlock][i % kBlock]; }
  const FileRecord &operator[](std::size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
  void push_back(const FileRecord &record);
  // Gives back the memory of the records [begin, end): whole blocks, and
  // the pages wholly inside the range of a block it covers in part. Those
  // records must not be used any more. Calls for ranges that share no
  // record may run at once.
  void release(std::size_t begin, std::size_t end);
  // Gives back the pages of the last block that no record uses yet.
  void trim() noexcept;
  void clear();

private:
  // As many records as fill one large page (a division by a constant is
  // a multiplication, cheaper than the page faults of smaller blocks).
  static constexpr std::size_t kBlockBytes = std::size_t{2} << 20;
  static constexpr std::size_t kBlock = kBlockBytes / sizeof(FileRecord);
  std::vector<FileRecord *> blocks_; // null once released
  std::size_t size_ = 0;
};

// What the exclusion rules left out of one side's reading.
struct ExcludedEntries {
  std::size_t count = 0;
  std::string first; // relative path of the first one, a folder's ending in '/'
};

// The records of one side as they were read, before ordering.
struct SideRecords {
  RecordChunks records;
  NameArena names;
  ExcludedEntries excluded;
  bool ordered = false; // the records are in table order (order() ran since the last add)

  // Puts the records into table order; a reader calls it as soon as its side
  // is read, so the sorting of one side overlaps the reading of the other.
  // The blocks still being filled give back the pages they do not use: a
  // whole large page each while they filled.
  void order();
  void add(std::string_view relativeFolder, std::string_view name, std::int64_t size,
           std::int64_t time, std::uint8_t attr, std::uint8_t side);
};

// Which names pair across the sides: equal ignoring A-Z case, or equal bytes.
enum class NameMatching { IgnoreCase, ExactCase };

class FileTable {
public:
  FileTable() = default;
  FileTable(FileTable &&) = default;
  FileTable &operator=(FileTable &&) = default;

  // Takes both sides' records and orders those not ordered yet. Either
  // side may be empty.
  // Records share a group when their type and name match as `matching` says.
  void assign(SideRecords left, SideRecords right, NameMatching matching = NameMatching::IgnoreCase);
  void clear();

  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  const FileRecord &operator[](std::size_t i) const { return records_[i]; }
  std::span<const FileRecord> records() const { return records_; }

  // The table order: type, folded name, exact name, side.
  static bool before(const FileRecord &a, const FileRecord &b);

private:
  // Every slot of the table is written once by the merge, on the thread
  // that merges its half, so no single thread first fills (and faults in)
  // the whole table; its pages are large ones where the system lends them.
  std::vector<FileRecord, LargeUnfilledAllocator<FileRecord>> records_;
  std::vector<NameArena> arenas_;
};

// Sorts records into table order (used per side, then merged).
void sortTableOrder(RecordChunks &records);

} // namespace brisvane
