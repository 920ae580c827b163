// Change records and the builder that merges single-line insertions and
// deletions, arriving in ascending order, into Add, Delete and Modify runs.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace brisvane {

enum class ChangeKind : std::uint8_t { Add = 0, Delete = 1, Modify = 2 };

// Add: B[Y .. Y+Range-1] are inserted before A[X]. Delete: A[X .. X+Range-1]
// are removed (Y is 0). Modify: A[X .. X+Range-1] are replaced line for line
// by B[Y .. Y+Range-1]. Indices are 0-based.
struct ChangeRecord {
  ChangeKind Kind = ChangeKind::Add;
  std::int32_t X = 0;
  std::int32_t Y = 0;
  std::int32_t Range = 0;

  bool operator==(const ChangeRecord &) const = default;
};

// Receives insertions and deletions in ascending order of their position in
// A, an insertion before the deletion at the same position. A run of k
// insertions at X followed by deletions of A[X], A[X+1], ... pairs up into
// one Modify record; leftovers become an Add or a Delete record after it.
class ChangeRecordBuilder {
public:
  explicit ChangeRecordBuilder(std::vector<ChangeRecord> &out) : out_(out) {}

  // Line B[y] inserted before A[x].
  void AddInsertion(std::int32_t x, std::int32_t y);
  // Line A[x] removed.
  void AddDeletion(std::int32_t x);
  // Appends every pending record; call once at the end.
  void Finish();

private:
  void FlushModify();
  void FlushAdd();
  void FlushDelete();

  std::vector<ChangeRecord> &out_;
  std::optional<ChangeRecord> add_;
  std::optional<ChangeRecord> delete_;
  std::optional<ChangeRecord> modify_;
};

} // namespace brisvane
