// Comparisons with a folder on another machine, against a real sshd on
// 127.0.0.1: the same tree read through ssh gives the same rows as read
// locally, names are never code, and every failure is a clear Error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "StartTestSshd.h"
#include "engine/Comparison.h"
#include "remote/RemoteShell.h"
#include "remote/SshFolders.h"
#include "support/Unprivileged.h"
#include "support/CsvExportOf.h"
#include "support/TempTree.h"

using namespace brisvane;

// Starts a server for the test, or skips it with the reason when this
// machine has no sshd.
using testsupport::TempTree;
namespace fs = std::filesystem;

namespace {

// A tree with what makes a listing hard: case twins, hidden, read-only,
// special and linked entries, odd seconds, and hostile names.
void fillTree(TempTree &t, bool right) {
  t.file("a.txt", right ? 11 : 10);
  t.setTime("a.txt", 2024, 1, 1, 10, 0, 3);
  t.file("B.TXT", 3);
  t.file("b.txt", 4);
  t.file(".hidden", 1);
  t.file("ro.txt", 2);
  ::chmod(t.path("ro.txt").c_str(), 0444);
  for (const char *name : {"space name.txt", "new\nline.txt", "\xff\xfe.bin", "$(touch pwned).txt", "`id`.txt",
                           "-rf", "it's.txt", "tab\there"})
    t.file(name, 5);
  t.file(right ? "only-right.txt" : "only-left.txt", 1);
  t.file("sub/deep/x.dat", 7);
  t.file("sub/deep/deeper/z.txt", 8);
  t.setTime("sub/deep/deeper/z.txt", right ? 2023 : 2022, 6, 1, 0, 0, 0);
  t.file("sub/keep.o", 1);
  t.file("build/out.o", 1);
  t.file("build/out.c", 1);
  t.file("node_modules/m.js", 1);
  t.text(".gitignore", "*.o\n!keep.o\n");
  t.text("sub/.gitignore", "deeper/\n");
  fs::create_symlink("a.txt", t.path("linkfile"));
  fs::create_symlink("sub", t.path("linkdir"));
  fs::create_symlink("nowhere", t.path("dangling"));
  ::mkfifo(t.path("pipe").c_str(), 0644);
}

struct Outcome {
  Result<RunOutcome> outcome = RunOutcome::Cancelled;
  std::string csv;
  std::vector<UnreadableFolder> unreadable;
  ExcludedEntries excluded[2];
};

Outcome compare(const std::string &left, const std::string &right, ReadOptions options) {
  Comparison comparison;
  comparison.setFolderAccess(std::make_shared<SshFolders>(SshSettings{}));
  ComparisonInputs in;
  in.leftText = left;
  in.rightText = right;
  in.filespec = options.filespec;
  in.subfolders = options.subfolders;
  in.levelsIndex = options.levelsIndex;
  in.exclude = options.exclude;
  in.gitignore = options.gitignore;
  Outcome run;
  run.outcome = comparison.RunComparison(in);
  run.csv = testsupport::csvExportOf(comparison.grid(), DisplayFormat{}, "L", "R");
  run.unreadable = comparison.unreadableFolders();
  run.excluded[0] = comparison.excludedEntries(Side::Left);
  run.excluded[1] = comparison.excludedEntries(Side::Right);
  return run;
}

Error failureOf(const std::string &left, const std::string &right) {
  const Outcome run = compare(left, right, {});
  EXPECT_FALSE(run.outcome);
  return run.outcome ? Error(Errc::NoFolder) : run.outcome.error();
}

void writeFile(const fs::path &path, const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

} // namespace

namespace {

// The reading options the remote rows are checked with.
const ReadOptions kOptionCases[] = {
    {"*.*", true, 0, "", false},
    {"*.txt;*.BIN, -*", true, 0, "", false},
    {"*.*", true, 1, "", false},
    {"*.*", false, 0, "", false},
    {"*.*", true, 0, "node_modules/;*.bin;sub/deep", false},
    {"*.*", true, 0, "!build/out.o", true},
};

// Each side read through the server gives the rows, exclusions and (no)
// unreadable folders of the same side read locally.
void expectSameRowsAsLocal(const testsupport::TestSshd &sshd, const TempTree &left, const TempTree &right) {
  for (const ReadOptions &options : kOptionCases) {
    SCOPED_TRACE(options.filespec + " levels " + std::to_string(options.levelsIndex) + " exclude " +
                 options.exclude + (options.gitignore ? " gitignore" : ""));
    const Outcome local = compare(left.path(), right.path(), options);
    ASSERT_EQ(local.outcome, RunOutcome::Completed);
    const Outcome remoteLeft = compare(sshd.url(left.path()), right.path(), options);
    ASSERT_TRUE(remoteLeft.outcome) << describe(remoteLeft.outcome.error());
    // Both sides on the host share one connection (each run of ssh costs
    // the remote login shell's start-up, so not every case does this).
    const Outcome bothRemote = &options == &kOptionCases[0] || options.gitignore
                                   ? compare(sshd.url(left.path()), sshd.url(right.path()), options)
                                   : remoteLeft;
    ASSERT_TRUE(bothRemote.outcome) << describe(bothRemote.outcome.error());
    for (const Outcome *remote : {&remoteLeft, &bothRemote}) {
      EXPECT_EQ(remote->csv, local.csv);
      EXPECT_TRUE(remote->unreadable.empty());
      for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(remote->excluded[side].count, local.excluded[side].count);
        EXPECT_EQ(remote->excluded[side].first, local.excluded[side].first);
      }
    }
  }
}

// Roots whose names would run a command if any shell on the host read them
// as code are listed as data.
void expectHostileRootsAreData(const testsupport::TestSshd &sshd) {
  TempTree trap, other;
  const std::string witness = trap.path("pwned");
  // Folders whose names would run `touch <witness>` if any shell read them as code.
  const std::string roots[] = {
      trap.path("$(touch " + witness + ")"), trap.path("`touch " + witness + "`"),
      trap.path("it's; touch " + witness + "; '"), trap.path("-name x -o -exec touch " + witness + " ;"),
      trap.path("new\nline $(touch " + witness + ")"),
  };
  other.file("f.txt", 1);
  for (const std::string &root : roots) {
    SCOPED_TRACE(root);
    fs::create_directories(root);
    std::ofstream(root + "/f.txt") << "x";
    const Outcome run = compare(sshd.url(root), other.path(), {});
    ASSERT_TRUE(run.outcome) << describe(run.outcome.error());
    EXPECT_EQ(run.csv, compare(root, other.path(), {}).csv);
    EXPECT_FALSE(fs::exists(witness));
  }
  const Error missing = failureOf(sshd.url(trap.path("$(touch " + witness + ")/none")), other.path());
  EXPECT_EQ(missing.code, Errc::FolderMissing);
  EXPECT_FALSE(fs::exists(witness));
}

} // namespace

TEST(SshComparison, SameRowsAsTheLocalReadingWhateverTheOptions) {
  START_TEST_SSHD(sshd);
  TempTree left, right;
  fillTree(left, false);
  fillTree(right, true);
  expectSameRowsAsLocal(sshd, left, right);
  EXPECT_NE(compare(left.path(), right.path(), {}).csv.find("new\nline.txt"), std::string::npos);
}

TEST(SshComparison, HostileFolderNamesAreNeverRun) {
  START_TEST_SSHD(sshd);
  expectHostileRootsAreData(sshd);
}

TEST(SshComparison, RefusedConnectionsSayWhy) {
  START_TEST_SSHD(sshd);
  TempTree t;
  t.file("a", 1);
  const std::string url = sshd.url(t.path());
  const std::string host = "127.0.0.1:" + std::to_string(sshd.port());

  // The refusals come first: once a connection stands, later runs share it.
  // Another key for the host than the one it has: refused, with the new
  // key's fingerprint to check.
  const fs::path knownHosts = sshd.dir() / "known_hosts";
  const std::string rightKey = [&] {
    std::ifstream in(knownHosts);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  std::string fingerprint;
  ASSERT_TRUE(Subprocess::run({"ssh-keygen", "-l", "-f", (sshd.dir() / "host_key.pub").string()}, fingerprint));
  fingerprint = fingerprint.substr(fingerprint.find(' ') + 1);
  fingerprint.resize(fingerprint.find(' '));
  std::string ignored;
  ASSERT_TRUE(Subprocess::run({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", (sshd.dir() / "other").string()},
                              ignored));
  std::string otherKey;
  {
    std::ifstream in(sshd.dir() / "other.pub");
    std::getline(in, otherKey);
  }
  writeFile(knownHosts, "[127.0.0.1]:" + std::to_string(sshd.port()) + " " + otherKey.substr(0, otherKey.rfind(' ')) + "\n");
  const Error changed = failureOf(url, t.path());
  EXPECT_EQ(changed.code, Errc::HostKeyChanged);
  EXPECT_EQ(changed.subject, "[127.0.0.1]:" + std::to_string(sshd.port())); // as known_hosts names it
  EXPECT_EQ(changed.detail, fingerprint);

  writeFile(knownHosts, "");
  const Error unknown = failureOf(url, t.path());
  EXPECT_EQ(unknown.code, Errc::HostUnknown);
  EXPECT_EQ(unknown.subject, host);

  writeFile(knownHosts, rightKey);
  const fs::path authorized = sshd.dir() / "authorized_keys";
  fs::rename(authorized, sshd.dir() / "authorized_keys.kept");
  EXPECT_EQ(failureOf(url, t.path()).code, Errc::AuthRejected);
  fs::rename(sshd.dir() / "authorized_keys.kept", authorized);

  const Error missing = failureOf(sshd.url(t.path("missing")), t.path());
  EXPECT_EQ(missing.code, Errc::FolderMissing);
  EXPECT_EQ(missing.subject, sshd.url(t.path("missing")));

  sshd.stop();
  const Error refused = failureOf(url, t.path());
  EXPECT_EQ(refused.code, Errc::ConnectionFailed);
  EXPECT_EQ(refused.detail, "Connection refused");
  EXPECT_EQ(failureOf("ssh://no-such-host.invalid/x", t.path()).code, Errc::HostNotFound);
}

namespace {
// A program that stands in for the host's own, in the folder `t`/bin,
// which goes first in the server's PATH (returned).
std::string hostTool(TempTree &t, const std::string &name, const std::string &script) {
  const fs::path tool = t.text("bin/" + name, "#!/bin/sh\n" + script);
  ::chmod(tool.c_str(), 0755);
  return t.path("bin") + ":/usr/bin:/bin";
}

std::string fakeTools(TempTree &t, const std::string &findScript) { return hostTool(t, "find", findScript); }

// Run as nobody on the host when the tests run as root, who reads every folder.
std::string asNobody() { return ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : ""; }

// The build's brisvane-cli on the host; every run leaves its exit status as
// a line of `t`/statuses.
std::string hostCli(TempTree &t, const std::string &run = {}) {
  return hostTool(t, "brisvane-cli",
                  run + shellQuote(BRISVANE_CLI) + " \"$@\"; s=$?; echo $s >> " + shellQuote(t.path("statuses")) +
                      "; exit $s\n");
}

std::vector<std::string> statusLines(const TempTree &t) {
  std::vector<std::string> lines;
  std::ifstream in(t.path("statuses"));
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}
} // namespace

TEST(SshComparison, AHostWithoutGnuFindIsNamedAsSuch) {
  TempTree tools, t;
  // As BusyBox answers an unknown primary.
  START_TEST_SSHD(sshd, fakeTools(tools, "echo 'find: unrecognized: -printf' >&2; exit 1\n"));
  t.file("a", 1);
  const Error e = failureOf(sshd.url(t.path()), t.path());
  EXPECT_EQ(e.code, Errc::RemoteToolMissing);
  EXPECT_NE(e.detail.find("GNU find"), std::string::npos);
}

TEST(SshComparison, AConnectionLostMidListingIsAnErrorNotAShorterTree) {
  TempTree tools, t;
  // Lists two entries, then the connection dies (its server process is killed).
  START_TEST_SSHD(sshd, fakeTools(tools, "case \"$*\" in *'-maxdepth 0'*) exit 0;; esac\n"
                                         "printf 'Ef\\0001\\0001.0\\000644\\000a\\000Ef\\0001\\0001.0\\000644\\000b\\000'\n"
                                         "sleep 0.2\n"
                                         "kill -9 $(ps -o ppid= -p $PPID)\n"
                                         "sleep 5\n"));
  t.file("a", 1);
  Comparison comparison;
  comparison.setFolderAccess(std::make_shared<SshFolders>(SshSettings{}));
  ComparisonInputs in;
  in.leftText = sshd.url(t.path());
  in.rightText = t.path();
  const Result<RunOutcome> outcome = comparison.RunComparison(in);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().code, Errc::ConnectionLost);
  EXPECT_EQ(comparison.grid().rowCount(), 0u);
}

TEST(SshComparison, AHostWithBrisvaneCliListsWithItTheSameRows) {
  TempTree tools, left, right;
  START_TEST_SSHD(sshd, hostCli(tools));
  fillTree(left, false);
  fillTree(right, true);
  // Deeper than the folders a reading keeps open, and a path beyond PATH_MAX.
  for (TempTree *t : {&left, &right})
    t->deepChain("chain", 40, std::string(120, 'd'), "leaf.txt");
  expectSameRowsAsLocal(sshd, left, right);
  expectHostileRootsAreData(sshd);
  // Every listing came from brisvane-cli, none from find after it failed.
  const std::vector<std::string> statuses = statusLines(tools);
  EXPECT_GE(statuses.size(), 14u);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "0"), static_cast<long>(statuses.size()));
}

TEST(SshComparison, UnreadableFoldersAreNamedAsInALocalReading) {
  for (const bool cli : {true, false}) {
    SCOPED_TRACE(cli ? "brisvane-cli on the host" : "find on the host");
    TempTree tools, t;
    START_TEST_SSHD(sshd, cli ? hostCli(tools, asNobody())
                              : hostTool(tools, "find", "cd / && exec " + asNobody() + "/usr/bin/find \"$@\"\n"));
    t.file("left/open/a.txt", 1);
    t.file("left/locked/s.txt", 1);
    t.file("left/listable/f.txt", 1); // names readable, entries not
    t.file("left/sub/locked/deeper.txt", 1);
    t.file("left/sub/b.txt", 1);
    t.file("right/open/a.txt", 2);
    ::chmod(t.path("left/locked").c_str(), 0);
    ::chmod(t.path("left/listable").c_str(), 0644);
    ::chmod(t.path("left/sub/locked").c_str(), 0);
    Outcome local;
    {
      testsupport::Unprivileged nobody(t.root());
      local = compare(t.path("left"), t.path("right"), {});
    }
    const Outcome remote = compare(sshd.url(t.path("left")), t.path("right"), {});
    testsupport::makeWritable(t.root());
    ASSERT_TRUE(remote.outcome) << describe(remote.outcome.error());
    EXPECT_EQ(remote.csv, local.csv);
    auto named = [&](const Outcome &run, const std::string &root) {
      std::vector<std::string> folders;
      for (const UnreadableFolder &u : run.unreadable)
        folders.push_back(u.path.substr(0, root.size()) == root ? u.path.substr(root.size()) : "elsewhere " + u.path);
      std::sort(folders.begin(), folders.end());
      return folders;
    };
    const std::vector<std::string> expected{"listable/", "locked/", "sub/locked/"};
    EXPECT_EQ(named(local, t.path("left") + "/"), expected);
    EXPECT_EQ(named(remote, sshd.url(t.path("left")) + "/"), expected);
    if (cli) {
      EXPECT_EQ(statusLines(tools), std::vector<std::string>{"0"});
    }
  }
}

TEST(SshComparison, AHostWhoseBrisvaneCliCannotListFallsBackToFind) {
  TempTree left, right;
  fillTree(left, false);
  fillTree(right, true);
  const Outcome local = compare(left.path(), right.path(), {});
  const struct {
    const char *what;
    std::string run;
  } hosts[] = {
      // This build asked for another format: it refuses before writing anything.
      {"another format", "shift 2; set -- --list-stream 99 \"$@\"; "},
      // One from before the listing mode, as it answers an unknown argument.
      {"older", "echo \"brisvane-cli: unknown argument '$1' (see --help)\" >&2; exit 2; "},
      // One whose libraries are missing there.
      {"cannot start", "echo 'error while loading shared libraries' >&2; exit 127; "},
  };
  for (const auto &host : hosts) {
    SCOPED_TRACE(host.what);
    TempTree tools;
    START_TEST_SSHD(sshd, hostCli(tools, host.run));
    const Outcome remote = compare(sshd.url(left.path()), right.path(), {});
    ASSERT_TRUE(remote.outcome) << describe(remote.outcome.error());
    EXPECT_EQ(remote.csv, local.csv);
    if (host.run.find("99") != std::string::npos) {
      EXPECT_EQ(statusLines(tools), std::vector<std::string>{"2"});
    }
  }
}
