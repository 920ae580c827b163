// A folder only this user can enter (ssh's control sockets, copies of remote
// files): made 0700 where missing, refused where it exists but is someone
// else's, open to others or not a folder.
#pragma once

#include <string>

#include "engine/Result.h"

namespace brisvane {

// The path itself, once it is such a folder.
Result<std::string> privateFolder(const std::string &path);

} // namespace brisvane
