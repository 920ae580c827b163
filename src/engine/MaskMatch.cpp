/*
 * Matches file names against masks, ignoring ASCII letter case. FileMask sorts a mask once into
 * one of four kinds: everything, a literal name, a "*" followed by a literal suffix, or a general
 * pattern. The first three skip the wildcard scan. Patterns are lower-cased at construction, so
 * only the name is folded while matching. The one-off helpers build or lower the pattern on every
 * call.
 */
#include "engine/MaskMatch.h"

#include "engine/TextRules.h"

namespace brisvane {

namespace {

// Only the text is folded; the pattern must already be lower case, or upper-case letters in it
// never match.
bool equalsFoldedPattern(std::string_view text, std::string_view loweredPattern) {
  if (text.size() != loweredPattern.size())
    return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (foldLower(static_cast<unsigned char>(text[i])) !=
        static_cast<unsigned char>(loweredPattern[i]))
      return false;
  return true;
}

// `pattern` is already lower-cased. With `looseEnd`, "?" left over when the
// text has ended is skipped like "*".
bool wildcardMatchesLowered(std::string_view text, std::string_view pattern,
                            bool looseEnd = false) {
  // Greedy match with one backtrack point: the last "*" seen.
  std::size_t t = 0, p = 0;
  // npos means no "*" seen yet, so a mismatch fails at once instead of backtracking.
  std::size_t starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starT = t;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' ||
                static_cast<unsigned char>(pattern[p]) ==
                    foldLower(static_cast<unsigned char>(text[t])))) {
      ++p;
      ++t;
    } else if (starP != std::string_view::npos) {
      // Backtrack: the last "*" takes one more text character. For "a*c" against "abc", "c" fails
      // on "b", then "*" absorbs "b" and "c" matches.
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  // Text used up: only trailing "*" (and, with looseEnd, "?") may remain for a match.
  while (p < pattern.size() && (pattern[p] == '*' || (looseEnd && pattern[p] == '?')))
    ++p;
  return p == pattern.size();
}

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    c = static_cast<char>(foldLower(static_cast<unsigned char>(c)));
  return out;
}

} // namespace

FileMask::FileMask(std::string_view mask) : text_(mask) {
  std::string_view pattern = mask;
  if (pattern == "*" || pattern == "*.*") {
    kind_ = Kind::Everything;
    return;
  }
  // A trailing "." is taken off the pattern and becomes the no-dot rule checked in matches.
  if (!pattern.empty() && pattern.back() == '.') {
    noDot_ = true;
    pattern.remove_suffix(1);
  }
  folded_ = lowered(pattern);
  // The pattern without its first character, used to see whether a leading "*" is the only
  // wildcard.
  const std::string_view rest = std::string_view(folded_).substr(folded_.empty() ? 0 : 1);
  // Example: "readme" is Literal, "*.txt" is Suffix, "a*.t?t" is General.
  if (folded_.find_first_of("*?") == std::string::npos)
    kind_ = Kind::Literal;
  else if (!folded_.empty() && folded_[0] == '*' && rest.find_first_of("*?") == std::string::npos)
    kind_ = Kind::Suffix;
  else
    kind_ = Kind::General;
}

bool FileMask::matches(std::string_view name) const {
  if (kind_ == Kind::Everything)
    return true;
  if (noDot_ && name.find('.') != std::string_view::npos)
    return false;
  switch (kind_) {
  case Kind::Literal:
    return equalsFoldedPattern(name, folded_);
  case Kind::Suffix: {
    // n is the suffix length without the "*": for "*.txt", n is 4, so "a.TXT" compares ".TXT" with
    // ".txt" and matches.
    const std::size_t n = folded_.size() - 1;
    return name.size() >= n && equalsFoldedPattern(name.substr(name.size() - n),
                                                   std::string_view(folded_).substr(1));
  }
  default:
    return wildcardMatchesLowered(name, folded_);
  }
}

bool matchesFileMask(std::string_view name, std::string_view mask) {
  return FileMask(mask).matches(name);
}

// Lowers the pattern on each call; for many names with one pattern a FileMask avoids that.
bool wildcardMatches(std::string_view text, std::string_view pattern, bool looseEnd) {
  return wildcardMatchesLowered(text, lowered(pattern), looseEnd);
}

} // namespace brisvane
