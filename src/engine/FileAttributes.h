// The classic file attribute bits that the finder's criteria and the file
// table speak in, and the Linux meaning of each.
#pragma once

#include <cstdint>
#include <string>

namespace brisvane {

constexpr std::uint32_t faReadOnly = 0x01;  // owner write permission bit clear
constexpr std::uint32_t faHidden = 0x02;    // name begins with '.'
constexpr std::uint32_t faSysFile = 0x04;   // neither a regular file nor a folder
constexpr std::uint32_t faDirectory = 0x10; // a folder (a link to one included)
constexpr std::uint32_t faArchive = 0x20;   // never set on Linux
constexpr std::uint32_t faMatchMask = 0x37; // the bits that take part in matching

// "r", "h", "s", "a" in this order, only the ones set.
std::string attributeLetters(std::uint32_t attr);
void appendAttributeLetters(std::string &out, std::uint32_t attr);

} // namespace brisvane
