// Every kernel this machine runs against a plain reference: the parity
// register symbol by symbol, with the field's arithmetic done bit-serially,
// independent of the library's tables.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "rs/codec_support.hpp"
#include "rs/dispatch.hpp"
#include "rs/kernels/kernels.hpp"
#include "rs/kernels/portable/portable.hpp"
#include "support/kernels.hpp"

namespace {

using codec::Bytes;
using codec::FieldCase;
using codec::kFields;

struct Field {
  FieldCase fieldCase;
  Owned<GFContext_8u> context;

  uint32_t order() const { return uint32_t{1} << fieldCase.m; }
  uint8_t mul(uint8_t a, uint8_t b) const {
    return static_cast<uint8_t>(gf2ref::elementMul(a, b, fieldCase.polyBits, fieldCase.m));
  }
};

Field fieldOf(FieldCase fieldCase) { return {fieldCase, makeField(fieldCase.polyBits, fieldCase.m)}; }

// M(x) x^G mod g one symbol at a time, register highest coefficient first;
// generator holds g's low coefficients, lowest first.
Bytes referenceParity(const Field& field, const Bytes& symbols, const Bytes& generator) {
  const std::size_t g = generator.size();
  Bytes reg(g, 0);
  for (uint8_t symbol : symbols) {
    const uint8_t feedback = static_cast<uint8_t>(symbol ^ reg[0]);
    for (std::size_t u = 0; u + 1 < g; ++u) {
      reg[u] = static_cast<uint8_t>(reg[u + 1] ^ field.mul(feedback, generator[g - 1 - u]));
    }
    reg[g - 1] = field.mul(feedback, generator[0]);
  }
  return reg;
}

class FastKernels : public ::testing::TestWithParam<RsKernel> {};

INSTANTIATE_TEST_SUITE_P(Available, FastKernels, ::testing::ValuesIn(kernels::fast()),
                         [](const auto& info) { return kernels::nameOf(info.param); });

TEST(FastKernelChoice, PortableAlwaysRunsAndTheWidestIsAvailable) {
  EXPECT_TRUE(rsKernelAvailable(RsKernel::Portable));
  EXPECT_TRUE(rsKernelAvailable(rsWidestKernel()));
}

// Random generators of every size on every field, messages of every length
// class, read from every alignment; the parity is written to exactly its G
// bytes.
TEST_P(FastKernels, ParityMatchesTheRegisterSymbolBySymbol) {
  const RsKernel kernel = GetParam();
  const uint32_t seed = 0x9A417;
  std::mt19937 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (const FieldCase& fieldCase : kFields) {
    const Field field = fieldOf(fieldCase);
    ASSERT_NE(field.context, nullptr);
    for (int32_t trial = 0; trial < 60; ++trial) {
      const int32_t g = trial < 12 ? trial + 1 : std::uniform_int_distribution<int32_t>(1, kRsMaxParity)(rng);
      const int32_t length = trial % 5 == 0 ? trial % 9 : std::uniform_int_distribution<int32_t>(0, 255)(rng);
      const Bytes generator = codec::randomSymbols(rng, static_cast<std::size_t>(g), field.order());
      const Bytes message = codec::randomSymbols(rng, static_cast<std::size_t>(length), field.order());
      const std::size_t offset = rng() % 32;
      Bytes input(offset + message.size());
      std::copy(message.begin(), message.end(), input.begin() + static_cast<std::ptrdiff_t>(offset));
      codec::Guarded parity = codec::guarded(static_cast<std::size_t>(g), 0xEE);
      rsParityOf(input.data() + offset, length, generator.data(), g, field.context.get(), parity.data(),
                 kernel);
      SCOPED_TRACE("m = " + std::to_string(fieldCase.m) + ", poly " + std::to_string(fieldCase.polyBits) +
                   ", G = " + std::to_string(g) + ", length " + std::to_string(length));
      EXPECT_EQ(parity.contents(), referenceParity(field, message, generator));
      EXPECT_TRUE(parity.guardsIntact());
    }
  }
}

// g = (x + r)(x + r alpha) ... (x + r alpha^(G-1)), lowest coefficient
// first and without its leading 1, bit-serially.
Bytes reedSolomonGenerator(const Field& field, uint8_t root, int32_t g) {
  Bytes product = {1};
  uint8_t r = root;
  for (int32_t i = 0; i < g; ++i) {
    Bytes next(product.size() + 1, 0);
    for (std::size_t j = 0; j < product.size(); ++j) {
      next[j + 1] ^= product[j];
      next[j] ^= field.mul(product[j], r);
    }
    product = next;
    r = field.mul(r, static_cast<uint8_t>(field.context->alpha));
  }
  product.pop_back();
  return product;
}

// Reed-Solomon generators of 1 to 6 parity symbols, any first root, on
// every field: long messages with up to 4 take their parity from the values
// at the roots, which must be the register's. The same generator with one
// coefficient changed is no longer a product over such roots and must still
// give its own register's parity.
TEST_P(FastKernels, ParityOfFewRootsMatchesTheRegister) {
  const RsKernel kernel = GetParam();
  const uint32_t seed = 0xFE77;
  std::mt19937 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (const FieldCase& fieldCase : kFields) {
    const Field field = fieldOf(fieldCase);
    const auto order = static_cast<int32_t>(field.order());
    for (int32_t trial = 0; trial < 40; ++trial) {
      const int32_t g = std::min(1 + trial % 6, order - 2);
      const auto root = static_cast<uint8_t>(std::uniform_int_distribution<int32_t>(1, order - 1)(rng));
      const int32_t length =
          trial % 4 == 0 ? trial % 40 : std::uniform_int_distribution<int32_t>(24, 255 - g)(rng);
      Bytes generator = reedSolomonGenerator(field, root, g);
      if (trial % 5 == 4)
        generator[rng() % generator.size()] ^= static_cast<uint8_t>(1 + rng() % (order - 1));
      const Bytes message = codec::randomSymbols(rng, static_cast<std::size_t>(length), field.order());
      codec::Guarded parity = codec::guarded(static_cast<std::size_t>(g), 0xEE);
      rsParityOf(message.data(), length, generator.data(), g, field.context.get(), parity.data(), kernel);
      SCOPED_TRACE("m = " + std::to_string(fieldCase.m) + ", root " + std::to_string(root) +
                   ", G = " + std::to_string(g) + ", length " + std::to_string(length));
      EXPECT_EQ(parity.contents(), referenceParity(field, message, generator));
      EXPECT_TRUE(parity.guardsIntact());
    }
  }
}

// The few-parity encoders take the parity from the values at the roots
// only where rsGeneratorRoots recognises the generator; a check that
// refused every generator would leave every parity right and every call
// on the slow register. It must find the roots r alpha^i of each built
// generator, on every field and every first root, and refuse the generator
// with any one coefficient changed (from two parity symbols on: with one,
// x + r' is itself the generator of the root r').
TEST(ParityByValues, GeneratorRootsFoundForBuiltGeneratorsAlone) {
  std::mt19937 rng(0x600D);
  for (const FieldCase& fieldCase : kFields) {
    const Field field = fieldOf(fieldCase);
    const auto order = static_cast<int32_t>(field.order());
    const auto alpha = static_cast<uint8_t>(field.context->alpha);
    for (int32_t g = 1; g <= kRsParityByValuesUpTo && g < order - 1; ++g) {
      for (int32_t r = 1; r<order; r += order> 16 ? 37 : 1) {
        const auto root = static_cast<uint8_t>(r);
        Bytes generator = reedSolomonGenerator(field, root, g);
        SCOPED_TRACE("m = " + std::to_string(fieldCase.m) + ", root " + std::to_string(r) +
                     ", G = " + std::to_string(g));
        uint8_t roots[kRsParityByValuesUpTo] = {};
        ASSERT_TRUE(rsGeneratorRoots(generator.data(), g, field.context.get(), roots));
        uint8_t expected = root;
        for (int32_t i = 0; i < g; ++i, expected = field.mul(expected, alpha)) EXPECT_EQ(roots[i], expected);
        if (g == 1) continue;
        const std::size_t changed = rng() % generator.size();
        generator[changed] ^= static_cast<uint8_t>(1 + rng() % (order - 1));
        EXPECT_FALSE(rsGeneratorRoots(generator.data(), g, field.context.get(), roots))
            << "coefficient " << changed;
      }
    }
  }
}

// The codeword layout at its extremes: the longest message with one parity
// symbol and the shortest with the most.
TEST_P(FastKernels, ParityAtTheLargestShapes) {
  const RsKernel kernel = GetParam();
  std::mt19937 rng(77);
  const Field field = fieldOf({8, 0x11D});
  for (const auto& [length, g] :
       {std::pair{254, 1}, std::pair{1, 254}, std::pair{223, 32}, std::pair{32, 32}}) {
    const Bytes generator = codec::randomSymbols(rng, static_cast<std::size_t>(g), 256);
    const Bytes message = codec::randomSymbols(rng, static_cast<std::size_t>(length), 256);
    Bytes parity(static_cast<std::size_t>(g));
    rsParityOf(message.data(), length, generator.data(), g, field.context.get(), parity.data(), kernel);
    EXPECT_EQ(parity, referenceParity(field, message, generator)) << "length " << length << ", G " << g;
  }
}

// The step changes with the message length and the table size with the
// vectors a register takes: lengths on each side of every step's boundary,
// for parity counts that fill whole vectors of either width and that spill
// one symbol into another.
TEST_P(FastKernels, ParityAcrossStepAndWidthBoundaries) {
  const RsKernel kernel = GetParam();
  const uint32_t seed = 0x57E9;
  std::mt19937 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  const Field field = fieldOf({8, 0x11D});
  for (int32_t g : {1, 8, 9, 16, 17, 31, 32, 33, 64, 65, 128, 129, 254}) {
    for (int32_t length : {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 200}) {
      if (length + g > 255) continue;
      const Bytes generator = codec::randomSymbols(rng, static_cast<std::size_t>(g), 256);
      const Bytes message = codec::randomSymbols(rng, static_cast<std::size_t>(length), 256);
      codec::Guarded parity = codec::guarded(static_cast<std::size_t>(g), 0xEE);
      rsParityOf(message.data(), length, generator.data(), g, field.context.get(), parity.data(), kernel);
      EXPECT_EQ(parity.contents(), referenceParity(field, message, generator))
          << "G " << g << ", length " << length;
      EXPECT_TRUE(parity.guardsIntact());
    }
  }
}

// Codes of few parity symbols step blocks of several registers' worth of
// symbols, a length that is not a power of two for most of them: every
// message length, so that the first, padded block takes each size and the
// last whole block ends at every place.
TEST_P(FastKernels, ParityOfFewSymbolsAtEveryLength) {
  const RsKernel kernel = GetParam();
  const uint32_t seed = 0xB10C5;
  std::mt19937 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (uint32_t polyBits : {0x11Du, 0x187u}) {
    const Field field = fieldOf({8, polyBits});
    for (int32_t g = 3; g <= 9; ++g) {
      const Bytes generator = codec::randomSymbols(rng, static_cast<std::size_t>(g), 256);
      for (int32_t length = 1; length + g <= 255; ++length) {
        const Bytes message = codec::randomSymbols(rng, static_cast<std::size_t>(length), 256);
        codec::Guarded parity = codec::guarded(static_cast<std::size_t>(g), 0xEE);
        rsParityOf(message.data(), length, generator.data(), g, field.context.get(), parity.data(), kernel);
        ASSERT_EQ(parity.contents(), referenceParity(field, message, generator))
            << "poly " << polyBits << ", G " << g << ", length " << length;
        ASSERT_TRUE(parity.guardsIntact());
      }
    }
  }
}

// Bytes that are not elements of a small field give no defined parity, but
// every table read stays inside the tables: the sanitizer build checks it.
TEST_P(FastKernels, ParityOfNonElementsStaysInBounds) {
  const RsKernel kernel = GetParam();
  const Field field = fieldOf({3, 0xB});
  Bytes hostile(255);
  for (std::size_t i = 0; i < hostile.size(); ++i) hostile[i] = static_cast<uint8_t>(255 - i);
  codec::Guarded parity = codec::guarded(40, 0);
  rsParityOf(hostile.data(), 255, hostile.data(), 40, field.context.get(), parity.data(), kernel);
  EXPECT_TRUE(parity.guardsIntact());
  // A generator as built, whose parity comes from the values at its roots.
  const Bytes generator = reedSolomonGenerator(field, 3, 4);
  codec::Guarded fewParity = codec::guarded(4, 0);
  rsParityOf(hostile.data(), 255, generator.data(), 4, field.context.get(), fewParity.data(), kernel);
  EXPECT_TRUE(fewParity.guardsIntact());
}

}  // namespace
