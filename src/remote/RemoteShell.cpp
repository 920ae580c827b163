/*
 * Builds POSIX shell command lines by single-quoting each word. Only the quote itself is special:
 * it closes the quoting, is escaped, then reopens.
 */
#include "remote/RemoteShell.h"

namespace brisvane {

std::string shellQuote(std::string_view word) {
  std::string quoted;
  quoted.reserve(word.size() + 2);
  quoted += '\'';
  for (char c : word) {
    // Example: it's becomes 'it'\''s'.
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  quoted += '\'';
  return quoted;
}

std::string shellCommand(const std::vector<std::string> &words) {
  std::string line;
  for (const std::string &word : words) {
    if (!line.empty())
      line += ' ';
    line += shellQuote(word);
  }
  return line;
}

} // namespace brisvane
