// The core of the text comparison: a shortest edit script between two
// sequences of line classes, by Myers' O(ND) algorithm in its linear-space
// divide-and-conquer form (middle snake found by a forward and a reverse
// search run together).
//
// Before searching, the common prefix and suffix are dropped and lines whose
// class does not occur in the other sequence at all are set aside: such a
// line can never be matched, so every shortest script deletes or inserts it
// and the script stays minimal. The search then runs on the much shorter
// remainder, with diagonal vectors covering every diagonal of it, so it
// always finishes.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace brisvane {

enum class DiffStatus {
  Ok,
  EmptyInput,  // a sequence without lines (refused by TDiff)
  TooLarge,    // more lines than the record fields can index
  OutOfMemory, // the vectors could not be allocated
  Cancelled,   // the progress callback asked to stop
};

// Called once per search iteration; return false to stop the comparison.
using DiffProgress = std::function<bool()>;

// Marks in `changedA` the lines of A that the shortest edit script deletes,
// in `changedB` those of B it inserts; the unmarked lines of A and B match
// one to one, in order. Any values may be compared; equal values are equal
// lines.
DiffStatus FindChangedLines(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
                            std::vector<std::uint8_t> &changedA, std::vector<std::uint8_t> &changedB,
                            const DiffProgress &progress);

} // namespace brisvane
