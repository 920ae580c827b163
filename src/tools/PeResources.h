// Finds the version resource inside a Portable Executable (a Windows .exe or
// .dll), reading only the file's bytes: DOS header -> PE headers -> resource
// data directory -> resource tree (type / name / language) -> data entry.
#pragma once

#include <optional>
#include <vector>

#include "tools/ByteSource.h"

namespace brisvane {

// The bytes of the file's version resource (type 16, preferably name 1, the
// first language under it), at most 65535 bytes since the structure's own
// length field cannot describe more. Nothing when the file is not a PE image
// or has no such resource; damaged headers are treated the same way.
std::optional<std::vector<unsigned char>> FindVersionResource(const ByteSource &source);

} // namespace brisvane
