// The single entry for copying, moving, deleting and renaming the user's
// files. Paths are raw bytes; several paths in one text are separated by "|".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Result.h"
#include "fileops/FileOpContext.h"

namespace brisvane::fileops {

// Operation codes.
enum : int { FO_MOVE = 1, FO_COPY = 2, FO_DELETE = 3, FO_RENAME = 4 };

// Flags.
enum : std::uint16_t {
  FOF_SILENT = 0x0004,
  FOF_NOCONFIRMATION = 0x0010,
  FOF_WANTMAPPINGHANDLE = 0x0020,
  FOF_ALLOWUNDO = 0x0040,
};
constexpr std::uint16_t kCopyMoveFlags = FOF_SILENT | FOF_NOCONFIRMATION;                     // 0x0014
constexpr std::uint16_t kDeleteFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO;       // 0x0054
constexpr std::uint16_t kEmptyFolderDeleteFlags = FOF_NOCONFIRMATION | FOF_ALLOWUNDO;         // 0x0050

// The paths of a "|"-separated text, as the list ends: at the first empty
// piece (a trailing "|" adds nothing).
std::vector<std::string> splitPathList(std::string_view text);

// Copy and move take one destination folder (created when missing) and put
// each source into it under its own name, replacing an existing file; a move
// removes the source once its copy is complete. Delete moves every source
// into the trash; an item no trash can take is erased only when the
// context's question is answered yes. Rename takes one source and one new
// path and never replaces an existing entry. Every source is tried; the
// result is the first failure: the system's reason and what was being done
// to which path (Errc::NoTrash or Errc::Cancelled for an item no trash could
// take that was not erased), EINVAL for an unknown code or no source.
Result<void> ShellFileOperation(const std::vector<std::string> &sources, const std::string &destination,
                                int operation, std::uint16_t flags, FileOpContext &context);
// The same with "|"-separated texts.
Result<void> ShellFileOperation(std::string_view source, std::string_view destination, int operation,
                                std::uint16_t flags, FileOpContext &context);
Result<void> ShellFileOperation(std::string_view source, std::string_view destination, int operation,
                                std::uint16_t flags);

} // namespace brisvane::fileops
