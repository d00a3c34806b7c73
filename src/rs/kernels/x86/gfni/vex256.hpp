// The 64-byte operations of the GFNI kernels on processors with GFNI and
// AVX2 but no AVX-512: the same operations as the model in model.hpp, each
// 64-byte vector held as two 32-byte halves and worked by the VEX forms of
// the Galois-field instructions. Nothing here may take an AVX-512
// instruction: the region is compiled without those sets, so the compiler
// cannot emit one. Included only by the file of these kernels.
//
// What AVX-512 does in one instruction takes several here: a permute
// across 64 bytes, and loads and stores of the first bytes only, which
// without mask registers go by pieces so that no byte past the count is
// read or written. The lane moves the bodies use most (one lane spread
// over the vector, the lanes moved up or down, a block's symbols spread
// over the parity's columns, the syndromes' roots spread over their words
// and their results gathered) have quicker forms of their own below.
#pragma once

#include "rs/kernels/kernels.hpp"
#include "rs/kernels/x86/target.hpp"

#ifdef RUKOT_GFNI256_KERNELS

#include <immintrin.h>

#include <cstdint>
#include <cstring>

// The sets the 32-byte GFNI kernels are compiled for; their decoders'
// later steps run on the AVX2 kernels.
#define RUKOT_GFNI256_FEATURES "avx2,gfni,bmi,bmi2"

RUKOT_TARGET_BEGIN(RUKOT_GFNI256_FEATURES)

namespace gfni {

// From byte 64 - count on: count bytes of 0xFF, then zeros.
struct FirstMasks {
  alignas(64) uint8_t bytes[128];
};
inline constexpr FirstMasks kFirstMasks = [] {
  FirstMasks masks{};
  for (int32_t i = 0; i < 64; ++i) masks.bytes[i] = 0xFF;
  return masks;
}();

struct Vex256Ops {
  // Sixteen 32-byte registers, two to a vector.
  static constexpr int32_t kVectorRegisters = 8;

  struct Vector {
    __m256i low;
    __m256i high;
  };

  static Vector zero() { return {_mm256_setzero_si256(), _mm256_setzero_si256()}; }
  static Vector load(const uint8_t* p) {
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32))};
  }

  // The first count < 8 bytes at p in the low bytes of a word, the rest 0,
  // read by pieces of 4, 2 and 1 bytes. In registers all the way: a vector
  // loaded from scalar stores just made would wait for them.
  static uint64_t loadTail(const uint8_t* p, int32_t count) {
    uint64_t tail = 0;
    int32_t shift = 0;
    if ((count & 4) != 0) {
      uint32_t piece;
      std::memcpy(&piece, p, 4);
      tail = piece;
      p += 4;
      shift = 32;
    }
    if ((count & 2) != 0) {
      uint16_t piece;
      std::memcpy(&piece, p, 2);
      tail |= uint64_t{piece} << shift;
      p += 2;
      shift += 16;
    }
    if ((count & 1) != 0) tail |= uint64_t{*p} << shift;
    return tail;
  }
  // The first count < 16 bytes at p, the rest 0.
  static __m128i loadShort(const uint8_t* p, int32_t count) {
    if (count >= 8) {
      uint64_t first;
      std::memcpy(&first, p, 8);
      return _mm_set_epi64x(static_cast<long long>(loadTail(p + 8, count - 8)),
                            static_cast<long long>(first));
    }
    return _mm_cvtsi64_si128(static_cast<long long>(loadTail(p, count)));
  }
  // The first count < 32 bytes at p, the rest 0.
  static __m256i loadHalf(const uint8_t* p, int32_t count) {
    if (count == 0) return _mm256_setzero_si256();
    if (count >= 16) {
      const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      return _mm256_inserti128_si256(_mm256_castsi128_si256(first), loadShort(p + 16, count - 16), 1);
    }
    return _mm256_zextsi128_si256(loadShort(p, count));
  }
  // Bytes from count on are 0 and never read; count in 0 .. 64.
  static Vector loadFirst(const uint8_t* p, int32_t count) {
    if (count >= 64) return load(p);
    if (count >= 32) {
      return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), loadHalf(p + 32, count - 32)};
    }
    return {loadHalf(p, count), _mm256_setzero_si256()};
  }

  // The first count < 32 bytes of half to p, by pieces.
  static void storeHalf(uint8_t* p, int32_t count, __m256i half) {
    __m128i part = _mm256_castsi256_si128(half);
    if (count >= 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), part);
      part = _mm256_extracti128_si256(half, 1);
      p += 16;
      count -= 16;
    }
    auto word = static_cast<uint64_t>(_mm_cvtsi128_si64(part));
    if (count >= 8) {
      std::memcpy(p, &word, 8);
      word = static_cast<uint64_t>(_mm_extract_epi64(part, 1));
      p += 8;
      count -= 8;
    }
    if ((count & 4) != 0) {
      const auto piece = static_cast<uint32_t>(word);
      std::memcpy(p, &piece, 4);
      word >>= 32;
      p += 4;
    }
    if ((count & 2) != 0) {
      const auto piece = static_cast<uint16_t>(word);
      std::memcpy(p, &piece, 2);
      word >>= 16;
      p += 2;
    }
    if ((count & 1) != 0) *p = static_cast<uint8_t>(word);
  }
  // Bytes from count on are left as they were; count in 0 .. 64.
  static void storeFirst(uint8_t* p, int32_t count, const Vector& v) {
    if (count >= 32) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v.low);
      if (count >= 64) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), v.high);
      } else {
        storeHalf(p + 32, count - 32, v.high);
      }
      return;
    }
    storeHalf(p, count, v.low);
  }

  static Vector splatByte(uint32_t byte) {
    const __m256i v = _mm256_set1_epi8(static_cast<char>(byte));
    return {v, v};
  }
  static Vector splatQword(uint64_t word) {
    const __m256i v = _mm256_set1_epi64x(static_cast<long long>(word));
    return {v, v};
  }
  static Vector splatEightBytes(const uint8_t* p) {
    long long word;
    std::memcpy(&word, p, 8);
    return splatQword(static_cast<uint64_t>(word));
  }
  static Vector xorOf(const Vector& a, const Vector& b) {
    return {_mm256_xor_si256(a.low, b.low), _mm256_xor_si256(a.high, b.high)};
  }
  static Vector addBytes(const Vector& a, const Vector& b) {
    return {_mm256_add_epi8(a.low, b.low), _mm256_add_epi8(a.high, b.high)};
  }
  static Vector keepFirst(const Vector& a, int32_t count) {
    const uint8_t* mask = kFirstMasks.bytes + 64 - (count >= 64 ? 64 : count);
    return {_mm256_and_si256(a.low, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask))),
            _mm256_and_si256(a.high, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask + 32)))};
  }
  // Byte i of the result is 0xFF where bit i of bits is set: each of the
  // four bytes of bits copied over its 8 lanes, then one bit kept a lane.
  static __m256i laneMask(uint32_t bits) {
    const __m256i spread = _mm256_shuffle_epi8(
        _mm256_set1_epi32(static_cast<int>(bits)),
        _mm256_setr_epi64x(0, 0x0101010101010101, 0x0202020202020202, 0x0303030303030303));
    const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201u));
    return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit), bit);
  }
  static Vector keepMasked(const Vector& a, uint64_t keep) {
    return {_mm256_and_si256(a.low, laneMask(static_cast<uint32_t>(keep))),
            _mm256_and_si256(a.high, laneMask(static_cast<uint32_t>(keep >> 32)))};
  }
  static Vector affine(const Vector& x, const Vector& matrices) {
    return {_mm256_gf2p8affine_epi64_epi8(x.low, matrices.low, 0),
            _mm256_gf2p8affine_epi64_epi8(x.high, matrices.high, 0)};
  }
  static Vector affineOfInverse(const Vector& x, const Vector& matrices) {
    return {_mm256_gf2p8affineinv_epi64_epi8(x.low, matrices.low, 0),
            _mm256_gf2p8affineinv_epi64_epi8(x.high, matrices.high, 0)};
  }
  static Vector aesProducts(const Vector& a, const Vector& b) {
    return {_mm256_gf2p8mul_epi8(a.low, b.low), _mm256_gf2p8mul_epi8(a.high, b.high)};
  }

  // 32 bytes of the table's four 16-byte quarters (each in both 128-bit
  // lanes of its register) picked by indices mod 64: bits 0-3 pick within
  // a quarter, bits 4 and 5 the quarter, moved to bit 7 for the blends.
  static __m256i permuteHalf(const __m256i quarters[4], __m256i indices) {
    const __m256i within = _mm256_and_si256(indices, _mm256_set1_epi8(0x0F));
    const __m256i bit4 = _mm256_slli_epi16(indices, 3);
    const __m256i bit5 = _mm256_slli_epi16(indices, 2);
    const __m256i lower = _mm256_blendv_epi8(_mm256_shuffle_epi8(quarters[0], within),
                                             _mm256_shuffle_epi8(quarters[1], within), bit4);
    const __m256i upper = _mm256_blendv_epi8(_mm256_shuffle_epi8(quarters[2], within),
                                             _mm256_shuffle_epi8(quarters[3], within), bit4);
    return _mm256_blendv_epi8(lower, upper, bit5);
  }
  // Byte i is table's byte indices[i] mod 64.
  [[gnu::always_inline]] static Vector permute(const Vector& table, const Vector& indices) {
    const __m256i quarters[4] = {_mm256_permute2x128_si256(table.low, table.low, 0x00),
                                 _mm256_permute2x128_si256(table.low, table.low, 0x11),
                                 _mm256_permute2x128_si256(table.high, table.high, 0x00),
                                 _mm256_permute2x128_si256(table.high, table.high, 0x11)};
    return {permuteHalf(quarters, indices.low), permuteHalf(quarters, indices.high)};
  }

  // ---- The lane moves the bodies use most, quicker than a permute ------

  // Lane i of v in every lane: its 4-byte group spread by a permute of
  // 4-byte lanes, then the byte within it.
  static Vector spreadLane(const Vector& v, int32_t i) {
    const __m256i half = i < 32 ? v.low : v.high;
    const __m256i group = _mm256_permutevar8x32_epi32(half, _mm256_set1_epi32((i >> 2) & 7));
    const __m256i spread = _mm256_shuffle_epi8(group, _mm256_set1_epi8(static_cast<char>(i & 3)));
    return {spread, spread};
  }

  // Quarter q of v in both 128-bit lanes.
  static __m256i quarterInBothLanes(const Vector& v, int32_t q) {
    switch (q & 3) {
      case 0:
        return _mm256_permute2x128_si256(v.low, v.low, 0x00);
      case 1:
        return _mm256_permute2x128_si256(v.low, v.low, 0x11);
      case 2:
        return _mm256_permute2x128_si256(v.high, v.high, 0x00);
      default:
        return _mm256_permute2x128_si256(v.high, v.high, 0x11);
    }
  }
  // The parity's block symbols over its columns: with kParts columns a
  // vector, part q of the lanes takes w's lane kParts t + q, which picks
  // holds in that part's lanes (as the permute would read them). Those
  // lanes lie in one quarter of w, whose copies in both 128-bit lanes the
  // loop over the columns keeps: then each half is one shuffle.
  template <int32_t kParts>
  static Vector spreadParts(const Vector& w, const Vector& picks, int32_t t) {
    const __m256i source = quarterInBothLanes(w, (kParts * t) >> 4);
    if constexpr (kParts == 1) {
      // One column a vector: both halves pick the same lane.
      const __m256i spread = _mm256_shuffle_epi8(source, picks.low);
      return {spread, spread};
    } else {
      return {_mm256_shuffle_epi8(source, picks.low), _mm256_shuffle_epi8(source, picks.high)};
    }
  }

  // Word q: lane 8k + q in each of its bytes, for 0 <= k < 8: word k in
  // every word of a half, then each of its bytes over its word.
  static Vector spreadOverWords(const Vector& v, int32_t k) {
    const __m256i half = k < 4 ? v.low : v.high;
    const __m256i pair =
        _mm256_add_epi32(_mm256_set1_epi32(2 * (k & 3)), _mm256_setr_epi32(0, 1, 0, 1, 0, 1, 0, 1));
    const __m256i word = _mm256_permutevar8x32_epi32(half, pair);
    const __m256i low = _mm256_setr_epi64x(0, 0x0101010101010101, 0x0202020202020202, 0x0303030303030303);
    const __m256i high = _mm256_add_epi8(low, _mm256_set1_epi8(4));
    return {_mm256_shuffle_epi8(word, low), _mm256_shuffle_epi8(word, high)};
  }
  // Lane q: lane 8q + 7, for q < 8; the lanes from 8 on are 0. Each half's
  // last bytes of its words into one 4-byte group a 128-bit lane, the
  // groups side by side, then in order.
  static Vector lastOfWords(const Vector& v) {
    constexpr char kNone = static_cast<char>(0x80);
    const __m256i fromLow =
        _mm256_setr_epi8(7, 15, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
                         kNone, kNone, kNone, 7, 15, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
                         kNone, kNone, kNone, kNone, kNone, kNone);
    const __m256i fromHigh =
        _mm256_setr_epi8(kNone, kNone, 7, 15, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
                         kNone, kNone, kNone, kNone, kNone, 7, 15, kNone, kNone, kNone, kNone, kNone, kNone,
                         kNone, kNone, kNone, kNone, kNone, kNone);
    // Group 0: the last bytes of words 0, 1, 4, 5; group 4: of 2, 3, 6, 7.
    const __m256i groups =
        _mm256_or_si256(_mm256_shuffle_epi8(v.low, fromLow), _mm256_shuffle_epi8(v.high, fromHigh));
    const __m256i together = _mm256_permutevar8x32_epi32(groups, _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1));
    const __m256i ordered = _mm256_shuffle_epi8(
        together, _mm256_setr_epi8(0, 1, 4, 5, 2, 3, 6, 7, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
                                   kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
                                   kNone, kNone, kNone, kNone, kNone, kNone, kNone));
    return {ordered, _mm256_setzero_si256()};
  }

  // The 16-byte quarters of v moved down quarters places, cyclically.
  static Vector quartersDown(const Vector& v, int32_t quarters) {
    switch (quarters & 3) {
      case 1:
        return {_mm256_permute2x128_si256(v.low, v.high, 0x21),
                _mm256_permute2x128_si256(v.high, v.low, 0x21)};
      case 2:
        return {v.high, v.low};
      case 3:
        return {_mm256_permute2x128_si256(v.high, v.low, 0x21),
                _mm256_permute2x128_si256(v.low, v.high, 0x21)};
      default:
        return v;
    }
  }
  // Byte l is v's byte l + k mod 64, as the permute by the lanes above
  // gives it: whole quarters first, then the bytes r = k mod 16 within
  // each quarter and its neighbour above, by two shuffles of index
  // windows that zero the other's bytes.
  struct RotateWindows {
    alignas(16) uint8_t own[32];
    alignas(16) uint8_t above[32];
  };
  static constexpr RotateWindows kRotateWindows = [] {
    RotateWindows windows{};
    for (int32_t b = 0; b < 32; ++b) {
      windows.own[b] = static_cast<uint8_t>(b < 16 ? b : 0x80);
      windows.above[b] = static_cast<uint8_t>(b < 16 ? 0x80 : b - 16);
    }
    return windows;
  }();
  static Vector rotatedDown(const Vector& v, int32_t k) {
    // The iterations' move by one lane, in four instructions.
    if (k == 1) {
      return {_mm256_alignr_epi8(_mm256_permute2x128_si256(v.low, v.high, 0x21), v.low, 1),
              _mm256_alignr_epi8(_mm256_permute2x128_si256(v.high, v.low, 0x21), v.high, 1)};
    }
    const Vector moved = quartersDown(v, k >> 4);
    const int32_t r = k & 15;
    if (r == 0) return moved;
    const Vector next = quartersDown(moved, 1);
    const __m256i own = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRotateWindows.own + r)));
    const __m256i above = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRotateWindows.above + r)));
    return {_mm256_or_si256(_mm256_shuffle_epi8(moved.low, own), _mm256_shuffle_epi8(next.low, above)),
            _mm256_or_si256(_mm256_shuffle_epi8(moved.high, own), _mm256_shuffle_epi8(next.high, above))};
  }
  // v moved up i lanes, for 0 <= i < 64, zeros coming in.
  static Vector shiftedUp(const Vector& v, int32_t i) {
    // By one lane, as the iterations move their polynomials: each half's
    // bytes up one, the byte below it coming in from the lane under it.
    if (i == 1) {
      return {_mm256_alignr_epi8(v.low, _mm256_permute2x128_si256(v.low, v.low, 0x08), 15),
              _mm256_alignr_epi8(v.high, _mm256_permute2x128_si256(v.low, v.high, 0x21), 15)};
    }
    const Vector rotated = rotatedDown(v, (64 - i) & 63);
    const uint8_t* below = kFirstMasks.bytes + 64 - i;
    return {
        _mm256_andnot_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(below)), rotated.low),
        _mm256_andnot_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(below + 32)), rotated.high)};
  }

  template <int32_t kBytes>
  static Vector shiftUpInWords(const Vector& a) {
    return {_mm256_slli_epi64(a.low, 8 * kBytes), _mm256_slli_epi64(a.high, 8 * kBytes)};
  }
  static uint64_t zeroLanes(const Vector& a) {
    const __m256i zero = _mm256_setzero_si256();
    const auto low = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a.low, zero)));
    const auto high = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a.high, zero)));
    return uint64_t{low} | uint64_t{high} << 32;
  }
  static bool isZero(const Vector& a) {
    const __m256i both = _mm256_or_si256(a.low, a.high);
    return _mm256_testz_si256(both, both) != 0;
  }
};

}  // namespace gfni

RUKOT_TARGET_END()

#endif
