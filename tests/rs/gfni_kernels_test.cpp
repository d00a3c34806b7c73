// The GFNI kernels: the maps into the byte-product field against
// bit-serial arithmetic, the software model against the instructions
// where this processor has them, and both families against the plain
// routines on every field of 256 elements through the exported functions.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "rs/codec_support.hpp"
#include "rs/kernels/kernels.hpp"
#include "rs/kernels/x86/gfni/gfni.hpp"
#include "rs/rs.hpp"
#include "support/gf2_reference.hpp"
#include "support/kernels.hpp"

namespace {

using codec::Bytes;

// The instruction's layout, written out: bit i of the image is the parity
// of the source byte masked by byte 7 - i of the matrix.
uint8_t throughMatrix(uint64_t matrix, uint8_t x) {
  uint32_t image = 0;
  for (int32_t i = 0; i < 8; ++i) {
    uint32_t masked = static_cast<uint32_t>(matrix >> (8 * (7 - i))) & x;
    uint32_t parity = 0;
    for (; masked != 0; masked >>= 1) parity ^= masked & 1u;
    image |= parity << i;
  }
  return static_cast<uint8_t>(image);
}

// x^8 + lowTerms has no factor of degree 1 to 4, by trial division.
bool isIrreducible(uint32_t lowTerms) {
  const uint64_t p = 0x100u | lowTerms;
  for (uint64_t divisor = 2; divisor < 32; ++divisor) {
    if (gf2ref::polyMod(p, divisor) == 0) return false;
  }
  return true;
}

// The maps exist exactly for the irreducible polynomials and carry every
// product of the field onto the byte-product field's and back: all 256 x
// 256 of them, for each of the 30 fields.
TEST(GfniMaps, EveryFieldOf256ElementsMultipliesThroughTheByteProductField) {
  for (uint32_t lowTerms = 0; lowTerms < 256; ++lowTerms) {
    const gfni::AesMaps& maps = gfni::kAesMaps[lowTerms];
    ASSERT_EQ(maps.toAes != 0, isIrreducible(lowTerms)) << "polynomial " << (0x100u | lowTerms);
    if (maps.toAes == 0) continue;
    const uint32_t polyBits = 0x100u | lowTerms;
    for (uint32_t a = 0; a < 256; ++a) {
      const uint8_t mappedA = throughMatrix(maps.toAes, static_cast<uint8_t>(a));
      ASSERT_EQ(throughMatrix(maps.fromAes, mappedA), a) << "polynomial " << polyBits;
      for (uint32_t b = 0; b < 256; ++b) {
        const uint8_t mappedB = throughMatrix(maps.toAes, static_cast<uint8_t>(b));
        const auto aesProduct = static_cast<uint8_t>(gf2ref::elementMul(mappedA, mappedB, 0x11B, 8));
        ASSERT_EQ(throughMatrix(maps.fromAes, aesProduct), gf2ref::elementMul(a, b, polyBits, 8))
            << "polynomial " << polyBits << ", " << a << " * " << b;
      }
    }
  }
  // The field of 0x11D meets the byte-product field with x at 0x03.
  EXPECT_EQ(throughMatrix(gfni::kAesMaps[0x1D].toAes, 2), 3);
}

TEST(GfniMaps, MatricesAreTheInstructionsLayout) {
  // Multiplication by x in 0x11B's field: the images of 1 << j.
  const uint8_t columns[8] = {2, 4, 8, 16, 32, 64, 128, 0x1B};
  const uint64_t matrix = gfni::matrixOfColumns(columns);
  for (uint32_t v = 0; v < 256; ++v) {
    EXPECT_EQ(throughMatrix(matrix, static_cast<uint8_t>(v)), gf2ref::elementMul(v, 2, 0x11B, 8));
    EXPECT_EQ(gfni::affineByte(matrix, static_cast<uint8_t>(v)),
              throughMatrix(matrix, static_cast<uint8_t>(v)));
  }
}

// The real GFNI families of this build, each with its operations' results
// for the comparison with the model.
struct NativeFamily {
  RsKernel kernel;
  void (*primitiveResults)(const uint8_t*, const uint8_t*, int32_t, uint8_t*);
};

const std::vector<NativeFamily>& nativeFamilies() {
  static const std::vector<NativeFamily> families = {
#ifdef RUKOT_GFNI_KERNELS
      {RsKernel::Gfni512, gfni512::primitiveResults},
#endif
#ifdef RUKOT_GFNI256_KERNELS
      {RsKernel::Gfni256, gfni256::primitiveResults},
#endif
  };
  return families;
}

// Every operation of the kernels on random vectors, the index and matrix
// operands included, and short loads and stores of every length: the model
// gives each real family's bytes exactly, wherever the processor runs it.
TEST(GfniModel, MatchesTheInstructionsByteForByte) {
  int32_t native = 0;
  for (const NativeFamily& family : nativeFamilies()) {
    const std::string name = kernels::nameOf(family.kernel);
    if (!rsKernelAvailable(family.kernel)) {
      std::printf("%s is not available here: its bodies ran on the model only\n", name.c_str());
      continue;
    }
    std::printf("%s ran natively here, and its model beside it\n", name.c_str());
    ++native;
    std::mt19937 rng(0x6F21);
    for (int32_t trial = 0; trial < 3000; ++trial) {
      uint8_t a[64];
      uint8_t b[64];
      for (auto& byte : a) byte = static_cast<uint8_t>(rng());
      for (auto& byte : b) byte = static_cast<uint8_t>(rng());
      const int32_t count = trial % 65;
      if (trial % 7 == 0) std::fill(a, a + count, 0);
      Bytes nativeBytes(gfnimodel::kPrimitiveResultBytes, 0x5A);
      Bytes model(gfnimodel::kPrimitiveResultBytes, 0x5A);
      family.primitiveResults(a, b, count, nativeBytes.data());
      gfnimodel::primitiveResults(a, b, count, model.data());
      ASSERT_EQ(model, nativeBytes) << name << ", trial " << trial << ", count " << count;
    }
  }
  if (native == 0)
    GTEST_SKIP() << "no GFNI family runs natively here: the GFNI kernels ran on the model only";
}

// The root search on locators with chosen roots, some outside the word or
// repeated, and on random ones, for every field of 256 elements: the
// exponents e < n with L(alpha^-e) = 0, highest first, at most deg L of
// them, by bit-serial evaluation at every point. On the model everywhere,
// and on the instructions where the processor has them.
TEST(GfniKernels, RootSearchListsTheLocatorsRootsHighestFirst) {
  std::mt19937 rng(0x2007);
  using RootSearch = int32_t (*)(const uint8_t*, int32_t, int32_t, const GFContext_8u*, uint8_t*);
  std::vector<RootSearch> searches = {gfnimodel::rootSearch};
#ifdef RUKOT_GFNI_KERNELS
  if (rsKernelAvailable(RsKernel::Gfni512)) searches.push_back(gfni512::rootSearch);
#endif
#ifdef RUKOT_GFNI256_KERNELS
  if (rsKernelAvailable(RsKernel::Gfni256)) searches.push_back(gfni256::rootSearch);
#endif
  for (uint32_t lowTerms = 1; lowTerms < 256; lowTerms += 2) {
    if (!isIrreducible(lowTerms)) continue;
    const uint32_t polyBits = 0x100u | lowTerms;
    const auto field = makeField(polyBits, 8);
    const uint32_t alpha = field->alpha;
    for (int32_t trial = 0; trial < 12; ++trial) {
      const int32_t n = trial % 4 == 0 ? 255 : static_cast<int32_t>(2 + rng() % 254);
      const int32_t degree = trial == 0 ? 0 : static_cast<int32_t>(rng() % 130);
      // Lowest coefficient first: a product of (1 + X x) for random X, or
      // random coefficients for the last trials.
      Bytes locator = {1};
      if (trial < 9) {
        for (int32_t d = 0; d < degree; ++d) {
          const auto x = static_cast<uint8_t>(gf2ref::elementPow(alpha, rng() % 255, polyBits, 8));
          Bytes next(locator.size() + 1, 0);
          for (std::size_t i = 0; i < locator.size(); ++i) {
            next[i] ^= locator[i];
            next[i + 1] ^= static_cast<uint8_t>(gf2ref::elementMul(locator[i], x, polyBits, 8));
          }
          locator = next;
        }
      } else {
        locator = codec::randomSymbols(rng, static_cast<std::size_t>(degree) + 1, 256);
        locator.back() = static_cast<uint8_t>(1 + rng() % 255);
      }
      Bytes expected;
      for (int32_t e = n - 1; e >= 0 && static_cast<int32_t>(expected.size()) < degree; --e) {
        const uint32_t point = gf2ref::elementPow(alpha, static_cast<uint64_t>(255 - e) % 255, polyBits, 8);
        uint32_t value = 0;
        for (std::size_t i = locator.size(); i-- > 0;)
          value = gf2ref::elementMul(value, point, polyBits, 8) ^ locator[i];
        if (value == 0) expected.push_back(static_cast<uint8_t>(e));
      }
      for (RootSearch search : searches) {
        Bytes padded = locator;
        padded.resize(256, 0);
        Bytes positions(256, 0xEE);
        const int32_t found = search(padded.data(), degree, n, field.get(), positions.data());
        ASSERT_EQ(found, static_cast<int32_t>(expected.size())) << "polynomial " << polyBits << ", n " << n;
        EXPECT_EQ(Bytes(positions.begin(), positions.begin() + found), expected);
      }
    }
  }
}

// A polynomial times the erasures' factors (1 + X_p x), X_p = alpha^(n-1-p),
// against the bit-serial product: coefficients up to the limit, zeros after
// them to the end of the vector, the bytes past it untouched; lists of every
// length up to the limit, repeats among them.
TEST(GfniKernels, ErasureFactorsMultiplyAsTheBitSerialProduct) {
  std::mt19937 rng(0xE7A5);
  using Factors = bool (*)(uint8_t*, int32_t, const int32_t*, int32_t, int32_t, const GFContext_8u*);
  std::vector<Factors> kernelsToTest = {gfnimodel::mulErasureFactors};
#ifdef RUKOT_GFNI_KERNELS
  if (rsKernelAvailable(RsKernel::Gfni512)) kernelsToTest.push_back(gfni512::mulErasureFactors);
#endif
#ifdef RUKOT_GFNI256_KERNELS
  if (rsKernelAvailable(RsKernel::Gfni256)) kernelsToTest.push_back(gfni256::mulErasureFactors);
#endif
  for (uint32_t polyBits : {0x11Du, 0x12Bu, 0x1C3u}) {
    const auto field = makeField(polyBits, 8);
    for (int32_t trial = 0; trial < 60; ++trial) {
      const auto limit = static_cast<int32_t>(1 + rng() % 63);
      const auto n = static_cast<int32_t>(limit + 1 + rng() % (255 - limit));
      const auto count = static_cast<int32_t>(rng() % (limit + 1));
      std::vector<int32_t> erasures(static_cast<std::size_t>(count));
      for (int32_t& e : erasures) e = static_cast<int32_t>(rng() % n);
      const auto degree = static_cast<int32_t>(rng() % (limit + 1));
      Bytes poly = codec::randomSymbols(rng, 256, 256);
      for (int32_t i = degree + 1; i < 256; ++i) poly[static_cast<std::size_t>(i)] = 0;
      poly[80] = 0xA7;
      Bytes expected(poly.begin(), poly.begin() + limit + 1);
      for (int32_t e : erasures) {
        const uint32_t x = gf2ref::elementPow(field->alpha, static_cast<uint64_t>(n - 1 - e), polyBits, 8);
        for (int32_t i = limit; i > 0; --i) {
          expected[static_cast<std::size_t>(i)] ^= static_cast<uint8_t>(
              gf2ref::elementMul(expected[static_cast<std::size_t>(i - 1)], x, polyBits, 8));
        }
      }
      expected.resize(64, 0);
      for (Factors factors : kernelsToTest) {
        Bytes result = poly;
        ASSERT_TRUE(factors(result.data(), limit, erasures.data(), count, n, field.get()));
        EXPECT_EQ(Bytes(result.begin(), result.begin() + 64), expected)
            << "polynomial " << polyBits << ", limit " << limit << ", " << count << " erasures";
        EXPECT_EQ(Bytes(result.begin() + 64, result.end()), Bytes(poly.begin() + 64, poly.end()));
      }
    }
  }
}

// The last step from the errata's exponents, locator and evaluator, the
// locator built bit-serially as the product of (1 + X x) over the errata
// and the evaluator as S L mod x^(n-k+1): a codeword with errors at those
// places comes back whole. Exponents past the word, one listed twice, and
// more errata than the code takes are refused with the word untouched. On
// the model everywhere and on the instructions where the processor has them.
TEST(GfniKernels, CorrectionRestoresTheCodewordOrRefusesAsThePlainStep) {
  std::mt19937 rng(0xC0DE);
  using Correct =
      bool (*)(const uint8_t*, int32_t, int32_t, const uint8_t*, const uint8_t*, uint8_t*, const RSDecoder&);
  std::vector<Correct> corrections = {gfnimodel::correct};
#ifdef RUKOT_GFNI_KERNELS
  if (rsKernelAvailable(RsKernel::Gfni512)) corrections.push_back(gfni512::correct);
#endif
#ifdef RUKOT_GFNI256_KERNELS
  if (rsKernelAvailable(RsKernel::Gfni256)) corrections.push_back(gfni256::correct);
#endif
  for (uint32_t polyBits : {0x11Du, 0x11Bu, 0x187u, 0x1F5u}) {
    const auto field = makeField(polyBits, 8);
    const uint32_t alpha = field->alpha;
    for (int32_t trial = 0; trial < 24; ++trial) {
      const int32_t n = trial % 3 == 0 ? 255 : static_cast<int32_t>(80 + rng() % 176);
      const int32_t k = static_cast<int32_t>(1 + rng() % 70);
      const int32_t parityCount = n - k;
      const auto root = static_cast<int32_t>(1 + rng() % 255);
      const auto encoder = codec::makeEncoder(field.get(), n, k, root);
      const auto decoder = codec::makeDecoder(field.get(), n, k, root);
      const Bytes sent =
          codec::encode(encoder.get(), codec::randomSymbols(rng, static_cast<std::size_t>(k), 256), n);
      const auto count = static_cast<int32_t>(1 + rng() % std::min(parityCount, 100));
      const int32_t erasureCount = std::min(count, static_cast<int32_t>(rng() % (count + 1)));
      std::vector<int32_t> places = codec::randomPositions(rng, n, count);
      Bytes positions;
      for (int32_t p : places) positions.push_back(static_cast<uint8_t>(n - 1 - p));
      // The refusals: an exponent past the word, one listed twice.
      if (trial % 6 == 4) positions.back() = static_cast<uint8_t>(n + rng() % (256 - n));
      if (trial % 6 == 5 && count > 1) positions.back() = positions.front();
      Bytes received = sent;
      codec::addErrors(rng, received, places, 256);
      // L = prod (1 + X x), W = S L mod x^(n-k+1), S_i = R(root alpha^(i-1)).
      Bytes locator(256, 0);
      locator[0] = 1;
      for (uint8_t e : positions) {
        const auto x = static_cast<uint8_t>(gf2ref::elementPow(alpha, e, polyBits, 8));
        for (int32_t i = 255; i > 0; --i) {
          locator[i] ^= static_cast<uint8_t>(gf2ref::elementMul(locator[i - 1], x, polyBits, 8));
        }
      }
      Bytes syndromes(static_cast<std::size_t>(parityCount) + 1, 0);
      syndromes[0] = 1;
      for (int32_t i = 1; i <= parityCount; ++i) {
        const uint32_t point = gf2ref::elementMul(
            root, gf2ref::elementPow(alpha, static_cast<uint64_t>(i - 1), polyBits, 8), polyBits, 8);
        uint32_t value = 0;
        for (uint8_t symbol : received) value = gf2ref::elementMul(value, point, polyBits, 8) ^ symbol;
        syndromes[static_cast<std::size_t>(i)] = static_cast<uint8_t>(value);
      }
      Bytes evaluator(256, 0);
      for (int32_t i = 0; i <= parityCount; ++i) {
        for (int32_t j = 0; i + j <= parityCount; ++j) {
          evaluator[static_cast<std::size_t>(i + j)] ^= static_cast<uint8_t>(
              gf2ref::elementMul(syndromes[static_cast<std::size_t>(i)], locator[j], polyBits, 8));
        }
      }
      for (int32_t i = parityCount + 2; i < 256; ++i) locator[static_cast<std::size_t>(i)] = 0;
      const bool fits = 2 * count - erasureCount <= parityCount && trial % 6 < 4;
      const RSDecoder view = rsDecoderOf(decoder.get());
      for (Correct correct : corrections) {
        Bytes word = received;
        const bool accepted = correct(positions.data(), count, erasureCount, locator.data(), evaluator.data(),
                                      word.data(), view);
        SCOPED_TRACE("polynomial " + std::to_string(polyBits) + ", RS(" + std::to_string(n) + "," +
                     std::to_string(k) + "), " + std::to_string(count) + " errata");
        EXPECT_EQ(accepted, fits);
        EXPECT_EQ(word, accepted ? sent : received);
      }
    }
  }
}

// Polynomials over a field of 256 elements, coefficient i at index i.
using Poly = std::vector<uint32_t>;

int32_t degreeOfPoly(const Poly& p) {
  int32_t degree = static_cast<int32_t>(p.size()) - 1;
  while (degree > 0 && p[static_cast<std::size_t>(degree)] == 0) --degree;
  return degree;
}

// Euclid's algorithm with divisions in bit-serial arithmetic: on
// x^(parityCount+1) and t until the divisor's degree is at most threshold;
// the last divisor's Bezout factor and the last divisor.
std::pair<Poly, Poly> referenceEuclid(const Poly& t, int32_t parityCount, int32_t threshold,
                                      uint32_t polyBits) {
  const auto size = static_cast<std::size_t>(parityCount + 2);
  Poly dividend(size, 0);
  dividend[size - 1] = 1;
  Poly divisor = t;
  divisor.resize(size, 0);
  Poly bezoutPrevious(size, 0);
  Poly bezoutCurrent(size, 0);
  bezoutCurrent[0] = 1;
  while (degreeOfPoly(divisor) > threshold) {
    const int32_t dv = degreeOfPoly(divisor);
    const uint32_t inverse = gf2ref::elementPow(divisor[static_cast<std::size_t>(dv)], 254, polyBits, 8);
    for (int32_t i = degreeOfPoly(dividend); i >= dv; --i) {
      const uint32_t digit = gf2ref::elementMul(dividend[static_cast<std::size_t>(i)], inverse, polyBits, 8);
      for (int32_t j = 0; j + i - dv < static_cast<int32_t>(size); ++j) {
        const auto to = static_cast<std::size_t>(j + i - dv);
        dividend[to] ^= gf2ref::elementMul(digit, divisor[static_cast<std::size_t>(j)], polyBits, 8);
        bezoutPrevious[to] ^=
            gf2ref::elementMul(digit, bezoutCurrent[static_cast<std::size_t>(j)], polyBits, 8);
      }
    }
    std::swap(dividend, divisor);
    std::swap(bezoutPrevious, bezoutCurrent);
  }
  return {bezoutCurrent, divisor};
}

// The Euclidean iteration in registers divides by no leading coefficient,
// so its pair is the dividing pair times one nonzero constant. Syndrome
// polynomials with many zero coefficients give remainders whose degree
// drops by more than one and quotients of several digits, which random
// words rarely do.
TEST(GfniKernels, EuclidInRegistersFindsTheDividingPairTimesAConstant) {
  using KeyEquation = bool (*)(const uint8_t*, int32_t, int32_t, const GFContext_8u*, uint8_t*, uint8_t*);
  std::vector<KeyEquation> iterations = {gfnimodel::euclidKeyEquation};
#ifdef RUKOT_GFNI_KERNELS
  if (rsKernelAvailable(RsKernel::Gfni512)) iterations.push_back(gfni512::euclidKeyEquation);
#endif
#ifdef RUKOT_GFNI256_KERNELS
  if (rsKernelAvailable(RsKernel::Gfni256)) iterations.push_back(gfni256::euclidKeyEquation);
#endif
  std::mt19937 rng(0xE0C11D);
  for (uint32_t polyBits : {0x11Du, 0x11Bu, 0x1C3u}) {
    const auto field = makeField(polyBits, 8);
    ASSERT_NE(field, nullptr);
    for (int32_t trial = 0; trial < 300; ++trial) {
      const int32_t parityCount = std::array{4, 9, 20, 32, 62}[static_cast<std::size_t>(trial % 5)];
      const auto erasureCount = static_cast<int32_t>(rng() % (parityCount + 1));
      const int32_t threshold = (erasureCount + parityCount) / 2;
      const uint32_t zeroOdds = 1 + rng() % 4;
      Bytes t(64, 0);
      t[0] = 1;
      for (int32_t i = 1; i <= parityCount; ++i)
        t[static_cast<std::size_t>(i)] = rng() % zeroOdds == 0 ? 0 : rng() % 256;
      const auto [sigma, omega] =
          referenceEuclid(Poly(t.begin(), t.begin() + parityCount + 1), parityCount, threshold, polyBits);
      // The reference's first nonzero coefficient of sigma fixes the constant.
      std::size_t first = 0;
      while (sigma[first] == 0) ++first;
      for (KeyEquation iteration : iterations) {
        Bytes kernelSigma(64, 0xA5);
        Bytes kernelOmega(64, 0xA5);
        ASSERT_TRUE(
            iteration(t.data(), parityCount, threshold, field.get(), kernelSigma.data(), kernelOmega.data()));
        const uint32_t c = kernelSigma[first];
        ASSERT_NE(c, 0u) << "trial " << trial;
        for (std::size_t i = 0; i < 64; ++i) {
          const uint32_t refSigma = i < sigma.size() ? sigma[i] : 0;
          const uint32_t refOmega = i < omega.size() ? omega[i] : 0;
          EXPECT_EQ(gf2ref::elementMul(kernelSigma[i], sigma[first], polyBits, 8),
                    gf2ref::elementMul(refSigma, c, polyBits, 8))
              << "trial " << trial << ", sigma " << i;
          EXPECT_EQ(gf2ref::elementMul(kernelOmega[i], sigma[first], polyBits, 8),
                    gf2ref::elementMul(refOmega, c, polyBits, 8))
              << "trial " << trial << ", omega " << i;
        }
      }
    }
  }
}

// The GFNI families this build and processor run: the model always.
std::vector<RsKernel> gfniKernels() {
  std::vector<RsKernel> found = {RsKernel::GfniModel};
  if (rsKernelAvailable(RsKernel::Gfni512)) found.push_back(RsKernel::Gfni512);
  if (rsKernelAvailable(RsKernel::Gfni256)) found.push_back(RsKernel::Gfni256);
  return found;
}

struct Outcome {
  int32_t status;
  Bytes word;
  bool operator==(const Outcome&) const = default;
};

Outcome decodeOn(RsKernel kernel, bool euclid, const std::vector<int32_t>& erasures, const Bytes& received,
                 const RSDecodeContext_8u* decoder) {
  const kernels::Forced forced(kernel);
  Bytes word = received;
  Bytes buffer(
      static_cast<std::size_t>(euclid ? codec::eeBufferSize(decoder) : codec::bmBufferSize(decoder)));
  const auto count = static_cast<int32_t>(erasures.size());
  const int32_t* list = erasures.empty() ? nullptr : erasures.data();
  const int32_t status = euclid ? ruksRSDecodeEE_8u(list, count, word.data(), decoder, buffer.data())
                                : ruksRSDecodeBM_8u(list, count, word.data(), decoder, buffer.data());
  return {status, word};
}

Bytes encodeOn(RsKernel kernel, const RSEncodeContext_8u* encoder, const Bytes& message, int32_t n) {
  const kernels::Forced forced(kernel);
  return codec::encode(encoder, message, n);
}

// sent with errors at errorCount random places and erasureCount more
// erased, and the list of the erased places.
struct Damaged {
  Bytes received;
  std::vector<int32_t> erasures;
};

Damaged damaged(std::mt19937& rng, const Bytes& sent, int32_t errorCount, int32_t erasureCount) {
  const std::vector<int32_t> positions =
      codec::randomPositions(rng, static_cast<int32_t>(sent.size()), errorCount + erasureCount);
  Damaged word{sent, {positions.begin() + errorCount, positions.end()}};
  codec::addErrors(rng, word.received, {positions.begin(), positions.begin() + errorCount}, 256);
  codec::eraseSymbols(rng, word.received, word.erasures, 256);
  return word;
}

// The word's values at the roots, the decoders' syndromes and the
// few-parity encoders' values, against Horner's rule bit-serially: every
// word length up to 80 and some beyond, which leaves every count of
// chunks over from blocks of four and of two, and 1 to 24 roots, one, two
// and three registers of them, on three fields.
TEST(GfniKernels, MessageValuesAreHornersRuleAtEveryLengthAndRootCount) {
  using Values = void (*)(const uint8_t*, int32_t, const uint8_t*, int32_t, const GFContext_8u*, uint8_t*);
  std::vector<Values> families = {gfnimodel::messageValues};
#ifdef RUKOT_GFNI_KERNELS
  if (rsKernelAvailable(RsKernel::Gfni512)) families.push_back(gfni512::messageValues);
#endif
  std::mt19937 rng(0x5EED);
  for (uint32_t lowTerms : {0x1Du, 0x1Bu, 0x87u}) {
    ASSERT_TRUE(isIrreducible(lowTerms));
    const uint32_t polyBits = 0x100u | lowTerms;
    const auto field = makeField(polyBits, 8);
    for (int32_t n = 1; n <= 255; n += n < 80 ? 1 : 29) {
      const Bytes word = codec::randomSymbols(rng, static_cast<std::size_t>(n), 256);
      for (int32_t count = 1; count <= 24; ++count) {
        const Bytes roots = codec::randomSymbols(rng, static_cast<std::size_t>(count), 256);
        Bytes expected(static_cast<std::size_t>(count), 0);
        for (int32_t i = 0; i < count; ++i) {
          uint32_t value = 0;
          for (uint8_t symbol : word) {
            value = gf2ref::elementMul(value, roots[static_cast<std::size_t>(i)], polyBits, 8) ^ symbol;
          }
          expected[static_cast<std::size_t>(i)] = static_cast<uint8_t>(value);
        }
        for (Values values : families) {
          codec::Guarded out = codec::guarded(static_cast<std::size_t>(count), 0xEE);
          values(word.data(), n, roots.data(), count, field.get(), out.data());
          EXPECT_EQ(out.contents(), expected)
              << "polynomial " << polyBits << ", n " << n << ", " << count << " roots";
          EXPECT_TRUE(out.guardsIntact());
        }
      }
    }
  }
}

// Each of the 30 fields of 256 elements: codes whose parity fills a quarter,
// half or whole vector or more than one, encoded and decoded on each GFNI
// family as on the plain routines, with clean words, errors and erasures
// within the capability and past it.
TEST(GfniKernels, EveryFieldOf256ElementsCodesAsThePlainRoutines) {
  struct Shape {
    int32_t n;
    int32_t k;
  };
  const Shape shapes[] = {{255, 223}, {64, 32},   {40, 28}, {255, 191}, {200, 60}, {120, 100},
                          {90, 75},   {255, 251}, {30, 28}, {100, 97},  {47, 46},  {33, 1}};
  std::mt19937 rng(0x30F1E1D5);
  for (uint32_t lowTerms = 1; lowTerms < 256; lowTerms += 2) {
    if (!isIrreducible(lowTerms)) continue;
    const codec::FieldCase fieldCase{8, 0x100u | lowTerms};
    const auto field = makeField(fieldCase.polyBits, 8);
    ASSERT_NE(field, nullptr);
    for (const Shape& shape : shapes) {
      const auto root = static_cast<int32_t>(1 + rng() % 255);
      const auto encoder = codec::makeEncoder(field.get(), shape.n, shape.k, root);
      const auto decoder = codec::makeDecoder(field.get(), shape.n, shape.k, root);
      ASSERT_NE(decoder, nullptr);
      const Bytes message = codec::randomSymbols(rng, static_cast<std::size_t>(shape.k), 256);
      const Bytes sent = encodeOn(RsKernel::Plain, encoder.get(), message, shape.n);
      const int32_t parityCount = shape.n - shape.k;
      for (RsKernel kernel : gfniKernels()) {
        SCOPED_TRACE(kernels::nameOf(kernel) + ", polynomial " + std::to_string(fieldCase.polyBits) +
                     ", RS(" + std::to_string(shape.n) + "," + std::to_string(shape.k) + ")");
        EXPECT_EQ(encodeOn(kernel, encoder.get(), message, shape.n), sent);
        for (int32_t round = 0; round < 6; ++round) {
          const int32_t erasureCount = round == 0 ? 0 : static_cast<int32_t>(rng() % (parityCount + 1));
          const int32_t reach = round < 4 ? (parityCount - erasureCount) / 2 : parityCount;
          const int32_t errorCount =
              round == 0 ? 0 : std::min(shape.n - erasureCount, static_cast<int32_t>(rng() % (reach + 1)));
          const auto [received, erasures] = damaged(rng, sent, errorCount, erasureCount);
          for (bool euclid : {false, true}) {
            EXPECT_EQ(decodeOn(kernel, euclid, erasures, received, decoder.get()),
                      decodeOn(RsKernel::Plain, euclid, erasures, received, decoder.get()))
                << errorCount << " errors, " << erasures.size() << " erasures, "
                << (euclid ? "Euclid" : "Berlekamp-Massey");
          }
        }
      }
    }
  }
}

// Damage at the edge of the capability, where a decoder's iteration and
// its checks decide between correcting and refusing: 2 errors + erasures
// from n - k - 2 to n - k + 2, on codes whose iteration fits one register,
// the largest that does and the smallest that does not, codes of one
// to four parity symbols, and either side of where the decoders' last
// step stops sweeping every position: words of 64 and 65 symbols, 8 and 9
// parity symbols. Within the
// capability the word sent comes back; past it, each family decides as
// the plain routines.
TEST(GfniKernels, DecodersAtTheEdgeOfTheCapabilityDecideAsThePlainRoutines) {
  struct Shape {
    int32_t n;
    int32_t k;
  };
  const Shape shapes[] = {{255, 223}, {64, 32}, {255, 193}, {100, 37}, {30, 20},   {255, 251},
                          {40, 37},   {12, 11}, {65, 33},   {64, 50},  {255, 247}, {255, 246}};
  std::mt19937 rng(0x5EED0B37);
  for (uint32_t polyBits : {0x11Du, 0x11Bu, 0x1F5u}) {
    const auto field = makeField(polyBits, 8);
    ASSERT_NE(field, nullptr);
    for (const Shape& shape : shapes) {
      const auto root = static_cast<int32_t>(rng() % 255);
      const auto encoder = codec::makeEncoder(field.get(), shape.n, shape.k, root);
      const auto decoder = codec::makeDecoder(field.get(), shape.n, shape.k, root);
      ASSERT_NE(decoder, nullptr);
      const int32_t parityCount = shape.n - shape.k;
      for (int32_t trial = 0; trial < 40; ++trial) {
        const Bytes message = codec::randomSymbols(rng, static_cast<std::size_t>(shape.k), 256);
        const Bytes sent = encodeOn(RsKernel::Plain, encoder.get(), message, shape.n);
        const int32_t weight = std::max(0, parityCount - 2 + static_cast<int32_t>(rng() % 5));
        const auto erasureCount = static_cast<int32_t>(rng() % (std::min(weight, parityCount) + 1));
        const int32_t errorCount = std::max(0, (weight - erasureCount + 1) / 2);
        const auto [received, erasures] = damaged(rng, sent, errorCount, erasureCount);
        const bool within = 2 * errorCount + erasureCount <= parityCount;
        for (bool euclid : {false, true}) {
          const Outcome plain = decodeOn(RsKernel::Plain, euclid, erasures, received, decoder.get());
          if (within) {
            EXPECT_EQ(plain.word, sent);
          }
          for (RsKernel kernel : gfniKernels()) {
            EXPECT_EQ(decodeOn(kernel, euclid, erasures, received, decoder.get()), plain)
                << kernels::nameOf(kernel) << ", polynomial " << polyBits << ", RS(" << shape.n << ","
                << shape.k << "), " << errorCount << " errors, " << erasureCount << " erasures, "
                << (euclid ? "Euclid" : "Berlekamp-Massey");
          }
        }
      }
    }
  }
}

}  // namespace
