// The decoders on the steps before them: syndromes and the clean-word test,
// the erasure factors, the key equation by the algorithm asked for, the root
// search and the correction; and the table of steps for the tests.
// Part of the vector decoders (decode-inl.hpp lists them in order), compiled
// once per instruction set inside its namespace and target region.
#ifndef RUKOT_VECTOR_PRIMITIVES
#error \
    "a vector body is included by an instruction set's kernel file, inside its namespace, after its *_ops.hpp"
#endif

namespace {

// Syndromes S_1 .. S_(n-k) after the constant 1 of S, zeros after them in
// the bytes in use; whether all are 0.
bool wordIsClean(const uint8_t* codeword, const RSDecoder& decoder, const ProductRows& rows, uint8_t* s) {
  const int32_t parityCount = rsParityCount(decoder);
  zeroVectors(s, bytesInUse(parityCount));
  s[0] = 1;
  syndromes(codeword, decoder.codeLength, decoder.roots, parityCount, decoder.field, rows, s + 1);
  if (parityCount > kRsFewParity) return degreeOf(s, parityCount) == 0;
  // A few bytes just stored, read back one by one: a vector load over them
  // would wait until every store had reached memory.
  uint32_t seen = 0;
  for (int32_t i = 1; i <= parityCount; ++i) seen |= s[i];
  return seen == 0;
}

}  // namespace

void messageValues(const uint8_t* symbols, int32_t length, const uint8_t* roots, int32_t count,
                   const GFContext_8u* field, uint8_t* values) {
  RsProductRows built;
  syndromes(symbols, length, roots, count, field, productRowsOf(field, built), values);
}

namespace {

// The syndromes after the bytes in use of zeros, for products by x^j S.
struct PaddedSyndromes {
  alignas(kWidth) uint8_t bytes[2 * kRsPolyBytes];
  uint8_t* s(int32_t parityCount) { return bytes + bytesInUse(parityCount); }
};

// The erasures' locator Gamma, after the bytes in use of zeros, for the
// products by x^j Gamma.
struct ErasureLocator {
  alignas(kWidth) uint8_t bytes[2 * kRsPolyBytes];
  uint8_t* gamma = nullptr;
};

// Gamma, once for the call, and S replaced by T = S Gamma mod x^(n-k+1).
void takeErasures(const int32_t* erasures, int32_t erasureCount, uint8_t* s, const RSDecoder& decoder,
                  const ProductRows& rows, ErasureLocator& locator) {
  const int32_t parityCount = rsParityCount(decoder);
  locator.gamma = locator.bytes + bytesInUse(parityCount);
  erasureLocator(erasures, erasureCount, parityCount, decoder.codeLength, decoder.field, rows, locator.gamma);
  alignas(kWidth) uint8_t t[kRsPolyBytes];
  productTruncated(locator.gamma, erasureCount, s, parityCount, rows, t);
  copyVectors(s, t, bytesInUse(parityCount));
}

// Each algorithm keeps a decoder of its own under the one decode: merged
// into one routine, the SSSE3 decoders of RS(255,251) with erasures ran a
// sixth slower (158 -> 190 ns), the compiler laying out and inlining the
// larger routine otherwise. T = S Gamma mod x^(n-k+1): the syndromes with
// the erasures' factors; without erasures S, already zero above n - k.
// Berlekamp-Massey runs from 1 on T, so it finds the errors' locator alone,
// whose roots are the only ones to search; so does the Euclidean algorithm.
bool decodeBM(const int32_t* erasures, int32_t erasureCount, uint8_t* codeword, const RSDecoder& decoder) {
  const GFContext_8u* field = decoder.field;
  const int32_t parityCount = rsParityCount(decoder);
  RsProductRows built;
  const RsProductRows& rows = productRowsOf(field, built);
  PaddedSyndromes padded;
  uint8_t* s = padded.s(parityCount);
  zeroVectors(padded.bytes, bytesInUse(parityCount));
  if (wordIsClean(codeword, decoder, rows, s)) return true;
  ErasureLocator locator;
  if (erasureCount > 0) takeErasures(erasures, erasureCount, s, decoder, rows, locator);
  alignas(kWidth) uint8_t sigma[kRsPolyBytes];
  alignas(kWidth) uint8_t omega[kRsPolyBytes];
  berlekampMassey(s, erasureCount, parityCount, field, rows, sigma, omega);
  return correctErrata(sigma, omega, erasures, erasureCount, locator.gamma, codeword, decoder, rows);
}

bool decodeEE(const int32_t* erasures, int32_t erasureCount, uint8_t* codeword, const RSDecoder& decoder) {
  const GFContext_8u* field = decoder.field;
  const int32_t parityCount = rsParityCount(decoder);
  RsProductRows built;
  const RsProductRows& rows = productRowsOf(field, built);
  PaddedSyndromes padded;
  uint8_t* s = padded.s(parityCount);
  zeroVectors(padded.bytes, bytesInUse(parityCount));
  if (wordIsClean(codeword, decoder, rows, s)) return true;
  ErasureLocator locator;
  if (erasureCount > 0) takeErasures(erasures, erasureCount, s, decoder, rows, locator);
  alignas(kWidth) uint8_t sigma[kRsPolyBytes];
  alignas(kWidth) uint8_t omega[kRsPolyBytes];
  const int32_t threshold = (erasureCount + parityCount) / 2;
  euclid(s, parityCount, threshold, field, rows, sigma, omega);
  return correctErrata(sigma, omega, erasures, erasureCount, locator.gamma, codeword, decoder, rows);
}

}  // namespace

bool decode(RsAlgorithm algorithm, const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
            const RSDecoder& decoder) {
  return algorithm == RsAlgorithm::BerlekampMassey ? decodeBM(erasures, erasureCount, codeword, decoder)
                                                   : decodeEE(erasures, erasureCount, codeword, decoder);
}

const RsDecodeSteps kSteps = {&productRows, &syndromes,  &mulErasureFactors, &berlekampMassey,
                              &euclid,      &rootSearch, &degreeOf,          &valuesAt};
