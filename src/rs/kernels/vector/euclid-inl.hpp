// The key equation by the Euclidean algorithm: Sugiyama's divisions with
// the remainders and Bezout coefficients in registers where they fit, else
// through memory.
// Part of the vector decoders (decode-inl.hpp lists them in order), compiled
// once per instruction set inside its namespace and target region.
#ifndef RUKOT_VECTOR_PRIMITIVES
#error \
    "a vector body is included by an instruction set's kernel file, inside its namespace, after its *_ops.hpp"
#endif

namespace {

// ---- The Euclidean iteration in registers ---------------------------------

// Coefficient index of the polynomial in kVectors registers, through
// stores whose bytes the load takes straight from them; a register chosen
// by the index would send the whole polynomial through memory.
template <int32_t kVectors>
[[gnu::always_inline]] inline uint32_t coefficientOf(const Vector (&p)[kVectors], int32_t index) {
  alignas(kWidth) uint8_t bytes[kVectors * kWidth];
  for (int32_t v = 0; v < kVectors; ++v) storeVector(bytes + v * kWidth, p[v]);
  return bytes[std::min(index, kVectors * kWidth - 1)];
}

// x^s p, cut to kVectors vectors: by one byte in the registers; further, as
// the rare long quotients need, through memory after zeros.
template <int32_t kVectors>
[[gnu::always_inline]] inline void shiftedUp(const Vector (&p)[kVectors], int32_t s,
                                             Vector (&out)[kVectors]) {
  if (s == 0) {
    for (int32_t v = 0; v < kVectors; ++v) out[v] = p[v];
  } else if (s == 1) {
    for (int32_t v = 0; v < kVectors; ++v) out[v] = shiftUpOne(p[v], v > 0 ? p[v - 1] : zero());
  } else if (s < kVectors * kWidth) {
    alignas(kWidth) uint8_t bytes[2 * kVectors * kWidth] = {};
    for (int32_t v = 0; v < kVectors; ++v) storeVector(bytes + (kVectors + v) * kWidth, p[v]);
    for (int32_t v = 0; v < kVectors; ++v) out[v] = loadVector(bytes + (kVectors + v) * kWidth - s);
  } else {
    for (Vector& v : out) v = zero();
  }
}

template <int32_t kVectors>
[[gnu::always_inline]] inline int32_t degreeInRegisters(const Vector (&p)[kVectors]) {
  for (int32_t v = kVectors - 1; v >= 0; --v) {
    const ByteMask nonzero = ~zeroBytes(p[v]) & kAllBytes;
    if (nonzero != 0) return v * kWidth + static_cast<int32_t>(std::bit_width(nonzero)) - 1;
  }
  return 0;
}

// The Euclidean iteration's polynomials between divisions: the remainders
// in kUsed registers each and the t_i in kBezout.
template <int32_t kUsed, int32_t kBezout>
struct EuclidRegisters {
  Vector dividend[kUsed];
  Vector divisor[kUsed];
  Vector tPrevious[kBezout];
  Vector tCurrent[kBezout];
  int32_t dividendDegree;
  int32_t divisorDegree;
};

// The usual division, of a dividend one degree above the divisor, in one
// step: with lead l = V_v, the digits q1 = D_(v+1) and q2 = D_v + q1
// V_(v-1) / l of the monic divisor V / l leave the remainder D + a x V + b
// V, a = q1 / l and b = q2 / l = D_v / l + q1 V_(v-1) / l^2. The two
// factors come from four coefficients in logarithms, so the products by
// them wait neither on a monic divisor nor on each other; the Bezout
// factor takes the same a and b.
template <int32_t kUsed, int32_t kBezout>
[[gnu::always_inline]] inline void divideByTwoDigits(EuclidRegisters<kUsed, kBezout>& r,
                                                     const GFContext_8u* field, const RsProductRows& rows) {
  alignas(kWidth) uint8_t dividend[kUsed * kWidth];
  alignas(kWidth) uint8_t divisor[kUsed * kWidth];
  for (int32_t v = 0; v < kUsed; ++v) {
    storeVector(dividend + v * kWidth, r.dividend[v]);
    storeVector(divisor + v * kWidth, r.divisor[v]);
  }
  const int32_t degree = r.divisorDegree;
  const uint32_t elementMask = gfElementMask(field);
  const uint32_t groupOrder = field->order - 1;
  const uint8_t* exp = gfExpTable(field);
  // The logarithm of 1 / l; every sum below stays under 2^(2m+1).
  const uint32_t inverseLog = groupOrder - logOf(field, divisor[degree]);
  const uint32_t q1 = dividend[degree + 1] & elementMask;
  const uint32_t next = dividend[degree] & elementMask;
  const uint32_t below = divisor[degree - 1] & elementMask;
  const uint32_t q1Log = logOf(field, q1);
  const uint32_t a = q1 == 0 ? 0 : exp[reducedModOrder(q1Log + inverseLog, field)];
  uint32_t b = next == 0 ? 0 : exp[reducedModOrder(logOf(field, next) + inverseLog, field)];
  if (q1 != 0 && below != 0) b ^= exp[reducedModOrder(q1Log + logOf(field, below) + 2 * inverseLog, field)];
  const Product byA = productBy(rows, a);
  const Product byB = productBy(rows, b);
  Vector shifted[kUsed];
  shiftedUp(r.divisor, 1, shifted);
  for (int32_t v = 0; v < kUsed; ++v) {
    r.dividend[v] = r.dividend[v] ^ times(shifted[v], byA) ^ times(r.divisor[v], byB);
  }
  Vector shiftedT[kBezout];
  shiftedUp(r.tCurrent, 1, shiftedT);
  for (int32_t v = 0; v < kBezout; ++v) {
    r.tPrevious[v] = r.tPrevious[v] ^ times(shiftedT[v], byA) ^ times(r.tCurrent[v], byB);
  }
}

// A division digit by digit, for the rarer dividends more than one degree
// above the divisor.
template <int32_t kUsed, int32_t kBezout>
[[gnu::always_inline]] inline void divideByDigits(EuclidRegisters<kUsed, kBezout>& r,
                                                  const GFContext_8u* field, const RsProductRows& rows) {
  const Product byLeadInverse = productBy(rows, gfInv(field, coefficientOf(r.divisor, r.divisorDegree)));
  Vector monicDivisor[kUsed];
  Vector monicT[kBezout];
  for (int32_t v = 0; v < kUsed; ++v) monicDivisor[v] = times(r.divisor[v], byLeadInverse);
  for (int32_t v = 0; v < kBezout; ++v) monicT[v] = times(r.tCurrent[v], byLeadInverse);
  for (int32_t i = r.dividendDegree; i >= r.divisorDegree; --i) {
    const uint32_t digit = coefficientOf(r.dividend, i) & gfElementMask(field);
    if (digit == 0) continue;
    const Product by = productBy(rows, digit);
    Vector shifted[kUsed];
    shiftedUp(monicDivisor, i - r.divisorDegree, shifted);
    for (int32_t v = 0; v < kUsed; ++v) r.dividend[v] = r.dividend[v] ^ times(shifted[v], by);
    Vector shiftedT[kBezout];
    shiftedUp(monicT, i - r.divisorDegree, shiftedT);
    for (int32_t v = 0; v < kBezout; ++v) r.tPrevious[v] = r.tPrevious[v] ^ times(shiftedT[v], by);
  }
}

// The divisions while the dividend reaches into the top register, as the
// iteration through memory below computes them: every coefficient above a
// remainder's degree stays zero, so the whole registers take part. Below
// the top register the rest runs on one register fewer. The divisions
// mostly take two digits, at shifts 1 and 0 of the divisor, which stay in
// the registers; the digits and leading coefficients come through single
// stores, where the iteration through memory loads every shifted divisor
// across two stores just made. The results fill usedBytes.
template <int32_t kUsed, int32_t kBezout>
void euclidDivisions(EuclidRegisters<kUsed, kBezout>& r, int32_t threshold, const GFContext_8u* field,
                     const RsProductRows& rows, int32_t usedBytes, uint8_t* lambda, uint8_t* omega) {
  while (r.divisorDegree > threshold && (kUsed == 1 || r.dividendDegree >= (kUsed - 1) * kWidth)) {
    if (r.dividendDegree == r.divisorDegree + 1) [[likely]] {
      divideByTwoDigits(r, field, rows);
    } else {
      divideByDigits(r, field, rows);
    }
    // As below: the remainder cut below the divisor's degree.
    for (int32_t v = 0; v < kUsed; ++v) {
      r.dividend[v] =
          bitAnd(r.dividend[v], firstBytesMask(std::clamp(r.divisorDegree - v * kWidth, 0, kWidth)));
    }
    for (int32_t v = 0; v < kUsed; ++v) std::swap(r.dividend[v], r.divisor[v]);
    for (int32_t v = 0; v < kBezout; ++v) std::swap(r.tPrevious[v], r.tCurrent[v]);
    r.dividendDegree = r.divisorDegree;
    r.divisorDegree = degreeInRegisters(r.divisor);
  }
  if constexpr (kUsed > 1) {
    if (r.divisorDegree > threshold) {
      EuclidRegisters<kUsed - 1, kBezout> lower;
      for (int32_t v = 0; v + 1 < kUsed; ++v) {
        lower.dividend[v] = r.dividend[v];
        lower.divisor[v] = r.divisor[v];
      }
      for (int32_t v = 0; v < kBezout; ++v) {
        lower.tPrevious[v] = r.tPrevious[v];
        lower.tCurrent[v] = r.tCurrent[v];
      }
      lower.dividendDegree = r.dividendDegree;
      lower.divisorDegree = r.divisorDegree;
      return euclidDivisions(lower, threshold, field, rows, usedBytes, lambda, omega);
    }
  }
  for (int32_t v = 0; v < kUsed; ++v) storeVector(omega + v * kWidth, r.divisor[v]);
  zeroVectors(omega + kUsed * kWidth, usedBytes - kUsed * kWidth);
  for (int32_t v = 0; v < kBezout; ++v) storeVector(lambda + v * kWidth, r.tCurrent[v]);
  zeroVectors(lambda + kBezout * kWidth, usedBytes - kBezout * kWidth);
}

// The Euclidean iteration in registers, kUsed of them for the remainders.
template <int32_t kUsed, int32_t kBezout>
void euclidInRegisters(const uint8_t* t, int32_t parityCount, int32_t threshold, const GFContext_8u* field,
                       const RsProductRows& rows, uint8_t* lambda, uint8_t* omega) {
  EuclidRegisters<kUsed, kBezout> r;
  alignas(kWidth) uint8_t top[kUsed * kWidth] = {};
  top[parityCount + 1] = 1;
  for (int32_t v = 0; v < kUsed; ++v) {
    r.dividend[v] = loadVector(top + v * kWidth);
    // t is zero above its degree, parityCount at most.
    r.divisor[v] = loadVector(t + v * kWidth);
  }
  alignas(kWidth) static constexpr uint8_t kOne[kWidth] = {1};
  for (int32_t v = 0; v < kBezout; ++v) {
    r.tPrevious[v] = zero();
    r.tCurrent[v] = v == 0 ? loadVector(kOne) : zero();
  }
  r.dividendDegree = parityCount + 1;
  r.divisorDegree = degreeInRegisters(r.divisor);
  euclidDivisions(r, threshold, field, rows, kUsed * kWidth, lambda, omega);
}

// The Euclidean iteration through memory, for polynomials in more vectors
// than the registers hold, with the t_i in bezoutVectors.
void euclidInMemory(const uint8_t* t, int32_t parityCount, int32_t threshold, const GFContext_8u* field,
                    const RsProductRows& rows, int32_t bezoutVectors, uint8_t* lambda, uint8_t* omega) {
  const int32_t used = bytesInUse(parityCount);
  // Every polynomial follows used zeros, so x^s p for s < used starts s
  // bytes before p.
  alignas(kWidth) uint8_t remainders[2][2 * kMaxStride];
  alignas(kWidth) uint8_t bezout[2][2 * kMaxStride];
  // The divisor and t_i over the divisor's leading coefficient: their
  // multiples by a coefficient of the remainder are those of the divisor
  // and t_i by that coefficient's digit, so the digits take no product.
  alignas(kWidth) uint8_t monic[2][2 * kMaxStride];
  for (int32_t i = 0; i < 2; ++i) {
    zeroVectors(remainders[i], 2 * used);
    zeroVectors(bezout[i], 2 * used);
    zeroVectors(monic[i], used);
  }
  uint8_t* monicDivisor = monic[0] + used;
  uint8_t* monicT = monic[1] + used;
  uint8_t* dividend = remainders[0] + used;
  uint8_t* divisor = remainders[1] + used;
  uint8_t* tPrevious = bezout[0] + used;
  uint8_t* tCurrent = bezout[1] + used;
  dividend[parityCount + 1] = 1;
  // t is zero above its degree, parityCount at most.
  copyVectors(divisor, t, used);
  tCurrent[0] = 1;
  int32_t dividendDegree = parityCount + 1;
  int32_t divisorDegree = degreeOf(divisor, parityCount + 1);
  while (divisorDegree > threshold) {
    // Long division from the top, in place: each digit cancels the running
    // remainder's top coefficient, and t_(i+1) = t_(i-1) + q t_i gathers
    // the same digits over t_(i-1). The used-up dividend then holds the
    // remainder, the next divisor.
    const int32_t remainderVectors = vectorsFor(dividendDegree + 1);
    const Product byLeadInverse = productBy(rows, gfInv(field, divisor[divisorDegree]));
    for (int32_t v = 0; v < used / kWidth; ++v) {
      storeVector(monicDivisor + v * kWidth, times(loadVector(divisor + v * kWidth), byLeadInverse));
    }
    for (int32_t v = 0; v < bezoutVectors; ++v) {
      storeVector(monicT + v * kWidth, times(loadVector(tCurrent + v * kWidth), byLeadInverse));
    }
    for (int32_t i = dividendDegree; i >= divisorDegree; --i) {
      const uint32_t digit = dividend[i] & gfElementMask(field);
      if (digit == 0) continue;
      const Product by = productBy(rows, digit);
      addScaled(dividend, monicDivisor - (i - divisorDegree), by, remainderVectors);
      addScaled(tPrevious, monicT - (i - divisorDegree), by, bezoutVectors);
    }
    // Each digit cancels its coefficient only if the field's tables and its
    // generating polynomial agree; both sit in caller memory, so the
    // remainder is cut below the divisor's degree, which also bounds the
    // loop.
    clearRange(dividend, divisorDegree, dividendDegree);
    std::swap(dividend, divisor);
    std::swap(tPrevious, tCurrent);
    dividendDegree = divisorDegree;
    divisorDegree = degreeOf(divisor, dividendDegree);
  }
  copyVectors(omega, divisor, used);
  copyVectors(lambda, tCurrent, used);
}

}  // namespace

void euclid(const uint8_t* t, int32_t parityCount, int32_t threshold, const GFContext_8u* field,
            const RsProductRows& rows, uint8_t* lambda, uint8_t* omega) {
  const int32_t usedVectors = bytesInUse(parityCount) / kWidth;
  // t_i has degree n - k + 1 - deg r_(i-1), and every divisor's degree
  // exceeds the threshold, so the t_i fit in fewer vectors.
  const int32_t bezoutVectors = vectorsFor(parityCount - threshold + 1);
  if (usedVectors == 1) return euclidInRegisters<1, 1>(t, parityCount, threshold, field, rows, lambda, omega);
  if (usedVectors == 2 && bezoutVectors == 1) {
    return euclidInRegisters<2, 1>(t, parityCount, threshold, field, rows, lambda, omega);
  }
  if (usedVectors == 2) return euclidInRegisters<2, 2>(t, parityCount, threshold, field, rows, lambda, omega);
  if (usedVectors == 3 && bezoutVectors == 1) {
    return euclidInRegisters<3, 1>(t, parityCount, threshold, field, rows, lambda, omega);
  }
  if (usedVectors == 3 && bezoutVectors == 2) {
    return euclidInRegisters<3, 2>(t, parityCount, threshold, field, rows, lambda, omega);
  }
  if (usedVectors == 3) return euclidInRegisters<3, 3>(t, parityCount, threshold, field, rows, lambda, omega);
  euclidInMemory(t, parityCount, threshold, field, rows, bezoutVectors, lambda, omega);
}
