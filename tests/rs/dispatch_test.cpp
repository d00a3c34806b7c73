// The exported codec calls forced onto every kernel this machine runs,
// against the plain routines:
// the same codewords, the same statuses and the same corrections, in every
// memory layout, for words within and beyond the capability, and for
// records a caller has changed.
#include "rs/dispatch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "gf/field.hpp"
#include "rs/codec_support.hpp"
#include "rs/kernels/kernels.hpp"
#include "rs/plain/plain.hpp"
#include "support/kernels.hpp"

namespace {

using codec::Bytes;
using codec::Code;
using codec::FieldCase;
using codec::kFields;

class FastCodec : public ::testing::TestWithParam<RsKernel> {};

INSTANTIATE_TEST_SUITE_P(Available, FastCodec, ::testing::ValuesIn(kernels::fast()),
                         [](const auto& info) { return kernels::nameOf(info.param); });

// aarch64 processors all have NEON, so a build with its kernels always
// reaches them; x86 builds ask the processor.
TEST(Dispatch, WidestKernelIsTheWidestTheBuildAndProcessorHave) {
#ifdef RUKOT_NEON_KERNELS
  EXPECT_TRUE(rsKernelAvailable(RsKernel::Neon));
  EXPECT_EQ(rsWidestKernel(), RsKernel::Neon);
#else
  EXPECT_FALSE(rsKernelAvailable(RsKernel::Neon));
  const RsKernel expected = rsKernelAvailable(RsKernel::Gfni512)   ? RsKernel::Gfni512
                            : rsKernelAvailable(RsKernel::Gfni256) ? RsKernel::Gfni256
                            : rsKernelAvailable(RsKernel::Avx512)  ? RsKernel::Avx512
                            : rsKernelAvailable(RsKernel::Avx2)    ? RsKernel::Avx2
                            : rsKernelAvailable(RsKernel::Ssse3)   ? RsKernel::Ssse3
                                                                   : RsKernel::Portable;
  EXPECT_EQ(rsWidestKernel(), expected);
#endif
}

// Where the arrays of one call lie: apart, or starting at the same address.
enum class Layout { Separate, CodewordOnMessage, CodewordOnBuffer, MessageOnBuffer, AllOnBuffer };
constexpr Layout kEncodeLayouts[] = {Layout::Separate, Layout::CodewordOnMessage, Layout::CodewordOnBuffer,
                                     Layout::MessageOnBuffer, Layout::AllOnBuffer};

struct EncodeRun {
  Bytes codeword;
  bool guardsIntact;
};

EncodeRun encodeIn(Layout layout, const Bytes& message, const Code& code, const RSEncodeContext_8u* encoder,
                   bool plain, RsKernel kernel) {
  const auto n = static_cast<std::size_t>(code.n);
  codec::Guarded buffer = codec::guarded(static_cast<std::size_t>(2 * code.n - code.k), 0xA5);
  codec::Guarded separateMessage = codec::guarded(message);
  codec::Guarded separateCodeword = codec::guarded(n, 0x3C);
  uint8_t* messageAt = separateMessage.data();
  uint8_t* codewordAt = separateCodeword.data();
  if (layout == Layout::CodewordOnMessage) {
    std::copy(message.begin(), message.end(), separateCodeword.data());
    messageAt = codewordAt;
  }
  if (layout == Layout::CodewordOnBuffer || layout == Layout::AllOnBuffer) codewordAt = buffer.data();
  if (layout == Layout::MessageOnBuffer || layout == Layout::AllOnBuffer) {
    std::copy(message.begin(), message.end(), buffer.data());
    messageAt = buffer.data();
  }
  if (plain) {
    plain::encode(messageAt, codewordAt, encoder, buffer.data());
  } else {
    const kernels::Forced forced(kernel);
    EXPECT_EQ(ruksRSEncode_8u(messageAt, codewordAt, encoder, buffer.data()), StatusOk);
  }
  return {Bytes(codewordAt, codewordAt + n),
          buffer.guardsIntact() && separateMessage.guardsIntact() && separateCodeword.guardsIntact()};
}

TEST_P(FastCodec, EncodesAsThePlainEncoderInEveryLayout) {
  const RsKernel kernel = GetParam();
  const uint32_t seed = 0x5EED01;
  std::mt19937 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (const FieldCase& fieldCase : kFields) {
    const auto field = makeField(fieldCase.polyBits, fieldCase.m);
    for (int32_t trial = 0; trial < 24; ++trial) {
      Code code = codec::randomCode(rng, field.get(), fieldCase);
      // The extremes of n - k: one parity symbol, and one message symbol.
      if (trial == 0) code.k = code.n - 1;
      if (trial == 1) code.k = 1;
      const auto encoder = codec::makeEncoder(field.get(), code.n, code.k, code.root);
      ASSERT_NE(encoder, nullptr);
      const Bytes message = codec::randomSymbols(rng, static_cast<std::size_t>(code.k), code.order());
      SCOPED_TRACE(codec::describe(code));
      const EncodeRun expected = encodeIn(Layout::Separate, message, code, encoder.get(), true, kernel);
      for (Layout layout : kEncodeLayouts) {
        const EncodeRun run = encodeIn(layout, message, code, encoder.get(), false, kernel);
        EXPECT_EQ(run.codeword, expected.codeword) << "layout " << static_cast<int>(layout);
        EXPECT_TRUE(run.guardsIntact);
      }
    }
  }
}

// A generator whose coefficients a caller has overwritten encodes as the
// plain encoder has it.
TEST_P(FastCodec, ChangedGeneratorEncodesAsThePlainEncoder) {
  const RsKernel kernel = GetParam();
  std::mt19937 rng(12);
  const auto field = makeField(0x13, 4);
  const Code code{field.get(), {4, 0x13}, 15, 9, 2};
  for (const auto& [index, value] :
       {std::pair{6, 0}, std::pair{6, 7}, std::pair{2, 0xF3}, std::pair{0, 0x10}}) {
    const auto encoder = codec::makeEncoder(field.get(), code.n, code.k, code.root);
    uint8_t* coeffs = reinterpret_cast<uint8_t*>(encoder.get()) + 40;
    coeffs[index] = static_cast<uint8_t>(value);
    const Bytes message = codec::randomSymbols(rng, 9, 16);
    EXPECT_EQ(encodeIn(Layout::Separate, message, code, encoder.get(), false, kernel).codeword,
              encodeIn(Layout::Separate, message, code, encoder.get(), true, kernel).codeword)
        << "coefficient " << index << " = " << value;
  }
}

enum class Algorithm { BerlekampMassey, Euclid };

struct DecodeRun {
  bool accepted;
  Bytes word;
  bool guardsIntact;
};

DecodeRun decodeIn(Algorithm algorithm, bool shared, const std::vector<int32_t>& erasures,
                   const Bytes& received, const RSDecodeContext_8u* context, bool plain, RsKernel kernel) {
  // The exported calls rebuild the roots from the record's first one.
  uint8_t roots[kRsMaxParity];
  const RSDecoder decoder = rsDecoderWithRoots(context, roots);
  const int32_t n = decoder.codeLength;
  // The larger of the two decoders' scratch sizes, as queried.
  const auto size = static_cast<std::size_t>(codec::eeBufferSize(context));
  codec::Guarded buffer = codec::guarded(size, 0x77);
  codec::Guarded separate = codec::guarded(received);
  uint8_t* word = separate.data();
  if (shared) {
    std::copy(received.begin(), received.end(), buffer.data());
    word = buffer.data();
  }
  const int32_t* list = erasures.empty() ? nullptr : erasures.data();
  const auto count = static_cast<int32_t>(erasures.size());
  bool accepted = false;
  const kernels::Forced forced(kernel);
  if (algorithm == Algorithm::BerlekampMassey) {
    accepted = plain ? plain::decodeBM(list, count, word, decoder, buffer.data())
                     : ruksRSDecodeBM_8u(list, count, word, context, buffer.data()) == StatusOk;
  } else {
    accepted = plain ? plain::decodeEE(list, count, word, decoder, buffer.data())
                     : ruksRSDecodeEE_8u(list, count, word, context, buffer.data()) == StatusOk;
  }
  return {accepted, Bytes(word, word + n), buffer.guardsIntact() && separate.guardsIntact()};
}

void expectSameDecoding(const std::vector<int32_t>& erasures, const Bytes& received,
                        const RSDecodeContext_8u* context, RsKernel kernel) {
  for (Algorithm algorithm : {Algorithm::BerlekampMassey, Algorithm::Euclid}) {
    const DecodeRun expected = decodeIn(algorithm, false, erasures, received, context, true, kernel);
    for (bool shared : {false, true}) {
      const DecodeRun run = decodeIn(algorithm, shared, erasures, received, context, false, kernel);
      SCOPED_TRACE(std::string(algorithm == Algorithm::Euclid ? "Euclid" : "Berlekamp-Massey") +
                   (shared ? ", codeword on the buffer" : ", separate codeword"));
      EXPECT_EQ(run.accepted, expected.accepted);
      EXPECT_EQ(run.word, expected.word);
      EXPECT_TRUE(run.guardsIntact);
    }
  }
}

// errorCount errors, then erasureCount erasures, at distinct random
// positions of sent, decoded by kernel and by the plain decoders alike.
void expectDamageDecodesAsPlain(std::mt19937& rng, const Bytes& sent, int32_t errorCount,
                                int32_t erasureCount, uint32_t order, const RSDecodeContext_8u* decoder,
                                RsKernel kernel) {
  const auto n = static_cast<int32_t>(sent.size());
  std::vector<int32_t> positions = codec::randomPositions(rng, n, errorCount + erasureCount);
  Bytes received = sent;
  codec::addErrors(rng, received, {positions.begin(), positions.begin() + errorCount}, order);
  const std::vector<int32_t> erasures(positions.begin() + errorCount, positions.end());
  codec::eraseSymbols(rng, received, erasures, order);
  SCOPED_TRACE(std::to_string(errorCount) + " errors, " + std::to_string(erasureCount) + " erasures");
  expectSameDecoding(erasures, received, decoder, kernel);
}

// Random codes of every field with damage from none to twice the capability:
// errors and erasures within it, beyond it, repeated positions and erased
// symbols that are right.
TEST_P(FastCodec, DecodesAsThePlainDecoders) {
  const RsKernel kernel = GetParam();
  const uint32_t seed = 0x5EED02;
  std::mt19937 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (const FieldCase& fieldCase : kFields) {
    const auto field = makeField(fieldCase.polyBits, fieldCase.m);
    for (int32_t trial = 0; trial < 30; ++trial) {
      Code code = codec::randomCode(rng, field.get(), fieldCase);
      if (trial == 0) code.k = code.n - 1;
      if (trial == 1) code.k = 1;
      const auto encoder = codec::makeEncoder(field.get(), code.n, code.k, code.root);
      const auto decoder = codec::makeDecoder(field.get(), code.n, code.k, code.root);
      ASSERT_NE(decoder, nullptr);
      const Bytes sent = codec::encode(
          encoder.get(), codec::randomSymbols(rng, static_cast<std::size_t>(code.k), code.order()), code.n);
      const int32_t parityCount = code.n - code.k;
      SCOPED_TRACE(codec::describe(code));
      for (int32_t round = 0; round < 8; ++round) {
        const int32_t erasureCount = std::uniform_int_distribution<int32_t>(0, parityCount)(rng);
        const int32_t reach = round < 4 ? (parityCount - erasureCount) / 2 : parityCount;
        const int32_t errorCount =
            std::min(code.n - erasureCount, std::uniform_int_distribution<int32_t>(0, reach)(rng));
        std::vector<int32_t> positions = codec::randomPositions(rng, code.n, errorCount + erasureCount);
        Bytes received = sent;
        codec::addErrors(rng, received, {positions.begin(), positions.begin() + errorCount}, code.order());
        std::vector<int32_t> erasures(positions.begin() + errorCount, positions.end());
        codec::eraseSymbols(rng, received, erasures, code.order());
        if (round == 6 && !erasures.empty()) erasures.back() = erasures.front();
        if (round == 7 && errorCount < code.n) erasures.push_back(positions.empty() ? 0 : positions[0]);
        if (static_cast<int32_t>(erasures.size()) > parityCount) erasures.pop_back();
        SCOPED_TRACE(std::to_string(errorCount) + " errors, " + std::to_string(erasures.size()) +
                     " erasures");
        expectSameDecoding(erasures, received, decoder.get(), kernel);
      }
    }
  }
}

// Every shape of the fields of up to 16 elements, whose parity and
// decoders take paths of their own: each parity count from 1 to n - 1,
// words of odd and even length, damage within and past the capability,
// lists that name an erasure twice or an error's position (a double root
// of the errata locator).
TEST_P(FastCodec, EveryShapeOfTheSmallFieldsCodesAsThePlainRoutines) {
  const RsKernel kernel = GetParam();
  const uint32_t seed = 0x5EED16;
  std::mt19937 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (const FieldCase& fieldCase : kFields) {
    if (fieldCase.m > 4) continue;
    const auto field = makeField(fieldCase.polyBits, fieldCase.m);
    const int32_t fullLength = (1 << fieldCase.m) - 1;
    for (int32_t n = 2; n <= fullLength; ++n) {
      for (int32_t k = 1; k < n; ++k) {
        const Code code{field.get(), fieldCase, n, k, static_cast<uint8_t>(1 + rng() % fullLength)};
        const auto encoder = codec::makeEncoder(field.get(), n, k, code.root);
        const auto decoder = codec::makeDecoder(field.get(), n, k, code.root);
        ASSERT_NE(decoder, nullptr);
        SCOPED_TRACE(codec::describe(code));
        const Bytes message = codec::randomSymbols(rng, static_cast<std::size_t>(k), code.order());
        EXPECT_EQ(encodeIn(Layout::Separate, message, code, encoder.get(), false, kernel).codeword,
                  encodeIn(Layout::Separate, message, code, encoder.get(), true, kernel).codeword);
        const Bytes sent = codec::encode(encoder.get(), message, n);
        for (int32_t round = 0; round < 6; ++round) {
          const int32_t erasureCount = std::uniform_int_distribution<int32_t>(0, n - k)(rng);
          const int32_t reach = round < 2 || round >= 4 ? (n - k - erasureCount) / 2 : n - k;
          const int32_t errorCount =
              std::min(n - erasureCount, std::uniform_int_distribution<int32_t>(0, reach)(rng));
          std::vector<int32_t> positions = codec::randomPositions(rng, n, errorCount + erasureCount);
          Bytes received = sent;
          codec::addErrors(rng, received, {positions.begin(), positions.begin() + errorCount}, code.order());
          std::vector<int32_t> erasures(positions.begin() + errorCount, positions.end());
          codec::eraseSymbols(rng, received, erasures, code.order());
          if (round == 4 && !erasures.empty()) erasures.back() = erasures.front();
          if (round == 5 && errorCount > 0 && erasureCount < n - k) erasures.push_back(positions[0]);
          expectSameDecoding(erasures, received, decoder.get(), kernel);
        }
      }
    }
  }
}

// ---- Codes and damage recipes ---------------------------------------------

// A code of the table below.
struct CodeShape {
  uint32_t polyBits;
  int32_t m;
  int32_t n;
  int32_t k;
  int32_t root;
};

// One damaged word: errors at distinct random positions, then erasures at
// further ones, their symbols changed unless erasedChanged is false. With
// inParity the positions lie among the parity symbols; repeatErasure names
// the first erasure twice, a double root of the errata locator. Errors
// beyond the word's length are dropped.
struct Damage {
  int32_t errors;
  int32_t erasures;
  bool erasedChanged = true;
  bool inParity = false;
  bool repeatErasure = false;
};

std::string describe(const Damage& d) {
  return std::to_string(d.errors) + " errors, " + std::to_string(d.erasures) + " erasures" +
         (d.erasedChanged ? "" : " of right symbols") + (d.inParity ? ", in the parity" : "") +
         (d.repeatErasure ? ", one repeated" : "");
}

// A received word damaged so, and its erasure list.
Bytes damaged(std::mt19937& rng, const Bytes& sent, int32_t n, int32_t k, uint32_t order, const Damage& d,
              std::vector<int32_t>& erasures) {
  const int32_t region = d.inParity ? n - k : n;
  const int32_t count = std::min(region, d.errors + d.erasures);
  std::vector<int32_t> positions = codec::randomPositions(rng, region, count);
  if (d.inParity) {
    for (int32_t& p : positions) p += k;
  }
  const int32_t errors = count - d.erasures;
  Bytes received = sent;
  codec::addErrors(rng, received, {positions.begin(), positions.begin() + errors}, order);
  erasures.assign(positions.begin() + errors, positions.end());
  if (d.erasedChanged) codec::eraseSymbols(rng, received, erasures, order);
  if (d.repeatErasure && erasures.size() >= 2) erasures.back() = erasures.front();
  return received;
}

// A family of codes, each taking every damage its recipe lists, trials
// times with fresh positions and values.
struct DamageRecipe {
  const char* what;
  uint32_t seed;
  std::vector<CodeShape> codes;
  std::vector<Damage> (*damages)(int32_t n, int32_t k);
  int32_t trials;
};

// The full-length code of the benchmark at and past its capability.
std::vector<Damage> largeCodeDamages(int32_t, int32_t) {
  return {{0, 0}, {16, 0}, {0, 32}, {8, 16}, {17, 0}, {9, 16}, {1, 0}, {40, 0}};
}

// Codes with many parity symbols reach locators of several blocks of terms
// in the vector root search and polynomials of several vectors: erasures
// of right symbols, none or a third of the parity, with errors to the
// capability and to the parity count.
std::vector<Damage> manyParityDamages(int32_t n, int32_t k) {
  std::vector<Damage> damages;
  const int32_t parityCount = n - k;
  for (int32_t trial = 0; trial < 6; ++trial) {
    const int32_t erasureCount = trial % 2 == 0 ? 0 : parityCount / 3;
    const int32_t errorCount = trial < 4 ? (parityCount - erasureCount) / 2 : parityCount;
    damages.push_back({errorCount, erasureCount, false});
  }
  return damages;
}

// The benchmark's scenarios, and past them: t errors, 2t erasures, t/2
// errors with t erasures, then one more error. Large errata locators take
// the root search over several blocks of terms.
std::vector<Damage> benchmarkDamages(int32_t n, int32_t k) {
  const int32_t t = (n - k) / 2;
  return {{t, 0}, {0, 2 * t}, {t / 2, t}, {t + 1, 0}, {t / 2 + 1, t}};
}

// Around where a word's syndromes come from its remainder by the
// generator: a clean word, damage confined to the parity symbols or
// anywhere, within and one past the capability.
std::vector<Damage> remainderPathDamages(int32_t n, int32_t k) {
  const int32_t t = (n - k) / 2;
  std::vector<Damage> damages = {{0, 0}};
  for (int32_t errors : {1, t, t + 1}) {
    damages.push_back({errors, 0, true, true});
    damages.push_back({errors, 0});
  }
  return damages;
}

// Every split of the capability between errors and erasures, so that the
// errata locator takes every degree from 1 to n - k and the error locator
// every degree up to (n - k) / 2, one symbol past the capability as well;
// then errors alone.
std::vector<Damage> everyLocatorDegreeDamages(int32_t n, int32_t k) {
  std::vector<Damage> damages;
  const int32_t parityCount = n - k;
  for (int32_t erasureCount = 0; erasureCount <= parityCount; ++erasureCount) {
    for (int32_t beyond : {0, 1}) {
      damages.push_back(
          {std::min(n - erasureCount, (parityCount - erasureCount) / 2 + beyond), erasureCount});
    }
  }
  for (int32_t errorCount = 1; errorCount <= parityCount / 2; ++errorCount)
    damages.push_back({errorCount, 0});
  return damages;
}

// Every split of up to 17 errata between errors and erasures, within the
// capability and one error past it: the error values of at most 16 errata
// take a path of their own, whose evaluator and locator reach degree 16.
// A repeated erasure gives the locator a double root.
std::vector<Damage> fewErrataDamages(int32_t n, int32_t k) {
  std::vector<Damage> damages;
  const int32_t parityCount = n - k;
  for (int32_t count = 1; count <= 17; ++count) {
    for (int32_t errorCount = 0; errorCount <= count; ++errorCount) {
      const int32_t erasureCount = count - errorCount;
      if (2 * errorCount + erasureCount > parityCount + 2 || erasureCount > parityCount) continue;
      for (bool repeated : {false, true})
        damages.push_back({errorCount, erasureCount, true, false, repeated});
    }
  }
  return damages;
}

const DamageRecipe kDamageRecipes[] = {
    {"the large code", 0x5EED03, {{0x11D, 8, 255, 223, 2}}, largeCodeDamages, 6},
    {"many parity symbols",
     0x5EED04,
     {{0x11D, 8, 255, 1, 3}, {0x11D, 8, 255, 55, 3}, {0x11D, 8, 200, 100, 3}, {0x11D, 8, 100, 30, 3}},
     manyParityDamages,
     1},
    {"the benchmark's scenarios",
     0x5EED06,
     {{0x11D, 8, 255, 251, 2},
      {0x11D, 8, 255, 191, 2},
      {0x11D, 8, 255, 127, 2},
      {0x11D, 8, 204, 188, 2},
      {0x11D, 8, 64, 32, 2}},
     benchmarkDamages,
     3},
    {"words around the remainder path",
     0x5EED07,
     {{0x11D, 8, 31, 15, 2},
      {0x11D, 8, 32, 16, 2},
      {0x11D, 8, 32, 15, 2},
      {0x11D, 8, 33, 17, 2},
      {0x11D, 8, 64, 31, 2},
      {0x11D, 8, 64, 33, 2},
      {0x11D, 8, 200, 191, 2}},
     remainderPathDamages,
     1},
    {"every locator degree",
     0x5EED06,
     {{0x11D, 8, 255, 191, 2}, {0x13, 4, 15, 7, 2}},
     everyLocatorDegreeDamages,
     1},
    {"every split of few errata",
     0x5EED17,
     {{0x11D, 8, 255, 223, 2}, {0x11D, 8, 64, 32, 2}, {0x11D, 8, 255, 239, 2}, {0x11D, 8, 40, 4, 2}},
     fewErrataDamages,
     1},
};

// Every code of every recipe, with each of its damages, decodes on the
// kernel as on the plain decoders.
TEST_P(FastCodec, DamagedWordsOfEveryRecipeDecodeAsThePlainDecoders) {
  const RsKernel kernel = GetParam();
  for (const DamageRecipe& recipe : kDamageRecipes) {
    SCOPED_TRACE(recipe.what);
    std::mt19937 rng(recipe.seed);
    for (const CodeShape& shape : recipe.codes) {
      const auto field = makeField(shape.polyBits, shape.m);
      const uint32_t order = 1u << shape.m;
      const auto encoder = codec::makeEncoder(field.get(), shape.n, shape.k, shape.root);
      const auto decoder = codec::makeDecoder(field.get(), shape.n, shape.k, shape.root);
      ASSERT_NE(decoder, nullptr);
      const Bytes sent = codec::encode(
          encoder.get(), codec::randomSymbols(rng, static_cast<std::size_t>(shape.k), order), shape.n);
      for (const Damage& damage : recipe.damages(shape.n, shape.k)) {
        for (int32_t trial = 0; trial < recipe.trials; ++trial) {
          std::vector<int32_t> erasures;
          const Bytes received = damaged(rng, sent, shape.n, shape.k, order, damage, erasures);
          SCOPED_TRACE("n = " + std::to_string(shape.n) + ", k = " + std::to_string(shape.k) + ", " +
                       describe(damage));
          expectSameDecoding(erasures, received, decoder.get(), kernel);
        }
      }
    }
  }
}

// A root table a caller has overwritten decodes as the plain decoders have
// it: from its first root, the later ones never read.
// Codes with 1 to 4 parity symbols, whose locators take their roots in
// closed form, whose errata take their values term by term and whose
// parity comes from the values at the roots: every field, any first root,
// damage within and beyond the capability.
TEST_P(FastCodec, CodesWithFewParitySymbolsCodeAsThePlainCodec) {
  const RsKernel kernel = GetParam();
  const uint32_t seed = 0x5EED0F;
  std::mt19937 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (const FieldCase& fieldCase : kFields) {
    const auto field = makeField(fieldCase.polyBits, fieldCase.m);
    const auto order = static_cast<int32_t>(1u << fieldCase.m);
    for (int32_t parityCount = 1; parityCount <= std::min(4, order - 3); ++parityCount) {
      for (int32_t trial = 0; trial < 6; ++trial) {
        const int32_t n = trial % 2 == 0
                              ? order - 1
                              : std::uniform_int_distribution<int32_t>(parityCount + 1, order - 1)(rng);
        const int32_t k = n - parityCount;
        const auto root = std::uniform_int_distribution<int32_t>(1, order - 1)(rng);
        const auto encoder = codec::makeEncoder(field.get(), n, k, root);
        const auto decoder = codec::makeDecoder(field.get(), n, k, root);
        const Code code{field.get(), fieldCase, n, k, static_cast<uint8_t>(root)};
        SCOPED_TRACE(codec::describe(code));
        const Bytes message =
            codec::randomSymbols(rng, static_cast<std::size_t>(k), static_cast<uint32_t>(order));
        const EncodeRun expected = encodeIn(Layout::Separate, message, code, encoder.get(), true, kernel);
        EXPECT_EQ(encodeIn(Layout::Separate, message, code, encoder.get(), false, kernel).codeword,
                  expected.codeword);
        for (int32_t erasureCount = 0; erasureCount <= parityCount; ++erasureCount) {
          for (int32_t beyond : {0, 1, 2}) {
            const int32_t errorCount = std::min(n - erasureCount, (parityCount - erasureCount) / 2 + beyond);
            expectDamageDecodesAsPlain(rng, expected.codeword, errorCount, erasureCount,
                                       static_cast<uint32_t>(order), decoder.get(), kernel);
          }
        }
      }
    }
  }
}

// Every parity count up to half a full word, where a decoder may take the
// syndromes from the word's remainder by the generator it builds, odd
// counts and even: a clean word, errors to the capability and one beyond,
// and a few or many erasures with errors, on two fields.
TEST_P(FastCodec, EveryParityCountOfAFullWordDecodesAsThePlainDecoders) {
  const RsKernel kernel = GetParam();
  const uint32_t seed = 0x5EED10;
  std::mt19937 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (const FieldCase& fieldCase : {FieldCase{8, 0x11D}, FieldCase{7, 0x89}}) {
    const auto field = makeField(fieldCase.polyBits, fieldCase.m);
    const auto order = 1u << fieldCase.m;
    const auto n = static_cast<int32_t>(order) - 1;
    for (int32_t parityCount = 1; parityCount <= n / 2; ++parityCount) {
      const auto root = static_cast<int32_t>(1 + rng() % (order - 1));
      const auto encoder = codec::makeEncoder(field.get(), n, n - parityCount, root);
      const auto decoder = codec::makeDecoder(field.get(), n, n - parityCount, root);
      SCOPED_TRACE("m = " + std::to_string(fieldCase.m) + ", n - k = " + std::to_string(parityCount) +
                   ", first root " + std::to_string(root));
      const Bytes sent = codec::encode(
          encoder.get(), codec::randomSymbols(rng, static_cast<std::size_t>(n - parityCount), order), n);
      const int32_t t = parityCount / 2;
      for (const auto& [errorCount, erasureCount] : {std::pair{0, 0},
                                                     {t, 0},
                                                     {t + 1, 0},
                                                     {(parityCount - 3) / 2, 3},
                                                     {t / 2, parityCount - 2 * (t / 2)}}) {
        if (errorCount < 0 || erasureCount > parityCount) continue;
        expectDamageDecodesAsPlain(rng, sent, errorCount, erasureCount, order, decoder.get(), kernel);
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

TEST_P(FastCodec, ChangedRootsDecodeAsThePlainDecoders) {
  const RsKernel kernel = GetParam();
  std::mt19937 rng(0x5EED05);
  const auto field = makeField(0x25, 5);
  const auto encoder = codec::makeEncoder(field.get(), 31, 23, 2);
  const Bytes sent = codec::encode(encoder.get(), codec::randomSymbols(rng, 23, 32), 31);
  for (const auto& [index, value] : {std::pair{3, 0}, std::pair{5, 9}, std::pair{0, 0x1F}, std::pair{0, 7}}) {
    const auto decoder = codec::makeDecoder(field.get(), 31, 23, 2);
    reinterpret_cast<uint8_t*>(decoder.get())[20 + index] = static_cast<uint8_t>(value);
    for (int32_t errors : {0, 2, 4}) {
      Bytes received = sent;
      codec::addErrors(rng, received, codec::randomPositions(rng, 31, errors), 32);
      SCOPED_TRACE("root " + std::to_string(index) + " = " + std::to_string(value));
      expectSameDecoding({}, received, decoder.get(), kernel);
    }
  }
}

// Field tables a caller changed after the decoder was made: the exponent
// run at the roots, a logarithm on it (also the last root's, whose product
// is never taken), alpha's logarithm, the entry past the cycle, a zero and,
// in GF(32), a byte with bits above the element. The roots stay the chain
// of products by alpha, flagged as the run only where they are it, and
// every kernel decodes within its memory. The roots start
// near the cycle's end, so that their run goes round it.
TEST_P(FastCodec, ChangedFieldTablesKeepTheRootsAProductChain) {
  const RsKernel kernel = GetParam();
  std::mt19937 rng(0x5EED06);
  // The entry changed: none, the exponent of root i, the logarithm of root
  // i, alpha's logarithm, the exponent entry past the cycle, or root i made
  // 0 with 0's logarithm entry its exponent.
  enum class Entry { None, RootExp, RootLog, AlphaLog, PastCycle, ZeroWithLog };
  struct Change {
    Entry entry;
    int32_t root;
    uint8_t value;
  };
  struct CodeCase {
    uint32_t polyBits;
    int32_t m;
    int32_t n, k;
  };
  for (const CodeCase& c : {CodeCase{0x25, 5, 31, 23}, CodeCase{0x11D, 8, 255, 223}}) {
    const int32_t parity = c.n - c.k;
    const auto mask = static_cast<int32_t>((1u << c.m) - 1);
    const int32_t firstExponent = mask - 3;
    const auto wide = static_cast<uint8_t>(c.m < 8 ? 0x24 : 0x04);
    const std::vector<Change> changes = {{Entry::RootExp, 1, 0x03},          {Entry::RootExp, 5, 0},
                                         {Entry::RootExp, 4, wide},          {Entry::RootLog, 2, 0x07},
                                         {Entry::RootLog, parity - 1, 0x01}, {Entry::AlphaLog, 0, 0x02},
                                         {Entry::PastCycle, 0, 0x05},        {Entry::None, 0, 0},
                                         {Entry::ZeroWithLog, 6, 0},         {Entry::ZeroWithLog, 2, 0}};
    for (const Change& change : changes) {
      const auto field = makeField(c.polyBits, c.m);
      auto* exp = const_cast<uint8_t*>(gfExpTable(field.get()));
      auto* log = const_cast<uint8_t*>(gfLogTable(field.get()));
      const int32_t root = exp[firstExponent];
      const auto encoder = codec::makeEncoder(field.get(), c.n, c.k, root);
      const auto decoder = codec::makeDecoder(field.get(), c.n, c.k, root);
      const Bytes sent = codec::encode(encoder.get(), codec::randomSymbols(rng, c.k, 1u << c.m), c.n);
      const int32_t rootExponent = (firstExponent + change.root) % mask;
      switch (change.entry) {
        case Entry::None:
          break;
        case Entry::RootExp:
          exp[rootExponent] = change.value;
          break;
        case Entry::RootLog:
          log[exp[rootExponent]] = change.value;
          break;
        case Entry::AlphaLog:
          log[field->alpha] = change.value;
          break;
        case Entry::PastCycle:
          exp[mask] = change.value;
          break;
        case Entry::ZeroWithLog:
          exp[rootExponent] = 0;
          log[0] = static_cast<uint8_t>(rootExponent);
          break;
      }
      const std::string what = "m " + std::to_string(c.m) + ", change " +
                               std::to_string(static_cast<int>(change.entry)) + " at root " +
                               std::to_string(change.root);
      uint8_t roots[kRsMaxParity];
      const RSDecoder view = rsDecoderWithRoots(decoder.get(), roots);
      uint8_t chain = static_cast<uint8_t>(root);
      bool isRun = true;
      for (int32_t i = 0; i < parity; ++i) {
        SCOPED_TRACE(what + ", root " + std::to_string(i));
        EXPECT_EQ(roots[i], chain);
        isRun = isRun && chain == exp[(firstExponent + i) % mask];
        chain = gfMul(field.get(), chain, field->alpha);
      }
      // Intact tables take the run without a chain of products.
      EXPECT_TRUE(change.entry != Entry::None || view.rootsAreRun);
      if (view.rootsAreRun) {
        EXPECT_TRUE(isRun) << what;
      }
      // The kernels read the tables otherwise than the plain routines, so
      // only that they keep to their memory is asked of them here.
      SCOPED_TRACE(what);
      for (Algorithm algorithm : {Algorithm::BerlekampMassey, Algorithm::Euclid}) {
        for (int32_t errors : {0, 3}) {
          Bytes received = sent;
          codec::addErrors(rng, received, codec::randomPositions(rng, c.n, errors), 1u << c.m);
          EXPECT_TRUE(decodeIn(algorithm, false, {}, received, decoder.get(), false, kernel).guardsIntact);
        }
      }
    }
  }
}

// Exponents a caller zeroed in a small field's tables: the long divisions'
// digits then cancel nothing, and only cutting each remainder below its
// divisor's degree ends the Euclidean iteration. Random words, most beyond
// the capability, through both decoders: every call returns within its
// memory.
TEST_P(FastCodec, ZeroedExponentsLeaveEveryDecodeFinite) {
  const RsKernel kernel = GetParam();
  std::mt19937 rng(0x5EED07);
  const auto field = makeField(0x13, 4);
  const auto decoder = codec::makeDecoder(field.get(), 8, 3, 8);
  auto* exp = const_cast<uint8_t*>(gfExpTable(field.get()));
  for (int32_t i = 8; i < 12; ++i) exp[i] = 0;
  for (int32_t trial = 0; trial < 300; ++trial) {
    const Bytes received = codec::randomSymbols(rng, 8, 16);
    for (Algorithm algorithm : {Algorithm::BerlekampMassey, Algorithm::Euclid}) {
      EXPECT_TRUE(decodeIn(algorithm, false, {}, received, decoder.get(), false, kernel).guardsIntact);
    }
  }
}

}  // namespace

namespace {

// Unforced, codes too small for the vector set-up take the portable kernel
// and the others the widest; so do short messages with few parity symbols,
// while long ones take their parity from the vector syndromes. Codes of
// fields of at most 16 elements take the small-field decoders of NEON, or
// of SSSE3 where the processor has it. Forcing still reaches every kernel.
TEST(KernelChoice, SmallCodesTakeThePortableKernelUnlessForced) {
  const auto small = makeField(0x13, 4);
  const auto wide = makeField(0x11D, 8);
  const auto smallDecoder = codec::makeDecoder(small.get(), 15, 11, 2);
  const auto shortDecoder = codec::makeDecoder(wide.get(), 30, 22, 2);
  const auto wideDecoder = codec::makeDecoder(wide.get(), 255, 223, 2);
  const auto fewParity = codec::makeEncoder(wide.get(), 30, 22, 2);
  const auto fewParityLong = codec::makeEncoder(wide.get(), 255, 251, 2);
  const auto manyParity = codec::makeEncoder(wide.get(), 255, 223, 2);
  const RsKernel smallFieldKernel = rsKernelAvailable(RsKernel::Neon)    ? RsKernel::Neon
                                    : rsKernelAvailable(RsKernel::Ssse3) ? RsKernel::Ssse3
                                                                         : RsKernel::Portable;
  EXPECT_EQ(rsDecoderKernel(rsDecoderOf(smallDecoder.get())), smallFieldKernel);
  EXPECT_EQ(rsDecoderKernel(rsDecoderOf(shortDecoder.get())), RsKernel::Portable);
  EXPECT_EQ(rsDecoderKernel(rsDecoderOf(wideDecoder.get())), rsWidestKernel());
  EXPECT_EQ(rsEncoderKernel(fewParity.get()), RsKernel::Portable);
  EXPECT_EQ(rsEncoderKernel(fewParityLong.get()), rsWidestKernel());
  EXPECT_EQ(rsEncoderKernel(manyParity.get()), rsWidestKernel());
  for (RsKernel kernel : kernels::available()) {
    const kernels::Forced forced(kernel);
    EXPECT_EQ(rsDecoderKernel(rsDecoderOf(smallDecoder.get())), kernel) << kernels::nameOf(kernel);
    EXPECT_EQ(rsEncoderKernel(fewParity.get()), kernel) << kernels::nameOf(kernel);
  }
}

}  // namespace
