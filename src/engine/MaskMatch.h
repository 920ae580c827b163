// File masks as folder listings apply them: letter case (A-Z) is ignored,
// "*" matches any run of characters including none, "?" matches exactly one
// character, "*" and "*.*" match every name (also names without a dot), and
// a mask ending in "." matches only names that contain no dot.
#pragma once

#include <string>
#include <string_view>

namespace brisvane {

// A mask prepared once and matched against many names.
class FileMask {
public:
  explicit FileMask(std::string_view mask);

  bool matches(std::string_view name) const;
  const std::string &text() const { return text_; }

private:
  enum class Kind { Everything, Literal, Suffix, General };
  std::string text_;
  std::string folded_; // pattern part, lower-cased, without a trailing "."
  Kind kind_ = Kind::General;
  bool noDot_ = false; // the mask ended in "."
};

// One-off form of FileMask(mask).matches(name).
bool matchesFileMask(std::string_view name, std::string_view mask);

// Full wildcard match: "*" any run, "?" one character, A-Z folded. With
// `looseEnd`, "?" that remain after the text has ended match nothing.
bool wildcardMatches(std::string_view text, std::string_view pattern, bool looseEnd = false);

} // namespace brisvane
