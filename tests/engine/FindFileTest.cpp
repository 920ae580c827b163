// TFindFile walking real trees: depth window, prefixes, event order, masks,
// attributes, links, criteria, abort and the threaded mode.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/ExcludeRules.h"
#include "engine/FindFile.h"
#include "support/TempTree.h"
#include "support/Unprivileged.h"

using namespace brisvane;
namespace fs = std::filesystem;

namespace {

struct Found {
  std::string path; // relative to the tree root
  std::uint32_t attr;
  std::int64_t size;
  LocalDateTime time;
};

class FinderTest : public ::testing::Test {
protected:
  void SetUp() override {
    finder.Criteria.Files.Location = tree.path();
    finder.Criteria.Files.FileName = "*";
    finder.OnSearchBegin = [this](TFindFile &) { log("begin"); };
    finder.OnSearchFinish = [this](TFindFile &) { log("finish"); };
    finder.OnSearchAbort = [this](TFindFile &) { log("abort"); };
    finder.OnFolderChange = [this](TFindFile &, std::string_view folder, TFolderIgnore &) {
      log("folder " + relative(folder));
    };
    finder.OnFileMatch = [this](TFindFile &, std::string_view folder, const TSearchRec &rec) {
      EXPECT_EQ(folder.back(), '/');
      const std::string path = relative(folder) + std::string(rec.Name);
      log("file " + path);
      std::lock_guard<std::mutex> held(mutex);
      found.push_back({path, rec.Attr, rec.Size, rec.Time});
    };
  }

  std::string relative(std::string_view folder) const {
    const std::string root = tree.path();
    EXPECT_EQ(folder.substr(0, root.size()), root);
    return std::string(folder.substr(std::min(root.size(), folder.size())));
  }
  void log(const std::string &event) {
    std::lock_guard<std::mutex> held(mutex);
    events.push_back(event);
  }
  std::vector<std::string> paths() {
    std::lock_guard<std::mutex> held(mutex);
    std::vector<std::string> out;
    for (const Found &f : found)
      out.push_back(f.path);
    std::sort(out.begin(), out.end());
    return out;
  }
  const Found *find(const std::string &path) const {
    for (const Found &f : found)
      if (f.path == path)
        return &f;
    return nullptr;
  }
  std::vector<std::string> run() {
    found.clear();
    events.clear();
    finder.Execute();
    return paths();
  }

  testsupport::TempTree tree;
  TFindFile finder;
  std::mutex mutex;
  std::vector<std::string> events;
  std::vector<Found> found;
};

using Paths = std::vector<std::string>;

TEST_F(FinderTest, DepthWindow) {
  tree.file("a.txt");
  tree.file("s1/b.txt");
  tree.file("s1/s2/c.txt");
  struct Case {
    bool subfolders;
    std::uint16_t minLevel, maxLevel;
    Paths expected;
  } cases[] = {
      {true, 0, 0, {"a.txt", "s1/b.txt", "s1/s2/c.txt"}},
      {true, 1, 0, {"a.txt", "s1/b.txt", "s1/s2/c.txt"}},
      {true, 0, 1, {"a.txt"}},
      {true, 0, 2, {"a.txt", "s1/b.txt"}},
      {true, 2, 0, {"s1/b.txt", "s1/s2/c.txt"}},
      {true, 3, 2, {}},
      {false, 0, 0, {"a.txt"}},
  };
  for (const Case &c : cases) {
    finder.Criteria.Files.Subfolders = c.subfolders;
    finder.Criteria.Files.MinLevel = c.minLevel;
    finder.Criteria.Files.MaxLevel = c.maxLevel;
    EXPECT_EQ(run(), c.expected) << c.subfolders << " " << c.minLevel << " " << c.maxLevel;
  }
}

TEST_F(FinderTest, EventOrderAndMaskPasses) {
  tree.file("x.b");
  tree.file("y.a");
  tree.file("sub/z.a");
  finder.Criteria.Files.FileName = "*.B; *.a";
  finder.Execute();
  // Masks from last to first within a folder, then the subfolders.
  const std::vector<std::string> expected = {"begin",      "folder ",     "file y.a", "file x.b",
                                             "folder sub/", "file sub/z.a", "finish"};
  EXPECT_EQ(events, expected);
  EXPECT_FALSE(finder.Busy());
  EXPECT_FALSE(finder.Aborted());
}

TEST_F(FinderTest, EntryMatchedByTwoMasksIsReportedTwice) {
  tree.file("a.txt");
  tree.file("b.txt");
  finder.Criteria.Files.FileName = "*.txt;a*;*.TXT";
  EXPECT_EQ(run(), (Paths{"a.txt", "a.txt", "b.txt"}));
}

TEST_F(FinderTest, PrefixesOverrideSubfolders) {
  tree.file("A/a.txt");
  tree.file("A/deep/a2.txt");
  tree.file("B/b.txt");
  tree.file("B/deep/b2.txt");
  finder.Criteria.Files.Subfolders = false;
  finder.Criteria.Files.Location = "<" + tree.path("A") + "; >" + tree.path("B");
  EXPECT_EQ(run(), (Paths{"A/a.txt", "B/b.txt", "B/deep/b2.txt"}));
  // Folders are searched in the order they were first named.
  EXPECT_EQ(events[1], "folder A/");
}

TEST_F(FinderTest, IncludedEntriesAddFolderWithOneMask) {
  tree.file("logs/x.log");
  tree.file("logs/x.txt");
  tree.file("logs/old/y.log");
  tree.file("top.txt");
  finder.Criteria.Files.FileName = "*.txt";
  finder.Criteria.Files.Location = tree.path("logs/..");
  finder.Criteria.Files.Subfolders = false;
  finder.Criteria.Files.Included = {">" + tree.path("logs/sub/../*.log")};
  EXPECT_EQ(run(), (Paths{"logs/old/y.log", "logs/x.log", "top.txt"}));
  // Same folder in Included and Location: masks of both, flags of the last naming.
  finder.Criteria.Files.Location = tree.path("logs");
  finder.Criteria.Files.Included = {">" + tree.path("logs/*.log")};
  EXPECT_EQ(run(), (Paths{"logs/x.log", "logs/x.txt"}));
}

class AttributeTest : public FinderTest {
protected:
  void SetUp() override {
    FinderTest::SetUp();
    tree.file("plain", 5);
    tree.file(".hidden", 1);
    tree.file("readonly", 2);
    ::chmod(tree.path("readonly").c_str(), 0444);
    ASSERT_EQ(::mkfifo(tree.path("fifo").c_str(), 0644), 0);
    tree.dir("dir");
    tree.file("dir/inside.txt");
    fs::create_directory_symlink("dir", tree.path("dirlink"));
    fs::create_symlink("plain", tree.path("filelink"));
    fs::create_symlink("nowhere", tree.path("dangling"));
    finder.Criteria.Files.Subfolders = false;
  }
};

TEST_F(AttributeTest, SetsAndExactMatch) {
  struct Case {
    std::uint8_t set;
    bool exact;
    Paths expected;
  } cases[] = {
      // Default: everything but folders.
      {15, false, {".hidden", "dangling", "fifo", "filelink", "plain", "readonly"}},
      // {ffDirectory}: plain folders and files without any of the five attributes.
      {1u << TAttributeCriteria::ffDirectory, false, {"dir", "dirlink", "filelink", "plain"}},
      {1u << TAttributeCriteria::ffDirectory, true, {"dir", "dirlink"}},
      {1u << TAttributeCriteria::ffHidden, true, {".hidden"}},
      {1u << TAttributeCriteria::ffSystem, true, {"dangling", "fifo"}},
      {1u << TAttributeCriteria::ffReadonly, true, {"readonly"}},
      {0, true, {"filelink", "plain"}},
  };
  for (const Case &c : cases) {
    finder.Criteria.Attribute.setFromSetValue(c.set);
    finder.Criteria.Attribute.ExactMatch = c.exact;
    EXPECT_EQ(run(), c.expected) << int(c.set) << " " << c.exact;
  }
}

TEST_F(AttributeTest, LinksCarryTargetOrOwnData) {
  finder.Criteria.Attribute.setFromSetValue(31);
  run();
  ASSERT_NE(find("filelink"), nullptr);
  EXPECT_EQ(find("filelink")->size, 5);
  EXPECT_EQ(find("filelink")->attr, 0u);
  EXPECT_EQ(find("dirlink")->attr, faDirectory);
  EXPECT_EQ(find("dir")->size, 0);
  EXPECT_EQ(find("dangling")->size, static_cast<std::int64_t>(std::string("nowhere").size()));
  EXPECT_EQ(find(".hidden")->attr, faHidden);
  EXPECT_EQ(find("readonly")->attr, faReadOnly);
  EXPECT_EQ(find("fifo")->attr, faSysFile);
}

TEST_F(FinderTest, LinkedFoldersAreNotEntered) {
  tree.file("a/f.txt");
  fs::create_directory_symlink("..", tree.path("a/up"));       // loop to the root
  fs::create_directory_symlink(".", tree.path("a/self"));      // loop to itself
  fs::create_symlink("selfloop", tree.path("a/selfloop"));     // unresolvable link
  EXPECT_EQ(run(), (Paths{"a/f.txt", "a/selfloop"}));
}

TEST_F(FinderTest, TimesAreLocalEvenSecondsWithTheRealYear) {
  tree.file("old.txt");
  tree.file("future.txt");
  tree.file("now.txt");
  tree.setTime("old.txt", 1975, 6, 1, 10, 11, 13);
  tree.setTime("future.txt", 2150, 1, 1, 0, 0, 1);
  tree.setTime("now.txt", 2024, 2, 29, 23, 59, 58);
  run();
  EXPECT_EQ(find("old.txt")->time, (LocalDateTime{1975, 6, 1, 10, 11, 12}));
  EXPECT_EQ(find("future.txt")->time, (LocalDateTime{2150, 1, 1, 0, 0, 0}));
  EXPECT_EQ(find("now.txt")->time, (LocalDateTime{2024, 2, 29, 23, 59, 58}));
}

TEST_F(FinderTest, NamesAreBytes) {
  const std::string folder = "\xE9t\xE9";    // Latin-1, not UTF-8
  const std::string name = "\xFF\xFE-x.TXT"; // not UTF-8 either
  tree.file(folder + "/" + name, 3);
  finder.Criteria.Files.FileName = "*.txt";
  EXPECT_EQ(run(), (Paths{folder + "/" + name}));
  EXPECT_EQ(events[2], "folder " + folder + "/");
}

TEST_F(FinderTest, UnlistableTargetsYieldNothing) {
  tree.file("f.txt");
  finder.Criteria.Files.Location =
      tree.path("missing") + ";" + tree.path("f.txt") + ";" + tree.path();
  EXPECT_EQ(run(), (Paths{"f.txt"}));
}

// A folder that cannot be read yields nothing but is reported, whichever
// permission is missing; folders that simply do not exist are not.
TEST_F(FinderTest, UnreadableFoldersYieldNothingButAreReported) {
  struct Case {
    mode_t mode;
    const char *why;
  };
  const Case cases[] = {{0, "no permission at all"},
                        {S_IXUSR | S_IXGRP | S_IXOTH, "cannot be listed"},
                        {S_IRUSR | S_IRGRP | S_IROTH, "listed, but its entries cannot be examined"}};
  tree.file("open/visible.txt");
  tree.file("closed/secret.txt");
  finder.Criteria.Files.Location = tree.path() + ";" + tree.path("missing");
  std::vector<std::string> reported;
  finder.OnFolderError = [&](TFindFile &, std::string_view folder, const Error &error) {
    reported.push_back(relative(folder));
    EXPECT_EQ(error.code, std::errc::permission_denied);
    EXPECT_EQ(error.subject, std::string(folder));
  };
  for (const Case &c : cases) {
    reported.clear();
    ASSERT_EQ(::chmod(tree.path("closed").c_str(), c.mode), 0);
    Paths paths;
    {
      testsupport::Unprivileged user(tree.root());
      paths = run();
    }
    EXPECT_EQ(paths, (Paths{"open/visible.txt"})) << c.why;
    EXPECT_EQ(reported, (Paths{"closed/"})) << c.why;
  }
}

// Subfolders open relative to their parent: a tree whose paths pass the
// 4,096-byte limit is read whole, deeper than the finder keeps folders open.
TEST_F(FinderTest, TreesDeeperThanThePathLimitAreReadWhole) {
  const std::string name(200, 'd');
  const std::string deep = tree.deepChain("top", 45, name, "bottom.txt");
  ASSERT_GT(tree.path(deep).size(), 9000u);
  const std::string middle = tree.deepChain("top/" + name + "/" + name, 3, "m", "middle.txt");
  tree.file("top/after.txt");
  std::vector<std::string> reported;
  finder.OnFolderError = [&](TFindFile &, std::string_view folder, const Error &) { reported.emplace_back(folder); };
  EXPECT_EQ(run(), (Paths{"top/after.txt", deep, middle}));
  EXPECT_EQ(reported, Paths{});
  EXPECT_EQ(find(deep)->size, 1);
}

// Reading ahead down a deep tree holds no descriptor per level: the walk
// still reads every folder with few descriptors left to the process.
TEST_F(FinderTest, ReadingAheadDownADeepTreeKeepsDescriptorsBounded) {
  // Two subfolders at each level: while the walk is down one, the other
  // has been handed to the readers.
  std::string deep = "top";
  for (int level = 0; level < 300; ++level) {
    tree.dir(deep + "/e");
    deep += "/d";
  }
  deep += "/bottom.txt";
  tree.file(deep);
  std::vector<std::string> reported;
  finder.OnFolderError = [&](TFindFile &, std::string_view folder, const Error &error) {
    reported.push_back(std::string(folder) + " " + error.code.message());
  };
  finder.ReadAheadFromStart = true;
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit fewer = before;
  fewer.rlim_cur = 200;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &fewer), 0);
  const Paths walked = run();
  ::setrlimit(RLIMIT_NOFILE, &before);
  EXPECT_EQ(walked, Paths{deep});
  EXPECT_EQ(reported, Paths{});
}

TEST_F(FinderTest, FolderChangeAnswers) {
  tree.file("top.txt");
  tree.file("sub/mid.txt");
  tree.file("sub/deeper/low.txt");
  struct Case {
    TFolderIgnore atTop;
    Paths expected;
  } cases[] = {
      {fiProcessAll, {"sub/deeper/low.txt", "sub/mid.txt", "top.txt"}},
      {fiSkipFiles, {"sub/deeper/low.txt", "sub/mid.txt"}},
      {fiSkipSubfolders, {"top.txt"}},
      {fiSkipAll, {}},
  };
  for (const Case &c : cases) {
    finder.OnFolderChange = [&](TFindFile &f, std::string_view folder, TFolderIgnore &ignore) {
      if (f.CurrentLevel() == 1) {
        EXPECT_EQ(folder, tree.path());
        ignore = c.atTop;
      }
    };
    EXPECT_EQ(run(), c.expected) << c.atTop;
  }
}

TEST_F(FinderTest, AbortFromFileMatchStopsAtOnce) {
  for (int i = 0; i < 20; ++i)
    tree.file("d" + std::to_string(i % 3) + "/f" + std::to_string(i));
  int matches = 0;
  finder.OnFileMatch = [&](TFindFile &f, std::string_view, const TSearchRec &) {
    ++matches;
    f.Abort();
    f.Abort(); // ignored: already aborted
    log("match");
  };
  finder.Execute();
  EXPECT_EQ(matches, 1);
  ASSERT_EQ(events.size(), 6u);
  events[2] = events[2].substr(0, 8); // the first subfolder the platform lists
  EXPECT_EQ(events, (std::vector<std::string>{"begin", "folder ", "folder d", "abort", "match",
                                              "finish"}));
  EXPECT_TRUE(finder.Aborted());
  EXPECT_FALSE(finder.Busy());
  finder.Abort(); // idle: ignored
  EXPECT_EQ(events.back(), "finish");
  finder.OnFileMatch = nullptr;
  finder.Execute();
  EXPECT_FALSE(finder.Aborted()); // cleared by the next search
}

TEST_F(FinderTest, ExecuteWhileBusyIsIgnored) {
  tree.file("a");
  tree.file("b");
  finder.OnFileMatch = [&](TFindFile &f, std::string_view, const TSearchRec &) {
    EXPECT_TRUE(f.Busy());
    f.Execute();
    log("match");
  };
  finder.Execute();
  EXPECT_EQ(std::count(events.begin(), events.end(), "begin"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "match"), 2);
}

// Exclusion rules against one tree: names at any depth, paths from the
// root, folder-only rules, "!" taking entries back in.
TEST_F(FinderTest, ExclusionRules) {
  for (const char *file : {"a.txt", "a.o", "Core.O", "node_modules/x.js", "src/node_modules/y.js", "src/main.c",
                           "src/build/out.txt", "build/b.txt", "build.txt", "docs/n.tmp", "docs/sub/m.tmp",
                           "deep/er/cache/c.txt", "cache.txt", "keep.log", "drop.log"})
    tree.file(file);
  struct Case {
    const char *rules;
    Paths expected;
  } cases[] = {
      {"node_modules;*.o",
       {"a.txt", "build.txt", "build/b.txt", "cache.txt", "deep/er/cache/c.txt", "docs/n.tmp", "docs/sub/m.tmp",
        "drop.log", "keep.log", "src/build/out.txt", "src/main.c"}},
      // A '/' ties the rule to the path from the root; a trailing one to folders.
      {"build/;docs/*.tmp;**/cache/;*.log;!keep.log;*.txt",
       {"a.o", "Core.O", "docs/sub/m.tmp", "keep.log", "node_modules/x.js", "src/main.c",
        "src/node_modules/y.js"}},
      {"src", {"Core.O", "a.o", "a.txt", "build.txt", "build/b.txt", "cache.txt", "deep/er/cache/c.txt",
               "docs/n.tmp", "docs/sub/m.tmp", "drop.log", "keep.log", "node_modules/x.js"}},
  };
  std::vector<std::string> excluded;
  finder.OnEntryExcluded = [&](TFindFile &, std::string_view folder, std::string_view name, bool isFolder) {
    excluded.push_back(relative(folder) + std::string(name) + (isFolder ? "/" : ""));
  };
  for (const Case &c : cases) {
    excluded.clear();
    finder.Criteria.Files.Excluded = excludeRulesOf(c.rules);
    Paths expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(run(), expected) << c.rules;
    // An excluded folder is left out as a whole: never entered, counted once.
    for (const std::string &entry : excluded) {
      if (entry.back() == '/') {
        EXPECT_EQ(std::count(events.begin(), events.end(), "folder " + entry), 0) << entry;
      }
    }
  }
  EXPECT_EQ(excluded, (Paths{"src/"}));
}

// An excluded folder is not opened, so one that cannot be read is no error.
TEST_F(FinderTest, AnExcludedUnreadableFolderIsNoError) {
  tree.file("open/visible.txt");
  tree.file("closed/secret.txt");
  ASSERT_EQ(::chmod(tree.path("closed").c_str(), 0), 0);
  std::vector<std::string> reported;
  finder.OnFolderError = [&](TFindFile &, std::string_view folder, const Error &) { reported.push_back(relative(folder)); };
  finder.Criteria.Files.Excluded = {"closed/"};
  Paths paths;
  {
    testsupport::Unprivileged user(tree.root());
    paths = run();
  }
  ::chmod(tree.path("closed").c_str(), 0755);
  EXPECT_EQ(paths, (Paths{"open/visible.txt"}));
  EXPECT_TRUE(reported.empty());
}

// Each .gitignore excludes below its own folder; a deeper one overrides.
TEST_F(FinderTest, GitignoreFilesInTheTree) {
  tree.text(".gitignore", "*.log\n/out/\ntmp/\n!important.log\n");
  tree.text("sub/.gitignore", "!debug.log\n/local.txt\n");
  for (const char *file : {"a.log", "important.log", "out/o.txt", "sub/out/kept.txt", "sub/tmp/t.txt", "tmp/t.txt",
                           "sub/debug.log", "sub/trace.log", "sub/local.txt", "sub/deeper/local.txt", "keep.txt",
                           ".git/HEAD"})
    tree.file(file);
  finder.Criteria.Files.UseGitignore = true;
  EXPECT_EQ(run(), (Paths{".gitignore", "important.log", "keep.txt", "sub/.gitignore", "sub/debug.log",
                          "sub/deeper/local.txt", "sub/out/kept.txt"}));
  finder.Criteria.Files.Excluded = {"!a.log"}; // given rules come first
  EXPECT_EQ(run().size(), 8u);
  finder.Criteria.Files.UseGitignore = false;
  finder.Criteria.Files.Excluded = {};
  EXPECT_EQ(run().size(), 14u);
}

TEST_F(FinderTest, SizeRange) {
  tree.file("s0", 0);
  tree.file("s10", 10);
  tree.file("s20", 20);
  tree.file("s30", 30);
  struct Case {
    std::uint32_t min, max;
    Paths expected;
  } cases[] = {
      {0, 0, {"s0", "s10", "s20", "s30"}},
      {10, 0, {"s10", "s20", "s30"}},
      {0, 20, {"s0", "s10", "s20"}},
      {10, 20, {"s10", "s20"}},
  };
  for (const Case &c : cases) {
    finder.Criteria.Size = {c.min, c.max};
    EXPECT_EQ(run(), c.expected) << c.min << "-" << c.max;
  }
}

TEST_F(FinderTest, ModifiedRangeWithDateOnlyBounds) {
  tree.file("late.txt");
  tree.file("before.txt");
  tree.file("after.txt");
  tree.setTime("late.txt", 2023, 5, 10, 23, 59, 0);
  tree.setTime("before.txt", 2023, 5, 9, 23, 59, 59);
  tree.setTime("after.txt", 2023, 5, 11, 0, 0, 0);
  const double may10 = toDateTimeValue(LocalDateTime{2023, 5, 10, 0, 0, 0});
  finder.Criteria.TimeStamp.ModifiedAfter = may10;
  EXPECT_EQ(run(), (Paths{"after.txt", "late.txt"}));
  finder.Criteria.TimeStamp.ModifiedBefore = may10;
  EXPECT_EQ(run(), (Paths{"late.txt"}));
}

TEST_F(FinderTest, ContentPhraseNeverReportsFolders) {
  tree.text("yes.txt", "alpha beta");
  tree.text("no.txt", "alphabet");
  tree.dir("beta");
  finder.Criteria.Attribute.setFromSetValue(31);
  finder.Criteria.Content.setPhrase("BETA");
  finder.Criteria.Files.Subfolders = false;
  EXPECT_EQ(run(), (Paths{"yes.txt"}));
  finder.Criteria.Content.WholeWord = true;
  finder.Criteria.Content.setPhrase("alpha");
  EXPECT_EQ(run(), (Paths{"yes.txt"}));
}

TEST_F(FinderTest, CriteriaChangedDuringASearchDoNotAffectIt) {
  tree.file("a.txt");
  tree.file("b.txt");
  finder.OnFolderChange = [&](TFindFile &f, std::string_view, TFolderIgnore &) {
    f.Criteria.Files.FileName = "none";
  };
  EXPECT_EQ(run(), (Paths{"a.txt", "b.txt"}));
}

// Threaded mode.

class ThreadedFinderTest : public FinderTest {
protected:
  void SetUp() override {
    FinderTest::SetUp();
    for (int i = 0; i < 30; ++i)
      tree.file("d" + std::to_string(i % 3) + "/f" + std::to_string(i));
    finder.Threaded = true;
  }
};

TEST_F(ThreadedFinderTest, RunsOnAWorkerAndWaitForEndsIt) {
  const auto caller = std::this_thread::get_id();
  std::atomic<int> onCaller{0}, onOther{0};
  std::thread::id beginThread;
  finder.OnSearchBegin = [&](TFindFile &) { beginThread = std::this_thread::get_id(); };
  std::atomic<bool> release{false};
  finder.OnFileMatch = [&](TFindFile &, std::string_view, const TSearchRec &) {
    (std::this_thread::get_id() == caller ? onCaller : onOther)++;
    while (!release)
      std::this_thread::yield();
  };
  std::atomic<bool> finished{false};
  finder.OnSearchFinish = [&](TFindFile &f) {
    EXPECT_TRUE(f.Busy());
    finished = true;
  };
  finder.Execute();
  finder.Execute(); // busy: ignored
  release = true;
  finder.WaitFor();
  EXPECT_EQ(beginThread, caller);
  EXPECT_EQ(onCaller, 0);
  EXPECT_EQ(onOther, 30);
  EXPECT_TRUE(finished);
  EXPECT_FALSE(finder.Busy());
  finder.WaitFor(); // idle: returns at once
}

// With ProcessMessages the owner's messages run while Abort waits; without
// it Abort simply blocks until the handler returns.
TEST_F(ThreadedFinderTest, AbortFromAnotherThreadWaitsForTheHandler) {
  for (const bool pumping : {true, false}) {
    std::atomic<bool> inside{false};
    std::atomic<bool> handlerDone{false};
    std::atomic<int> matches{0};
    std::atomic<int> pumped{0};
    finder.ProcessMessages = nullptr;
    if (pumping)
      finder.ProcessMessages = [&] { ++pumped; };
    finder.OnFileMatch = [&](TFindFile &, std::string_view, const TSearchRec &) {
      if (++matches == 1) {
        inside = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        handlerDone = true;
      }
    };
    finder.OnSearchAbort = [&](TFindFile &) {
      EXPECT_TRUE(handlerDone.load()); // no handler runs any more
      log("abort");
    };
    finder.Execute();
    while (!inside)
      std::this_thread::yield();
    finder.Abort();
    EXPECT_EQ(matches, 1) << pumping;
    EXPECT_EQ(pumped > 0, pumping);
    EXPECT_FALSE(finder.Busy());
    EXPECT_TRUE(finder.Aborted());
    EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()),
              (std::vector<std::string>{"abort", "finish"}))
        << pumping;
  }
}

TEST_F(ThreadedFinderTest, AbortFromTheWorkersOwnHandler) {
  std::atomic<int> matches{0};
  finder.OnFileMatch = [&](TFindFile &f, std::string_view, const TSearchRec &) {
    ++matches;
    f.Abort();
  };
  finder.Execute();
  finder.WaitFor();
  EXPECT_EQ(matches, 1);
  EXPECT_TRUE(finder.Aborted());
  EXPECT_FALSE(finder.Busy());
  EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()),
            (std::vector<std::string>{"abort", "finish"}));
}

// A stand-in for the window's message queue.
struct MainQueue {
  std::mutex mutex;
  std::vector<std::function<void()>> work;
  void post(std::function<void()> f) {
    std::lock_guard<std::mutex> held(mutex);
    work.push_back(std::move(f));
  }
  int runAll() {
    std::vector<std::function<void()>> now;
    {
      std::lock_guard<std::mutex> held(mutex);
      now.swap(work);
    }
    for (auto &f : now)
      f();
    return static_cast<int>(now.size());
  }
};

TEST_F(ThreadedFinderTest, DispatcherRunsTheEndOnTheMainThread) {
  MainQueue queue;
  finder.Dispatcher = [&](std::function<void()> f) { queue.post(std::move(f)); };
  std::thread::id finishThread;
  finder.OnSearchFinish = [&](TFindFile &) { finishThread = std::this_thread::get_id(); };
  finder.Execute();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (queue.runAll() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(finishThread, std::this_thread::get_id());
  EXPECT_FALSE(finder.Busy());
  EXPECT_EQ(found.size(), 30u);

  // WaitFor ends the search itself; the posted end then does nothing.
  int finishes = 0;
  finder.OnSearchFinish = [&](TFindFile &) { ++finishes; };
  finder.Execute();
  finder.WaitFor();
  EXPECT_EQ(finishes, 1);
  EXPECT_FALSE(finder.Busy());
  finder.Execute(); // a third search must not be ended by the second's stale notice
  EXPECT_TRUE(finder.Busy());
  queue.runAll();
  finder.WaitFor();
  queue.runAll();
  EXPECT_EQ(finishes, 2);
}

TEST_F(ThreadedFinderTest, DestroyingABusyFinderAbortsIt) {
  MainQueue queue;
  std::atomic<int> matches{0};
  {
    TFindFile local;
    local.Threaded = true;
    local.Criteria.Files.Location = tree.path();
    local.Criteria.Files.FileName = "*";
    local.Dispatcher = [&](std::function<void()> f) { queue.post(std::move(f)); };
    local.OnFileMatch = [&](TFindFile &, std::string_view, const TSearchRec &) {
      ++matches;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    local.Execute();
    while (matches == 0)
      std::this_thread::yield();
  }
  const int seen = matches;
  EXPECT_LT(seen, 30);
  queue.runAll(); // a posted end of the destroyed finder is harmless
  EXPECT_EQ(matches, seen);
}

TEST_F(ThreadedFinderTest, WorkerErrorReachesOnError) {
  finder.OnFileMatch = [](TFindFile &, std::string_view, const TSearchRec &) {
    throw std::runtime_error("handler failed");
  };
  std::string message;
  finder.OnError = [&](TFindFile &, const Error &error) {
    EXPECT_TRUE(error.is(Errc::WorkerFailed));
    message = error.subject;
  };
  finder.Execute();
  finder.WaitFor();
  EXPECT_EQ(message, "handler failed");
  EXPECT_EQ(events.back(), "finish");
  EXPECT_FALSE(finder.Busy());
}

TEST_F(FinderTest, HandlerErrorEndsTheSearchAndPropagates) {
  tree.file("a");
  finder.OnFileMatch = [](TFindFile &, std::string_view, const TSearchRec &) {
    throw std::runtime_error("stop");
  };
  EXPECT_THROW(finder.Execute(), std::runtime_error);
  EXPECT_EQ(events.back(), "finish");
  EXPECT_FALSE(finder.Busy());
}

} // namespace

// Reading folders ahead of the walk (as when the tree comes from the disk)
// changes nothing the walk reports: the same entries in the same order with
// the same sizes, times and attributes, and the same folder errors. The
// tree has empty, one-entry and crowded folders, more sibling folders than
// are read ahead at once, links, a folder that cannot be read, and entries
// that vanish during the walk: folders after they were examined as
// entries of their parent, and a file after its folder was listed.
TEST_F(FinderTest, ReadingAheadChangesNothingTheWalkReports) {
  struct Report {
    std::vector<std::string> files; // in walk order, with attributes, size and time
    std::vector<std::string> errors;
  };
  const auto walk = [&](bool readAhead) {
    fs::remove_all(tree.path("t"));
    fs::remove_all(tree.path("u"));
    tree.dir("t/empty");
    tree.file("t/one/only.txt", 1);
    for (int i = 0; i < 40; ++i)
      tree.file("t/crowded/f" + std::to_string(i), static_cast<std::uint64_t>(i));
    for (int i = 0; i < 20; ++i) {
      const std::string sibling = "u/siblings/s" + std::to_string(i);
      tree.file(sibling + "/a.txt", static_cast<std::uint64_t>(i));
      tree.file(sibling + "/z.txt", 2);
      tree.file(sibling + "/deeper/b.txt", 3);
    }
    tree.file("t/closed/secret.txt");
    fs::create_directory_symlink("crowded", tree.path("t/dirlink"));
    fs::create_symlink("one/only.txt", tree.path("t/filelink"));
    fs::create_symlink("nowhere", tree.path("t/dangling"));
    EXPECT_EQ(::mkfifo(tree.path("t/one/pipe").c_str(), 0644), 0); // examined, never opened
    std::time_t stamp = 1700000000;
    std::vector<fs::path> all(fs::recursive_directory_iterator(tree.path("t")), {});
    all.insert(all.end(), fs::recursive_directory_iterator(tree.path("u")), {});
    for (const fs::path &entry : all) {
      if (::geteuid() == 0) { // the walk runs as nobody, who must be able to remove entries
        EXPECT_EQ(::lchown(entry.c_str(), 65534, 65534), 0);
      }
      stamp += 3601;
      tree.setEpoch(fs::relative(entry, tree.root()).string(), stamp);
    }
    ::chmod(tree.path("t/closed").c_str(), 0);

    Report report;
    std::string kept; // the one sibling folder left
    bool fileRemoved = false;
    // The siblings' folder is the only one in its target, so the walk
    // reads it itself: what vanishes is gone before any reading ahead.
    finder.Criteria.Files.Location = tree.path("t") + ";" + tree.path("u");
    finder.Criteria.Attribute.setFromSetValue(31); // folders and links too
    finder.Criteria.Files.Excluded = excludeRulesOf("f1*"); // leaves gaps in a listing
    finder.ReadAheadFromStart = readAhead;
    finder.OnFileMatch = [&](TFindFile &, std::string_view folder, const TSearchRec &rec) {
      const std::string in = relative(folder);
      report.files.push_back(in + std::string(rec.Name) + " " + std::to_string(rec.Attr) + " " +
                             std::to_string(rec.Size) + " " + std::to_string(rec.LastWriteTime));
      // The first sibling examined stays, the others go before they are
      // entered; in the one left, the other file goes once the first is
      // examined (listed, not examined yet).
      if (in == "u/siblings/" && kept.empty()) {
        kept = std::string(rec.Name);
        for (const auto &sibling : fs::directory_iterator(tree.path("u/siblings")))
          if (sibling.path().filename() != kept)
            fs::remove_all(sibling.path());
      } else if (in == "u/siblings/" + kept + "/" && !fileRemoved) {
        fileRemoved = true;
        fs::remove(tree.path(in + (rec.Name == "a.txt" ? "z.txt" : "a.txt")));
      }
    };
    finder.OnFolderError = [&](TFindFile &, std::string_view folder, const Error &error) {
      report.errors.push_back(relative(folder) + " " + error.code.message());
    };
    {
      testsupport::Unprivileged user(tree.root());
      finder.Execute();
    }
    ::chmod(tree.path("t/closed").c_str(), 0755);
    EXPECT_TRUE(fileRemoved);
    return report;
  };

  const Report plain = walk(false);
  const Report ahead = walk(true);
  EXPECT_EQ(ahead.files, plain.files);
  EXPECT_EQ(ahead.errors, plain.errors);
  EXPECT_EQ(plain.errors, (std::vector<std::string>{"t/closed/ Permission denied"}));
  // One file of the first sibling and its deeper one are all that is left.
  EXPECT_EQ(std::count_if(plain.files.begin(), plain.files.end(),
                          [](const std::string &f) { return f.find(".txt") != std::string::npos &&
                                                            f.rfind("u/siblings/", 0) == 0; }),
            2);
}
