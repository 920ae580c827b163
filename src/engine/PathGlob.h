// Glob patterns as git matches them against paths: "*" any run within one
// path part, "?" one character but '/', "[...]" a set ('!' or '^' negates,
// ranges "a-z"), "\" takes the next character literally, and "**" as a whole
// path part any number of parts ("**/x", "a/**/b", "a/**").
#pragma once

#include <string_view>

namespace brisvane {

// With `foldCase`, A-Z and a-z are one.
bool pathGlobMatches(std::string_view pattern, std::string_view text, bool foldCase = false);

} // namespace brisvane
