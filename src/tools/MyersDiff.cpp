#include "tools/MyersDiff.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <memory>
#include <new>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BRISVANE_DIAGONAL_AVX2 1
#endif

namespace brisvane {

namespace {

// Line counts above this could overflow the diagonal arithmetic.
constexpr std::size_t MaxLines = std::size_t(1) << 30;

// A diagonal no path reaches: the reverse pass takes the smaller neighbour,
// so this one is never chosen while the other is reachable.
constexpr std::int32_t Unreached = INT32_MAX;
// A forward neighbour that does not exist (the outermost diagonals have one).
constexpr std::int32_t NoForward = INT32_MIN / 2;

// The furthest point reached on each diagonal k (its x), diagonals -maxD-1 ..
// maxD+1, kept in two halves by the parity of k: a pass visits every second
// diagonal and reads the two neighbours of each, so its own values and its
// neighbours' lie side by side in memory.
class DiagonalVector {
public:
  explicit DiagonalVector(std::int32_t maxD) : bias_((maxD + 2) & ~1) {
    const std::size_t half = std::size_t((bias_ + maxD + 1) >> 1) + 1;
    // Not cleared: a search writes every value it uses first (vector lanes
    // may load others, but their results are masked out), and only the
    // pages of diagonals a search reaches are touched.
    store_.reset(new std::int32_t[2 * half]);
    half_[0] = store_.get();
    half_[1] = store_.get() + half;
  }

  std::int32_t *at(std::int32_t k) {
    const std::int32_t p = k + bias_;
    return half_[p & 1] + (p >> 1);
  }
  std::int32_t &operator[](std::int32_t k) { return *at(k); }

private:
  std::int32_t bias_;
  std::unique_ptr<std::int32_t[]> store_;
  std::int32_t *half_[2] = {nullptr, nullptr};
};

// What a pass over a run of diagonals needs to know besides the vectors.
struct Pass {
  const std::uint32_t *a, *b;
  std::int32_t s1, s2, e1, e2;
  std::int32_t base; // y = x - k + base on diagonal k
  bool detect;       // whether an overlap with the other direction counts
  std::int32_t windowLo, windowHi; // ... and on which diagonals
};

// The two directions of the search. Forward paths start at (s1, s2) and
// take the larger neighbour, x = max(V[k+1], V[k-1] + 1): on equal values
// the step from diagonal k-1. Reverse paths start at (e1, e2) and take the
// smaller, x = min(V[k-1], V[k+1] - 1). A snake follows equal lines away
// from the start.
template <bool Forward> std::int32_t furthest(std::int32_t lo, std::int32_t hi) {
  return Forward ? std::max(hi, lo + 1) : std::min(lo, hi - 1);
}

template <bool Forward> void slide(const Pass &p, std::int32_t &x, std::int32_t &y) {
  if constexpr (Forward) {
    while (x < p.e1 && y < p.e2 && p.a[x] == p.b[y])
      ++x, ++y;
  } else {
    while (x > p.s1 && y > p.s2 && p.a[x - 1] == p.b[y - 1])
      --x, --y;
  }
}

// Whether the path at (x, y) on a diagonal of the window overlaps the other
// direction's, whose furthest x there is `other`. An overlap counts only
// inside the range: one beyond it would belong to a path longer than one an
// earlier iteration found.
template <bool Forward> bool overlaps(const Pass &p, std::int32_t x, std::int32_t y, std::int32_t other) {
  if constexpr (Forward)
    return x >= other && x <= p.e1 && y <= p.e2;
  else
    return other >= x && x >= p.s1 && y >= p.s2;
}

// One pass over the diagonals k = k0, k0+2, ..., n of them. lo[j] and
// lo[j+1] are the values of k-1 and k+1, cur[j] receives the value of k,
// other[j] is the other direction's value on k. Returns the first lane whose
// path overlaps the other direction (the middle snake), or -1.
template <bool Forward>
std::int32_t passScalar(const Pass &p, std::int32_t k0, std::int32_t n, const std::int32_t *lo, std::int32_t *cur,
                        const std::int32_t *other) {
  for (std::int32_t j = 0; j < n; ++j) {
    const std::int32_t k = k0 + 2 * j;
    std::int32_t x = furthest<Forward>(lo[j], lo[j + 1]);
    if (!Forward && x > p.e1) { // neither neighbour is reached
      cur[j] = Unreached;
      continue;
    }
    std::int32_t y = x - k + p.base;
    slide<Forward>(p, x, y);
    cur[j] = x;
    if (p.detect && k >= p.windowLo && k <= p.windowHi && overlaps<Forward>(p, x, y, other[j]))
      return j;
  }
  return -1;
}

#ifdef BRISVANE_DIAGONAL_AVX2
#define BRISVANE_AVX2 __attribute__((target("avx2")))

// One bit per lane whose value is all ones.
BRISVANE_AVX2 inline unsigned laneBits(__m256i v) { return unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(v))); }

// The same pass, eight diagonals a step: the furthest points are computed
// and the first line pair of each snake compared for all eight at once; the
// rare lanes whose snake goes on continue one by one. Runs whole groups of
// eight only.
template <bool Forward>
BRISVANE_AVX2 std::int32_t passAvx2(const Pass &p, std::int32_t k0, std::int32_t n, const std::int32_t *lo,
                                    std::int32_t *cur, const std::int32_t *other) {
  const __m256i laneK = _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14);
  const __m256i one = _mm256_set1_epi32(1), base = _mm256_set1_epi32(p.base);
  const __m256i s1 = _mm256_set1_epi32(p.s1), s2 = _mm256_set1_epi32(p.s2);
  const __m256i e1 = _mm256_set1_epi32(p.e1), e2 = _mm256_set1_epi32(p.e2);
  const __m256i wlo = _mm256_set1_epi32(p.windowLo), whi = _mm256_set1_epi32(p.windowHi);
  const auto *a = reinterpret_cast<const int *>(p.a);
  const auto *b = reinterpret_cast<const int *>(p.b);
  for (std::int32_t j = 0; j + 8 <= n; j += 8) {
    const __m256i k = _mm256_add_epi32(_mm256_set1_epi32(k0 + 2 * j), laneK);
    const __m256i vlo = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(lo + j));
    const __m256i vhi = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(lo + j + 1));
    __m256i x, lost = _mm256_setzero_si256(), inside;
    if constexpr (Forward) {
      x = _mm256_max_epi32(vhi, _mm256_add_epi32(vlo, one));
    } else {
      x = _mm256_min_epi32(vlo, _mm256_sub_epi32(vhi, one));
      lost = _mm256_cmpgt_epi32(x, e1);
      x = _mm256_blendv_epi8(x, _mm256_set1_epi32(Unreached), lost);
    }
    __m256i y = _mm256_add_epi32(_mm256_sub_epi32(x, k), base);
    // The first line pair of each snake: (x, y) forward, (x-1, y-1) reverse.
    __m256i lineX = x, lineY = y;
    if constexpr (Forward) {
      inside = _mm256_and_si256(_mm256_cmpgt_epi32(e1, x), _mm256_cmpgt_epi32(e2, y));
    } else {
      inside = _mm256_andnot_si256(lost, _mm256_and_si256(_mm256_cmpgt_epi32(x, s1), _mm256_cmpgt_epi32(y, s2)));
      lineX = _mm256_sub_epi32(x, one);
      lineY = _mm256_sub_epi32(y, one);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(cur + j), x);
    if (!_mm256_testz_si256(inside, inside)) {
      const __m256i va = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), a, lineX, inside, 4);
      const __m256i vb = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), b, lineY, inside, 4);
      unsigned snakes = laneBits(_mm256_and_si256(inside, _mm256_cmpeq_epi32(va, vb)));
      if (snakes) {
        for (; snakes; snakes &= snakes - 1) {
          const int lane = std::countr_zero(snakes);
          std::int32_t xs = cur[j + lane];
          std::int32_t ys = xs - (k0 + 2 * (j + lane)) + p.base;
          slide<Forward>(p, xs, ys);
          cur[j + lane] = xs;
        }
        x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(cur + j));
        y = _mm256_add_epi32(_mm256_sub_epi32(x, k), base);
      }
    }
    if (p.detect) {
      const __m256i vo = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(other + j));
      // Lanes that fail: outside the window, or no overlap inside the range.
      __m256i fail = _mm256_or_si256(_mm256_cmpgt_epi32(wlo, k), _mm256_cmpgt_epi32(k, whi));
      if constexpr (Forward) {
        fail = _mm256_or_si256(fail, _mm256_cmpgt_epi32(vo, x));
        fail = _mm256_or_si256(fail, _mm256_or_si256(_mm256_cmpgt_epi32(x, e1), _mm256_cmpgt_epi32(y, e2)));
      } else {
        fail = _mm256_or_si256(fail, _mm256_or_si256(lost, _mm256_cmpgt_epi32(x, vo)));
        fail = _mm256_or_si256(fail, _mm256_or_si256(_mm256_cmpgt_epi32(s1, x), _mm256_cmpgt_epi32(s2, y)));
      }
      const unsigned hits = ~laneBits(fail) & 0xFFu;
      if (hits)
        return j + std::countr_zero(hits);
    }
  }
  return -1;
}
#endif

using PassKernel = std::int32_t (*)(const Pass &, std::int32_t, std::int32_t, const std::int32_t *, std::int32_t *,
                                    const std::int32_t *);

// Runs the vector kernel over whole groups of eight, the portable one over
// the rest; lane numbers as the kernels give them.
std::int32_t runPass(PassKernel scalar, PassKernel vector, const Pass &p, std::int32_t k0, std::int32_t n,
                     const std::int32_t *lo, std::int32_t *cur, const std::int32_t *other) {
  std::int32_t done = 0;
  if (vector && n >= 8) {
    const std::int32_t lane = vector(p, k0, n, lo, cur, other);
    if (lane >= 0)
      return lane;
    done = n & ~7;
  }
  const std::int32_t lane = scalar(p, k0 + 2 * done, n - done, lo + done, cur + done, other + done);
  return lane < 0 ? -1 : lane + done;
}

class EditScriptSearch {
public:
  EditScriptSearch(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
                   ChangeRecordBuilder &builder, const DiffProgress &progress, bool useVector)
      : a_(a.data()), b_(b.data()), builder_(builder), progress_(progress),
        maxD_(static_cast<std::int32_t>(std::max(a.size(), b.size()))), vf_(maxD_), vr_(maxD_) {
    // The slots beyond both ends are neighbours the reverse pass may look at:
    // no path reaches them.
    vr_[-maxD_ - 1] = Unreached;
    vr_[maxD_ + 1] = Unreached;
#ifdef BRISVANE_DIAGONAL_AVX2
    if (useVector && __builtin_cpu_supports("avx2")) {
      forwardVector_ = passAvx2<true>;
      reverseVector_ = passAvx2<false>;
    }
#endif
  }

  // False when cancelled.
  bool run(std::int32_t n, std::int32_t m) { return compareRange(0, 0, n, m); }

private:
  // How a range splits at its middle snake.
  struct Split {
    bool SingleLines = false;            // one line each side: one modified line
    std::int32_t LeftX = 0, LeftY = 0;   // end of the left half
    std::int32_t RightX = 0, RightY = 0; // start of the right half
  };
  enum class Search { Found, Cancelled };

  bool compareRange(std::int32_t s1, std::int32_t s2, std::int32_t e1, std::int32_t e2) {
    for (;;) {
      while (s1 < e1 && s2 < e2 && a_[s1] == b_[s2])
        ++s1, ++s2;
      while (s1 < e1 && s2 < e2 && a_[e1 - 1] == b_[e2 - 1])
        --e1, --e2;
      if (s1 == e1) {
        for (std::int32_t y = s2; y < e2; ++y)
          builder_.AddInsertion(s1, y);
        return true;
      }
      if (s2 == e2) {
        for (std::int32_t x = s1; x < e1; ++x)
          builder_.AddDeletion(x);
        return true;
      }
      Split split;
      if (middleSnake(s1, s2, e1, e2, split) == Search::Cancelled)
        return false;
      if (split.SingleLines) {
        builder_.AddInsertion(s1, s2);
        builder_.AddDeletion(s1);
        return true;
      }
      if (!compareRange(s1, s2, split.LeftX, split.LeftY))
        return false;
      // The right half as a loop: the recursion only goes as deep as the
      // chain of left halves, which halve the edit distance each time.
      s1 = split.RightX;
      s2 = split.RightY;
    }
  }

  // Both ranges are non-empty and differ in their first and last lines.
  Search middleSnake(std::int32_t s1, std::int32_t s2, std::int32_t e1, std::int32_t e2, Split &split) {
    const std::int32_t delta = (e1 - s1) - (e2 - s2);
    const bool odd = (delta & 1) != 0;
    Pass forward{a_, b_, s1, s2, e1, e2, s2 - s1, odd, 0, 0};
    Pass reverse{a_, b_, s1, s2, e1, e2, s2 - s1, !odd, 0, 0};
    vf_[0] = s1;
    vr_[delta] = e1;

    for (std::int32_t d = 1; d <= maxD_; ++d) {
      if (progress_ && !progress_())
        return Search::Cancelled;

      // Forward pass, k = -d .. d; the outermost two have one neighbour each.
      forward.windowLo = delta - d + 1;
      forward.windowHi = delta + d - 1;
      std::int32_t k = findForward(forward, d);
      if (k != NotFound) {
        const std::int32_t x = vf_[k], y = x - k + forward.base;
        std::int32_t x0 = x, y0 = y;
        while (x0 > s1 && y0 > s2 && a_[x0 - 1] == b_[y0 - 1])
          --x0, --y0;
        split.LeftX = x0, split.LeftY = y0;
        split.RightX = x, split.RightY = y;
        return Search::Found;
      }

      // Reverse pass, k = delta-d .. delta+d as far as the vectors reach.
      reverse.windowLo = -d;
      reverse.windowHi = d;
      k = findReverse(reverse, delta, d);
      if (k != NotFound) {
        if (s1 + 1 == e1 && s2 + 1 == e2) {
          split.SingleLines = true;
          return Search::Found;
        }
        std::int32_t x = vr_[k], y = x - k + reverse.base;
        split.LeftX = x, split.LeftY = y;
        while (x < e1 && y < e2 && a_[x] == b_[y])
          ++x, ++y;
        split.RightX = x, split.RightY = y;
        return Search::Found;
      }
    }
    // Cannot happen: a shortest path needs at most (n + m) / 2 iterations
    // from each end, and maxD is at least that.
    return Search::Cancelled;
  }

  static constexpr std::int32_t NotFound = INT32_MIN;

  // The diagonal of the middle snake, or NotFound.
  std::int32_t findForward(const Pass &p, std::int32_t d) {
    const std::int32_t first[2] = {NoForward, vf_[-d + 1]};
    if (passScalar<true>(p, -d, 1, first, vf_.at(-d), vr_.at(-d)) >= 0)
      return -d;
    const std::int32_t lane =
        runPass(passScalar<true>, forwardVector_, p, -d + 2, d - 1, vf_.at(-d + 1), vf_.at(-d + 2), vr_.at(-d + 2));
    if (lane >= 0)
      return -d + 2 + 2 * lane;
    const std::int32_t last[2] = {vf_[d - 1], NoForward};
    if (passScalar<true>(p, d, 1, last, vf_.at(d), vr_.at(d)) >= 0)
      return d;
    return NotFound;
  }

  std::int32_t findReverse(const Pass &p, std::int32_t delta, std::int32_t d) {
    const std::int32_t kFirst = delta - d, kLast = delta + d;
    // Diagonals beyond the vectors are skipped (same parity as the pass).
    const std::int32_t kStart = kFirst < -maxD_ ? kFirst + ((-maxD_ - kFirst + 1) & ~1) : kFirst;
    const std::int32_t kEnd = kLast > maxD_ ? kLast - ((kLast - maxD_ + 1) & ~1) : kLast;
    if (kStart > kEnd)
      return NotFound;
    std::int32_t from = kStart;
    if (kStart == kFirst) {
      const std::int32_t first[2] = {Unreached, vr_[kFirst + 1]};
      if (passScalar<false>(p, kFirst, 1, first, vr_.at(kFirst), vf_.at(kFirst)) >= 0)
        return kFirst;
      from += 2;
    }
    const std::int32_t to = kEnd == kLast ? kLast - 2 : kEnd;
    if (from <= to) {
      const std::int32_t lane = runPass(passScalar<false>, reverseVector_, p, from, (to - from) / 2 + 1,
                                        vr_.at(from - 1), vr_.at(from), vf_.at(from));
      if (lane >= 0)
        return from + 2 * lane;
    }
    if (kEnd == kLast) {
      const std::int32_t last[2] = {vr_[kLast - 1], Unreached};
      if (passScalar<false>(p, kLast, 1, last, vr_.at(kLast), vf_.at(kLast)) >= 0)
        return kLast;
    }
    return NotFound;
  }

  const std::uint32_t *a_;
  const std::uint32_t *b_;
  ChangeRecordBuilder &builder_;
  const DiffProgress &progress_;
  std::int32_t maxD_;
  DiagonalVector vf_, vr_;
  PassKernel forwardVector_ = nullptr;
  PassKernel reverseVector_ = nullptr;
};

} // namespace

Result<void> FindEditScript(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
                            ChangeRecordBuilder &builder, const DiffProgress &progress, bool useVector) {
  if (a.empty() || b.empty())
    return Errc::NoLines;
  if (a.size() >= MaxLines || b.size() >= MaxLines)
    return Errc::TooManyLines;
  try {
    EditScriptSearch search(a, b, builder, progress, useVector);
    if (!search.run(static_cast<std::int32_t>(a.size()), static_cast<std::int32_t>(b.size())))
      return Errc::Cancelled;
    return {};
  } catch (const std::bad_alloc &) {
    return Errc::OutOfMemory;
  }
}

} // namespace brisvane
