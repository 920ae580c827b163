// The mask matcher of "Select by File Specification" and its tokenizer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brisvane {

// True when name matches mask: letters a-z fold to upper case, '*' matches
// any run of characters (also across '/'), '?' exactly one. An empty name or
// an empty mask matches nothing.
bool WildcardMatch(std::string_view name, std::string_view mask);

// The piece of text from position (1-based) up to the next character of
// delimiters outside double quotes; position moves past that delimiter, or
// becomes 0 when the text is used up (or position was out of range).
std::string NextToken(std::string_view text, std::string_view delimiters, int &position);

// The masks of a file specification text: commas become semicolons, pieces
// are trimmed of blanks and control characters; empty pieces stay (they
// match nothing).
std::vector<std::string> splitSelectionMasks(std::string_view text);

} // namespace brisvane
