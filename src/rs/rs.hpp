// Internal view of the Reed-Solomon codec: the records' inline parts, the
// constants every layer shares, the record checks, the generator, and the
// plain steps both decoders share.
//
// Positions and exponents: codeword byte j is the coefficient of x^(n-1-j),
// so the working word R holds it at index e = n - 1 - j, and an error there
// has the locator X = alpha^e and the factor (1 + X*x) in a locator.
#pragma once

#include <cstdint>

#include "frame/record.hpp"
#include "poly/poly.hpp"

// The two decoders, which the dispatcher and every kernel family take as
// one argument: Berlekamp-Massey and the Euclidean algorithm.
enum class RsAlgorithm { BerlekampMassey, Euclid };

// The largest generator the codec takes: n <= 255 and k >= 1.
inline constexpr int32_t kRsMaxParity = 254;

// The encoder's generator is a polynomial record right after the header.
inline PolyGF_8u* rsGeneratorRecord(RSEncodeContext_8u* context) {
  return reinterpret_cast<PolyGF_8u*>(inlineData(context, kRSHeaderSize));
}
inline const PolyGF_8u* rsGeneratorRecord(const RSEncodeContext_8u* context) {
  return reinterpret_cast<const PolyGF_8u*>(inlineData(context, kRSHeaderSize));
}

// The decoder's n - k roots follow its header.
inline uint8_t* rsRootTable(RSDecodeContext_8u* context) { return inlineData(context, kRSHeaderSize); }

// What the decoding steps read of a decoder context.
struct RSDecoder {
  const GFContext_8u* field;
  int32_t codeLength;
  int32_t dataLength;
  const uint8_t* roots;
  // Set where the roots were found to be the exponent table's run from the
  // first root's logarithm, as the kernels need them.
  bool rootsAreRun = false;
};

inline RSDecoder rsDecoderOf(const RSDecodeContext_8u* context) {
  return {loadFieldRef(context->fieldRef), context->codeLength, context->dataLength,
          inlineData(context, kRSHeaderSize)};
}

inline int32_t rsParityCount(const RSDecoder& decoder) { return decoder.codeLength - decoder.dataLength; }

// The scratch each decoder's documented buffer layout takes.
inline int32_t rsBMLayoutSize(int32_t n, int32_t k) { return 4 * n - 3 * k + 3; }
inline int32_t rsEELayoutSize(int32_t n, int32_t k) { return 6 * n - 5 * k + 5; }
inline int32_t rsLayoutSize(RsAlgorithm algorithm, int32_t n, int32_t k) {
  return algorithm == RsAlgorithm::BerlekampMassey ? rsBMLayoutSize(n, k) : rsEELayoutSize(n, k);
}

// Where the small-stack build keeps what other builds keep on the stack:
// past the layout, the roots (n - k bytes), a copy of the syndromes (n - k
// + 1 bytes) and, for the Euclidean decoder, three Bezout coefficients of
// n - k + 1 bytes each.
inline int32_t rsSmallStackBMBytes(int32_t n, int32_t k) { return 2 * (n - k) + 1; }
inline int32_t rsSmallStackEEBytes(int32_t n, int32_t k) { return 5 * (n - k) + 4; }
inline uint8_t* rsSmallStackRoots(uint8_t* buffer, int32_t layoutSize) { return buffer + layoutSize; }
inline uint8_t* rsSmallStackSyndromes(uint8_t* buffer, int32_t layoutSize, int32_t parityCount) {
  return buffer + layoutSize + parityCount;
}
inline uint8_t* rsSmallStackBezout(uint8_t* buffer, int32_t layoutSize, int32_t parityCount) {
  return buffer + layoutSize + 2 * parityCount + 1;
}

// ---- Record checks (record_checks.cpp) -------------------------------------

// Every code length from 2 to 255 and message length from 1 to n - 1.
bool rsIsCodeShape(int32_t n, int32_t k);

// Whether a codec record may be read through: its tag, n and k a code shape
// with n below its field's order, an intact field, and what bounds the rest
// of the record: the encoder's generator record with capacity n - k + 1 and
// degree n - k, the decoder's first root a nonzero element.
bool rsEncoderIsIntact(const RSEncodeContext_8u* context);
bool rsDecoderIsIntact(const RSDecodeContext_8u* context);

// Whether every symbol is an element of field: below its order.
bool rsAreElements(const uint8_t* symbols, int32_t count, const GFContext_8u* field);

// Whether an erasure list is acceptable for a code of length n with
// parityCount parity symbols. A count of 0 or a null list means none.
bool rsCheckErasures_8u(const int32_t* erasures, int32_t erasureCount, int32_t n, int32_t parityCount);
// The number of erasures a valid list puts to use.
inline int32_t rsErasuresInUse(const int32_t* erasures, int32_t erasureCount) {
  return erasures == nullptr ? 0 : erasureCount;
}

// The decoders' common entry checks, in order: nulls, tag, erasure list,
// received symbols. Returns StatusOk or the first failing status.
int32_t rsCheckDecodeArguments(const int32_t* erasures, int32_t erasureCount, const uint8_t* codeword,
                               const RSDecodeContext_8u* context, const uint8_t* buffer);

// The encoder's entry checks, in order: nulls, record, message symbols.
int32_t rsCheckEncodeArguments(const uint8_t* message, const uint8_t* codeword,
                               const RSEncodeContext_8u* context, const uint8_t* buffer);

// Whether a generator is as built: monic of degree parityCount with every
// coefficient an element. The kernels take only such generators.
bool rsGeneratorIsIntact(const uint8_t* g, int32_t parityCount, const GFContext_8u* field);
// Whether a decoder's roots are as built, root * alpha^i; the kernels take
// only such roots.
bool rsRootsAreIntact(const RSDecoder& decoder);

// The decoder a call works with: n, k and the field from the record, and the
// roots root * alpha^i rebuilt from its first root into roots (n - k
// bytes). Nothing past the first root is read from the record: its n and k
// sit in caller memory, and the record's true size is not known.
RSDecoder rsDecoderWithRoots(const RSDecodeContext_8u* context, uint8_t* roots);

// g(x) = (x + r)(x + r*alpha)...(x + r*alpha^(count-1)) into g, which has
// room for count + 1 coefficients; count >= 1.
void rsBuildGenerator_8u(PolyView& g, uint8_t root, int32_t count);

// The working word R in the buffer's first n bytes: the codeword reversed,
// in place when the codeword is the buffer.
PolyView rsLoadWord(const uint8_t* codeword, uint8_t* buffer, const RSDecoder& decoder);
// R back into the caller's order; in place when the codeword is the buffer.
void rsStoreWord(const PolyView& word, uint8_t* codeword);
// Leaves the codeword as passed: only the shared-memory case reversed it.
void rsRestoreWord(const PolyView& word, uint8_t* codeword);

// S = 1 + R(roots[0]) x + ... + R(roots[count-1]) x^count, normalised.
void rsSyndromes_8u(PolyView& s, const PolyView& word, const uint8_t* roots, int32_t count);
// Whether every syndrome is zero, that is S is the constant 1.
inline bool rsIsCleanWord(const PolyView& s) { return s.degree == 0; }

// p *= (1 + X_j x) for every listed position; p needs room for
// deg p + erasureCount + 1 coefficients.
void rsMulErasureFactors_8u(PolyView& p, const int32_t* erasures, int32_t erasureCount,
                            const RSDecoder& decoder);

// Writes the exponents e of the root locators alpha^e of the locator (those
// with locator(alpha^-e) = 0) in descending order, at most deg locator of
// them; returns their number.
int32_t rsChienSearch_8u(uint8_t* positions, const PolyView& locator);

// Forney's values Y_j = X_j^(2-b) W(X_j^-1) / D(X_j^-1) for the listed
// exponents, into values[0 .. count-1], with D the locator's derivative, W
// the evaluator and alpha^b the first root. Returns count, or -1 when D
// vanishes at a listed locator. Nothing is applied: the caller checks the
// whole correction first.
int32_t rsForney_8u(uint8_t* values, const PolyView& derivative, const PolyView& evaluator,
                    const uint8_t* positions, int32_t count, const RSDecoder& decoder);

// Whether count errata (erasureCount of them erasures) at these exponents
// lie inside the word and within 2 * errors + erasures <= n - k.
bool rsErrataFitCode(const uint8_t* positions, int32_t count, int32_t erasureCount, const RSDecoder& decoder);

// The last step of both decoders, from the errata's exponents, the
// locator's derivative and the evaluator: it refuses exponents outside the
// word, more errata than 2*errors + erasures <= n - k allows, a vanishing
// derivative and any correction that would not leave a codeword (its
// values must reproduce the received syndromes, a copy in syndromes[1 ..
// n-k] that the check uses up). Only a correction that passes everything is
// added into R.
bool rsCorrectWord(PolyView& word, const PolyView& derivative, const PolyView& evaluator,
                   const uint8_t* positions, int32_t count, int32_t erasureCount, uint8_t* syndromes,
                   const RSDecoder& decoder);

// On entry lambda holds the erasure locator (1 without erasures), w has
// room for n - k + 1 coefficients and s is the syndrome polynomial. On
// return lambda is the errata locator and w = S * lambda mod x^(n-k+1).
void rsBerlekampMassey_8u(PolyView& lambda, PolyView& w, const PolyView& s, const RSDecoder& decoder);

// Sugiyama's algorithm on r(-1) = m = x^(n-k+1), r(0) = t: divides until the
// remainder's degree is at most threshold, then lambda = t_i and omega = r_i
// with t_i * t = r_i mod x^(n-k+1). t's and m's storage is used up.
void rsEuclid_8u(PolyView& lambda, PolyView& omega, PolyView& t, PolyView& m, int32_t threshold);
// The same with the Bezout coefficients in bezout, three regions of
// regionSize >= n - k + 1 bytes.
void rsEuclidIn_8u(PolyView& lambda, PolyView& omega, PolyView& t, PolyView& m, int32_t threshold,
                   uint8_t* bezout, int32_t regionSize);
