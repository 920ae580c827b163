// Version information of program files: the version record read from a
// Windows executable or library, and the text the version window shows.
#pragma once

#include <span>
#include <string>

#include "engine/Result.h"
#include "tools/VersionResource.h"

namespace brisvane {

// The version record of the file at `path`: the error of RegularFile::open
// when the file cannot be opened (missing, a folder, no regular file); all
// texts empty when it is not a Portable Executable or has no version
// resource.
Result<VersionRecord> ReadVersionRecord(const std::string &path);

// The same from the bytes of a whole file.
VersionRecord ReadVersionRecord(std::span<const unsigned char> fileBytes);

// "No version information available for this file" when company name, file
// description and file version are all empty; otherwise the seven labelled
// lines ("Company Name: ..." to "Product Version: ...") joined by CR LF.
std::string VersionText(const VersionRecord &record);
// The same for the file at `path`; "The file could not be read: <reason>"
// when it cannot be opened.
std::string VersionText(const std::string &path);

// The window's text for a grid row: "File: " + path, CR LF, the version text,
// for the left file (followed by two CR LF) and then the right file. A side
// whose name cell is empty is left out.
std::string ComposeVersionText(const std::string &leftRoot, const std::string &leftName,
                               const std::string &rightRoot, const std::string &rightName);

} // namespace brisvane
