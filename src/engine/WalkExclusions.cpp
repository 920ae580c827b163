/*
 * Decides whether a walk skips a path. The given rules are asked first, then the .gitignore frames
 * from enterFolder, deepest first, and last a folder named .git when .gitignore use is on.
 * enterFolder and leaveLevel must follow the walk's depth, so that frames_ holds only folders
 * above the current path.
 */
#include "engine/WalkExclusions.h"

namespace brisvane {

WalkExclusions::WalkExclusions(const std::vector<std::string> &rules, bool useGitignore)
    : given_(ExcludeRules::fromList(rules)), useGitignore_(useGitignore) {}

void WalkExclusions::enterFolder(int level, std::string_view relative, std::string_view gitignore) {
  // Drops the rules of a sibling or deeper folder before this folder's rules are pushed.
  leaveLevel(level);
  if (!useGitignore_ || gitignore.empty())
    return;
  ExcludeRules rules = ExcludeRules::fromGitignore(gitignore);
  if (!rules.empty())
    frames_.push_back(Frame{level, std::string(relative), std::move(rules)});
}

void WalkExclusions::leaveLevel(int level) {
  while (!frames_.empty() && frames_.back().level >= level)
    frames_.pop_back();
}

bool WalkExclusions::excludes(std::string_view path, bool isFolder) const {
  switch (given_.verdict(path, isFolder)) {
  case RuleVerdict::Excluded: return true;
  case RuleVerdict::Included: return false;
  case RuleVerdict::None: break;
  }
  if (!useGitignore_)
    return false;
  for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame) {
    // A frame speaks only for paths below its base, and only the rest of the path is matched: base
    // "src/" with path "src/a.o" matches "a.o".
    if (path.substr(0, frame->base.size()) != frame->base)
      continue;
    switch (frame->rules.verdict(path.substr(frame->base.size()), isFolder)) {
    case RuleVerdict::Excluded: return true;
    case RuleVerdict::Included: return false;
    case RuleVerdict::None: break;
    }
  }
  // Git never looks inside its own repository folder.
  const std::size_t slash = path.rfind('/');
  return isFolder && path.substr(slash == std::string_view::npos ? 0 : slash + 1) == ".git";
}

} // namespace brisvane
