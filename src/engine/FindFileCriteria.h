// The criteria of TFindFile. Plain value types: assigning one copies it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/FileAttributes.h"

namespace brisvane {

struct TFileCriteria {
  std::string FileName;               // masks separated by ';'
  std::string Location;               // folders separated by ';', each may start with '<' or '>'
  std::vector<std::string> Folders;   // folders searched exactly as named: never split,
                                      // trimmed or read for a prefix (names may hold ';')
  std::vector<std::string> Included;  // folder path + one mask, same optional prefix
  // Rules in the Exclude box's syntax (ExcludeRules.h): what they match is
  // left out of the walk, an excluded folder is never opened.
  std::vector<std::string> Excluded;
  bool UseGitignore = false;          // each folder's .gitignore excludes below it too
  bool Subfolders = true;
  std::uint16_t MinLevel = 0;
  std::uint16_t MaxLevel = 0;         // 0 = no limit
};

// The attribute set, kept as the platform attribute mask.
struct TAttributeCriteria {
  // Set members in their stored order (bits 0..4 of the stored set value).
  enum Member { ffArchive, ffReadonly, ffHidden, ffSystem, ffDirectory };
  std::uint32_t Mask = faArchive | faReadOnly | faHidden | faSysFile; // 0x27
  bool ExactMatch = false;

  // Set value over the members above (default 15) and back.
  std::uint8_t setValue() const;
  void setFromSetValue(std::uint8_t value);
};

// Six date-times; each is unset while 0. Values are day numbers with the time
// of day as fraction (days since 1899-12-30, local time).
struct TDateTimeCriteria {
  double CreatedBefore = 0, CreatedAfter = 0;
  double ModifiedBefore = 0, ModifiedAfter = 0;
  double AccessedBefore = 0, AccessedAfter = 0;
};

struct TSizeCriteria {
  std::uint32_t Min = 0; // 0 leaves that side of the range open
  std::uint32_t Max = 0;
};

class TContentCriteria {
public:
  TContentCriteria();
  const std::string &Phrase() const { return phrase_; }
  void setPhrase(const std::string &phrase);
  bool IgnoreCase() const { return ignoreCase_; }
  void setIgnoreCase(bool ignore);
  bool WholeWord = false;

  // The phrase as searched for (lower case when IgnoreCase) and the byte map
  // applied to file bytes before comparing.
  const std::string &searchForm() const { return searchForm_; }
  const std::array<unsigned char, 256> &byteMap() const { return *map_; }

private:
  void recompute();
  std::string phrase_;
  bool ignoreCase_ = true;
  std::string searchForm_;
  const std::array<unsigned char, 256> *map_ = nullptr;
};

struct TSearchCriteria {
  TFileCriteria Files;
  TAttributeCriteria Attribute;
  TDateTimeCriteria TimeStamp;
  TSizeCriteria Size;
  TContentCriteria Content;
};

} // namespace brisvane
