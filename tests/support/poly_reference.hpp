// Shared pieces of the polynomial tests: the fields they sweep, record
// snapshots and canaries, random coefficient vectors, and schoolbook
// arithmetic on plain vectors to judge the library's routines against.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "frame/record.hpp"
#include "support/canary.hpp"
#include "support/records.hpp"

using Coeffs = std::vector<uint8_t>;

// GF(2), GF(8), GF(16), GF(256) on a primitive and on a non-primitive
// generating polynomial.
inline constexpr uint32_t kFieldPolys[] = {0x3, 0xB, 0x13, 0x11D, 0x11B};

struct Fields {
  std::vector<Owned<GFContext_8u>> all;
  Fields() {
    for (uint32_t bits : kFieldPolys) all.push_back(makeField(bits));
  }
};

// Every byte of a record, to show that a refused call wrote nothing.
inline Coeffs recordBytes(const PolyGF_8u* poly) {
  return snapshot(poly, static_cast<std::size_t>(polyRecordSize(poly->capacity - 1)));
}

// A polynomial whose slots above its stored degree hold a canary.
inline Owned<PolyGF_8u> makeCanaryPoly(const GFContext_8u* field, int32_t maxDegree,
                                       const Coeffs& coeffs = {}) {
  Owned<PolyGF_8u> poly = makePoly(field, maxDegree, coeffs);
  uint8_t* slots = polyCoeffs(poly.get());
  for (int32_t i = std::max<int32_t>(1, static_cast<int32_t>(coeffs.size())); i <= maxDegree; ++i) {
    slots[i] = kCanary;
  }
  return poly;
}

inline Coeffs trimmed(Coeffs c) {
  while (c.size() > 1 && c.back() == 0) c.pop_back();
  return c;
}

inline bool isZero(const Coeffs& c) { return trimmed(c) == Coeffs{0}; }

// Random coefficients below order of a random stored degree up to
// maxDegree; one time in four the top ones are zero, so that the stored
// degree is not normalised.
inline Coeffs randomCoeffs(std::mt19937& rng, uint32_t order, int32_t maxDegree) {
  const int32_t degree = std::uniform_int_distribution<int32_t>(0, maxDegree)(rng);
  Coeffs c(static_cast<std::size_t>(degree) + 1);
  for (uint8_t& x : c) x = static_cast<uint8_t>(rng() % order);
  if (rng() % 4 == 0) {
    const int32_t zeros = std::min<int32_t>(degree + 1, 1 + static_cast<int32_t>(rng() % 3));
    std::fill(c.end() - zeros, c.end(), 0);
  }
  return c;
}

// Random coefficients below order of exactly the given stored degree; the
// top one may be zero.
inline Coeffs randomCoeffsOfDegree(std::mt19937& rng, uint32_t order, int32_t degree) {
  Coeffs c(static_cast<std::size_t>(degree) + 1);
  for (uint8_t& x : c) x = static_cast<uint8_t>(rng() % order);
  return c;
}

// Schoolbook arithmetic on plain vectors through the checked element
// functions, independent of the routines under test.
struct Reference {
  const GFContext_8u* field;

  uint8_t mul(uint8_t a, uint8_t b) const {
    uint8_t r = 0;
    EXPECT_EQ(ruksGFMul_8u(a, b, &r, field), StatusOk);
    return r;
  }
  uint8_t div(uint8_t a, uint8_t b) const {
    uint8_t r = 0;
    EXPECT_EQ(ruksGFDiv_8u(a, b, &r, field), StatusOk);
    return r;
  }
  Coeffs product(const Coeffs& a, const Coeffs& b) const {
    Coeffs r(a.size() + b.size() - 1, 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
      for (std::size_t j = 0; j < b.size(); ++j) r[i + j] ^= mul(a[i], b[j]);
    }
    return trimmed(r);
  }
  static Coeffs sum(Coeffs a, const Coeffs& b) {
    if (a.size() < b.size()) a.resize(b.size(), 0);
    for (std::size_t i = 0; i < b.size(); ++i) a[i] ^= b[i];
    return trimmed(a);
  }
  // a mod b for a nonzero b.
  Coeffs mod(const Coeffs& aStored, const Coeffs& bStored) const {
    Coeffs a = trimmed(aStored);
    const Coeffs b = trimmed(bStored);
    const std::size_t dB = b.size() - 1;
    if (dB == 0) return {0};
    for (std::size_t i = a.size(); i-- > dB;) {
      const uint8_t digit = div(a[i], b[dB]);
      for (std::size_t k = 0; k <= dB; ++k) a[i - dB + k] ^= mul(digit, b[k]);
    }
    a.resize(std::min(a.size(), dB));
    return trimmed(a);
  }
  bool divides(const Coeffs& d, const Coeffs& f) const { return isZero(mod(f, d)); }
  Coeffs monic(const Coeffs& stored) const {
    Coeffs p = trimmed(stored);
    const uint8_t lead = p.back();
    if (lead == 0) return p;
    for (uint8_t& c : p) c = div(c, lead);
    return p;
  }
  Coeffs monicGcd(Coeffs a, Coeffs b) const {
    a = trimmed(a);
    b = trimmed(b);
    while (!isZero(b)) {
      Coeffs r = mod(a, b);
      a = b;
      b = r;
    }
    return monic(a);
  }
  // p(x) as the plain sum of c_i * x^i, with every power built by repeated
  // multiplication.
  uint8_t value(const Coeffs& p, uint8_t x) const {
    uint8_t sum = 0;
    uint8_t power = 1;
    for (uint8_t c : p) {
      sum ^= mul(c, power);
      power = mul(power, x);
    }
    return sum;
  }
};
