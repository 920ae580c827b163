/*
 * Finds the bytes of a PE image's version resource using only reads through a ByteSource. load()
 * walks the DOS header, PE signature, optional header and section table, and keeps the resource
 * table's RVA and each section's file mapping. versionResource() relies on that state, so it runs
 * only after load() succeeds. readRva maps an RVA to a file read, pickEntry reads one resource
 * directory through readRva, and versionResource descends the type, name and language levels
 * before reading the data entry.
 */
#include "tools/PeResources.h"

#include <algorithm>
#include <cstdint>

namespace brisvane {

namespace {

// Resource type 16 holds version information; at the name level id 1 is preferred, else the first
// entry is taken.
constexpr std::uint32_t ResourceTypeVersion = 16;
constexpr std::uint32_t VersionResourceName = 1;
// Index of the resource table among the optional header's data directories, each 8 bytes of RVA
// then size.
constexpr std::uint32_t ResourceDataDirectory = 2;
// In an entry's offset the high bit marks a subdirectory; in its name field it marks a string
// name, which never matches a numeric id.
constexpr std::uint32_t SubdirectoryFlag = 0x80000000u;
constexpr std::uint32_t NamedEntryFlag = 0x80000000u;
constexpr std::size_t MaxVersionBytes = 0xFFFF;
constexpr std::size_t SectionHeaderSize = 40;

std::uint16_t le16(const unsigned char *p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t le32(const unsigned char *p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

struct Section {
  std::uint32_t VirtualAddress;
  std::uint32_t VirtualSize;
  std::uint32_t RawSize;
  std::uint32_t RawOffset;
};

class PeImage {
public:
  explicit PeImage(const ByteSource &source) : source_(source) {}

  // Reads the headers; false when this is not a PE image with resources.
  bool load();
  std::optional<std::vector<unsigned char>> versionResource() const;

private:
  // Reads `count` bytes at a relative virtual address; the range must lie in
  // the file-backed part of one section.
  bool readRva(std::uint64_t rva, void *out, std::size_t count) const;
  // Offset (from the resource root) of the entry to follow in the directory
  // at `directory`: the wanted id if present, otherwise the first entry when
  // `firstIfMissing`. Nothing when there is no usable entry.
  std::optional<std::uint32_t> pickEntry(std::uint32_t directory, std::optional<std::uint32_t> id,
                                         bool firstIfMissing) const;

  // Held by reference, so the source must outlive the image; FindVersionResource keeps both inside
  // one call.
  const ByteSource &source_;
  std::vector<Section> sections_;
  std::uint32_t resourceRva_ = 0;
};

bool PeImage::load() {
  unsigned char dos[64];
  if (!source_.readAt(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
    return false;
  // The 32-bit field at 0x3C of the DOS header gives the file offset of the PE signature.
  const std::uint64_t pe = le32(dos + 0x3C);
  unsigned char head[24];
  if (!source_.readAt(pe, head, sizeof head) || le32(head) != 0x00004550u) // "PE\0\0"
    return false;
  // The 24 bytes are the 4-byte signature plus the 20-byte file header, whose section count sits
  // at 6 and optional header size at 20.
  const std::uint16_t sectionCount = le16(head + 6);
  const std::uint16_t optionalSize = le16(head + 20);
  const std::uint64_t optional = pe + sizeof head;

  std::vector<unsigned char> opt(optionalSize);
  if (opt.size() < 2 || !source_.readAt(optional, opt.data(), opt.size()))
    return false;
  std::size_t countAt = 0;
  switch (le16(opt.data())) {
  case 0x10B: countAt = 92; break;  // PE32
  case 0x20B: countAt = 108; break; // PE32+
  default: return false;
  }
  if (opt.size() < countAt + 4)
    return false;
  const std::uint32_t directoryCount = le32(opt.data() + countAt);
  // Each directory is 8 bytes after the 4-byte count, e.g. PE32: 92 + 4 + 2 * 8 = 112; PE32+: 108
  // + 4 + 16 = 128.
  const std::size_t resourceAt = countAt + 4 + 8 * ResourceDataDirectory;
  if (directoryCount <= ResourceDataDirectory || opt.size() < resourceAt + 8)
    return false;
  resourceRva_ = le32(opt.data() + resourceAt);
  // A zero RVA or zero size means no resource table, which ends the search here.
  if (resourceRva_ == 0 || le32(opt.data() + resourceAt + 4) == 0)
    return false;

  std::vector<unsigned char> table(std::size_t(sectionCount) * SectionHeaderSize);
  if (!source_.readAt(optional + optionalSize, table.data(), table.size()))
    return false;
  sections_.reserve(sectionCount);
  for (std::size_t i = 0; i < sectionCount; ++i) {
    const unsigned char *s = table.data() + i * SectionHeaderSize;
    sections_.push_back({le32(s + 12), le32(s + 8), le32(s + 16), le32(s + 20)});
  }
  return true;
}

bool PeImage::readRva(std::uint64_t rva, void *out, std::size_t count) const {
  for (const Section &s : sections_) {
    if (rva < s.VirtualAddress)
      continue;
    const std::uint64_t into = rva - s.VirtualAddress;
    // Written as a subtraction so into + count cannot overflow; e.g. address 0x1000, RawSize
    // 0x200, RawOffset 0x400: rva 0x1010, count 16 reads file bytes 0x410 to 0x41F.
    if (into >= s.RawSize || count > s.RawSize - into)
      continue;
    return source_.readAt(std::uint64_t(s.RawOffset) + into, out, count);
  }
  return false;
}

std::optional<std::uint32_t> PeImage::pickEntry(std::uint32_t directory,
                                                std::optional<std::uint32_t> id,
                                                bool firstIfMissing) const {
  unsigned char head[16];
  if (!readRva(std::uint64_t(resourceRva_) + directory, head, sizeof head))
    return std::nullopt;
  // The 16-byte directory header counts named entries at 12 and id entries at 14; both kinds
  // follow as 8-byte name/offset pairs.
  const std::size_t count = std::size_t(le16(head + 12)) + le16(head + 14);
  if (count == 0)
    return std::nullopt;
  std::vector<unsigned char> entries(count * 8);
  if (!readRva(std::uint64_t(resourceRva_) + directory + sizeof head, entries.data(), entries.size()))
    return std::nullopt;
  if (id) {
    for (std::size_t i = 0; i < count; ++i) {
      const unsigned char *e = entries.data() + i * 8;
      const std::uint32_t name = le32(e);
      if (!(name & NamedEntryFlag) && name == *id)
        return le32(e + 4);
    }
    if (!firstIfMissing)
      return std::nullopt;
  }
  // Reached for no id, or a missing one with firstIfMissing: the directory's first entry, whether
  // named or numbered.
  return le32(entries.data() + 4);
}

std::optional<std::vector<unsigned char>> PeImage::versionResource() const {
  // The resource tree has exactly three levels, each entered once, so a
  // hostile file cannot make this loop.
  const auto type = pickEntry(0, ResourceTypeVersion, false);
  if (!type || !(*type & SubdirectoryFlag))
    return std::nullopt;
  const auto name = pickEntry(*type & ~SubdirectoryFlag, VersionResourceName, true);
  if (!name || !(*name & SubdirectoryFlag))
    return std::nullopt;
  // The language level must end in a leaf, whose offset from the resource root is a 16-byte data
  // entry.
  const auto language = pickEntry(*name & ~SubdirectoryFlag, std::nullopt, true);
  if (!language || (*language & SubdirectoryFlag))
    return std::nullopt;

  unsigned char dataEntry[16];
  if (!readRva(std::uint64_t(resourceRva_) + *language, dataEntry, sizeof dataEntry))
    return std::nullopt;
  // The data entry's RVA is relative to the image, not to the resource root, so it is read without
  // adding resourceRva_.
  const std::uint32_t dataRva = le32(dataEntry);
  // E.g. a stated size of 0x20000 reads only the first 65535 bytes; size 0 gives nothing.
  const std::size_t size = std::min<std::size_t>(le32(dataEntry + 4), MaxVersionBytes);
  std::vector<unsigned char> bytes(size);
  if (size == 0 || !readRva(dataRva, bytes.data(), bytes.size()))
    return std::nullopt;
  return bytes;
}

} // namespace

std::optional<std::vector<unsigned char>> FindVersionResource(const ByteSource &source) {
  PeImage image(source);
  if (!image.load())
    return std::nullopt;
  return image.versionResource();
}

} // namespace brisvane
