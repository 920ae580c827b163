// Byte-for-byte comparison of many file pairs at once: the contents check
// over a whole comparison. Pairs are shared out to worker threads; each
// worker reads both files of a pair in fixed blocks, so memory does not grow
// with file sizes, and stops at the first block that differs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/RegularFile.h"
#include "engine/Result.h"

namespace brisvane {

enum class PairContent : std::uint8_t { Identical, Different, Unreadable };

// One pair, named relative to the roots of the request.
struct FilePair {
  std::string_view left;
  std::string_view right;
  // Sizes as the listing found them; when both are known and differ, the
  // pair differs without either file being opened. -1: not known.
  std::int64_t leftSize = -1;
  std::int64_t rightSize = -1;
};

struct PairProgress {
  std::size_t pairsDone = 0;
  std::size_t pairCount = 0;
  std::uint64_t bytesRead = 0; // both sides together
};

struct PairContentsRequest {
  std::string leftRoot;  // prefixed to every left name ("" when names are full paths)
  std::string rightRoot;
  std::span<const FilePair> pairs;
  unsigned threads = 0;           // 0: one per processor
  std::size_t blockSize = 1 << 20; // bytes read from each file at a time
  const std::atomic<bool> *cancel = nullptr;
  // Called on the calling thread, about every `progressInterval` and once
  // at the end.
  std::function<void(const PairProgress &)> progress;
  std::chrono::milliseconds progressInterval{40};
};

struct PairProblem {
  std::size_t pair = 0;
  Error error; // the file that could not be read (subject) and why
};

struct PairContentsResult {
  std::vector<PairContent> verdicts; // one per pair, in request order
  std::vector<PairProblem> problems; // the unreadable pairs, in request order
};

// Compares every pair; fails with Errc::Cancelled (and nothing else to go
// by) as soon as the workers see the cancel flag.
Result<PairContentsResult> ComparePairContents(const PairContentsRequest &request);

// Compares one pair with the caller's buffers (each at least `block` bytes):
// Identical or Different, or why a file could not be read (the errors of
// RegularFile, with that file's path as subject). `bytesRead` grows by what
// was read; a raised `cancel` ends the comparison early with
// Errc::Cancelled.
struct PairBuffers {
  ByteBuffer left, right;
  explicit PairBuffers(std::size_t block) : left(block), right(block) {}
};
Result<PairContent> CompareFileContents(const std::string &leftPath, const std::string &rightPath,
                                        PairBuffers &buffers, std::atomic<std::uint64_t> *bytesRead = nullptr,
                                        const std::atomic<bool> *cancel = nullptr);

} // namespace brisvane
