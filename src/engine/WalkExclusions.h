// What a folder walk leaves out: the rules it was given, and, when asked
// for, the rules of every .gitignore file on the way down, each for the
// folder it lies in and below. The given rules decide first (as rules from
// git's command line do), then the deepest .gitignore with a matching rule.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ExcludeRules.h"

namespace brisvane {

class WalkExclusions {
public:
  WalkExclusions() = default;
  WalkExclusions(const std::vector<std::string> &rules, bool useGitignore);

  // Whether anything can be left out at all (else the walk skips the checks).
  bool active() const { return !given_.empty() || useGitignore_; }
  bool usesGitignore() const { return useGitignore_; }

  // A folder at `level` (root = 1), `relative` to the root with a trailing
  // '/' (empty for the root), was listed; `gitignore` is its .gitignore
  // file's contents. Drops the rules of folders at `level` or deeper first.
  void enterFolder(int level, std::string_view relative, std::string_view gitignore);
  // Forgets the rules of folders at `level` or deeper.
  void leaveLevel(int level);

  // `path` relative to the root, without trailing '/'.
  bool excludes(std::string_view path, bool isFolder) const;

private:
  struct Frame {
    int level;
    std::string base; // relative folder, trailing '/'
    ExcludeRules rules;
  };
  ExcludeRules given_;
  bool useGitignore_ = false;
  std::vector<Frame> frames_; // shallowest first
};

} // namespace brisvane
