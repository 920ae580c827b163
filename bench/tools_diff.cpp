// Text comparison end to end (read, split, classify, compare) against GNU
// diff and git diff --no-index on the same files, in the same run.
//
//   bench_tools_diff [folder [--keep]]   (default $TMPDIR or /tmp)
//
// Case (a): two 1,000,000-line files with 200 scattered changes.
// Case (b): two 100,000-line files where half the lines differ.
// Every tool runs as its own process (best of 3 wall times, peak resident
// memory of that process). The number of inserted plus deleted lines is
// shown for every tool; GNU diff --minimal gives the true minimum.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tools/TextCompare.h"

using namespace brisvane;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The comparison as the window runs it; prints its edit count and phases.
int runOurs(const char *file1, const char *file2) {
  const auto start = Clock::now();
  const Result<TextLines> one = LoadTextFile(file1), two = LoadTextFile(file2);
  if (!one || !two)
    return 2;
  const double loaded = since(start);
  const LineClasses classes = ClassifyLines(*one, *two, {});
  const double classified = since(start);
  TDiff engine;
  if (!engine.CompareSequences(classes.A, classes.B))
    return 3;
  const double compared = since(start);
  long edits = 0;
  for (const ChangeRecord &c : engine.Changes())
    edits += c.Kind == ChangeKind::Modify ? 2L * c.Range : c.Range;
  std::printf("%ld %.3f %.3f %.3f %d\n", edits, loaded, classified - loaded, compared - classified,
              engine.ChangeCount());
  return 0;
}

struct RunResult {
  double Seconds = 0;    // wall time
  double CpuSeconds = 0; // user + system time of the process
  long MaxRssKb = 0;
  int Status = 0;
};

// Runs a command with stdout to `output`; wall time and peak memory.
RunResult run(const std::vector<std::string> &command, const std::string &output) {
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    std::vector<char *> argv;
    for (const std::string &s : command)
      argv.push_back(const_cast<char *>(s.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return {since(start), cpu, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Best of three runs (one run only for commands that take many seconds).
RunResult best(const std::vector<std::string> &command, const std::string &output) {
  RunResult best = run(command, output);
  for (int i = 1; i < 3 && best.Seconds < 5; ++i) {
    const RunResult r = run(command, output);
    best.Seconds = std::min(best.Seconds, r.Seconds);
    best.CpuSeconds = std::min(best.CpuSeconds, r.CpuSeconds);
    best.MaxRssKb = std::max(best.MaxRssKb, r.MaxRssKb);
  }
  return best;
}

class LineMaker {
public:
  explicit LineMaker(unsigned seed) : random_(seed) {
    for (int i = 0; i < 2000; ++i) {
      std::string word;
      for (int n = 3 + int(random_() % 6); n > 0; --n)
        word += char('a' + random_() % 26);
      words_.push_back(word);
    }
  }
  // Source-like text: mostly distinct lines, some repeated ones.
  std::string line() {
    static const char *const common[] = {"", "}", "  {", "    return 0;", "  break;", "#endif"};
    if (random_() % 10 == 0)
      return common[random_() % 6];
    std::string s(2 * (random_() % 4), ' ');
    for (int n = 4 + int(random_() % 6); n > 0; --n) {
      s += words_[random_() % words_.size()];
      s += n > 1 ? " " : ";";
    }
    return s;
  }
  std::size_t below(std::size_t n) { return random_() % n; }

private:
  std::mt19937_64 random_;
  std::vector<std::string> words_;
};

void writeLines(const std::string &path, const std::vector<std::string> &lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string &l : lines)
    out << l << '\n';
}

// Inserted plus deleted lines in the output of diff (normal format) or git
// diff (unified format).
long countEdits(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  long edits = 0;
  while (std::getline(in, line)) {
    if (line.empty())
      continue;
    if (line[0] == '<' || line[0] == '>')
      ++edits;
    else if ((line[0] == '+' && line.rfind("+++", 0) != 0) || (line[0] == '-' && line.rfind("---", 0) != 0))
      ++edits;
  }
  return edits;
}

struct Case {
  std::string Name, File1, File2, Reference;
};

void benchmark(const Case &c, const std::string &self, const std::string &folder) {
  const std::string out = folder + "/brisvane-diff-bench.out";
  const RunResult ours = best({self, "--ours", c.File1, c.File2}, out);
  long edits = 0;
  double load = 0, classify = 0, compare = 0;
  int records = 0;
  if (FILE *f = std::fopen(out.c_str(), "r")) {
    if (std::fscanf(f, "%ld %lf %lf %lf %d", &edits, &load, &classify, &compare, &records) != 5)
      edits = -1;
    std::fclose(f);
  }
  struct Tool {
    const char *name;
    std::vector<std::string> command;
  } tools[] = {
      {"GNU diff", {"diff", c.File1, c.File2}},
      {"GNU diff --minimal", {"diff", "--minimal", c.File1, c.File2}},
      {"git diff --no-index", {"git", "diff", "--no-index", "--no-color", c.File1, c.File2}},
      {"git diff --no-index --minimal", {"git", "diff", "--no-index", "--no-color", "--minimal", c.File1, c.File2}},
  };
  std::printf("\n%s\n", c.Name.c_str());
  std::printf("  Brisvane phases: load %.3f s, classify %.3f s, compare %.3f s; %d records\n", load, classify,
              compare, records);
  std::printf("  %-31s %8s %8s %8s %8s %8s %7s\n", "tool", "wall s", "cpu s", "MiB", "wall x", "cpu x", "edits");
  std::printf("  %-31s %8.3f %8.3f %8.1f %8s %8s %7ld\n", "Brisvane (TDiff)", ours.Seconds, ours.CpuSeconds,
              static_cast<double>(ours.MaxRssKb) / 1024.0, "", "", edits);
  for (const Tool &t : tools) {
    const RunResult r = best(t.command, out);
    const bool reference = c.Reference == t.name;
    std::printf("  %-31s %8.3f %8.3f %8.1f %8.2f %8.2f %7ld%s\n", t.name, r.Seconds, r.CpuSeconds,
                static_cast<double>(r.MaxRssKb) / 1024.0, ours.Seconds / r.Seconds, ours.CpuSeconds / r.CpuSeconds, countEdits(out),
                reference ? "  <- goal: x <= 1.50" : "");
  }
  std::printf("  (x = Brisvane time / tool time; edits = lines inserted + deleted, minimal for GNU diff --minimal)\n");
  std::remove(out.c_str());
}

int writeCases(const Case &a, const Case &b) {
  LineMaker maker(7);
  // (a) 1,000,000 lines, 200 scattered changes: modified, inserted and deleted lines.
  std::vector<std::string> a1(1000000);
  for (auto &l : a1)
    l = maker.line();
  std::vector<std::string> a2 = a1;
  for (int i = 0; i < 200; ++i) {
    const std::size_t at = maker.below(a2.size());
    switch (i % 3) {
    case 0: a2[at] = maker.line(); break;
    case 1: a2.insert(a2.begin() + at, maker.line()); break;
    case 2: a2.erase(a2.begin() + at); break;
    }
  }
  // (b) 100,000 lines, every line replaced with probability one half.
  std::vector<std::string> b1(100000);
  for (auto &l : b1)
    l = maker.line();
  std::vector<std::string> b2 = b1;
  for (auto &l : b2)
    if (maker.below(2))
      l = maker.line();

  writeLines(a.File1, a1);
  writeLines(a.File2, a2);
  writeLines(b.File1, b1);
  writeLines(b.File2, b2);
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 4 && std::strcmp(argv[1], "--ours") == 0)
    return runOurs(argv[2], argv[3]);
  const char *tmp = std::getenv("TMPDIR");
  const std::string folder = argc > 1 ? argv[1] : tmp && *tmp ? tmp : "/tmp";
  const bool keepFiles = argc > 2 && std::strcmp(argv[2], "--keep") == 0;
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0)
    return 1;
  self[n] = 0;

  const Case cases[] = {
      {"(a) 1,000,000 lines, 200 scattered changes", folder + "/brisvane-a1.txt", folder + "/brisvane-a2.txt",
       "GNU diff"},
      {"(b) 100,000 lines, half of them changed", folder + "/brisvane-b1.txt", folder + "/brisvane-b2.txt",
       "git diff --no-index --minimal"},
  };
  // Generated in a child so that this process stays small: a forked child
  // starts with its parent's resident memory, which would count towards the
  // peak memory measured for every tool.
  const pid_t generator = fork();
  if (generator == 0)
    _exit(writeCases(cases[0], cases[1]));
  int status = 0;
  waitpid(generator, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return 1;

  std::printf("Text comparison end to end, best of 3 runs each; MiB = peak resident memory\n");
  for (const Case &c : cases) {
    benchmark(c, self, folder);
    if (!keepFiles) {
      std::remove(c.File1.c_str());
      std::remove(c.File2.c_str());
    }
  }
  return 0;
}
