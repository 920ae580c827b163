/*
 * Runs the --list-stream mode. It checks the format word, the optional --depth and --gitignore,
 * and that the last argument is an existing folder, then writes the listing records to standard
 * output.
 */
#include "cli/ListStreamCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "remote/ListingStream.h"
#include "remote/ListingWriter.h"

namespace brisvane {

int runListStream(int argc, char **argv) {
  // Nothing goes to standard output before the arguments are all known
  // good: the caller falls back to find on status 2.
  if (argc < 2) {
    std::fputs("brisvane-cli: --list-stream needs a FORMAT and a FOLDER (see --help)\n", stderr);
    return 2;
  }
  // The format must be written exactly as to_string prints it, so "01" is refused.
  if (std::strcmp(argv[0], std::to_string(kListingFormat).c_str()) != 0) {
    std::fprintf(stderr, "brisvane-cli: --list-stream writes format %d, not '%s'\n", kListingFormat, argv[0]);
    return 2;
  }
  int depth = 0;
  bool gitignore = false;
  // The last argument is always the folder. --depth is accepted only when a value and the folder
  // both follow it; otherwise it is reported as unknown.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--gitignore") == 0) {
      gitignore = true;
    } else if (std::strcmp(argv[i], "--depth") == 0 && i + 2 < argc) {
      char *end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      // Empty values, trailing characters, negative numbers and numbers over 1000000 are refused
      // before the value is narrowed to int.
      if (*argv[i] == '\0' || *end != '\0' || n < 0 || n > 1000000) {
        std::fprintf(stderr, "brisvane-cli: --depth takes a number from 0 (all levels), not '%s'\n", argv[i]);
        return 2;
      }
      depth = static_cast<int>(n);
    } else {
      std::fprintf(stderr, "brisvane-cli: unknown argument '%s' for --list-stream (see --help)\n", argv[i]);
      return 2;
    }
  }
  const std::string folder = argv[argc - 1];
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "brisvane-cli: '%s' is not a folder\n", folder.c_str());
    return 1;
  }
  // errno is read right after the failure. Some records may already be out.
  if (!writeListing(STDOUT_FILENO, folder, depth, gitignore)) {
    std::fprintf(stderr, "brisvane-cli: the listing could not be written: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

} // namespace brisvane
