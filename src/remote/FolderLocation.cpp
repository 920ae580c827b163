#include "remote/FolderLocation.h"

#include <charconv>

#include "engine/TextRules.h"

namespace brisvane {

namespace {

constexpr std::string_view kScheme = "ssh://";

bool isHostNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

// A user name goes to ssh as one argument; anything that could be read as
// an option, a second destination or a shell word is refused.
bool validUser(std::string_view user) {
  if (user.empty() || user.front() == '-')
    return false;
  for (char c : user)
    if (!(isHostNameChar(c) || c == '$'))
      return false;
  return true;
}

// A leading '-' could be taken by ssh as an option and a leading '.' is no host, so both are
// refused like an empty name.
bool validHostName(std::string_view host) {
  if (host.empty() || host.front() == '-' || host.front() == '.')
    return false;
  for (char c : host)
    if (!isHostNameChar(c))
      return false;
  return true;
}

// This is only a shape test: hex digits, ':' and '.', at least two characters and one ':', so
// "::1" passes; whether the groups form a real address is not checked.
bool validIpv6(std::string_view host) {
  if (host.size() < 2)
    return false;
  for (char c : host)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.'))
      return false;
  return host.find(':') != std::string_view::npos;
}

} // namespace

std::string SshTarget::display() const {
  std::string text;
  if (!user.empty())
    text = user + '@';
  // validHostName refuses ':', so a host holding one is a bracketed IPv6 address; the brackets
  // keep its colons apart from the port's, and "::1" with port 22 shows as "[::1]:22".
  text += host.find(':') != std::string::npos ? "[" + host + "]" : host;
  if (port != 0)
    text += ':' + std::to_string(port);
  return text;
}

bool FolderLocation::isSshText(std::string_view text) {
  return text.size() >= kScheme.size() && equalFolded(text.substr(0, kScheme.size()), kScheme);
}

Result<FolderLocation> FolderLocation::parse(std::string_view text) {
  FolderLocation location;
  if (!isSshText(text)) {
    location.path_ = std::string(text);
    return location;
  }
  const std::string whole(text);
  std::string_view rest = text.substr(kScheme.size());
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos)
    return Error(Errc::AddressNoPath, whole);
  std::string_view authority = rest.substr(0, slash);
  std::string_view path = rest.substr(slash);

  location.remote_ = true;
  // The last '@' ends the user part; validUser refuses '@', so an authority with two of them fails
  // here.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    if (!validUser(authority.substr(0, at)))
      return Error(Errc::AddressBadUser, whole);
    location.target_.user = std::string(authority.substr(0, at));
    authority.remove_prefix(at + 1);
  }
  std::string_view port;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos || !validIpv6(authority.substr(1, close - 1)))
      return Error(Errc::AddressBadHost, whole);
    location.target_.host = std::string(authority.substr(1, close - 1));
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':')
        return Error(Errc::AddressBadHost, whole);
      port = after.substr(1);
      if (port.empty())
        return Error(Errc::AddressBadPort, whole);
    }
  } else {
    const std::size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    if (!validHostName(host))
      return Error(Errc::AddressBadHost, whole);
    location.target_.host = std::string(host);
    if (colon != std::string_view::npos) {
      port = authority.substr(colon + 1);
      if (port.empty())
        return Error(Errc::AddressBadPort, whole);
    }
  }
  // The number must take the whole field and lie in 1..65535: "22" passes, while "22x", "0" and
  // "70000" give AddressBadPort.
  if (!port.empty()) {
    int number = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    if (error != std::errc() || end != port.data() + port.size() || number < 1 || number > 65535 ||
        port.front() == '+')
      return Error(Errc::AddressBadPort, whole);
    location.target_.port = number;
  }
  // The path is absolute by construction (it begins at the '/'); a path
  // that is only "/" is the remote root. Empty segments and "." or ".."
  // are refused: the same folder must always have the same text.
  if (path.find('\0') != std::string_view::npos)
    return Error(Errc::AddressNoPath, whole);
  // The check starts after the leading '/': "/a//b" fails on the empty segment between the
  // slashes, and "/a/../b" on "..".
  std::size_t start = 1;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos)
      end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if ((segment.empty() && end != path.size()) || segment == "." || segment == "..")
      return Error(Errc::AddressNoPath, whole);
    start = end + 1;
  }
  location.path_ = std::string(path);
  // path_ holds at least the leading '/', so back() always has a character; "/srv" is stored as
  // "/srv/".
  if (location.path_.back() != '/')
    location.path_ += '/';
  return location;
}

std::string FolderLocation::text() const {
  if (!remote_)
    return AddTrailingSeparator(path_);
  return std::string(kScheme) + target_.display() + path_;
}

} // namespace brisvane

namespace brisvane {

// Works on a copy. For "/a/b/" the trailing '/' goes, the cut after the last remaining '/' leaves
// "/a/", and text() adds the scheme and login again; "/" has size 1 and stays the root.
std::string FolderLocation::parentText() const {
  FolderLocation up = *this;
  std::string &path = up.path_;
  if (path.size() > 1) {
    path.pop_back(); // the trailing '/'
    path.resize(path.rfind('/') + 1);
  }
  return up.text();
}

} // namespace brisvane
