// Byte scanning: sets of byte values, the search for the first member of a set, and
// the short copies the name conversions and the text files make. Each search has a
// plain form, one byte at a time, built everywhere, and a fast form, sixteen bytes at a
// time with SSE2, built where the processor has it (and SONVIA_SIMD is on). The fast
// form tests a set's runs of consecutive members, or, where the caller asks for it and
// the processor has SSSE3, looks each byte's two halves up in two tables (the nibble
// form). Both are derived at compile time from the set itself, so no form can disagree
// with another; the tests compare them over every byte value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

#if defined(__SSE2__) && !defined(SONVIA_NO_SIMD)
#define SONVIA_BYTE_SCAN_SSE2 1
#include <emmintrin.h>
#endif

namespace platform {

// A set of byte values, held as one flag per value, which the plain loops read with
// a single load.
class ByteSet {
 public:
  constexpr ByteSet() = default;
  // The bytes of the inclusive ranges {first, last}.
  constexpr ByteSet(std::initializer_list<std::pair<uint8_t, uint8_t>> ranges) {
    for (const auto& [first, last] : ranges)
      for (unsigned b = first; b <= last; ++b) Add(static_cast<uint8_t>(b));
  }
  // The bytes for which `holds` is true.
  template <typename Predicate>
  static constexpr ByteSet Where(Predicate holds) {
    ByteSet set;
    for (unsigned b = 0; b < 256; ++b)
      if (holds(static_cast<uint8_t>(b))) set.Add(static_cast<uint8_t>(b));
    return set;
  }

  constexpr bool Contains(uint8_t b) const { return members_[b]; }
  constexpr std::size_t Count() const {
    std::size_t n = 0;
    for (unsigned b = 0; b < 256; ++b) n += Contains(static_cast<uint8_t>(b));
    return n;
  }
  constexpr ByteSet operator|(const ByteSet& other) const {
    ByteSet set = *this;
    for (unsigned b = 0; b < 256; ++b) set.members_[b] = members_[b] || other.members_[b];
    return set;
  }
  friend constexpr bool operator==(const ByteSet&, const ByteSet&) = default;

 private:
  constexpr void Add(uint8_t b) { members_[b] = true; }
  std::array<bool, 256> members_{};
};

// The line ends of a text file: CR and LF.
inline constexpr ByteSet kLineEndBytes{{'\n', '\n'}, {'\r', '\r'}};

// How far past the end of its data a buffer must stay readable and writable for
// CopyUntil.
inline constexpr std::size_t kScanSlack = 16;

// --- The plain form -------------------------------------------------------------------

// The index of the first byte of p[0..n) in `set`, n when there is none.
inline std::size_t FindFirstPlain(const ByteSet& set, const char* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n && !set.Contains(static_cast<uint8_t>(p[i]))) ++i;
  return i;
}

// Calls visit(i) for the index i of every byte of p[0..n) in `set`, in order.
template <typename Visit>
inline void ForEachMemberPlain(const ByteSet& set, const char* p, std::size_t n, Visit&& visit) {
  for (std::size_t i = 0; i < n; ++i)
    if (set.Contains(static_cast<uint8_t>(p[i]))) visit(i);
}

// Copies in[0..n) to `out` up to the first byte in `set`, and gives how many it copied.
inline std::size_t CopyUntilPlain(const ByteSet& set, char* out, const char* in, std::size_t n) {
  std::size_t i = 0;
  for (; i < n && !set.Contains(static_cast<uint8_t>(in[i])); ++i) out[i] = in[i];
  return i;
}

// --- The fast form --------------------------------------------------------------------

// A run of consecutive members of a set: what one vector test takes at once. A run
// may wrap around from 255 to 0 (first > last): a set holding both ends is tested as
// one run there, and one of all the bytes from 128 up and the low ones by a single
// signed compare.
struct ByteRun {
  uint8_t first = 0, last = 0;
};

// Whether the set's run holding 255 and its run holding 0 are taken as one.
constexpr bool WrapsAround(const ByteSet& set) {
  if (!set.Contains(0) || !set.Contains(255)) return false;
  for (unsigned b = 0; b < 256; ++b)
    if (!set.Contains(static_cast<uint8_t>(b))) return true;
  return false;  // the full set is one run, 0 to 255
}

constexpr std::size_t RunCount(const ByteSet& set) {
  std::size_t runs = 0;
  for (unsigned b = 0; b < 256; ++b)
    runs += set.Contains(static_cast<uint8_t>(b)) && (b == 0 || !set.Contains(static_cast<uint8_t>(b - 1)));
  return runs - (WrapsAround(set) ? 1 : 0);
}

template <std::size_t N>
constexpr std::array<ByteRun, N> RunsOf(const ByteSet& set) {
  std::array<ByteRun, N + 1> runs{};
  std::size_t k = 0;
  for (unsigned b = 0; b < 256; ++b) {
    if (!set.Contains(static_cast<uint8_t>(b))) continue;
    if (b == 0 || !set.Contains(static_cast<uint8_t>(b - 1))) runs[k].first = static_cast<uint8_t>(b);
    if (b == 255 || !set.Contains(static_cast<uint8_t>(b + 1))) runs[k++].last = static_cast<uint8_t>(b);
  }
  // The run up to 255 begins the one from 0.
  if (WrapsAround(set)) runs[0].first = runs[N].first;
  std::array<ByteRun, N> result{};
  for (std::size_t i = 0; i < N; ++i) result[i] = runs[i];
  return result;
}

// More runs than this cost the vector test more than it saves; such a set is searched
// in the plain form.
inline constexpr std::size_t kMaxVectorRuns = 16;

// The nibble form's tables: a byte is in the set where the entry for its low four bits
// and the entry for its high four bits share a bit. Each bit stands for one pattern of
// low halves that some high halves have in the set, so a set fits when its high halves
// come in at most eight patterns (the pass's stops, the path marks: four).
struct NibbleTables {
  bool fits = false;
  std::array<uint8_t, 16> low{}, high{};

  constexpr bool Contains(uint8_t b) const { return (low[b & 0x0F] & high[b >> 4]) != 0; }
};

constexpr NibbleTables MakeNibbleTables(const ByteSet& set) {
  NibbleTables tables;
  std::array<uint16_t, 8> patterns{};
  std::size_t count = 0;
  for (unsigned high = 0; high < 16; ++high) {
    uint16_t pattern = 0;  // the low halves in the set after this high half
    for (unsigned low = 0; low < 16; ++low)
      if (set.Contains(static_cast<uint8_t>(high << 4 | low))) pattern |= static_cast<uint16_t>(1u << low);
    if (pattern == 0) continue;
    std::size_t bit = 0;
    while (bit < count && patterns[bit] != pattern) ++bit;
    if (bit == count) {
      if (count == patterns.size()) return NibbleTables{};
      patterns[count++] = pattern;
    }
    tables.high[high] |= static_cast<uint8_t>(1u << bit);
    for (unsigned low = 0; low < 16; ++low)
      if (pattern >> low & 1) tables.low[low] |= static_cast<uint8_t>(1u << bit);
  }
  tables.fits = true;
  return tables;
}

// Whether `tables` hold exactly the members of `set`, every byte value asked.
constexpr bool NibbleTablesHold(const NibbleTables& tables, const ByteSet& set) {
  for (unsigned b = 0; b < 256; ++b)
    if (tables.Contains(static_cast<uint8_t>(b)) != set.Contains(static_cast<uint8_t>(b))) return false;
  return true;
}

template <const ByteSet& kSet>
inline constexpr NibbleTables kNibbleTablesOf = MakeNibbleTables(kSet);

// Whether the nibble form is the cheaper test of kSet: it costs about what three runs
// cost, whatever the set.
template <const ByteSet& kSet>
inline constexpr bool kNibblesPay = kNibbleTablesOf<kSet>.fits && RunCount(kSet) >= 4;

#ifdef SONVIA_BYTE_SCAN_SSE2
namespace byte_scan_detail {

inline __m128i Broadcast(uint8_t b) { return _mm_set1_epi8(static_cast<char>(b)); }

// All ones in each byte of `v` within [kFirst, kLast].
template <uint8_t kFirst, uint8_t kLast>
inline __m128i InRun(__m128i v) {
  if constexpr (kFirst == 128 && kLast < 128) {
    // 128 to 255 are the negative bytes: with 0 to kLast, those below kLast + 1.
    return _mm_cmpgt_epi8(Broadcast(static_cast<uint8_t>(kLast + 1)), v);
  } else if constexpr (kFirst == kLast) {
    return _mm_cmpeq_epi8(v, Broadcast(kFirst));
  } else if constexpr (kFirst == 0) {
    return _mm_cmpeq_epi8(_mm_min_epu8(v, Broadcast(kLast)), v);
  } else if constexpr (kLast == 255) {
    return _mm_cmpeq_epi8(_mm_max_epu8(v, Broadcast(kFirst)), v);
  } else {
    // Counted from kFirst, modulo 256, so that a run wrapping around past 255 is one too.
    const __m128i offset = _mm_sub_epi8(v, Broadcast(kFirst));
    return _mm_cmpeq_epi8(_mm_min_epu8(offset, Broadcast(static_cast<uint8_t>(kLast - kFirst))), offset);
  }
}

template <const ByteSet& kSet>
inline constexpr std::size_t kRuns = RunCount(kSet);

template <const ByteSet& kSet>
inline constexpr auto kRunList = RunsOf<kRuns<kSet>>(kSet);

// Whether the processor has SSSE3, asked once at start-up; false until then, which
// only means the runs are tested.
inline const bool kHasByteShuffle = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") != 0;
}();

// SSSE3's pshufb: each byte of `index` picks the byte of `table` its low four bits
// number, or 0 where its top bit is set. Written out, since telling the compiler the
// processor has SSSE3 would let it use SSSE3 anywhere; run only where kHasByteShuffle.
inline __m128i ShuffleBytes(__m128i table, __m128i index) {
  __asm__("pshufb %1, %0" : "+x"(table) : "x"(index));
  return table;
}

// A table of NibbleTables as a vector.
inline __m128i NibbleTable(const std::array<uint8_t, 16>& t) {
  return _mm_setr_epi8(static_cast<char>(t[0]), static_cast<char>(t[1]), static_cast<char>(t[2]),
                       static_cast<char>(t[3]), static_cast<char>(t[4]), static_cast<char>(t[5]),
                       static_cast<char>(t[6]), static_cast<char>(t[7]), static_cast<char>(t[8]),
                       static_cast<char>(t[9]), static_cast<char>(t[10]), static_cast<char>(t[11]),
                       static_cast<char>(t[12]), static_cast<char>(t[13]), static_cast<char>(t[14]),
                       static_cast<char>(t[15]));
}

// One bit for each byte of `v` in kSet: by its runs, or with kByNibbles by its nibble
// tables (SSSE3).
template <const ByteSet& kSet, bool kByNibbles = false>
inline unsigned Members16(__m128i v) {
  if constexpr (kByNibbles) {
    static_assert(kNibbleTablesOf<kSet>.fits, "the set's high halves come in more than eight patterns");
    static_assert(NibbleTablesHold(kNibbleTablesOf<kSet>, kSet));
    const __m128i halves = _mm_set1_epi8(0x0F);
    const __m128i low = ShuffleBytes(NibbleTable(kNibbleTablesOf<kSet>.low), _mm_and_si128(v, halves));
    const __m128i high =
        ShuffleBytes(NibbleTable(kNibbleTablesOf<kSet>.high), _mm_and_si128(_mm_srli_epi16(v, 4), halves));
    const __m128i outside = _mm_cmpeq_epi8(_mm_and_si128(low, high), _mm_setzero_si128());
    return static_cast<unsigned>(_mm_movemask_epi8(outside)) ^ 0xFFFFu;
  } else {
    return [v]<std::size_t... I>(std::index_sequence<I...>) {
      __m128i hits = _mm_setzero_si128();
      ((hits = _mm_or_si128(hits, InRun<kRunList<kSet>[I].first, kRunList<kSet>[I].last>(v))), ...);
      return static_cast<unsigned>(_mm_movemask_epi8(hits));
    }(std::make_index_sequence<kRuns<kSet>>{});
  }
}

inline __m128i Load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

}  // namespace byte_scan_detail

// FindFirstPlain, sixteen bytes at a time; the nibble form with kByNibbles, which only
// a processor with SSSE3 runs (byte_scan_detail::kHasByteShuffle).
template <const ByteSet& kSet, bool kByNibbles = false>
inline std::size_t FindFirstFast(const char* p, std::size_t n) {
  using namespace byte_scan_detail;
  if constexpr (!kByNibbles && kRuns<kSet> > kMaxVectorRuns) {
    return FindFirstPlain(kSet, p, n);
  } else {
    if (n < 16) return FindFirstPlain(kSet, p, n);
    std::size_t i = 0;
    for (; n - i >= 16; i += 16) {
      const unsigned hits = Members16<kSet, kByNibbles>(Load16(p + i));
      if (hits != 0) return i + static_cast<std::size_t>(__builtin_ctz(hits));
    }
    if (i == n) return n;
    // The last sixteen bytes, overlapping what was searched, the searched part shifted out.
    if (const unsigned hits = Members16<kSet, kByNibbles>(Load16(p + n - 16)) >> (16 - (n - i)))
      return i + static_cast<std::size_t>(__builtin_ctz(hits));
    return n;
  }
}

// ForEachMemberPlain, sixteen bytes at a time (the nibble form with kByNibbles). Forced
// inline, as ForEachMember is.
template <const ByteSet& kSet, bool kByNibbles = false, typename Visit>
inline __attribute__((always_inline)) void ForEachMemberFast(const char* p, std::size_t n, Visit&& visit) {
  using namespace byte_scan_detail;
  if constexpr (!kByNibbles && kRuns<kSet> > kMaxVectorRuns) {
    ForEachMemberPlain(kSet, p, n, visit);
  } else {
    if (n < 16) return ForEachMemberPlain(kSet, p, n, visit);
    const auto visit_all = [&visit](std::size_t base, unsigned hits) {
      for (; hits != 0; hits &= hits - 1) visit(base + static_cast<std::size_t>(__builtin_ctz(hits)));
    };
    std::size_t i = 0;
    for (; n - i >= 16; i += 16) visit_all(i, Members16<kSet, kByNibbles>(Load16(p + i)));
    if (i < n) visit_all(i, Members16<kSet, kByNibbles>(Load16(p + n - 16)) >> (16 - (n - i)));
  }
}

// CopyUntilPlain, sixteen bytes at a time (the nibble form with kByNibbles): `in` and
// `out` must have kScanSlack bytes of room past n, which it may read and overwrite.
template <const ByteSet& kSet, bool kByNibbles = false>
inline std::size_t CopyUntilFast(char* out, const char* in, std::size_t n) {
  using namespace byte_scan_detail;
  if constexpr (!kByNibbles && kRuns<kSet> > kMaxVectorRuns) {
    return CopyUntilPlain(kSet, out, in, n);
  } else {
    for (std::size_t i = 0; i < n; i += 16) {
      const __m128i v = Load16(in + i);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
      unsigned stops = Members16<kSet, kByNibbles>(v);
      if (n - i < 16) stops |= 1u << (n - i);  // the end counts as a stop
      if (stops != 0) return i + static_cast<std::size_t>(__builtin_ctz(stops));
    }
    return n;
  }
}
#endif

// --- The form the build uses ------------------------------------------------------------

// Whether the nibble form can run here: a build with the fast form, on a processor with
// SSSE3. A caller that tests a set for which kNibblesPay asks this once, for a whole
// name or line, and passes the answer on as kByNibbles; the forms without it ignore it.
inline bool NibbleFormRuns() {
#ifdef SONVIA_BYTE_SCAN_SSE2
  return byte_scan_detail::kHasByteShuffle;
#else
  return false;
#endif
}

template <const ByteSet& kSet, bool kByNibbles = false>
inline std::size_t FindFirst(const char* p, std::size_t n) {
#ifdef SONVIA_BYTE_SCAN_SSE2
  return FindFirstFast<kSet, kByNibbles>(p, n);
#else
  return FindFirstPlain(kSet, p, n);
#endif
}

// Forced inline, as its fast form is: the search of a path line, a call with the
// visit's state in memory, showed in the playlist scan's instructions.
template <const ByteSet& kSet, bool kByNibbles = false, typename Visit>
inline __attribute__((always_inline)) void ForEachMember(const char* p, std::size_t n, Visit&& visit) {
#ifdef SONVIA_BYTE_SCAN_SSE2
  ForEachMemberFast<kSet, kByNibbles>(p, n, visit);
#else
  ForEachMemberPlain(kSet, p, n, visit);
#endif
}

// Copies in[0..n) to `out` up to the first byte in kSet and gives how many it copied.
// `in` and `out` must have kScanSlack bytes of room past n, which it may read and
// overwrite.
template <const ByteSet& kSet, bool kByNibbles = false>
inline std::size_t CopyUntil(char* out, const char* in, std::size_t n) {
#ifdef SONVIA_BYTE_SCAN_SSE2
  return CopyUntilFast<kSet, kByNibbles>(out, in, n);
#else
  return CopyUntilPlain(kSet, out, in, n);
#endif
}

// The first CR or LF of p[0..n), n when there is none: the text files' line-end
// search, inline where each line is read.
inline std::size_t FindLineEnd(const char* p, std::size_t n) { return FindFirst<kLineEndBytes>(p, n); }

// A copy of at most a few hundred bytes. A plain memcpy of a length the compiler can
// bound becomes "rep movs" here, whose start-up costs more than the copy of a name and
// whose stores the loads that follow must wait for.
__attribute__((always_inline)) inline void CopyShort(char* out, const char* in, std::size_t n) {
#ifdef SONVIA_BYTE_SCAN_SSE2
  if (n >= 16) {
    using byte_scan_detail::Load16;
    for (std::size_t i = 0; i + 16 < n; i += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), Load16(in + i));
    // The last sixteen bytes, overlapping what the loop wrote.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 16), Load16(in + n - 16));
    return;
  }
#endif
  // Two words that may overlap, both loaded before either is stored.
  const auto copy_two = [out, in, n](auto word) {
    decltype(word) first, last;
    std::memcpy(&first, in, sizeof first);
    std::memcpy(&last, in + n - sizeof last, sizeof last);
    std::memcpy(out, &first, sizeof first);
    std::memcpy(out + n - sizeof last, &last, sizeof last);
  };
  if (n >= 8 && n <= 16) return copy_two(uint64_t{});
  if (n >= 4 && n < 8) return copy_two(uint32_t{});
  for (std::size_t i = 0; i < n; ++i) out[i] = in[i];
}

// Whether the `n` bytes at `a` and at `b` are the same. For the short texts compared
// once a line (a folder against the last one), two loads a side instead of a call.
__attribute__((always_inline)) inline bool SameBytes(const char* a, const char* b, std::size_t n) {
  const auto same = [a, b](std::size_t i, auto word) {
    decltype(word) x, y;
    std::memcpy(&x, a + i, sizeof x);
    std::memcpy(&y, b + i, sizeof y);
    return x == y;
  };
  if (n > 16) return std::memcmp(a, b, n) == 0;
  if (n >= 8) return same(0, uint64_t{}) && same(n - 8, uint64_t{});
  if (n >= 4) return same(0, uint32_t{}) && same(n - 4, uint32_t{});
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace platform
