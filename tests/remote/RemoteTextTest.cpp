// Folder addresses, quoting for the remote shell and the listing stream:
// the parts that decide what reaches the other machine and how its answer
// is read, without a server.
#include <gtest/gtest.h>

#include "remote/FolderLocation.h"
#include "remote/ListingStream.h"
#include "remote/RemoteShell.h"
#include "remote/Subprocess.h"

using namespace brisvane;

// Good addresses are checked part by part and as canonical text, bad ones by error code, then
// parents and a local path.
TEST(FolderLocation, ParsesAddressesStrictly) {
  struct Case {
    const char *text;
    const char *user, *host;
    int port;
    const char *path, *canonical;
  };
  // In each case the canonical text ends the path with "/", writes the scheme in lower case and
  // keeps brackets around an IPv6 host that target().host holds without them; port 0 stands for no
  // port given.
  const Case good[] = {
      {"ssh://host/srv/www", "", "host", 0, "/srv/www/", "ssh://host/srv/www/"},
      {"ssh://ann@nas.local:2222/backup/", "ann", "nas.local", 2222, "/backup/", "ssh://ann@nas.local:2222/backup/"},
      {"SSH://h/", "", "h", 0, "/", "ssh://h/"},
      {"ssh://[::1]:22/a b/c", "", "::1", 22, "/a b/c/", "ssh://[::1]:22/a b/c/"},
      {"ssh://build_01/dir$x/'q'", "", "build_01", 0, "/dir$x/'q'/", "ssh://build_01/dir$x/'q'/"},
  };
  for (const Case &c : good) {
    SCOPED_TRACE(c.text);
    const Result<FolderLocation> parsed = FolderLocation::parse(c.text);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->isRemote());
    EXPECT_EQ(parsed->target().user, c.user);
    EXPECT_EQ(parsed->target().host, c.host);
    EXPECT_EQ(parsed->target().port, c.port);
    EXPECT_EQ(parsed->path(), c.path);
    EXPECT_EQ(parsed->text(), c.canonical);
  }

  // Refused: a missing path or one with empty, "." or ".." segments; a host that is empty, starts
  // with "-", holds a space or ";", or has bad brackets; a port that is empty, 0, above 65535,
  // signed or followed by letters; a user that is empty, starts with "-" or holds a space.
  const std::pair<const char *, Errc> bad[] = {
      {"ssh://host", Errc::AddressNoPath},         {"ssh://host/a//b", Errc::AddressNoPath},
      {"ssh://host/a/../b", Errc::AddressNoPath},  {"ssh://host/./b", Errc::AddressNoPath},
      {"ssh:///srv", Errc::AddressBadHost},        {"ssh://-oProxyCommand=x/srv", Errc::AddressBadHost},
      {"ssh://ho st/srv", Errc::AddressBadHost},   {"ssh://h;rm/srv", Errc::AddressBadHost},
      {"ssh://[zz]/srv", Errc::AddressBadHost},    {"ssh://[::1/srv", Errc::AddressBadHost},
      {"ssh://h:/srv", Errc::AddressBadPort},      {"ssh://h:0/srv", Errc::AddressBadPort},
      {"ssh://h:65536/srv", Errc::AddressBadPort}, {"ssh://h:22x/srv", Errc::AddressBadPort},
      {"ssh://h:+22/srv", Errc::AddressBadPort},   {"ssh://@h/srv", Errc::AddressBadUser},
      {"ssh://-l@h/srv", Errc::AddressBadUser},    {"ssh://a b@h/srv", Errc::AddressBadUser},
  };
  for (const auto &[text, code] : bad) {
    SCOPED_TRACE(text);
    const Result<FolderLocation> parsed = FolderLocation::parse(text);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().code, code);
    // subject holds the whole address as given.
    EXPECT_EQ(parsed.error().subject, text);
  }

  // parentText drops the last folder and keeps user and port; the root is its own parent.
  const auto parentOf = [](const char *text) { return FolderLocation::parse(text)->parentText(); };
  EXPECT_EQ(parentOf("ssh://u@h:2/a/b c/"), "ssh://u@h:2/a/");
  EXPECT_EQ(parentOf("ssh://h/a"), "ssh://h/");
  EXPECT_EQ(parentOf("ssh://h/"), "ssh://h/");

  // An "ssh:" inside a path does not make it remote, and the local path gains the closing "/" too.
  const Result<FolderLocation> local = FolderLocation::parse("/data/ssh:/x");
  ASSERT_TRUE(local);
  EXPECT_FALSE(local->isRemote());
  EXPECT_EQ(local->text(), "/data/ssh:/x/");
}

// Each hostile word goes through a real POSIX shell and must come out as
// the same bytes, with nothing run.
TEST(RemoteShell, HostileWordsStayData) {
  // The empty word must come out as an argument of its own, giving "||".
  const std::string hostile[] = {
      "plain",         "two words",        "it's",           "'''",       "$(touch pwned)",
      "`touch pwned`", "a\nb\n",           "-rf",            "--",        "\\' \\\\",
      "$HOME ${x} !",  "*?[a]",            std::string("\xff\xfe bad", 6), "",  ";|&<>()#~",
  };
  for (const std::string &word : hostile) {
    SCOPED_TRACE(word);
    std::string out;
    const Result<ProcessResult> ran =
        Subprocess::run({"sh", "-c", "printf '%s|' " + shellCommand({word, word})}, out);
    ASSERT_TRUE(ran);
    EXPECT_EQ(ran->exitCode, 0) << ran->errors;
    EXPECT_EQ(out, word + "|" + word + "|");
  }
}

// A program that cannot be started fails the call with ProgramMissing and its name as subject,
// rather than giving an exit code.
TEST(Subprocess, MissingProgramIsNamed) {
  std::string out;
  const Result<ProcessResult> ran = Subprocess::run({"brisvane-no-such-program", "x"}, out);
  ASSERT_FALSE(ran);
  EXPECT_EQ(ran.error().code, Errc::ProgramMissing);
  EXPECT_EQ(ran.error().subject, "brisvane-no-such-program");
}

namespace {
// Builds a record of NUL-terminated fields: record({"Z1"}) is "Z1" plus one NUL, three bytes.
std::string record(std::initializer_list<std::string_view> fields) {
  std::string r;
  for (std::string_view f : fields) {
    r.append(f);
    r += '\0';
  }
  return r;
}

const std::string kStream = record({"Ef", "12", "1700000001.5000000000", "644", "a b.txt"}) +
                            record({"Ed", "4096", "1700000000.0000000000", "755", "sub"}) +
                            record({"G9", "sub/.gitignore"}) + std::string("*.o\0\nx\n!y", 9) +
                            record({"Ef", "9", "1700000000.0000000000", "444", "sub/.gitignore"}) +
                            record({"Ll", "7", "-1.2500000000", "777", "sub/new\nline"}) +
                            record({"U", "sub/locked"}) + record({"Z1"});
} // namespace

TEST(ListingStream, ReadsRecordsWhereverTheChunksEnd) {
  // Cuts the stream at every byte from 0 to its full length and feeds the two halves, so no chunk
  // boundary may change what is read; complete() turns true only after the last byte.
  for (std::size_t cut = 0; cut <= kStream.size(); ++cut) {
    SCOPED_TRACE(cut);
    ListingStream s;
    ASSERT_TRUE(s.feed(std::string_view(kStream).substr(0, cut)));
    EXPECT_EQ(s.complete(), cut == kStream.size());
    ASSERT_TRUE(s.feed(std::string_view(kStream).substr(cut)));
    ASSERT_TRUE(s.complete());
    EXPECT_EQ(s.findStatus(), 1);
    ASSERT_EQ(s.entries().size(), 4u);
    const RemoteEntry &first = s.entries()[0];
    EXPECT_EQ(s.path(first), "a b.txt");
    EXPECT_EQ(first.size, 12);
    EXPECT_EQ(first.seconds, 1700000001);
    EXPECT_EQ(first.mode, 0644u);
    const RemoteEntry &link = s.entries()[3];
    EXPECT_TRUE(link.link);
    EXPECT_EQ(link.type, 'l');
    EXPECT_EQ(s.path(link), "sub/new\nline");
    EXPECT_EQ(s.name(link), "new\nline");
    EXPECT_EQ(link.seconds, -2); // rounded down, as stat gives it
    EXPECT_EQ(s.gitignores().at("sub/.gitignore"), std::string("*.o\0\nx\n!y", 9));
    EXPECT_EQ(s.unreadable(), std::vector<std::string>{"sub/locked"});
  }
}

TEST(ListingStream, AnUnfinishedOrGarbledStreamIsNeverComplete) {
  ListingStream cut;
  // Without its last byte, the NUL that closes Z1, the stream is not complete.
  cut.feed(kStream.substr(0, kStream.size() - 1));
  EXPECT_FALSE(cut.complete());

  // The bad streams have an unknown tag, a size followed by a letter, a mode that is not octal, or
  // bytes after the end record; feed returns false and broken() is true even with a Z0 appended.
  for (const std::string &bad : {record({"Xf", "1", "1", "644", "x"}), record({"Ef", "1x", "1", "644", "x"}),
                                 record({"Ef", "1", "1", "9z", "x"}), record({"Z0"}) + "more"}) {
    ListingStream s;
    EXPECT_FALSE(s.feed(bad + record({"Z0"})));
    EXPECT_TRUE(s.broken());
  }
}
