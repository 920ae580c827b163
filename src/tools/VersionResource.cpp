#include "tools/VersionResource.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace brisvane {

namespace {

// One node of the version tree: wLength, wValueLength, wType, a UTF-16 key,
// padding to 32 bits, the value, padding, then child nodes up to wLength.
// Offsets are from the start of the resource, which is where the 32-bit
// alignment is counted from.
struct Node {
  std::u16string Key;
  std::size_t ValueBegin = 0;
  std::size_t ValueEnd = 0; // clamped to the node
  std::size_t ChildrenBegin = 0;
  std::size_t End = 0;
};

constexpr std::size_t align4(std::size_t offset) { return (offset + 3) & ~std::size_t(3); }

class VersionTree {
public:
  explicit VersionTree(std::span<const unsigned char> bytes) : bytes_(bytes) {}

  // The node at `offset`, which must end by `limit`. A node whose length is
  // too short to hold its header or runs past its parent is clamped to the
  // parent; one without a terminated key is rejected.
  std::optional<Node> node(std::size_t offset, std::size_t limit) const {
    if (offset + 6 > limit)
      return std::nullopt;
    const std::size_t length = word(offset);
    const std::size_t valueLength = word(offset + 2);
    const bool isText = word(offset + 4) == 1;
    if (length < 6)
      return std::nullopt;
    Node n;
    n.End = std::min(limit, offset + length);
    std::size_t at = offset + 6;
    for (;; at += 2) {
      if (at + 2 > n.End)
        return std::nullopt;
      const char16_t c = word(at);
      if (c == 0)
        break;
      n.Key.push_back(c);
    }
    n.ValueBegin = std::min(align4(at + 2), n.End);
    n.ValueEnd = std::min(n.ValueBegin + valueLength * (isText ? 2 : 1), n.End);
    n.ChildrenBegin = std::min(align4(n.ValueEnd), n.End);
    return n;
  }

  std::vector<Node> children(const Node &parent) const {
    std::vector<Node> list;
    std::size_t at = parent.ChildrenBegin;
    while (at < parent.End) {
      std::optional<Node> child = node(at, parent.End);
      if (!child)
        break;
      at = align4(child->End); // End > at, so every step moves forward
      list.push_back(std::move(*child));
    }
    return list;
  }

  // The text value: UTF-16 up to the first NUL or the end of the value.
  // Some writers count the value length in bytes rather than characters,
  // so the text may run to the end of its node.
  std::u16string text(const Node &n) const {
    std::u16string s;
    const std::size_t end = n.ValueEnd > n.ValueBegin ? n.End : n.ValueBegin;
    for (std::size_t at = n.ValueBegin; at + 2 <= end; at += 2) {
      const char16_t c = word(at);
      if (c == 0)
        break;
      s.push_back(c);
    }
    return s;
  }

  std::uint16_t word(std::size_t at) const { return std::uint16_t(bytes_[at] | bytes_[at + 1] << 8); }

private:
  std::span<const unsigned char> bytes_;
};

bool sameKey(std::u16string_view key, std::string_view ascii) {
  if (key.size() != ascii.size())
    return false;
  auto fold = [](char32_t c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; };
  for (std::size_t i = 0; i < key.size(); ++i)
    if (fold(key[i]) != fold(static_cast<unsigned char>(ascii[i])))
      return false;
  return true;
}

const Node *findChild(const std::vector<Node> &nodes, std::string_view key) {
  for (const Node &n : nodes)
    if (sameKey(n.Key, key))
      return &n;
  return nullptr;
}

void appendUtf8(std::string &out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | c >> 6));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | c >> 18));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Unpaired surrogates become U+FFFD.
std::string toUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    appendUtf8(out, c);
  }
  return out;
}

std::string stringTableName(const VersionTree &tree, const std::vector<Node> &top) {
  if (const Node *vars = findChild(top, "VarFileInfo")) {
    const std::vector<Node> entries = tree.children(*vars);
    if (const Node *translation = findChild(entries, "Translation");
        translation && translation->ValueEnd - translation->ValueBegin >= 4) {
      char name[9];
      std::snprintf(name, sizeof name, "%04X%04X", tree.word(translation->ValueBegin),
                    tree.word(translation->ValueBegin + 2));
      return name;
    }
  }
  return "040904E4";
}

} // namespace

VersionRecord ParseVersionResource(std::span<const unsigned char> resource) {
  VersionRecord record;
  const VersionTree tree(resource);
  const std::optional<Node> root = tree.node(0, resource.size());
  if (!root || !sameKey(root->Key, "VS_VERSION_INFO"))
    return record;
  const std::vector<Node> top = tree.children(*root);
  const Node *strings = findChild(top, "StringFileInfo");
  if (!strings)
    return record;
  const std::vector<Node> tables = tree.children(*strings);
  const Node *table = findChild(tables, stringTableName(tree, top));
  if (!table)
    return record;
  const std::vector<Node> values = tree.children(*table);
  auto value = [&](std::string_view name) {
    const Node *n = findChild(values, name);
    return n ? toUtf8(tree.text(*n)) : std::string();
  };
  record.CompanyName = value("CompanyName");
  record.FileDescription = value("FileDescription");
  record.FileVersion = value("FileVersion");
  record.InternalName = value("InternalName");
  record.LegalCopyright = value("LegalCopyright");
  record.ProductName = value("ProductName");
  record.ProductVersion = value("ProductVersion");
  return record;
}

} // namespace brisvane
