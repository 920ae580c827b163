/*
 * Translates the attribute mask to and from a five-bit set value, and keeps the content criteria's
 * search form and byte map in step with the phrase and case setting.
 */
#include "engine/FindFileCriteria.h"

#include "engine/FindFileByteTables.h"

namespace brisvane {

namespace {
// Attribute bit of each set member, in member order.
constexpr std::uint32_t kMemberBits[] = {faArchive, faReadOnly, faHidden, faSysFile, faDirectory};
} // namespace

// Member n sets bit n, so the default mask gives 1+2+4+8 = 15.
std::uint8_t TAttributeCriteria::setValue() const {
  std::uint8_t value = 0;
  for (int member = 0; member < 5; ++member)
    if (Mask & kMemberBits[member])
      value |= static_cast<std::uint8_t>(1u << member);
  return value;
}

// Bits 5-7 of value are ignored, and mask bits outside the five members are cleared.
void TAttributeCriteria::setFromSetValue(std::uint8_t value) {
  Mask = 0;
  for (int member = 0; member < 5; ++member)
    if (value & (1u << member))
      Mask |= kMemberBits[member];
}

// Sets map_ at once so byteMap() never dereferences null.
TContentCriteria::TContentCriteria() { recompute(); }

void TContentCriteria::setPhrase(const std::string &phrase) {
  phrase_ = phrase;
  recompute();
}

void TContentCriteria::setIgnoreCase(bool ignore) {
  ignoreCase_ = ignore;
  recompute();
}

// With ignoreCase, "AbC" becomes "abc", matching file bytes mapped the same way.
void TContentCriteria::recompute() {
  map_ = ignoreCase_ ? &LowerCaseTable : &IdentityTable;
  searchForm_ = phrase_;
  for (char &c : searchForm_)
    c = static_cast<char>((*map_)[static_cast<unsigned char>(c)]);
}

} // namespace brisvane
