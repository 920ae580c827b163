// Reads the VS_VERSIONINFO structure of a version resource: the translation
// table under VarFileInfo and the string tables under StringFileInfo.
#pragma once

#include <span>
#include <string>

namespace brisvane {

// The seven version texts of one file, each empty when absent. Texts are
// converted from the resource's UTF-16 to UTF-8.
struct VersionRecord {
  std::string CompanyName;
  std::string FileDescription;
  std::string FileVersion;
  std::string InternalName;
  std::string LegalCopyright;
  std::string ProductName;
  std::string ProductVersion;

  bool operator==(const VersionRecord &) const = default;
};

// The string table used: "<language><code page>" of the first translation
// entry as eight upper-case hex digits, or "040904E4" without a translation
// table. Table and value names are matched ignoring ASCII case, as the
// Windows lookup does; a table or value that is missing leaves texts empty.
VersionRecord ParseVersionResource(std::span<const unsigned char> resource);

} // namespace brisvane
