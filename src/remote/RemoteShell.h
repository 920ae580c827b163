// Words of a command for the remote host's POSIX shell. The ssh client
// hands the remote side one command line, which that host's shell splits;
// every word is therefore quoted so that a name is always data: nothing in
// it ($(...), backticks, quotes, newlines, leading dashes, any byte) runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brisvane {

// The word in single quotes; a single quote inside becomes '\''.
std::string shellQuote(std::string_view word);

// A command line of fixed program words and quoted argument words. Every
// word is quoted, the program's too.
std::string shellCommand(const std::vector<std::string> &words);

} // namespace brisvane
