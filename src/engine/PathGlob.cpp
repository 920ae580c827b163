/*
 * Matches a git-style glob against a path by walking pattern and text together in globAt,
 * recursing for "*" and "**" to try each possible split. The partStart flag carries whether the
 * text is at the start of a path part, which decides whether "**" means any number of parts.
 * Bracket sets are parsed by setMatches on each use.
 */
#include "engine/PathGlob.h"

#include <cctype>

#include "engine/TextRules.h"

namespace brisvane {

namespace {

bool sameChar(char a, char b, bool foldCase) {
  return a == b || (foldCase && foldLower(static_cast<unsigned char>(a)) == foldLower(static_cast<unsigned char>(b)));
}

// Matches the set starting at p[0] == '[' against c. Sets `end` to just past
// the closing ']'; false in `valid` when the set never closes (then '[' is
// taken literally, as git does).
bool setMatches(std::string_view p, char c, bool foldCase, std::size_t &end, bool &valid) {
  // Index 0 is the "["; scanning starts after it.
  std::size_t i = 1;
  bool negated = false;
  if (i < p.size() && (p[i] == '!' || p[i] == '^')) {
    negated = true;
    ++i;
  }
  bool found = false;
  // A "]" right after "[" (or after "!" or "^") is a member, not the end: "[]a]" matches "]" or
  // "a".
  bool first = true;
  for (; i < p.size(); ++i) {
    if (p[i] == ']' && !first)
      break;
    first = false;
    char low = p[i];
    if (low == '\\' && i + 1 < p.size())
      low = p[++i];
    char high = low;
    // A "-" followed by "]" is not a range, so "[a-]" holds "a" and "-".
    if (i + 2 < p.size() && p[i + 1] == '-' && p[i + 2] != ']') {
      i += 2;
      high = p[i];
      if (high == '\\' && i + 1 < p.size())
        high = p[++i];
    }
    const auto in = [&](char x) { return x >= low && x <= high; };
    // With foldCase both the lower- and upper-case forms of c are tried against the range.
    if (in(c) || (foldCase && (in(static_cast<char>(foldLower(static_cast<unsigned char>(c)))) ||
                               in(static_cast<char>(std::toupper(static_cast<unsigned char>(c)))))))
      found = true;
  }
  // The set closed only when the loop stopped on a "]" before the end of the pattern.
  valid = i < p.size();
  end = i + 1;
  return found != negated;
}

bool globAt(std::string_view p, std::string_view t, bool foldCase, bool partStart) {
  while (!p.empty()) {
    const char c = p.front();
    if (c == '*') {
      const bool doubleStar = p.size() >= 2 && p[1] == '*';
      // "**" is special only when it fills a whole part: at a part start and followed by "/" or
      // the end.
      if (doubleStar && partStart && (p.size() == 2 || p[2] == '/')) {
        if (p.size() == 2)
          return true; // "/**" at the end: everything below
        const std::string_view rest = p.substr(3);
        // "**/": zero or more whole parts.
        for (std::size_t i = 0;;) {
          if (globAt(rest, t.substr(i), foldCase, true))
            return true;
          const std::size_t slash = t.find('/', i);
          if (slash == std::string_view::npos)
            return false;
          i = slash + 1;
        }
      }
      while (!p.empty() && p.front() == '*')
        p.remove_prefix(1);
      // A single "*" can grow only up to the next "/", so it never crosses into another part.
      for (std::size_t i = 0;; ++i) {
        if (globAt(p, t.substr(i), foldCase, false))
          return true;
        if (i >= t.size() || t[i] == '/')
          return false;
      }
    }
    // Any pattern character other than "*" needs a text character.
    if (t.empty())
      return false;
    if (c == '?') {
      if (t.front() == '/')
        return false;
      p.remove_prefix(1);
    } else if (c == '[') {
      std::size_t end = 0;
      bool valid = false;
      const bool hit = setMatches(p, t.front(), foldCase, end, valid);
      if (valid) {
        // A set never matches "/", even a negated one.
        if (!hit || t.front() == '/')
          return false;
        p.remove_prefix(end);
      } else {
        // An unclosed "[" matches only a literal "[".
        if (t.front() != '[')
          return false;
        p.remove_prefix(1);
      }
    } else {
      char literal = c;
      // A lone "\" at the pattern end matches a "\" in the text.
      if (c == '\\' && p.size() > 1) {
        literal = p[1];
        p.remove_prefix(1);
      }
      if (!sameChar(literal, t.front(), foldCase))
        return false;
      p.remove_prefix(1);
    }
    // The next text character starts a part exactly when a "/" was just consumed.
    partStart = t.front() == '/';
    t.remove_prefix(1);
  }
  return t.empty();
}

} // namespace

bool pathGlobMatches(std::string_view pattern, std::string_view text, bool foldCase) {
  return globAt(pattern, text, foldCase, true);
}

} // namespace brisvane
