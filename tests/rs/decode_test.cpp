// Both decoders through their exported entries: round trips, words beyond
// the code's capability, memory layouts, erasure rules and entry checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "rs/codec_support.hpp"
#include "support/canary.hpp"
#include "support/kernels.hpp"

namespace {

using codec::Bytes;
using Positions = std::vector<int32_t>;

// Tests add different offsets to this seed, so each generator has its own repeatable sequence.
// Within a fixture the generator is built anew for each test, which keeps a test's draws
// independent of the tests run before it.
constexpr uint32_t kSeed = 31337;

enum class Algorithm { BerlekampMassey, Euclid };
constexpr Algorithm kAlgorithms[] = {Algorithm::BerlekampMassey, Algorithm::Euclid};

std::string nameOf(Algorithm algorithm) {
  return algorithm == Algorithm::BerlekampMassey ? "Berlekamp-Massey" : "Euclid";
}

// Passes list, count and pointers on exactly as given, so that tests can also hand over
// combinations such as a null list with a count of 7. Codeword and buffer may be the same address.
int32_t decodeWith(Algorithm algorithm, const int32_t* erasures, int32_t count, uint8_t* codeword,
                   const RSDecodeContext_8u* decoder, uint8_t* buffer) {
  return algorithm == Algorithm::BerlekampMassey
             ? ruksRSDecodeBM_8u(erasures, count, codeword, decoder, buffer)
             : ruksRSDecodeEE_8u(erasures, count, codeword, decoder, buffer);
}

// The two decoders have their own buffer sizes. Allocating just the size asked for lets the guards
// behind the buffer catch a decoder that needs more than it declares.
std::size_t bufferSizeFor(Algorithm algorithm, const RSDecodeContext_8u* decoder) {
  return static_cast<std::size_t>(algorithm == Algorithm::BerlekampMassey ? codec::bmBufferSize(decoder)
                                                                          : codec::eeBufferSize(decoder));
}

// The word is kept along with the status because a refused call makes a promise about it too: it
// must come back as passed.
struct Outcome {
  int32_t status;
  Bytes word;
};

// One decoder call on a copy of the word in separate arrays; the guards
// around codeword and buffer must survive it.
Outcome decodeCopy(Algorithm algorithm, const Positions& erasures, const Bytes& received,
                   const RSDecodeContext_8u* decoder) {
  codec::Guarded codeword = codec::guarded(received);
  // The buffer is filled with 0xEE rather than zeros, so a decoder that relied on cleared working
  // memory would give wrong results here.
  codec::Guarded buffer = codec::guarded(bufferSizeFor(algorithm, decoder), 0xEE);
  // An empty list becomes an explicit null, since data() of an empty vector may or may not be
  // null.
  const int32_t* list = erasures.empty() ? nullptr : erasures.data();
  const int32_t status = decodeWith(algorithm, list, static_cast<int32_t>(erasures.size()), codeword.data(),
                                    decoder, buffer.data());
  // These checks are EXPECT, not ASSERT: the fatal form returns without a value and does not
  // compile in a function that returns an Outcome.
  EXPECT_TRUE(codeword.guardsIntact());
  EXPECT_TRUE(buffer.guardsIntact());
  return {status, codeword.contents()};
}

// A code with its encoder and decoder contexts.
struct Codec {
  // The code holds a plain pointer to the field and does not own it, so the field created by the
  // test must outlive the Codec.
  codec::Code code;
  Owned<RSEncodeContext_8u> encoder;
  Owned<RSDecodeContext_8u> decoder;

  Codec(const GFContext_8u* field, codec::FieldCase fc, int32_t n, int32_t k, uint8_t root)
      : code{field, fc, n, k, root},
        encoder(codec::makeEncoder(field, n, k, root)),
        decoder(codec::makeDecoder(field, n, k, root)) {}
  // Takes all parameters from an existing code, so the contexts cannot disagree with the code that
  // a test loops over.
  explicit Codec(const codec::Code& c) : Codec(c.field, c.fieldCase, c.n, c.k, c.root) {}

  int32_t parityCount() const { return code.n - code.k; }
  Bytes randomMessage(std::mt19937& rng) const {
    return codec::randomSymbols(rng, static_cast<std::size_t>(code.k), code.order());
  }
  Bytes codewordOf(const Bytes& message) const { return codec::encode(encoder.get(), message, code.n); }
  Bytes randomCodeword(std::mt19937& rng) const { return codewordOf(randomMessage(rng)); }
  // The codeword whose message is the word's first k symbols.
  bool isCodeword(const Bytes& word) const {
    // The message stands unchanged at the front of a codeword, so encoding the first k symbols
    // again must reproduce the whole word. One differing parity symbol is enough to say no.
    const Bytes message(word.begin(), word.begin() + code.k);
    return codec::encode(encoder.get(), message, code.n) == word;
  }
};

// Random codes over every field, with the extreme parity counts 1 and
// n - 1 at full length among them.
std::vector<codec::Code> codesOver(std::mt19937& rng, const GFContext_8u* field, codec::FieldCase fc,
                                   int count) {
  // 2^m - 1 symbols, for example 15 for m = 4 and 255 for m = 8.
  const int32_t fullLength = static_cast<int32_t>(1u << fc.m) - 1;
  std::vector<codec::Code> codes = {{field, fc, fullLength, fullLength - 1, 1},
                                    {field, fc, fullLength, 1, 2}};
  // alpha() is asked of the finished Code object, so the root 2 written above only holds the place
  // until this line sets it to the field's own alpha.
  codes[1].root = codes[1].alpha();
  for (int i = 0; i < count; ++i) codes.push_back(codec::randomCode(rng, field, fc));
  return codes;
}

// A received word: ν errors and ρ erasures at distinct random positions.
struct Damage {
  Positions errors;
  Positions erasures;
};

// Changes word in place and returns where. The sum of both counts must not exceed n, as all
// positions are distinct.
Damage damage(std::mt19937& rng, const codec::Code& code, Bytes& word, int32_t errorCount,
              int32_t erasureCount) {
  // One draw is split in two, so no position is both an error and an erasure. With 2 errors and 3
  // erasures, the first two of five positions are errors and the rest erasures. Two separate draws
  // could overlap and make the damage lighter than the counts say.
  const Positions chosen = codec::randomPositions(rng, code.n, errorCount + erasureCount);
  Damage d{Positions(chosen.begin(), chosen.begin() + errorCount),
           Positions(chosen.begin() + errorCount, chosen.end())};
  codec::addErrors(rng, word, d.errors, code.order());
  codec::eraseSymbols(rng, word, d.erasures, code.order());
  return d;
}

// Every 2ν + ρ <= n - k is corrected to the sent codeword by both decoders.
TEST(RSDecode, CorrectsEveryWordWithinTheCapability) {
  std::mt19937 rng(kSeed);
  for (const codec::FieldCase& fc : codec::kFields) {
    Owned<GFContext_8u> field = makeField(fc.polyBits, fc.m);
    // Without a field nothing below can run, so this check is fatal.
    ASSERT_NE(field, nullptr);
    for (const codec::Code& code : codesOver(rng, field.get(), fc, 8)) {
      const Codec c(code);
      for (int trial = 0; trial < 10; ++trial) {
        // Erasures are drawn first and errors from what they leave. With n - k = 6 and 3 erasures,
        // at most (6 - 3) / 2 = 1 error is added, and 2 * 1 + 3 = 5 stays within 6. Both counts
        // may be 0, which gives a clean word.
        const int32_t erasureCount = std::uniform_int_distribution<int32_t>(0, c.parityCount())(rng);
        const int32_t errorCount =
            std::uniform_int_distribution<int32_t>(0, (c.parityCount() - erasureCount) / 2)(rng);
        SCOPED_TRACE(codec::describe(code) + ", " + std::to_string(errorCount) + " errors, " +
                     std::to_string(erasureCount) + " erasures, seed " + std::to_string(kSeed));
        const Bytes sent = c.randomCodeword(rng);
        Bytes received = sent;
        const Damage d = damage(rng, code, received, errorCount, erasureCount);
        for (Algorithm algorithm : kAlgorithms) {
          SCOPED_TRACE(nameOf(algorithm));
          // Both decoders get the same received word, since decodeCopy works on a copy of its own.
          const Outcome outcome = decodeCopy(algorithm, d.erasures, received, c.decoder.get());
          EXPECT_EQ(outcome.status, StatusOk);
          EXPECT_EQ(outcome.word, sent);
        }
      }
    }
  }
}

// Beyond the capability a decoder either refuses, leaving the word as
// passed, or returns a codeword no farther from the received word than the
// bound allows. Nothing else.
TEST(RSDecode, BeyondTheCapabilityRefusesOrReturnsACodeword) {
  std::mt19937 rng(kSeed + 1);
  int32_t refused = 0;
  int32_t miscorrected = 0;
  int32_t trials = 0;
  for (const codec::FieldCase& fc : codec::kFields) {
    Owned<GFContext_8u> field = makeField(fc.polyBits, fc.m);
    for (const codec::Code& code : codesOver(rng, field.get(), fc, 8)) {
      const Codec c(code);
      for (int trial = 0; trial < 10; ++trial) {
        const int32_t erasureCount = std::uniform_int_distribution<int32_t>(0, c.parityCount())(rng);
        // The smallest error count that breaks the bound. With n - k = 6 and 3 erasures it is 3 /
        // 2 + 1 = 2, and 2 * 2 + 3 = 7 exceeds 6. The upper end leaves the erased positions out.
        const int32_t fewest = (c.parityCount() - erasureCount) / 2 + 1;
        const int32_t most = code.n - erasureCount;
        if (fewest > most) continue;
        const int32_t errorCount = std::uniform_int_distribution<int32_t>(fewest, most)(rng);
        SCOPED_TRACE(codec::describe(code) + ", " + std::to_string(errorCount) + " errors, " +
                     std::to_string(erasureCount) + " erasures, seed " + std::to_string(kSeed + 1));
        Bytes received = c.randomCodeword(rng);
        const Damage d = damage(rng, code, received, errorCount, erasureCount);
        for (Algorithm algorithm : kAlgorithms) {
          SCOPED_TRACE(nameOf(algorithm));
          ++trials;
          const Outcome outcome = decodeCopy(algorithm, d.erasures, received, c.decoder.get());
          if (outcome.status == StatusDecodeFailure) {
            ++refused;
            EXPECT_EQ(outcome.word, received);
            continue;
          }
          // Decode failure was handled above, so any status other than success ends the test here.
          ASSERT_EQ(outcome.status, StatusOk);
          ++miscorrected;
          EXPECT_TRUE(c.isCodeword(outcome.word));
          int32_t changed = 0;
          for (int32_t j = 0; j < code.n; ++j) {
            // Erased symbols are left out of the count because the bound already charges one for
            // each of them, whether or not its value changes. A changed symbol elsewhere costs
            // two.
            const bool erased = std::find(d.erasures.begin(), d.erasures.end(), j) != d.erasures.end();
            if (!erased && outcome.word[static_cast<std::size_t>(j)] != received[static_cast<std::size_t>(j)])
              ++changed;
          }
          // With n - k = 6 and 3 erasures, one other symbol may change, costing 5 in all, but not
          // two, which would cost 7.
          EXPECT_LE(2 * changed + erasureCount, c.parityCount());
        }
      }
    }
  }
  EXPECT_EQ(refused + miscorrected, trials);
  // Makes sure that the refusal branch was reached at least once. How often a wrong codeword comes
  // out depends on the draws, so that number is printed and not checked.
  EXPECT_GT(refused, 0);
  std::printf("beyond the capability: %d refused, %d decoded to another codeword, of %d\n", refused,
              miscorrected, trials);
}

// Codeword at the buffer's start or in an array of its own: the same status
// and word for clean, correctable and uncorrectable words, nothing written
// outside the codeword and the buffer, the context and the list untouched.
TEST(RSDecode, SharedMemoryGivesTheResultsOfSeparateArrays) {
  std::mt19937 rng(kSeed + 2);
  for (const codec::FieldCase& fc : codec::kFields) {
    Owned<GFContext_8u> field = makeField(fc.polyBits, fc.m);
    for (const codec::Code& code : codesOver(rng, field.get(), fc, 3)) {
      const Codec c(code);
      // Kinds: a clean word with a zero first symbol; an error in the
      // first symbol only; two correctable words; two beyond the capability.
      for (int kind = 0; kind < 6; ++kind) {
        const int32_t erasureCount =
            kind < 2 ? 0 : std::uniform_int_distribution<int32_t>(0, c.parityCount())(rng);
        const int32_t capable = (c.parityCount() - erasureCount) / 2;
        // Kinds 2 and 3 take the full number of errors the erasures leave room for. Kinds 4 and 5
        // add 4 and 5 more, capped by the symbols not erased: for n = 15, k = 9 and 2 erasures,
        // kind 4 has min(13, 2 + 4) = 6 errors.
        const int32_t errorCount =
            kind < 2 ? 0 : std::min(code.n - erasureCount, kind < 4 ? capable : capable + kind);
        SCOPED_TRACE(codec::describe(code) + ", kind " + std::to_string(kind) + ", " +
                     std::to_string(errorCount) + " errors, " + std::to_string(erasureCount) +
                     " erasures, seed " + std::to_string(kSeed + 2));
        Bytes message = c.randomMessage(rng);
        // The first message symbol is also the first codeword symbol and becomes the top
        // coefficient once the word is reversed. A zero there shows whether the full length
        // survives the trip back.
        if (kind == 0) message[0] = 0;
        Bytes received = c.codewordOf(message);
        // The value 1 exists in every field, so flipping this bit always leaves a valid but
        // different symbol. Damage adds nothing more for this kind, as both counts are 0.
        if (kind == 1) received[0] ^= 1;
        const Damage d = damage(rng, code, received, errorCount, erasureCount);
        // A second copy of the positions goes to the decoder, so comparing it with d.erasures
        // afterwards reveals any write to the list.
        const Positions list = d.erasures;
        const int32_t* listData = list.empty() ? nullptr : list.data();
        const std::size_t contextSize = static_cast<std::size_t>(c.parityCount() + 20);
        // The context serves both decoders and later words as well. A change made by one call
        // would alter the results of the next, hence the comparison after each decoder.
        const Bytes contextBefore = snapshot(c.decoder.get(), contextSize);
        for (Algorithm algorithm : kAlgorithms) {
          SCOPED_TRACE(nameOf(algorithm));
          // The run on separate arrays comes first and sets the status and word that the shared
          // run has to match.
          const Outcome separate = decodeCopy(algorithm, list, received, c.decoder.get());
          codec::Guarded buffer = codec::guarded(bufferSizeFor(algorithm, c.decoder.get()), 0xEE);
          std::copy(received.begin(), received.end(), buffer.data());
          // The same address is passed as codeword and as buffer, so the working memory begins on
          // top of the input. The word must still come out at the start of the buffer in its
          // original order.
          const int32_t status = decodeWith(algorithm, listData, static_cast<int32_t>(list.size()),
                                            buffer.data(), c.decoder.get(), buffer.data());
          EXPECT_EQ(status, separate.status);
          EXPECT_EQ(Bytes(buffer.data(), buffer.data() + code.n), separate.word);
          EXPECT_TRUE(buffer.guardsIntact());
          if (status == StatusDecodeFailure) {
            // The shared result was compared with the separate one above, so this one check shows
            // that both layouts give back the received word.
            EXPECT_EQ(separate.word, received);
          }
          EXPECT_EQ(list, d.erasures);
          EXPECT_EQ(snapshot(c.decoder.get(), contextSize), contextBefore);
        }
      }
    }
  }
}

// GF(2^8) on 0x11D, n = 255, k = 223, first root 2.
class BigCode : public ::testing::Test {
 protected:
  Owned<GFContext_8u> field = makeField(0x11D);
  // Declared after the field because members are initialised in order of declaration and the
  // contexts are made from it.
  Codec c{field.get(), {8, 0x11D}, 255, 223, 2};
  std::mt19937 rng{kSeed + 3};
};

// With 255 - 223 = 32 parity symbols and no erasures, 16 errors use up the bound exactly: 2 * 16 =
// 32.
TEST_F(BigCode, SixteenErrorsAreCorrected) {
  for (int trial = 0; trial < 8; ++trial) {
    const Bytes sent = c.randomCodeword(rng);
    Bytes received = sent;
    damage(rng, c.code, received, 16, 0);
    for (Algorithm algorithm : kAlgorithms) {
      SCOPED_TRACE(nameOf(algorithm) + ", seed " + std::to_string(kSeed + 3));
      const Outcome outcome = decodeCopy(algorithm, {}, received, c.decoder.get());
      EXPECT_EQ(outcome.status, StatusOk);
      EXPECT_EQ(outcome.word, sent);
    }
  }
}

// One error past the limit costs 2 * 17 = 34 against 32. The sent word can no longer be expected,
// only a refusal or some valid codeword.
TEST_F(BigCode, SeventeenErrorsAreRefusedOrGiveACodeword) {
  int32_t refused = 0;
  for (int trial = 0; trial < 8; ++trial) {
    Bytes received = c.randomCodeword(rng);
    damage(rng, c.code, received, 17, 0);
    for (Algorithm algorithm : kAlgorithms) {
      SCOPED_TRACE(nameOf(algorithm) + ", seed " + std::to_string(kSeed + 3));
      const Outcome outcome = decodeCopy(algorithm, {}, received, c.decoder.get());
      if (outcome.status == StatusOk) {
        EXPECT_TRUE(c.isCodeword(outcome.word));
        continue;
      }
      ASSERT_EQ(outcome.status, StatusDecodeFailure);
      EXPECT_EQ(outcome.word, received);
      ++refused;
    }
  }
  // Of the sixteen decodes, eight words by two decoders, at least one has to be refused, so the
  // check for an unchanged word does run.
  EXPECT_GT(refused, 0);
}

TEST_F(BigCode, SingleErrorInTheFirstSymbolIsCorrected) {
  const Bytes sent = c.randomCodeword(rng);
  Bytes received = sent;
  // Byte 0 is exponent 254, the highest of the word, and thus the far end of the range that
  // position handling must cover.
  received[0] ^= 0x80;
  for (Algorithm algorithm : kAlgorithms) {
    SCOPED_TRACE(nameOf(algorithm));
    EXPECT_EQ(decodeCopy(algorithm, {}, received, c.decoder.get()).word, sent);
  }
}

// A small code over GF(2^4) for the erasure rules: n = 15, k = 9.
class SmallCode : public ::testing::Test {
 protected:
  Owned<GFContext_8u> field = makeField(0x13);
  Codec c{field.get(), {4, 0x13}, 15, 9, 2};
  std::mt19937 rng{kSeed + 4};
};

// Six erasures meet the bound 2 * 0 + 6 = 6 exactly, which leaves no room for a single error
// beside them.
TEST_F(SmallCode, ErasingEveryParityCountRestoresAnyValues) {
  for (int trial = 0; trial < 10; ++trial) {
    const Bytes sent = c.randomCodeword(rng);
    Bytes received = sent;
    const Damage d = damage(rng, c.code, received, 0, 6);
    for (Algorithm algorithm : kAlgorithms) {
      SCOPED_TRACE(nameOf(algorithm) + ", seed " + std::to_string(kSeed + 4));
      const Outcome outcome = decodeCopy(algorithm, d.erasures, received, c.decoder.get());
      EXPECT_EQ(outcome.status, StatusOk);
      EXPECT_EQ(outcome.word, sent);
    }
  }
}

TEST_F(SmallCode, NullListOrZeroCountMeansNoErasures) {
  const Bytes sent = c.randomCodeword(rng);
  Bytes received = sent;
  damage(rng, c.code, received, 3, 0);
  // Neither value is a position of the word. With a count of 0 they must not be looked at, or the
  // call would be refused as a bad argument.
  const int32_t outside[] = {-4, 99};
  for (Algorithm algorithm : kAlgorithms) {
    SCOPED_TRACE(nameOf(algorithm));
    codec::Guarded buffer = codec::guarded(bufferSizeFor(algorithm, c.decoder.get()), 0xEE);
    Bytes word = received;
    // A count of 7 is above n - k = 6 and would be refused with a real list. A null list has to
    // override it, and the 3 errors, costing 6, are then corrected.
    EXPECT_EQ(decodeWith(algorithm, nullptr, 7, word.data(), c.decoder.get(), buffer.data()), StatusOk);
    EXPECT_EQ(word, sent);
    EXPECT_TRUE(buffer.guardsIntact());
    word = received;
    // The buffer still holds what the first call left in it, so this also shows that its initial
    // content does not matter.
    EXPECT_EQ(decodeWith(algorithm, outside, 0, word.data(), c.decoder.get(), buffer.data()), StatusOk);
    EXPECT_EQ(word, sent);
  }
}

TEST_F(SmallCode, RepeatedPositionFailsAndLeavesTheWord) {
  for (int errorCount : {0, 1}) {
    const Bytes sent = c.randomCodeword(rng);
    Bytes received = sent;
    const Damage d = damage(rng, c.code, received, errorCount, 2);
    // Damaged at the listed position, so the word is not clean.
    received[static_cast<std::size_t>(d.erasures[0])] ^= 1;
    // Three entries, all in range, pass the entry checks, so the status is a decode failure and
    // not a bad argument. A repeated position puts its factor into the erasure locator twice, and
    // (1 + Xx)^2 has one root for two degrees.
    const Positions list = {d.erasures[0], d.erasures[1], d.erasures[0]};
    for (Algorithm algorithm : kAlgorithms) {
      SCOPED_TRACE(nameOf(algorithm) + ", " + std::to_string(errorCount) + " errors");
      const Outcome outcome = decodeCopy(algorithm, list, received, c.decoder.get());
      EXPECT_EQ(outcome.status, StatusDecodeFailure);
      EXPECT_EQ(outcome.word, received);

      codec::Guarded buffer = codec::guarded(bufferSizeFor(algorithm, c.decoder.get()), 0xEE);
      // The same list again with the codeword at the buffer's start. The decoder works over the
      // input there, so refusing means putting the word back.
      std::copy(received.begin(), received.end(), buffer.data());
      EXPECT_EQ(decodeWith(algorithm, list.data(), 3, buffer.data(), c.decoder.get(), buffer.data()),
                StatusDecodeFailure);
      EXPECT_EQ(Bytes(buffer.data(), buffer.data() + 15), received);
    }
  }
}

TEST_F(SmallCode, ErasedCorrectSymbolKeepsItsValue) {
  const Bytes sent = c.randomCodeword(rng);
  Bytes received = sent;
  // The first two positions get errors, and the third is listed as erased while its symbol stays
  // correct. That costs 2 * 2 + 1 = 5 of 6, and a correction of zero at the third position must
  // not count as a failure.
  const Positions chosen = codec::randomPositions(rng, 15, 3);
  codec::addErrors(rng, received, {chosen[0], chosen[1]}, 16);
  const Positions untouched = {chosen[2]};
  for (Algorithm algorithm : kAlgorithms) {
    SCOPED_TRACE(nameOf(algorithm));
    const Outcome outcome = decodeCopy(algorithm, untouched, received, c.decoder.get());
    EXPECT_EQ(outcome.status, StatusOk);
    EXPECT_EQ(outcome.word, sent);
  }
}

TEST_F(SmallCode, CleanWordIgnoresItsErasureList) {
  const Bytes sent = c.randomCodeword(rng);
  // On a damaged word the repeated 4 would make decoding fail. Here nothing needs correcting, so
  // the call succeeds; the positions are still in range and pass the entry checks.
  const Positions repeated = {4, 4, 11};
  for (Algorithm algorithm : kAlgorithms) {
    SCOPED_TRACE(nameOf(algorithm));
    const Outcome outcome = decodeCopy(algorithm, repeated, sent, c.decoder.get());
    EXPECT_EQ(outcome.status, StatusOk);
    EXPECT_EQ(outcome.word, sent);
  }
}

// A list that names a position twice makes a word fail that the same list
// with each position once corrects, on every kernel: the C functions keep
// that outcome, word unchanged, and the header says so.
TEST(RSDecode, RepeatedErasurePositionsFailWhereDistinctOnesCorrect) {
  Owned<GFContext_8u> field = makeField(0x11D);
  const Codec c{field.get(), {8, 0x11D}, 255, 239, 2};
  std::mt19937 rng(kSeed + 11);
  struct Case {
    const char* what;
    Positions repeated;
    Positions distinct;
    int32_t errorAt;
  };
  // The error lies outside the list, on the repeated position, and on a position listed once. The
  // distinct lists cost at most 1 + 2 = 3 of the 16 parity symbols, so only the repetition can
  // make the first call fail.
  const Case cases[] = {{"{3, 3}, an error at 5", {3, 3}, {3}, 5},
                        {"{3, 3}, an error at 3", {3, 3}, {3}, 3},
                        {"{3, 9, 3}, an error at 9", {3, 9, 3}, {3, 9}, 9}};
  const Bytes sent = c.randomCodeword(rng);
  for (const Case& k : cases) {
    Bytes received = sent;
    received[static_cast<std::size_t>(k.errorAt)] ^= 0x5A;
    for (RsKernel kernel : kernels::available()) {
      // The object lives to the end of the loop body, so both decoders and both lists run while it
      // is in force.
      const kernels::Forced forced(kernel);
      for (Algorithm algorithm : kAlgorithms) {
        SCOPED_TRACE(std::string(k.what) + ", " + nameOf(algorithm) + ", " + kernels::nameOf(kernel));
        const Outcome twice = decodeCopy(algorithm, k.repeated, received, c.decoder.get());
        EXPECT_EQ(twice.status, StatusDecodeFailure);
        EXPECT_EQ(twice.word, received);
        // Same received word and kernel as above; only the repeated entry is gone from the list.
        const Outcome once = decodeCopy(algorithm, k.distinct, received, c.decoder.get());
        EXPECT_EQ(once.status, StatusOk);
        EXPECT_EQ(once.word, sent);
      }
    }
  }
}

TEST(RSDecode, OneParitySymbolRestoresOneErasure) {
  Owned<GFContext_8u> field = makeField(0x25);
  // The only root is 1, so the only syndrome is the XOR of all symbols. The lost symbol is the XOR
  // of the other thirty, and nothing is left for correcting errors.
  const Codec c{field.get(), {5, 0x25}, 31, 30, 1};
  std::mt19937 rng(kSeed + 5);
  for (int trial = 0; trial < 10; ++trial) {
    const Bytes sent = c.randomCodeword(rng);
    Bytes received = sent;
    const Damage d = damage(rng, c.code, received, 0, 1);
    for (Algorithm algorithm : kAlgorithms) {
      SCOPED_TRACE(nameOf(algorithm) + ", seed " + std::to_string(kSeed + 5));
      EXPECT_EQ(decodeCopy(algorithm, d.erasures, received, c.decoder.get()).word, sent);
    }
  }
}

// Entry checks in order, for both decoders: every refused call leaves the
// codeword and the buffer byte for byte as they were.
TEST_F(SmallCode, EntryChecksInOrderWriteNothing) {
  const Bytes sent = c.randomCodeword(rng);
  Bytes notInField = sent;
  // Symbols of GF(2^4) end at 15, so 16 is the first value outside. It sits in the last byte,
  // which means that the whole word has to be examined before anything is written.
  notInField[14] = 16;
  // A real context of the other kind: the memory is valid to read, and the decoder must tell the
  // difference from its content.
  const auto* wrongTag = reinterpret_cast<const RSDecodeContext_8u*>(c.encoder.get());
  const int32_t good[] = {1, 2};
  // 15 is n, the first position past the word, and it comes second, so checking only the first
  // entry would miss it.
  const int32_t outside[] = {1, 15};
  const int32_t negative[] = {-1};
  // Seven distinct positions, all inside the word: the count alone is at fault, being one above n
  // - k = 6.
  const int32_t seven[] = {0, 1, 2, 3, 4, 5, 6};
  struct Case {
    const char* what;
    const int32_t* list;
    int32_t count;
    const Bytes* word;
    const RSDecodeContext_8u* context;
    bool nullCodeword, nullBuffer;
    int32_t status;
  };
  // Rows with several faults fix the order of the checks, because the status names the one found
  // first: null pointers, then the context's tag, then the erasure list, then the symbols. The row
  // "null before tag" breaks all four rules and must report the null pointer.
  const Case cases[] = {
      {"null codeword", good, 2, &sent, c.decoder.get(), true, false, StatusNullPointer},
      {"null context", good, 2, &sent, nullptr, false, false, StatusNullPointer},
      {"null buffer", good, 2, &sent, c.decoder.get(), false, true, StatusNullPointer},
      {"null before tag", outside, 2, &notInField, wrongTag, false, true, StatusNullPointer},
      {"wrong tag", good, 2, &sent, wrongTag, false, false, StatusContextMismatch},
      {"tag before list", outside, 2, &notInField, wrongTag, false, false, StatusContextMismatch},
      {"negative count", good, -1, &sent, c.decoder.get(), false, false, StatusBadArgument},
      {"count above n - k", seven, 7, &sent, c.decoder.get(), false, false, StatusBadArgument},
      {"position n", outside, 2, &sent, c.decoder.get(), false, false, StatusBadArgument},
      {"negative position", negative, 1, &sent, c.decoder.get(), false, false, StatusBadArgument},
      {"list before symbols", outside, 2, &notInField, c.decoder.get(), false, false, StatusBadArgument},
      {"symbol not in the field", good, 2, &notInField, c.decoder.get(), false, false, StatusOutOfRange},
      {"symbol not in the field, no list", nullptr, 0, &notInField, c.decoder.get(), false, false,
       StatusOutOfRange},
  };
  for (Algorithm algorithm : kAlgorithms) {
    for (const Case& k : cases) {
      SCOPED_TRACE(nameOf(algorithm) + ", " + k.what);
      codec::Guarded codeword = codec::guarded(*k.word);
      codec::Guarded buffer = codec::guarded(bufferSizeFor(algorithm, c.decoder.get()), 0xEE);
      // The snapshots take in the guards as well, so a stray write next to either array is noticed
      // too.
      const Bytes codewordBefore = codeword.bytes;
      const Bytes bufferBefore = buffer.bytes;
      // A null flag replaces only the argument. The real array still exists and is compared
      // afterwards like the other one.
      EXPECT_EQ(decodeWith(algorithm, k.list, k.count, k.nullCodeword ? nullptr : codeword.data(), k.context,
                           k.nullBuffer ? nullptr : buffer.data()),
                k.status);
      EXPECT_EQ(codeword.bytes, codewordBefore);
      EXPECT_EQ(buffer.bytes, bufferBefore);
    }
  }
}

}  // namespace
