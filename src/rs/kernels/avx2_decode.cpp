// The decoding kernels on 32-byte AVX2 vectors: syndromes, erasure
// factors, the Berlekamp-Massey and Euclidean iterations, the root search
// and polynomial values at many points. Every function here is compiled for
// AVX2 and runs only when the processor reports it; the headers come first
// so that none of their inline code takes the wider instruction set.
#include "rs/kernels/avx2.hpp"

#ifdef RUKOT_AVX2_KERNELS

#include <algorithm>
#include <bit>
#include <cstring>

#include "gf/field.hpp"

RUKOT_TARGET_BEGIN(RUKOT_AVX2_FEATURES)

namespace {

using namespace avx2;

constexpr int32_t kChunk = 16;

int32_t vectorsFor(int32_t bytes) { return (bytes + kWidth - 1) / kWidth; }

// ---- Syndromes ----------------------------------------------------------

// r^16: sixteen times the logarithm, modulo 2^m - 1, is the logarithm
// turned left by 4 within its m bits.
uint8_t sixteenthPower(uint32_t r, const GFContext_8u* field) {
  const uint32_t mask = field->order - 1;
  r &= mask;
  if (r == 0) return 0;
  const int32_t m = field->degree;
  const uint32_t log = gfLogTable(field)[r];
  const int32_t turn = 4 % m;
  const uint32_t turned = (turn == 0 ? log : (log << turn) | (log >> (m - turn))) & mask;
  return gfExpTable(field)[turned];
}

// The shuffle tables of c times a, from those of c: every entry times a.
Product advanced(const Product& tables, const Product& byA) {
  return {times(tables.low, byA), times(tables.high, byA)};
}

// The shuffle tables of c0 in the low half and of c1 in the high half.
Product productPairBy(const ProductRows& rows, uint32_t c0, uint32_t c1) {
  const Vector a0 = loadVector(rows.low[c0 & 15u]) ^ loadVector(rows.high[c0 >> 4]);
  const Vector a1 = loadVector(rows.low[c1 & 15u]) ^ loadVector(rows.high[c1 >> 4]);
  return {_mm256_permute2x128_si256(a0, a1, 0x20), _mm256_permute2x128_si256(a0, a1, 0x31)};
}

// Both halves' 16 x 16 byte blocks transposed: afterwards byte r of row c
// is what byte c of row r was. Four rounds interleave ever wider units.
void transposeHalves(Vector x[16]) {
  Vector y[16];
  for (int32_t k = 0; k < 8; ++k) {
    y[2 * k] = _mm256_unpacklo_epi8(x[2 * k], x[2 * k + 1]);
    y[2 * k + 1] = _mm256_unpackhi_epi8(x[2 * k], x[2 * k + 1]);
  }
  Vector z[16];
  for (int32_t j = 0; j < 4; ++j) {
    for (int32_t h = 0; h < 2; ++h) {
      z[4 * j + 2 * h] = _mm256_unpacklo_epi16(y[4 * j + h], y[4 * j + 2 + h]);
      z[4 * j + 2 * h + 1] = _mm256_unpackhi_epi16(y[4 * j + h], y[4 * j + 2 + h]);
    }
  }
  for (int32_t j = 0; j < 2; ++j) {
    for (int32_t s = 0; s < 4; ++s) {
      y[8 * j + 2 * s] = _mm256_unpacklo_epi32(z[8 * j + s], z[8 * j + 4 + s]);
      y[8 * j + 2 * s + 1] = _mm256_unpackhi_epi32(z[8 * j + s], z[8 * j + 4 + s]);
    }
  }
  for (int32_t t = 0; t < 8; ++t) {
    x[2 * t] = _mm256_unpacklo_epi64(y[t], y[8 + t]);
    x[2 * t + 1] = _mm256_unpackhi_epi64(y[t], y[8 + t]);
  }
}

// Horner over 16-symbol chunks for 32 syndromes, two per vector: lane l of
// sums[p] gathers the symbols at offset l of every chunk, each chunk
// weighted by root^16 against the next. Pair p holds roots p and p + 16 of
// the block, whose 16th powers are those of pair 0 times alpha^(16 p).
constexpr int32_t kGroup = 4;

void chunkSums(const uint8_t* head, const uint8_t* rest, int32_t chunks, Product tables, const Product& step,
               int32_t pairs, Vector sums[16]) {
  for (int32_t p = 0; p < 16; p += kGroup) {
    Product by[kGroup];
    Vector acc[kGroup];
    for (int32_t q = 0; q < kGroup; ++q) {
      by[q] = tables;
      tables = advanced(tables, step);
      acc[q] = bothHalves(head);
    }
    if (p < pairs) {
      for (int32_t c = 1; c < chunks; ++c) {
        const Vector chunk = bothHalves(rest + (c - 1) * kChunk);
        for (int32_t q = 0; q < kGroup; ++q) acc[q] = times(acc[q], by[q]) ^ chunk;
      }
    }
    for (int32_t q = 0; q < kGroup; ++q) sums[p + q] = acc[q];
  }
}

// ---- Polynomials in kRsPolyBytes bytes -----------------------------------

void addScaled(uint8_t* target, const uint8_t* source, const Product& by, int32_t vectors) {
  for (int32_t v = 0; v < vectors; ++v) {
    storeVector(target + v * kWidth,
                loadVector(target + v * kWidth) ^ times(loadVector(source + v * kWidth), by));
  }
}

void clearAbove(uint8_t* p, int32_t degree) {
  std::memset(p + degree + 1, 0, static_cast<std::size_t>(kRsPolyBytes - degree - 1));
}

}  // namespace

void rsProductRowsAvx2(const GFContext_8u* field, RsProductRows& rows) { buildProductRows(field, rows); }

int32_t rsDegreeAvx2(const uint8_t* p, int32_t limit) {
  const int32_t vectors = vectorsFor(limit + 1);
  for (int32_t v = vectors - 1; v >= 0; --v) {
    const auto zeros =
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(loadVector(p + v * kWidth), zero())));
    if (zeros != 0xFFFFFFFFu) return v * kWidth + 31 - std::countl_zero(~zeros);
  }
  return 0;
}

void rsSyndromesAvx2(const uint8_t* word, int32_t n, const uint8_t* roots, int32_t count,
                     const GFContext_8u* field, const RsProductRows& rows, uint8_t* syndromes) {
  const TimesY y = timesYOf(field);
  const Product step = productBy(rows, gfExpTable(field)[16 % (field->order - 1)]);
  // Leading zeros make the first chunk whole.
  const int32_t chunks = (n + kChunk - 1) / kChunk;
  const int32_t first = n - (chunks - 1) * kChunk;
  alignas(kChunk) uint8_t head[kChunk] = {};
  std::memcpy(head + kChunk - first, word, static_cast<std::size_t>(first));
  for (int32_t base = 0; base < count; base += kWidth) {
    const int32_t here = std::min(kWidth, count - base);
    alignas(kWidth) uint8_t points[kWidth] = {};
    std::memcpy(points, roots + base, static_cast<std::size_t>(here));
    const Product tables =
        productPairBy(rows, sixteenthPower(points[0], field), sixteenthPower(points[16], field));
    Vector sums[16];
    chunkSums(head, word + first, chunks, tables, step, std::min(here, 16), sums);
    // Now byte i of sums[l] is syndrome i's sum at chunk offset l, whose
    // symbols stand 15 - l places above the chunk's last.
    transposeHalves(sums);
    const LaneMultiples by = laneMultiplesOf(loadVector(points), y);
    Vector s = sums[0];
    for (int32_t l = 1; l < 16; ++l) s = timesLanes(s, by) ^ sums[l];
    alignas(kWidth) uint8_t out[kWidth];
    storeVector(out, s);
    std::memcpy(syndromes + base, out, static_cast<std::size_t>(here));
  }
}

void rsMulErasureFactorsAvx2(uint8_t* poly, int32_t limit, const int32_t* erasures, int32_t erasureCount,
                             int32_t n, const GFContext_8u* field, const RsProductRows& rows) {
  const int32_t vectors = vectorsFor(limit + 1);
  for (int32_t l = 0; l < erasureCount; ++l) {
    const Product by = productBy(rows, gfExpTable(field)[n - 1 - erasures[l]]);
    // p_i += X p_(i-1): vector v takes the top byte of vector v - 1 as it
    // was before this factor.
    Vector previous = zero();
    for (int32_t v = 0; v < vectors; ++v) {
      const Vector current = loadVector(poly + v * kWidth);
      storeVector(poly + v * kWidth, current ^ times(shiftUpOne(current, previous), by));
      previous = current;
    }
  }
  clearAbove(poly, limit);
}

void rsBerlekampMasseyAvx2(uint8_t* lambda, int32_t erasureCount, const uint8_t* syndromes,
                           int32_t parityCount, const GFContext_8u* field, const RsProductRows& rows,
                           uint8_t* omega) {
  const int32_t vectors = vectorsFor(parityCount + 2);
  // S after kRsPolyBytes zeros: x^j S starts j bytes before it.
  alignas(kWidth) uint8_t shiftedS[2 * kRsPolyBytes] = {};
  std::memcpy(shiftedS + kRsPolyBytes, syndromes, static_cast<std::size_t>(parityCount) + 1);
  // The discrepancies come from d = lambda * S and e = b * S, kept beside
  // lambda and b: discrepancy r is coefficient r + 1 of d.
  alignas(kWidth) uint8_t dBytes[kRsPolyBytes] = {};
  for (int32_t j = 0; j <= erasureCount; ++j) {
    if (lambda[j] != 0) addScaled(dBytes, shiftedS + kRsPolyBytes - j, productBy(rows, lambda[j]), vectors);
  }
  clearAbove(dBytes, parityCount);
  Vector l[kMaxVectors];
  Vector b[kMaxVectors];
  Vector d[kMaxVectors];
  Vector e[kMaxVectors];
  for (int32_t v = 0; v < vectors; ++v) {
    l[v] = loadVector(lambda + v * kWidth);
    d[v] = loadVector(dBytes + v * kWidth);
  }
  for (int32_t v = vectors - 1; v >= 0; --v) {
    b[v] = shiftUpOne(l[v], v > 0 ? l[v - 1] : zero());
    e[v] = shiftUpOne(d[v], v > 0 ? d[v - 1] : zero());
  }

  int32_t length = erasureCount;
  int32_t p = -1;
  for (int32_t r = erasureCount; r < parityCount; ++r) {
    alignas(kWidth) uint8_t holding[kWidth];
    storeVector(holding, d[(r + 1) / kWidth]);
    const uint8_t delta = holding[(r + 1) % kWidth];
    if (delta != 0) {
      const Product by = productBy(rows, delta);
      Vector nextL[kMaxVectors];
      Vector nextD[kMaxVectors];
      for (int32_t v = 0; v < vectors; ++v) {
        nextL[v] = l[v] ^ times(b[v], by);
        nextD[v] = d[v] ^ times(e[v], by);
      }
      if (length < r - p) {
        const int32_t newLength = r - p;
        p = r - length;
        const Product byInverse = productBy(rows, gfInv(field, delta));
        for (int32_t v = 0; v < vectors; ++v) {
          b[v] = times(l[v], byInverse);
          e[v] = times(d[v], byInverse);
        }
        length = newLength;
      }
      for (int32_t v = 0; v < vectors; ++v) {
        l[v] = nextL[v];
        d[v] = nextD[v];
      }
    }
    for (int32_t v = vectors - 1; v >= 0; --v) {
      b[v] = shiftUpOne(b[v], v > 0 ? b[v - 1] : zero());
      e[v] = shiftUpOne(e[v], v > 0 ? e[v - 1] : zero());
    }
  }
  for (int32_t v = 0; v < vectors; ++v) {
    storeVector(lambda + v * kWidth, l[v]);
    storeVector(dBytes + v * kWidth, d[v]);
  }
  clearAbove(dBytes, parityCount);
  std::memcpy(omega, dBytes, kRsPolyBytes);
}

void rsEuclidAvx2(const uint8_t* t, int32_t parityCount, int32_t threshold, const GFContext_8u* field,
                  const RsProductRows& rows, uint8_t* lambda, uint8_t* omega) {
  const int32_t vectors = vectorsFor(parityCount + 2);
  // Every polynomial follows kRsPolyBytes zeros, so x^s p starts s bytes
  // before p.
  alignas(kWidth) uint8_t remainders[3][2 * kRsPolyBytes] = {};
  alignas(kWidth) uint8_t bezout[3][2 * kRsPolyBytes] = {};
  uint8_t* dividend = remainders[0] + kRsPolyBytes;
  uint8_t* divisor = remainders[1] + kRsPolyBytes;
  uint8_t* spare = remainders[2] + kRsPolyBytes;
  uint8_t* tPrevious = bezout[0] + kRsPolyBytes;
  uint8_t* tCurrent = bezout[1] + kRsPolyBytes;
  uint8_t* tNext = bezout[2] + kRsPolyBytes;
  dividend[parityCount + 1] = 1;
  std::memcpy(divisor, t, static_cast<std::size_t>(parityCount) + 1);
  tCurrent[0] = 1;
  int32_t dividendDegree = parityCount + 1;
  int32_t divisorDegree = rsDegreeAvx2(divisor, parityCount + 1);
  const std::size_t used = static_cast<std::size_t>(vectors) * kWidth;
  while (divisorDegree > threshold) {
    // Long division from the top: each digit cancels the running
    // remainder's top coefficient; t_(i+1) = t_(i-1) + q t_i gathers the
    // same digits.
    std::memcpy(spare, dividend, used);
    std::memcpy(tNext, tPrevious, used);
    const uint8_t lead = divisor[divisorDegree];
    for (int32_t i = dividendDegree; i >= divisorDegree; --i) {
      const uint8_t digit = gfDiv(field, spare[i], lead);
      if (digit == 0) continue;
      const Product by = productBy(rows, digit);
      addScaled(spare, divisor - (i - divisorDegree), by, vectors);
      addScaled(tNext, tCurrent - (i - divisorDegree), by, vectors);
    }
    // Each digit cancels its coefficient only if the tables and the
    // generating polynomial agree; both sit in caller memory, so the
    // remainder is cut below the divisor's degree, which also bounds the
    // loop.
    std::memset(spare + divisorDegree, 0, used - static_cast<std::size_t>(divisorDegree));
    std::swap(dividend, divisor);
    std::swap(divisor, spare);
    std::swap(tPrevious, tCurrent);
    std::swap(tCurrent, tNext);
    dividendDegree = divisorDegree;
    divisorDegree = rsDegreeAvx2(divisor, parityCount + 1);
  }
  std::memcpy(omega, divisor, kRsPolyBytes);
  std::memcpy(lambda, tCurrent, kRsPolyBytes);
}

int32_t rsChienAvx2(const uint8_t* locator, int32_t degree, const GFContext_8u* field,
                    const RsProductRows& rows, uint8_t* positions) {
  if (degree == 0) return 0;
  const TimesY y = timesYOf(field);
  const int32_t groupOrder = static_cast<int32_t>(field->order) - 1;
  // Lane l of a block starting at alpha^i holds alpha^(i+l); term j of the
  // locator there is L_j alpha^(j(i+l)), and the next block multiplies it by
  // alpha^(32 j).
  alignas(kWidth) uint8_t firstPoints[kWidth] = {};
  for (int32_t l = 0; l < std::min(kWidth, groupOrder); ++l) firstPoints[l] = gfExpTable(field)[1 + l];
  const LaneMultiples step = laneMultiplesOf(loadVector(firstPoints), y);
  Vector terms[kRsChienMaxDegree + 1];
  Product advance[kRsChienMaxDegree + 1];
  int32_t termCount = 0;
  Vector powers = splat(1);
  for (int32_t j = 0; j <= degree; ++j) {
    if (j > 0) powers = timesLanes(powers, step);
    if (locator[j] == 0) continue;
    terms[termCount] = times(powers, productBy(rows, locator[j]));
    advance[termCount] = productBy(rows, gfExpTable(field)[(kWidth * j) % groupOrder]);
    ++termCount;
  }
  int32_t found = 0;
  for (int32_t first = 1; first <= groupOrder && found < degree; first += kWidth) {
    Vector value = zero();
    for (int32_t t = 0; t < termCount; ++t) value = value ^ terms[t];
    const int32_t valid = std::min(kWidth, groupOrder + 1 - first);
    uint32_t roots = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(value, zero())));
    if (valid < kWidth) roots &= (uint32_t{1} << valid) - 1;
    // alpha^i is a root exactly when alpha^-i = alpha^(q-1-i) is a locator.
    for (; roots != 0 && found < degree; roots &= roots - 1) {
      positions[found++] = static_cast<uint8_t>(groupOrder - first - std::countr_zero(roots));
    }
    for (int32_t t = 0; t < termCount; ++t) terms[t] = times(terms[t], advance[t]);
  }
  return found;
}

void rsValuesAtAvx2(const uint8_t* poly, int32_t degree, const uint8_t* points, int32_t count,
                    const GFContext_8u* field, uint8_t* values) {
  const TimesY y = timesYOf(field);
  for (int32_t base = 0; base < count; base += kWidth) {
    const int32_t here = std::min(kWidth, count - base);
    alignas(kWidth) uint8_t x[kWidth] = {};
    std::memcpy(x, points + base, static_cast<std::size_t>(here));
    const LaneMultiples by = laneMultiplesOf(loadVector(x), y);
    Vector v = splat(poly[degree]);
    for (int32_t j = degree - 1; j >= 0; --j) v = timesLanes(v, by) ^ splat(poly[j]);
    alignas(kWidth) uint8_t out[kWidth];
    storeVector(out, v);
    std::memcpy(values + base, out, static_cast<std::size_t>(here));
  }
}

RUKOT_TARGET_END()

#endif
