// Path text helpers for folder and entry paths: the full form of a path and
// its drive, folder and name parts. Paths are raw bytes; nothing here touches
// the file system except reading the current folder.
#pragma once

#include <string>
#include <string_view>

namespace brisvane {

// Makes `path` absolute against the current folder and resolves "." and ".."
// lexically (symbolic links are not resolved). Repeated separators collapse
// to one; ".." above the root stays at the root. A trailing "/" is kept when
// `path` ends in "/" (or in "/." or "/.."). An empty path stays empty.
std::string expandPath(std::string_view path);

// The drive part of a path: a drive letter with its colon or the
// server-and-share prefix of a network path. Linux paths have none, so this
// is always empty; callers keep the drive logic for a native Windows build.
std::string_view drivePart(std::string_view path);

// Everything up to and including the last "/" (empty when there is none).
std::string_view pathPart(std::string_view path);
// Everything after the last "/".
std::string_view namePart(std::string_view path);

} // namespace brisvane
