/*
 * Reads exclusion rules from a list or from gitignore-style text and decides for a path whether
 * they exclude it, include it again or say nothing. Both sources feed add, which turns one line
 * into a Rule; verdict scans the rules from last to first, so the last matching rule decides.
 */
#include "engine/ExcludeRules.h"

#include "engine/PathGlob.h"
#include "engine/TextRules.h"

namespace brisvane {

std::vector<std::string> excludeRulesOf(std::string_view text) {
  // Every rule counts, repeats too: with "!" rules their order decides.
  std::vector<std::string> rules;
  forEachListPiece(text, [&](std::string_view piece) { rules.emplace_back(piece); });
  return rules;
}

ExcludeRules ExcludeRules::fromList(const std::vector<std::string> &rules) {
  ExcludeRules set;
  set.foldCase_ = true;
  for (const std::string &rule : rules)
    set.add(rule, Syntax::List);
  return set;
}

ExcludeRules ExcludeRules::fromGitignore(std::string_view contents) {
  ExcludeRules set;
  std::size_t pos = 0;
  // Lines end at '\n', and a '\r' before it is dropped so CRLF text reads the same.
  while (pos < contents.size()) {
    std::size_t end = contents.find('\n', pos);
    if (end == std::string_view::npos)
      end = contents.size();
    std::string_view line = contents.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    // Trailing spaces go unless quoted with a backslash.
    while (!line.empty() && line.back() == ' ' && !(line.size() >= 2 && line[line.size() - 2] == '\\'))
      line.remove_suffix(1);
    if (line.empty() || line.front() == '#')
      continue;
    set.add(line, Syntax::Gitignore);
  }
  return set;
}

void ExcludeRules::add(std::string_view text, Syntax syntax) {
  Rule rule;
  // A leading '!' makes a rule that includes again what earlier rules excluded; "\!" and "\#" only
  // lose the backslash.
  if (!text.empty() && text.front() == '!') {
    rule.negated = true;
    text.remove_prefix(1);
  } else if (text.size() >= 2 && text[0] == '\\' && (text[1] == '!' || text[1] == '#')) {
    text.remove_prefix(1); // a name that begins with '!' or '#'
  }
  // A trailing '/' limits the rule to folders; in gitignore syntax "build/" still matches a folder
  // named build at any depth, in list syntax it is matched against the whole path.
  if (!text.empty() && text.back() == '/') {
    rule.folderOnly = true;
    text.remove_suffix(1);
    rule.wholePath = syntax == Syntax::List;
  }
  // Any other '/' ties the rule to the whole relative path and a leading one is then dropped, so
  // "/build" matches only "build" at the top.
  if (text.find('/') != std::string_view::npos)
    rule.wholePath = true;
  if (!text.empty() && text.front() == '/')
    text.remove_prefix(1);
  if (text.empty())
    return;
  // Trailing blanks kept by a backslash lose the backslash.
  rule.pattern.assign(text);
  if (rule.pattern.size() >= 2 && rule.pattern.back() == ' ' && rule.pattern[rule.pattern.size() - 2] == '\\')
    rule.pattern.erase(rule.pattern.size() - 2, 1);
  rules_.push_back(std::move(rule));
}

RuleVerdict ExcludeRules::verdict(std::string_view path, bool isFolder) const {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Example: with "*.log" then "!keep.log", the path "a/keep.log" meets the negated rule first and
  // is Included.
  for (auto it = rules_.rbegin(); it != rules_.rend(); ++it) {
    if (it->folderOnly && !isFolder)
      continue;
    if (pathGlobMatches(it->pattern, it->wholePath ? path : name, foldCase_))
      return it->negated ? RuleVerdict::Included : RuleVerdict::Excluded;
  }
  return RuleVerdict::None;
}

} // namespace brisvane
