// The whole-file writer over every kind of target: a replaced file keeps its
// kind, mode and owner, a link stays a link, pipes and descriptors are
// written where they are and never replaced, and a failure leaves the old
// file and no temporary file behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "engine/FolderTempFile.h"
#include "engine/WholeFileWriter.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

using namespace brisvane;

namespace {

std::string readAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct stat lstatOf(const std::string &path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st;
}

// Names in a folder that a writer may have left behind.
int leftovers(const std::string &folder) {
  int n = 0;
  for (const auto &e : std::filesystem::directory_iterator(folder))
    n += e.path().filename().string().rfind(".brisvane-", 0) == 0;
  return n;
}

// Reads a descriptor to its end on a thread of its own.
class Reader {
public:
  explicit Reader(std::function<int()> open)
      : thread_([this, open] {
          const int fd = open();
          char block[65536];
          ssize_t n;
          while ((n = ::read(fd, block, sizeof block)) > 0)
            bytes_.append(block, static_cast<std::size_t>(n));
          ::close(fd);
        }) {}
  std::string bytes() {
    thread_.join();
    return bytes_;
  }

private:
  std::string bytes_;
  std::thread thread_;
};

// Several blocks of the pipe buffer, so a writer that stops early shows.
const std::string kBig = [] {
  std::string s;
  for (int i = 0; s.size() < (1u << 20); ++i)
    s += "line " + std::to_string(i) + ",\"a, b\"\r\n";
  return s;
}();

class UmaskGuard {
public:
  explicit UmaskGuard(mode_t mask) : saved_(::umask(mask)) {}
  ~UmaskGuard() { ::umask(saved_); }

private:
  mode_t saved_;
};

// A small tmpfs where the process may mount one (root in CI).
class SmallTmpfs {
public:
  SmallTmpfs() : dir_(testsupport::makeTempDir("full-")) {
    mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=256k,mode=0755") == 0;
  }
  ~SmallTmpfs() {
    if (mounted_)
      ::umount2(dir_.c_str(), MNT_DETACH);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool mounted() const { return mounted_; }
  std::string path(const std::string &name) const { return (dir_ / name).string(); }

private:
  std::filesystem::path dir_;
  bool mounted_ = false;
};

} // namespace

TEST(WholeFileWriter, ReplacesFilesAndLinkTargetsKeepingWhatTheyAre) {
  const UmaskGuard mask(027);
  struct Case {
    const char *what;
    std::function<void(testsupport::TempTree &)> setUp;
    const char *path;    // what the writer is given
    const char *written; // the file that must hold the bytes
    mode_t mode;         // its mode afterwards
  };
  const Case cases[] = {
      {"a new file gets 0666 less the umask", [](auto &) {}, "new.csv", "new.csv", 0640},
      {"an existing file keeps its mode",
       [](auto &t) {
         t.text("old.csv", "old");
         ::chmod(t.path("old.csv").c_str(), 0604);
       },
       "old.csv", "old.csv", 0604},
      {"a link to a file: the file is replaced, the link stays",
       [](auto &t) {
         t.text("real/r.csv", "old");
         ::chmod(t.path("real/r.csv").c_str(), 0600);
         std::filesystem::create_symlink("real/r.csv", t.path("link.csv"));
       },
       "link.csv", "real/r.csv", 0600},
      {"a chain of links, relative to each one's folder",
       [](auto &t) {
         t.text("deep/er/target.csv", "old");
         t.dir("hop");
         std::filesystem::create_symlink("er/target.csv", t.path("deep/link"));
         std::filesystem::create_symlink("../deep/link", t.path("hop/link"));
         std::filesystem::create_symlink(t.path("hop/link"), t.path("first.csv"));
       },
       "first.csv", "deep/er/target.csv", 0640},
      {"a dangling link: its target is made, the link stays",
       [](auto &t) {
         t.dir("later");
         std::filesystem::create_symlink("later/made.csv", t.path("dangling.csv"));
       },
       "dangling.csv", "later/made.csv", 0640},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempTree t;
    c.setUp(t);
    const bool wasLink = S_ISLNK(lstatOf(t.path(c.path)).st_mode);
    const ino_t oldInode = lstatOf(t.path(c.written)).st_ino;

    ASSERT_TRUE(writeWholeFile(t.path(c.path), kBig));

    EXPECT_EQ(S_ISLNK(lstatOf(t.path(c.path)).st_mode), wasLink);
    const struct stat written = lstatOf(t.path(c.written));
    EXPECT_TRUE(S_ISREG(written.st_mode));
    EXPECT_EQ(written.st_mode & 07777, c.mode);
    EXPECT_NE(written.st_ino, oldInode) << "replaced in one rename, not rewritten in place";
    EXPECT_EQ(readAll(t.path(c.written)), kBig);
    for (const auto &e : std::filesystem::recursive_directory_iterator(t.root())) {
      if (e.is_directory()) {
        EXPECT_EQ(leftovers(e.path()), 0) << e.path();
      }
    }
  }
}

TEST(WholeFileWriter, AReplacedFileKeepsItsOwnerWhereTheSystemAllows) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "only root may give a file to someone else";
  testsupport::TempTree t;
  t.text("theirs.csv", "old");
  ASSERT_EQ(::chown(t.path("theirs.csv").c_str(), 65534, 65534), 0);
  ::chmod(t.path("theirs.csv").c_str(), 02640); // set-group-ID survives the change of owner
  ASSERT_TRUE(writeWholeFile(t.path("theirs.csv"), "new"));
  const struct stat st = lstatOf(t.path("theirs.csv"));
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 02640u);
  EXPECT_EQ(readAll(t.path("theirs.csv")), "new");
}

TEST(WholeFileWriter, PipesAndDescriptorsAreWrittenWhereTheyAre) {
  testsupport::TempTree t;
  // A named pipe stays a pipe and its reader gets every byte.
  const std::string fifo = t.path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  Reader fifoReader([&] { return ::open(fifo.c_str(), O_RDONLY); });
  EXPECT_TRUE(writeWholeFile(fifo, kBig));
  EXPECT_EQ(fifoReader.bytes(), kBig);
  EXPECT_TRUE(S_ISFIFO(lstatOf(fifo).st_mode));
  EXPECT_EQ(leftovers(t.path()), 0);

  // /dev/fd/N and /proc/self/fd/N of a pipe (what `>(gzip > out.gz)` passes).
  for (const char *prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    SCOPED_TRACE(prefix);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    Reader pipeReader([&] { return ends[0]; });
    EXPECT_TRUE(writeWholeFile(prefix + std::to_string(ends[1]), kBig));
    ::close(ends[1]); // still ours: the writer wrote through a copy of it
    EXPECT_EQ(pipeReader.bytes(), kBig);
  }

  // A descriptor of a file opened for appending: the bytes go where it
  // stands, the file is neither replaced nor cut short.
  t.text("log.txt", "earlier lines\n");
  const ino_t logInode = lstatOf(t.path("log.txt")).st_ino;
  const int log = ::open(t.path("log.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(log, 0);
  EXPECT_TRUE(writeWholeFile("/dev/fd/" + std::to_string(log), "report\n"));
  ::close(log);
  EXPECT_EQ(readAll(t.path("log.txt")), "earlier lines\nreport\n");
  EXPECT_EQ(lstatOf(t.path("log.txt")).st_ino, logInode);

  // A character device is opened and written.
  EXPECT_TRUE(writeWholeFile("/dev/null", kBig));
  EXPECT_TRUE(S_ISCHR(lstatOf("/dev/null").st_mode));
}

TEST(WholeFileWriter, ReaderGoneIsAnErrorNotTheEndOfTheProgram) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  ::close(ends[0]);
  const std::string path = "/dev/fd/" + std::to_string(ends[1]);
  const Result<void> written = writeWholeFile(path, "nobody reads this");
  ::close(ends[1]);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().code, std::errc::broken_pipe);
  EXPECT_EQ(written.error().subject, path);
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE)) << "no SIGPIPE left to strike later";
}

// /dev/stdout is tried in a child process with standard output a pipe and, as
// root, the rights of nobody: even a writer that wrongly replaced the path
// could not touch the system's /dev.
TEST(WholeFileWriter, DevStdoutIsTheProcessesStandardOutput) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                             ::setresuid(65534, 65534, 65534) != 0))
      ::_exit(10);
    if (::dup2(ends[1], 1) < 0)
      ::_exit(11);
    ::close(ends[0]);
    ::close(ends[1]);
    ::_exit(writeWholeFile("/dev/stdout", "to standard output\n") ? 0 : 12);
  }
  ::close(ends[1]);
  std::string out;
  char block[256];
  ssize_t n;
  while ((n = ::read(ends[0], block, sizeof block)) > 0)
    out.append(block, static_cast<std::size_t>(n));
  ::close(ends[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(out, "to standard output\n");
  EXPECT_TRUE(S_ISLNK(lstatOf("/dev/stdout").st_mode) || !std::filesystem::exists("/dev/stdout"));
}

TEST(WholeFileWriter, RefusedTargetsAreLeftAsTheyWere) {
  testsupport::TempTree t;
  t.dir("folder");
  const Result<void> onFolder = writeWholeFile(t.path("folder"), "x");
  ASSERT_FALSE(onFolder);
  EXPECT_EQ(onFolder.error().code, std::errc::is_a_directory);

  // A socket cannot be opened; it is never replaced by a file either.
  const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = t.path("sock");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  const Result<void> onSocket = writeWholeFile(socketPath, "x");
  ::close(sock);
  ASSERT_FALSE(onSocket);
  EXPECT_TRUE(onSocket.error().is(Errc::NotWritable));
  EXPECT_TRUE(S_ISSOCK(lstatOf(socketPath).st_mode));

  std::filesystem::create_symlink("loop", t.path("loop"));
  const Result<void> onLoop = writeWholeFile(t.path("loop"), "x");
  ASSERT_FALSE(onLoop);
  EXPECT_EQ(onLoop.error().code, std::errc::too_many_symbolic_link_levels);
  EXPECT_EQ(leftovers(t.path()), 0);
}

TEST(WholeFileWriter, NoPermissionLeavesTheOldFileAndNothingElse) {
  testsupport::TempTree t;
  t.text("open/read-only.csv", "old read-only"); // the user may not write this file
  ::chmod(t.path("open").c_str(), 0777);
  t.text("closed/writable.csv", "old writable"); // nor into this folder
  ::chmod(t.path("closed/writable.csv").c_str(), 0666);
  ::chmod(t.path("closed").c_str(), 0555);
  const std::string paths[] = {t.path("open/read-only.csv"), t.path("closed/writable.csv"), t.path("closed/new.csv")};
  std::vector<Result<void>> results;
  {
    testsupport::Unprivileged nobody(t.root());
    if (!nobody.effective())
      GTEST_SKIP() << "permissions do not apply to this process";
    for (const std::string &path : paths)
      results.push_back(writeWholeFile(path, "new"));
  }
  for (std::size_t i = 0; i < results.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    ASSERT_FALSE(results[i]);
    EXPECT_EQ(results[i].error().code, std::errc::permission_denied);
    EXPECT_EQ(results[i].error().subject, paths[i]);
  }
  EXPECT_EQ(readAll(paths[0]), "old read-only");
  EXPECT_EQ(readAll(paths[1]), "old writable");
  EXPECT_FALSE(std::filesystem::exists(paths[2]));
  EXPECT_EQ(leftovers(t.path("open")) + leftovers(t.path("closed")), 0);
  ::chmod(t.path("closed").c_str(), 0755);
}

TEST(WholeFileWriter, AFullDiskLeavesTheOldFileAndNothingElse) {
  SmallTmpfs small;
  testsupport::TempTree t;
  const std::string path = small.mounted() ? small.path("report.csv") : t.path("report.csv");
  { std::ofstream(path) << "the old report"; }
  Result<void> written;
  if (small.mounted()) {
    written = writeWholeFile(path, kBig); // 1 MB onto 256 kB
  } else {
    // Where no tmpfs can be mounted, the file-size limit fails the write.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = saved;
    lower.rlim_cur = 64 << 10;
    ::setrlimit(RLIMIT_FSIZE, &lower);
    written = writeWholeFile(path, kBig);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
  }
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().code, small.mounted() ? std::errc::no_space_on_device : std::errc::file_too_large);
  EXPECT_EQ(written.error().subject, path);
  EXPECT_EQ(readAll(path), "the old report");
  EXPECT_EQ(leftovers(std::filesystem::path(path).parent_path()), 0);
}

// The primitive for callers that hold the folder open (copies, the skins
// folder): a link in the final name's place is replaced, not followed, and
// a temporary file that is dropped disappears.
TEST(FolderTempFile, CommitReplacesTheNameAndDroppingLeavesNothing) {
  testsupport::TempTree t;
  t.text("outside.txt", "outside");
  t.dir("dir");
  std::filesystem::create_symlink(t.path("outside.txt"), t.path("dir/name"));
  const int dir = ::open(t.path("dir").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  {
    Result<FolderTempFile> dropped = FolderTempFile::create(dir, "name", t.path("dir/name"), 0600);
    ASSERT_TRUE(dropped);
    ASSERT_TRUE(dropped->write("never seen"));
    EXPECT_EQ(leftovers(t.path("dir")), 1);
  }
  EXPECT_EQ(leftovers(t.path("dir")), 0);
  EXPECT_TRUE(S_ISLNK(lstatOf(t.path("dir/name")).st_mode));

  Result<FolderTempFile> kept = FolderTempFile::create(dir, "name", t.path("dir/name"), 0600);
  ::close(dir); // the temporary file holds a folder descriptor of its own
  ASSERT_TRUE(kept);
  ASSERT_TRUE(kept->write("inside"));
  ASSERT_TRUE(kept->commit());
  EXPECT_EQ(readAll(t.path("dir/name")), "inside");
  EXPECT_EQ(lstatOf(t.path("dir/name")).st_mode & 07777, 0600u);
  EXPECT_EQ(readAll(t.path("outside.txt")), "outside");
  EXPECT_EQ(leftovers(t.path("dir")), 0);
}
