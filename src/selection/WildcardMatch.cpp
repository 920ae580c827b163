/*
 * Wraps the shared wildcard matcher for "Select by File Specification" and splits a specification
 * text into masks. The splitting uses a 1-based tokenizer that skips delimiters inside double
 * quotes.
 */
#include "selection/WildcardMatch.h"

#include <algorithm>

#include "engine/MaskMatch.h"
#include "engine/TextRules.h"

namespace brisvane {

bool WildcardMatch(std::string_view name, std::string_view mask) {
  // Same folding and wildcards as the finder's matcher; here an empty name
  // or an empty mask matches nothing.
  return !name.empty() && !mask.empty() && wildcardMatches(name, mask);
}

std::string NextToken(std::string_view text, std::string_view delimiters, int &position) {
  const int n = static_cast<int>(text.size());
  if (position < 1 || position > n || delimiters.empty()) {
    position = 0;
    return {};
  }
  bool quoted = false;
  for (int e = position; e <= n; ++e) {
    const char c = text[static_cast<std::size_t>(e - 1)];
    if (c == '"')
      quoted = !quoted;
    else if (!quoted && delimiters.find(c) != std::string_view::npos) {
      // Tracing "a;b" from position 1: the ';' at 2 yields "a" and moves position to 3; the next
      // call runs off the end, returns "b" and sets position 0. Quote characters stay in the
      // piece.
      std::string piece(text.substr(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(e - position)));
      position = e + 1;
      return piece;
    }
  }
  std::string piece(text.substr(static_cast<std::size_t>(position - 1)));
  position = 0;
  return piece;
}

std::vector<std::string> splitSelectionMasks(std::string_view text) {
  std::string masksText(text);
  std::replace(masksText.begin(), masksText.end(), ',', ';');
  // Stopping at the trimmed length keeps a final delimiter from adding an empty mask: "*.txt;"
  // gives only "*.txt". An empty text still gives one empty mask, since the do loop runs once.
  const int limit = static_cast<int>(trimControl(masksText).size());
  std::vector<std::string> masks;
  int position = 1;
  do {
    masks.emplace_back(trimControl(NextToken(masksText, ";", position)));
  } while (position >= 1 && position <= limit);
  return masks;
}

} // namespace brisvane
