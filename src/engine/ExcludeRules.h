// Rules that leave entries out of a walk, in git's ignore syntax: one rule
// a pattern, "!" in front takes an entry back in, a trailing "/" limits the
// rule to folders, the last rule that matches decides. A rule without '/'
// matches an entry's name at any depth; a rule with one matches the path
// relative to the folder the rules belong to ("**" spans folders).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brisvane {

enum class RuleVerdict { None, Excluded, Included };

class ExcludeRules {
public:
  ExcludeRules() = default;

  // The rules typed in an Exclude box: separated by ';', trimmed. Here any
  // '/' (a trailing one too) ties the rule to the path from the root, and
  // letter case is ignored, as in the file specifications.
  static ExcludeRules fromList(const std::vector<std::string> &rules);
  // The lines of a .gitignore file: blank lines and "#" comments are
  // skipped, trailing blanks dropped unless escaped, letter case counts.
  static ExcludeRules fromGitignore(std::string_view contents);

  bool empty() const { return rules_.empty(); }

  // `path` is relative to the rules' folder, parts separated by '/', no
  // trailing '/'.
  RuleVerdict verdict(std::string_view path, bool isFolder) const;

private:
  struct Rule {
    std::string pattern;
    bool negated = false;
    bool folderOnly = false;
    bool wholePath = false;
  };
  enum class Syntax { List, Gitignore };
  void add(std::string_view text, Syntax syntax);

  std::vector<Rule> rules_;
  bool foldCase_ = false;
};

// Splits an Exclude box text at ';' into trimmed, non-empty rules.
std::vector<std::string> excludeRulesOf(std::string_view text);

} // namespace brisvane
