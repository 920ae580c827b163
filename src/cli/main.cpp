// brisvane-cli: runs a comparison exactly as the Compare command does and
// writes its reports (CSV, HTML, PDF). For scripts and for measuring.
#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>

#include "ProgramInfo.h"
#include "engine/Comparison.h"
#include "texts/ComparisonErrorText.h"
#include "texts/RunStatusText.h"
#include "engine/SortGrid.h"
#include "cli/CliFolders.h"
#include "cli/CliReports.h"
#include "cli/ContentLines.h"
#include "cli/ListStreamCommand.h"
#include "cli/SyncCommand.h"
#include "cli/UnreadableFolders.h"

using namespace brisvane;

namespace {

// Printed on standard output by --help or -h. It states the exit statuses that main and the sync
// and list-stream commands return, so a change to those belongs here too.
const char *const kUsage =
    "Usage: brisvane-cli --left FOLDER --right FOLDER [options]\n"
    "       brisvane-cli --list-stream FORMAT [--depth N] [--gitignore] FOLDER\n"
    "\n"
    "Compares two folder trees and writes the comparison as CSV, HTML or PDF.\n"
    "\n"
    "  --left FOLDER      left folder: a path, or ssh://[user@]host[:port]/path for a folder\n"
    "                     on another machine (read there by its brisvane-cli, else by GNU\n"
    "                     find, over your own ssh set-up; ssh asks for passwords only\n"
    "                     at a terminal)\n"
    "  --right FOLDER     right folder, the same way\n"
    "  --filespec MASKS   file masks separated by ';' or ',' (default \"*.*\")\n"
    "  --exclude RULES    leave out what the rules match, separated by ';': a name or\n"
    "                     mask matches at any depth (node_modules, *.o), a rule with '/'\n"
    "                     the path from the root (docs/*.tmp, **/cache/), a trailing '/'\n"
    "                     folders only, '!' takes back in; excluded folders are not read\n"
    "  --gitignore        the .gitignore files inside both trees exclude too\n"
    "  --case-sensitive   names that differ only in letter case are two files, not a\n"
    "                     pair (Readme and README get a row each)\n"
    "  --subdirs          include subfolders\n"
    "  --levels N         with --subdirs: 0 = all levels (default), 1..8 levels below the root\n"
    "  --filter N         display filter: 0 All Files, 1 Matching File Names,\n"
    "                     2 Different File Names, 3 Different Size, 4 Different Date/Time,\n"
    "                     5 Left Side Newer, 6 Right Side Newer, 7 All Differences\n"
    "  --sort N           0 Original Order, 1 Path/File Name (Left), 2 File Name Only (Left),\n"
    "                     3 File Extension (Left), 4 Size (Left), 5 Date/Time (Left),\n"
    "                     6..10 the same for the right side\n"
    "  --descending       sort descending\n"
    "  --size-kb          show sizes in kilobytes\n"
    "  --csv FILE         write the CSV to FILE (default: standard output when no\n"
    "                     report file is asked for)\n"
    "  --html FILE        write the HTML page to FILE\n"
    "  --html-no-grid-lines  the HTML page without cell borders\n"
    "  --pdf FILE         print the listing to the PDF file FILE\n"
    "  --mono             print differences underlined instead of in colour\n"
    "  --landscape        print in landscape orientation\n"
    "  --content          instead of a report, compare the contents of every pair of files\n"
    "                     (same name on both sides) byte for byte and write one line per\n"
    "                     pair that differs (its name, e.g. sub/x.txt) and one per pair that\n"
    "                     could not be read (\"? sub/y.txt\")\n"
    "  --quiet            no progress texts on standard error\n"
    "  --sync [FILES]     copy missing and/or newer files between the sides (never\n"
    "                     deletes); FILES: missing-and-newer (default), missing, newer\n"
    "  --direction DIR    with --sync: left-to-right, right-to-left or both (default)\n"
    "  --dry-run          with --sync: print the plan and copy nothing (the default)\n"
    "  --yes              with --sync: copy what the plan lists\n"
    "  --allow-unreadable with --sync --yes: copy even when folders could not be read\n"
    "  --replace-without-trash with --sync: a replaced file is not moved to the trash first\n"
    "  --help             this text\n"
    "  --version          print the version and exit\n"
    "\n"
    "--list-stream writes the tree under FOLDER to standard output as the record\n"
    "stream that Brisvane on another machine reads when it compares a folder of this\n"
    "one over ssh and finds brisvane-cli in PATH here (then it reads the tree as fast\n"
    "as a local comparison does; without it, it uses GNU find). FORMAT is the\n"
    "stream's version: 1 (NUL-separated records: entries, links, unreadable folders,\n"
    "with --gitignore the .gitignore contents, then an end record with the status).\n"
    "--depth N lists N levels below FOLDER (0 = all, the default). Exit status: 0\n"
    "the stream is written, 1 FOLDER is not a folder or the output failed, 2 bad\n"
    "arguments or another FORMAT (nothing is written then).\n"
    "\n"
    "Exit status: 0 done, 1 the comparison could not run (message on standard error),\n"
    "2 bad arguments, 3 a report file could not be written (an earlier file of that\n"
    "name is then left as it was), 4 done but some folders could not be read: their\n"
    "files are missing from the comparison (the folders are listed on standard error,\n"
    "one a line). A folder on another machine that cannot be reached (unknown host,\n"
    "changed host key, login refused, connection lost, no GNU find there) gives 1.\n"
    "With --content: 0 all pairs identical, 1 some differ, 2 trouble (bad arguments, the\n"
    "comparison could not run, a pair or a folder could not be read).\n"
    "With --sync: 0 done (or nothing to copy), 1 some copies failed (all others were\n"
    "made), 2 bad arguments or folders, 4 some folders could not be read (nothing is\n"
    "copied then unless --allow-unreadable is given with --yes). With a folder on another\n"
    "machine the copies go through rsync over the same ssh connection (one side must be\n"
    "local; rsync is needed on both machines).\n";

bool parseInt(const char *text, int low, int high, int &out) {
  char *end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!*text || *end || v < low || v > high)
    return false;
  out = static_cast<int>(v);
  return true;
}

} // namespace

int main(int argc, char **argv) {
  // --list-stream is recognised only as the first argument, before the locale is set and before
  // any other parsing. Its own arguments start after it, so argv + 2 skips both the program name
  // and the option.
  if (argc > 1 && std::strcmp(argv[1], "--list-stream") == 0)
    return runListStream(argc - 2, argv + 2);
  // Takes the locale from the environment instead of the default C locale.
  std::setlocale(LC_ALL, "");
  ComparisonInputs inputs;
  // Overrides the default so that only --subdirs turns subfolders on.
  inputs.subfolders = false;
  int sort = 0;
  bool descending = false, sizeInKB = false, quiet = false, haveLeft = false, haveRight = false;
  bool filterGiven = false;
  CliReports reports;
  bool content = false;
  SyncRequest sync;

  // Arguments are read left to right, so a repeated option overwrites its earlier value. An option
  // that takes a value consumes the next argument by moving i.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Returns the next argument as this option's value and moves i past it. A missing value ends
    // the process at once with status 2.
    auto value = [&](const char *name) -> const char * {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "brisvane-cli: %s needs a value\n", name);
        std::exit(2);
      }
      return argv[++i];
    };
    // Reads the value as an integer in [low, high]. For example, --levels 9 fails here and exits
    // with status 2, naming the accepted range.
    auto number = [&](const char *name, int low, int high) {
      int n = 0;
      if (!parseInt(value(name), low, high, n)) {
        std::fprintf(stderr, "brisvane-cli: %s takes a number from %d to %d\n", name, low, high);
        std::exit(2);
      }
      return n;
    };
    // --help and --version end the run at once with status 0, even after other options; any
    // arguments after them are not checked.
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("brisvane-cli %s\n", kProgramVersion);
      return 0;
    } else if (arg == "--left") {
      inputs.leftText = value("--left");
      haveLeft = true;
    } else if (arg == "--right") {
      inputs.rightText = value("--right");
      haveRight = true;
    } else if (arg == "--filespec") {
      inputs.filespec = value("--filespec");
    } else if (arg == "--exclude") {
      inputs.exclude = value("--exclude");
    } else if (arg == "--gitignore") {
      inputs.gitignore = true;
    } else if (arg == "--case-sensitive") {
      inputs.namesIgnoreCase = false;
    } else if (arg == "--subdirs") {
      inputs.subfolders = true;
    } else if (arg == "--levels") {
      inputs.levelsIndex = number("--levels", 0, 8);
    } else if (arg == "--filter") {
      // The cast relies on number keeping the value below kDisplayFilterCount. filterGiven is kept
      // apart because the sync command is told whether a filter was given.
      inputs.filter = static_cast<DisplayFilter>(number("--filter", 0, kDisplayFilterCount - 1));
      filterGiven = true;
    } else if (arg == "--sort") {
      sort = number("--sort", 0, kSortOrderCount - 1);
    } else if (arg == "--descending") {
      descending = true;
    } else if (arg == "--size-kb") {
      sizeInKB = true;
    } else if (arg == "--csv") {
      reports.csvPath = value("--csv");
    } else if (arg == "--html") {
      reports.htmlPath = value("--html");
    } else if (arg == "--html-no-grid-lines") {
      reports.htmlNoGridLines = true;
    } else if (arg == "--pdf") {
      reports.pdfPath = value("--pdf");
    } else if (arg == "--mono") {
      reports.mono = true;
    } else if (arg == "--landscape") {
      reports.landscape = true;
    } else if (arg == "--content") {
      content = true;
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (const SyncArgument taken = takeSyncArgument(argc, argv, i, sync); taken != SyncArgument::NotOurs) {
      if (taken == SyncArgument::Bad)
        return 2;
    } else {
      std::fprintf(stderr, "brisvane-cli: unknown argument '%s' (see --help)\n", arg.c_str());
      return 2;
    }
  }
  // Checked only after every argument is read, so the two folders can appear anywhere on the
  // command line.
  if (!haveLeft || !haveRight) {
    std::fputs("brisvane-cli: --left and --right are required (see --help)\n", stderr);
    return 2;
  }
  // Refused before the comparison runs, so neither tree is read when --content comes with a report
  // file.
  if (content && reports.any()) {
    std::fputs("brisvane-cli: --content writes no report; leave out --csv, --html and --pdf\n", stderr);
    return 2;
  }
  // Any sync option hands the whole run to the sync command, even without --sync. --quiet,
  // --filter, and whether any report or --content was asked for are passed on for it to judge.
  if (sync.requested || sync.optionGiven)
    return runSyncCommand(inputs, sync, {quiet, filterGiven, reports.any() || content});

  // Date, time and size texts follow the locale set above; only the kilobyte choice comes from the
  // options.
  DisplayFormat format = DisplayFormat::fromCLocale();
  format.sizeInKB = sizeInKB;

  RunObserver observer;
  // Atomic because the callback may be called from both reading threads. It records whether a
  // progress text was written without a line end, so an error message can start on a fresh line.
  std::atomic<bool> progressShown{false}; // both reading threads report
  if (!quiet)
    observer.progress = [&progressShown](const RunProgress &progress) {
      if (const std::string text = runProgressText(progress); !text.empty()) {
        // Ends with \r and no newline, so each progress text overwrites the previous one on the
        // same line.
        std::fprintf(stderr, "%s\r", text.c_str());
        progressShown = true;
      }
    };
  Comparison comparison;
  comparison.setFolderAccess(cliFolderAccess());
  // A comparison that cannot run exits with 1, or with kContentTrouble under --content, after
  // ending any progress line.
  if (const Result<RunOutcome> run = comparison.RunComparison(inputs, observer); !run) {
    if (progressShown)
      std::fputs("\n", stderr);
    std::fprintf(stderr, "%s\n", comparisonErrorText(run.error()).c_str());
    return content ? kContentTrouble : 1;
  }
  // Without --quiet the line is ended even if no progress text was printed.
  if (!quiet)
    std::fputs("\n", stderr);
  // An incomplete comparison never passes for a complete one, quiet or not.
  const std::vector<UnreadableFolder> &unreadable = comparison.unreadableFolders();
  writeUnreadableFolders(unreadable);
  // Status 4 applies only when nothing else failed; a nonzero report status replaces it below.
  const int done = unreadable.empty() ? 0 : kUnreadableFoldersExit;
  // Sorting comes before the content lines and the reports, so both follow the chosen order. It is
  // ascending unless --descending was given.
  SortGrid(comparison.grid(), static_cast<SortOrder>(sort), !descending, format);
  if (content) {
    const int differ = writeContentLines(std::cout, comparison.grid(), comparison.LeftRoot(),
                                         comparison.RightRoot(), format, quiet);
    // Under --content, any unreadable folder turns the result into kContentTrouble. Otherwise the
    // status from writeContentLines is returned as it is.
    return unreadable.empty() ? differ : kContentTrouble;
  }

  reports.quiet = quiet;
  const int written = writeCliReports(reports, comparison, inputs, static_cast<SortOrder>(sort), format);
  // A nonzero report status wins over 4. For example, a report file that could not be written
  // gives its own status even when folders were unreadable.
  return written != 0 ? written : done;
}
