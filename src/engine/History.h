// The drop-down history of a folder or file specification box: newest first,
// at most ten entries, no exact duplicates of the newest one.
#pragma once

#include <string>
#include <vector>

namespace brisvane {

class History {
public:
  static constexpr std::size_t kLimit = 10;

  // Puts value on top: when that makes eleven entries the eleventh goes;
  // then every later entry equal to value (letter case counts) is removed.
  void push(const std::string &value);

  const std::vector<std::string> &items() const { return items_; }
  void assign(std::vector<std::string> items) { items_ = std::move(items); }

private:
  std::vector<std::string> items_;
};

} // namespace brisvane
