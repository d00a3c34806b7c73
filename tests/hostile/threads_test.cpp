// One field, one encoder and one decoder shared by many threads, each with
// its own messages, words, buffers and polynomial records. Every thread's
// results must match a run on one thread, and the shared records must come
// out unchanged. Under ThreadSanitizer this is the library's claim that its
// initialised records are only read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <latch>
#include <random>
#include <thread>
#include <vector>

#include "rs/codec_support.hpp"
#include "support/canary.hpp"
#include "support/records.hpp"

namespace {

using codec::Bytes;

// Each job seeds its own generator with this plus the job number, so a job's input depends on
// nothing but that number, whichever thread runs it.
constexpr uint32_t kSeed = 2024;
constexpr int32_t kThreads = 8;
constexpr int32_t kJobs = 64;
// 255 - 223 leaves 32 check symbols, so a decode succeeds for certain while twice the errors plus
// the erasures stays at or below 32.
constexpr int32_t kN = 255;
constexpr int32_t kK = 223;

// Borrowed pointers only. The owners live in the test body and must outlast every thread that
// holds a copy or reference.
struct Shared {
  const GFContext_8u* field;
  const RSEncodeContext_8u* encoder;
  const RSDecodeContext_8u* decoder;
};

// Everything a job computes, appended in order: statuses, bytes, words.
using Digest = std::vector<int32_t>;

void record(Digest& digest, const Bytes& bytes) { digest.insert(digest.end(), bytes.begin(), bytes.end()); }

// A polynomial record of the job's own over the shared field.
Owned<PolyGF_8u> ownPoly(const GFContext_8u* field, int32_t maxDegree, const Bytes& coeffs, Digest& digest) {
  // Statuses go into the digest instead of being asserted, so a call that fails on one thread but
  // not in the single-threaded run shows up as a difference.
  int32_t size = 0;
  digest.push_back(ruksPolyGFGetSize_8u(maxDegree, &size));
  Owned<PolyGF_8u> poly(static_cast<PolyGF_8u*>(std::malloc(static_cast<std::size_t>(size))));
  digest.push_back(ruksPolyGFInit_8u(field, maxDegree, poly.get()));
  // An empty list leaves the record as initialisation made it, which is what the result
  // polynomials need.
  if (!coeffs.empty()) {
    digest.push_back(
        ruksPolyGFSetCoeffs_8u(coeffs.data(), static_cast<int32_t>(coeffs.size()) - 1, poly.get()));
  }
  return poly;
}

void recordPoly(Digest& digest, PolyGF_8u* poly) {
  uint8_t* coeffs = nullptr;
  int32_t degree = -1;
  const GFContext_8u* field = nullptr;
  digest.push_back(ruksPolyGFGetRef_8u(&coeffs, &degree, &field, poly));
  digest.push_back(degree);
  // A polynomial of degree d has d + 1 coefficients, so the end of the range lies one past the top
  // one.
  record(digest, Bytes(coeffs, coeffs + degree + 1));
}

Bytes randomElements(std::mt19937& rng, std::size_t count) {
  Bytes bytes(count);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng() & 0xFFu);
  return bytes;
}

// Operands cover the whole field, zero included, so refused divisions and logarithms are compared
// too. The exponent keeps all 32 random bits and may be negative.
void elementWork(const Shared& s, std::mt19937& rng, Digest& digest) {
  for (int32_t i = 0; i < 16; ++i) {
    const int32_t a = static_cast<int32_t>(rng() & 0xFFu);
    const int32_t b = static_cast<int32_t>(rng() & 0xFFu);
    const int32_t e = static_cast<int32_t>(rng());
    // Set once and carried through all the calls, so a call that refuses and leaves it alone still
    // records a defined byte.
    uint8_t r = 0;
    digest.push_back(ruksGFMul_8u(a, b, &r, s.field));
    digest.push_back(r);
    digest.push_back(ruksGFDiv_8u(a, b, &r, s.field));
    digest.push_back(r);
    digest.push_back(ruksGFPow_8u(a, e, &r, s.field));
    digest.push_back(r);
    digest.push_back(ruksGFLogAlpha_8u(a, &r, s.field));
    digest.push_back(r);
    digest.push_back(ruksGFExpAlpha_8u(b, &r, s.field));
    digest.push_back(r);
  }
}

// The calls form a chain in which later ones take earlier results as input, and r is recorded
// before it is reused. Reordering them changes the operands of everything after.
void polyWork(const Shared& s, std::mt19937& rng, Digest& digest) {
  const Owned<PolyGF_8u> a = ownPoly(s.field, 40, randomElements(rng, 21), digest);
  const Owned<PolyGF_8u> b = ownPoly(s.field, 40, randomElements(rng, 11), digest);
  const Owned<PolyGF_8u> r = ownPoly(s.field, 80, {}, digest);
  const Owned<PolyGF_8u> q = ownPoly(s.field, 80, {}, digest);
  digest.push_back(ruksPolyGFAdd_8u(a.get(), b.get(), r.get()));
  recordPoly(digest, r.get());
  digest.push_back(ruksPolyGFShlC_8u(a.get(), 7, r.get()));
  recordPoly(digest, r.get());
  digest.push_back(ruksPolyGFShrC_8u(a.get(), 5, r.get()));
  recordPoly(digest, r.get());
  digest.push_back(ruksPolyGFDerive_8u(a.get(), r.get()));
  recordPoly(digest, r.get());
  digest.push_back(ruksPolyGFMul_8u(a.get(), b.get(), r.get()));
  recordPoly(digest, r.get());
  // r still holds a times b here, so dividing by a brings back the old b, with nothing left over
  // unless a is zero. The call overwrites b, whose first value is not needed again.
  digest.push_back(ruksPolyGFDiv_8u(r.get(), a.get(), q.get(), b.get()));
  recordPoly(digest, q.get());
  recordPoly(digest, b.get());
  digest.push_back(ruksPolyGFMod_8u(a.get(), q.get(), r.get()));
  recordPoly(digest, r.get());
  digest.push_back(ruksPolyGFGCD_8u(a.get(), q.get(), r.get()));
  recordPoly(digest, r.get());
  digest.push_back(ruksPolyGFCopy_8u(a.get(), q.get()));
  // a has degree 20 at most, so 30 goes above its coefficients while staying within the 80 that q
  // was made for.
  digest.push_back(ruksPolyGFSetDegree_8u(30, q.get()));
  recordPoly(digest, q.get());
  // Steps of 17 give 16 points from 0 to 255, both ends included.
  for (int32_t x = 0; x < 256; x += 17) {
    uint8_t value = 0;
    digest.push_back(ruksPolyGFValue_8u(a.get(), x, &value));
    digest.push_back(value);
  }
  // A product of distinct linear factors, so that roots are found.
  const Owned<PolyGF_8u> split = ownPoly(s.field, 12, {1}, digest);
  // split starts as the constant 1. Each round multiplies it by x + c with c from 1 to 255, and
  // since addition is its own inverse here, c is the root. Eight rounds reach degree 8, inside the
  // limit of 12.
  const Owned<PolyGF_8u> factor = ownPoly(s.field, 1, {}, digest);
  const Owned<PolyGF_8u> product = ownPoly(s.field, 12, {}, digest);
  for (int32_t i = 0; i < 8; ++i) {
    const uint8_t linear[] = {static_cast<uint8_t>(1 + (rng() % 255)), 1};
    digest.push_back(ruksPolyGFSetCoeffs_8u(linear, 1, factor.get()));
    digest.push_back(ruksPolyGFMul_8u(split.get(), factor.get(), product.get()));
    digest.push_back(ruksPolyGFCopy_8u(product.get(), split.get()));
  }
  uint8_t roots[255] = {};
  int32_t count = 0;
  digest.push_back(ruksPolyGFRoots_8u(split.get(), roots, &count));
  digest.push_back(count);
  // Only the first count entries are results; a polynomial of degree 8 has no more than eight
  // roots.
  record(digest, Bytes(roots, roots + count));
}

// Here shared means that the codeword lies at the front of the decoder's work buffer instead of in
// a block of its own. Either way the result ends up in word.
int32_t decodeInto(bool euclid, const std::vector<int32_t>& erasures, Bytes& word, bool shared,
                   const RSDecodeContext_8u* decoder) {
  int32_t size = 0;
  if (euclid) {
    ruksRSDecodeEEGetBufferSize_8u(decoder, &size);
  } else {
    ruksRSDecodeBMGetBufferSize_8u(decoder, &size);
  }
  Bytes buffer(static_cast<std::size_t>(size));
  uint8_t* codeword = word.data();
  if (shared) {
    // Relies on the queried size being at least the 255 bytes of a codeword.
    std::copy(word.begin(), word.end(), buffer.begin());
    codeword = buffer.data();
  }
  // An empty vector may return any pointer from data(), so the no-erasures case passes null
  // explicitly, with a count of 0.
  const int32_t* list = erasures.empty() ? nullptr : erasures.data();
  const auto count = static_cast<int32_t>(erasures.size());
  const int32_t status = euclid ? ruksRSDecodeEE_8u(list, count, codeword, decoder, buffer.data())
                                : ruksRSDecodeBM_8u(list, count, codeword, decoder, buffer.data());
  // Copied back whatever the status, so the bytes left by a failed decode are compared as well.
  if (shared) std::copy(buffer.begin(), buffer.begin() + kN, word.begin());
  return status;
}

void codecWork(const Shared& s, std::mt19937& rng, Digest& digest) {
  int32_t size = 0;
  digest.push_back(ruksRSEncodeGetBufferSize_8u(s.encoder, &size));
  Bytes buffer(static_cast<std::size_t>(size));
  const Bytes message = randomElements(rng, kK);
  Bytes word(kN);
  digest.push_back(ruksRSEncode_8u(message.data(), word.data(), s.encoder, buffer.data()));
  record(digest, word);
  // Within the code's reach most of the time, beyond it now and then.
  const int32_t rho = static_cast<int32_t>(rng() % 12);
  // Up to 11 erasures and 19 errors. With 4 erasures, 14 errors use 28 + 4 = 32 and can still be
  // corrected, while 15 need 34 and cannot.
  const int32_t nu = static_cast<int32_t>(rng() % 20);
  std::vector<int32_t> all = codec::randomPositions(rng, kN, rho + nu);
  codec::addErrors(rng, word, std::vector<int32_t>(all.begin() + rho, all.end()), 256);
  // The first rho positions become erasures the decoder is told about; the rest were damaged
  // without telling it.
  const std::vector<int32_t> erasures(all.begin(), all.begin() + rho);
  codec::eraseSymbols(rng, word, erasures, 256);
  for (bool euclid : {false, true}) {
    for (bool shared : {false, true}) {
      // Decoding works in place, so each of the four variants needs a new copy of the same damaged
      // word.
      Bytes copy = word;
      digest.push_back(decodeInto(euclid, erasures, copy, shared, s.decoder));
      record(digest, copy);
    }
  }
}

Digest runJob(const Shared& s, int32_t job) {
  // The three parts draw from one generator in turn, so an extra draw in one shifts the input of
  // those after it.
  std::mt19937 rng(kSeed + static_cast<uint32_t>(job));
  Digest digest;
  elementWork(s, rng, digest);
  polyWork(s, rng, digest);
  codecWork(s, rng, digest);
  return digest;
}

TEST(Threads, SharedRecordsServeManyThreadsAsOne) {
  SCOPED_TRACE(::testing::Message() << "seed " << kSeed);
  const Owned<GFContext_8u> field = makeField(0x11D);
  ASSERT_NE(field, nullptr);
  const Owned<RSEncodeContext_8u> encoder = codec::makeEncoder(field.get(), kN, kK, 2);
  const Owned<RSDecodeContext_8u> decoder = codec::makeDecoder(field.get(), kN, kK, 2);
  ASSERT_NE(encoder, nullptr);
  ASSERT_NE(decoder, nullptr);
  const Shared shared{field.get(), encoder.get(), decoder.get()};
  // The field's tables start at byte 28 and take two bytes per element: 28 + 2 * 256 = 540.
  const std::vector<uint8_t> fieldBefore = snapshot(field.get(), 540);
  // The generator has degree 32 and so 33 coefficients, which start at byte 40: 40 + 33 = 73
  // bytes.
  const std::vector<uint8_t> encoderBefore = snapshot(encoder.get(), kN - kK + 41);
  // The decoder's roots start at byte 20, one for each of the 32 check symbols, which makes 52
  // bytes.
  const std::vector<uint8_t> decoderBefore = snapshot(decoder.get(), kN - kK + 20);

  std::vector<Digest> expected;
  for (int32_t job = 0; job < kJobs; ++job) expected.push_back(runJob(shared, job));

  // Every thread runs every job, each starting at another one, all at once.
  std::vector<std::vector<Digest>> results(kThreads, std::vector<Digest>(kJobs));
  // The count must equal the number of threads started; with fewer, those waiting would never be
  // released.
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int32_t t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it; the rest is captured by
    // reference and outlives the joins below.
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int32_t i = 0; i < kJobs; ++i) {
        // Thread 7 starts at job 35, reaches 63, wraps to 0 and ends at 34, so each job runs once
        // per thread.
        const int32_t job = (t * 5 + i) % kJobs;
        // Each thread writes only its own row, whose size was fixed beforehand, so no lock is
        // needed.
        results[static_cast<std::size_t>(t)][static_cast<std::size_t>(job)] = runJob(shared, job);
      }
    });
  }
  // Joining makes the threads' writes visible here, so results and records may be read only after
  // this.
  for (std::thread& thread : threads) thread.join();

  for (int32_t t = 0; t < kThreads; ++t) {
    for (int32_t job = 0; job < kJobs; ++job) {
      EXPECT_EQ(results[static_cast<std::size_t>(t)][static_cast<std::size_t>(job)],
                expected[static_cast<std::size_t>(job)])
          << "thread " << t << ", job " << job;
    }
  }
  EXPECT_EQ(snapshot(field.get(), 540), fieldBefore);
  EXPECT_EQ(snapshot(encoder.get(), kN - kK + 41), encoderBefore);
  EXPECT_EQ(snapshot(decoder.get(), kN - kK + 20), decoderBefore);
}

}  // namespace
