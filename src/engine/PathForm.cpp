/*
 * Builds the absolute, lexically resolved form of a path and splits paths at their last "/".
 * expandPath prefixes relative paths with the current folder, then walks the result part by part,
 * keeping a "/"-terminated result so ".." can cut back to the previous separator.
 */
#include "engine/PathForm.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace brisvane {

namespace {

std::string currentFolder() {
  std::vector<char> buffer(4096);
  // getcwd fails with ERANGE while the buffer is too small, so the buffer doubles and the call
  // retries; any other error yields "/".
  while (!::getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE)
      return "/";
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

} // namespace

std::string expandPath(std::string_view path) {
  if (path.empty())
    return {};
  std::string absolute;
  if (path.front() != '/') {
    absolute = currentFolder();
    absolute += '/';
  }
  absolute.append(path);

  // Resolve component by component; `result` always starts with "/".
  std::string result = "/";
  bool endsAsFolder = false;
  std::size_t pos = 0;
  while (pos < absolute.size()) {
    std::size_t next = absolute.find('/', pos);
    if (next == std::string::npos)
      next = absolute.size();
    const std::string_view part(absolute.data() + pos, next - pos);
    // Also true when the last part is "." or "..", so "/a/b/.." gives "/a/" with its slash kept.
    endsAsFolder = next < absolute.size() || part == "." || part == "..";
    if (part == "..") {
      if (result.size() > 1) {
        // Example: "/a/b/" loses "/" and then "b", leaving "/a/"; a bare "/" is left as it is.
        result.pop_back(); // the separator after the last component
        result.resize(result.rfind('/') + 1);
      }
    } else if (!part.empty() && part != ".") {
      result.append(part);
      result += '/';
    }
    pos = next + 1;
  }
  // The root "/" keeps its only slash.
  if (!endsAsFolder && result.size() > 1)
    result.pop_back();
  return result;
}

std::string_view drivePart(std::string_view) { return {}; }

std::string_view pathPart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// For "/a/b.txt" this gives "b.txt", and pathPart gives "/a/"; a path with no "/" is all name.
std::string_view namePart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace brisvane
