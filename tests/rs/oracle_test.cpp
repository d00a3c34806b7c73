// An exact bounded-distance oracle for small codes: every received word of
// RS(7, 3) over GF(8) and every error pattern up to weight t + 1 of
// RS(15, 11) over GF(16), each with every erasure set of up to n - k
// positions, through both exported decoders.
//
// The oracle works in syndrome space, apart from the library: byte u of a
// word adds v * X_u^j, X_u^j = (root * alpha^j)^(n-1-u), to syndrome j, and
// the n - k syndromes of m bits each pack into one integer whose sum is XOR.
// For an erasure set E of rho positions, a codeword within 2 * errors +
// rho <= n - k of the word exists exactly when the word's syndrome is that of
// a pattern with any values on E and at most t = (n - k - rho) / 2 nonzero
// symbols elsewhere; such a codeword is unique, as two would lie within
// n - k < n - k + 1 of each other. So a decoder must return StatusOk with a
// codeword that differs from the word in at most t places outside E when the
// syndrome is in that set, and StatusDecodeFailure with the word untouched
// when it is not.
//
// RS(7, 3): every value of the positions outside E; the erased positions,
// whose values the decoders must ignore, take values spread by a hash of the
// word's index, so each value appears at each of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "rs/codec_support.hpp"
#include "support/gf2_reference.hpp"
#include "support/kernels.hpp"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RUKOT_ORACLE_SAMPLED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RUKOT_ORACLE_SAMPLED 1
#endif

namespace {

using codec::Bytes;

// Under the sanitizers, which slow every call tenfold, each word of the
// walk is only taken if its index is a multiple of kStride; the plain build
// takes every word.
#ifdef RUKOT_ORACLE_SAMPLED
constexpr uint64_t kStride = 13;
#else
constexpr uint64_t kStride = 1;
#endif
using gf2ref::elementMul;
using gf2ref::elementPow;

enum class Algorithm { BerlekampMassey, Euclid };

struct OracleCode {
  uint32_t polyBits;
  int32_t m;
  int32_t n;
  int32_t k;
  uint32_t root;
};

std::string nameOf(const OracleCode& c) {
  return "RS" + std::to_string(c.n) + "_" + std::to_string(c.k) + "_poly" + std::to_string(c.polyBits) +
         "_root" + std::to_string(c.root);
}

// The code, its records and the oracle's syndrome tables.
class Oracle {
 public:
  explicit Oracle(const OracleCode& code) : code_(code), q_(1u << code.m) {
    field_ = makeField(code.polyBits, code.m);
    encoder_ = codec::makeEncoder(field_.get(), code.n, code.k, static_cast<int32_t>(code.root));
    decoder_ = codec::makeDecoder(field_.get(), code.n, code.k, static_cast<int32_t>(code.root));
    contribution_.assign(static_cast<std::size_t>(code.n) * q_, 0);
    const int32_t parity = code.n - code.k;
    for (int32_t u = 0; u < code.n; ++u) {
      for (uint32_t v = 0; v < q_; ++v) {
        uint32_t packed = 0;
        for (int32_t j = 0; j < parity; ++j) {
          const uint32_t root =
              elementMul(code.root, elementPow(2, static_cast<uint64_t>(j), code.polyBits, code.m),
                         code.polyBits, code.m);
          const uint32_t x = elementPow(root, static_cast<uint64_t>(code.n - 1 - u), code.polyBits, code.m);
          packed |= elementMul(v, x, code.polyBits, code.m) << (code.m * j);
        }
        contribution_[static_cast<std::size_t>(u) * q_ + v] = packed;
      }
    }
    reachable_.assign(std::size_t{1} << (code.m * parity), 0);
  }

  const OracleCode& code() const { return code_; }
  uint32_t order() const { return q_; }
  const RSEncodeContext_8u* encoder() const { return encoder_.get(); }
  const RSDecodeContext_8u* decoder() const { return decoder_.get(); }

  uint32_t syndromeOf(const uint8_t* word) const {
    uint32_t s = 0;
    for (int32_t u = 0; u < code_.n; ++u) s ^= contribution_[static_cast<std::size_t>(u) * q_ + word[u]];
    return s;
  }

  // The syndromes of every pattern with any values on the erased positions
  // and at most t nonzero symbols elsewhere.
  void markCorrectable(const std::vector<int32_t>& erased) {
    std::fill(reachable_.begin(), reachable_.end(), 0);
    std::vector<uint32_t> members = {0};
    reachable_[0] = 1;
    std::vector<bool> isErased(static_cast<std::size_t>(code_.n), false);
    for (int32_t u : erased) {
      isErased[static_cast<std::size_t>(u)] = true;
      spread(members, {u});
    }
    std::vector<int32_t> others;
    for (int32_t u = 0; u < code_.n; ++u) {
      if (!isErased[static_cast<std::size_t>(u)]) others.push_back(u);
    }
    const int32_t t = (code_.n - code_.k - static_cast<int32_t>(erased.size())) / 2;
    // A pattern that names one position twice collapses to one of lower
    // weight, so t rounds over all positions give exactly weight <= t.
    for (int32_t round = 0; round < t; ++round) spread(members, others);
  }

  bool correctable(uint32_t syndrome) const { return reachable_[syndrome] != 0; }

 private:
  // members += every member plus any single symbol at the given positions.
  void spread(std::vector<uint32_t>& members, const std::vector<int32_t>& positions) {
    const std::size_t before = members.size();
    for (int32_t u : positions) {
      for (uint32_t v = 1; v < q_; ++v) {
        const uint32_t c = contribution_[static_cast<std::size_t>(u) * q_ + v];
        for (std::size_t i = 0; i < before; ++i) {
          const uint32_t s = members[i] ^ c;
          if (reachable_[s] == 0) {
            reachable_[s] = 1;
            members.push_back(s);
          }
        }
      }
    }
  }

  OracleCode code_;
  uint32_t q_;
  Owned<GFContext_8u> field_;
  Owned<RSEncodeContext_8u> encoder_;
  Owned<RSDecodeContext_8u> decoder_;
  std::vector<uint32_t> contribution_;
  std::vector<uint8_t> reachable_;
};

// Decodes words for one erasure set and judges each against the oracle.
class Judge {
 public:
  Judge(Oracle& oracle, Algorithm algorithm, const std::vector<int32_t>& erased)
      : oracle_(oracle), algorithm_(algorithm), erased_(erased) {
    const RSDecodeContext_8u* decoder = oracle.decoder();
    buffer_.resize(static_cast<std::size_t>(algorithm == Algorithm::BerlekampMassey
                                                ? codec::bmBufferSize(decoder)
                                                : codec::eeBufferSize(decoder)));
    isErased_.assign(static_cast<std::size_t>(oracle.code().n), false);
    for (int32_t u : erased) isErased_[static_cast<std::size_t>(u)] = true;
    oracle.markCorrectable(erased);
  }

  // Returns an empty string when the decoder did as the oracle says.
  std::string judge(const Bytes& received) {
    const OracleCode& c = oracle_.code();
    word_ = received;
    const int32_t* list = erased_.empty() ? nullptr : erased_.data();
    const auto count = static_cast<int32_t>(erased_.size());
    const int32_t status =
        algorithm_ == Algorithm::BerlekampMassey
            ? ruksRSDecodeBM_8u(list, count, word_.data(), oracle_.decoder(), buffer_.data())
            : ruksRSDecodeEE_8u(list, count, word_.data(), oracle_.decoder(), buffer_.data());
    const bool correctable = oracle_.correctable(oracle_.syndromeOf(received.data()));
    if (status == StatusDecodeFailure) {
      if (correctable) return "failed on a correctable word";
      if (word_ != received) return "failed and changed the word";
      return {};
    }
    if (status != StatusOk) return "status " + std::to_string(status);
    if (!correctable) return "accepted a word beyond the bound";
    if (oracle_.syndromeOf(word_.data()) != 0) return "returned a non-codeword";
    int32_t changed = 0;
    for (int32_t u = 0; u < c.n; ++u) {
      if (!isErased_[static_cast<std::size_t>(u)] &&
          word_[static_cast<std::size_t>(u)] != received[static_cast<std::size_t>(u)]) {
        ++changed;
      }
    }
    if (2 * changed + static_cast<int32_t>(erased_.size()) > c.n - c.k) return "returned a far codeword";
    return {};
  }

 private:
  Oracle& oracle_;
  Algorithm algorithm_;
  std::vector<int32_t> erased_;
  std::vector<bool> isErased_;
  Bytes buffer_;
  Bytes word_;
};

// Every subset of 0 .. n - 1 with at most limit members.
std::vector<std::vector<int32_t>> subsetsUpTo(int32_t n, int32_t limit) {
  std::vector<std::vector<int32_t>> all;
  for (uint32_t mask = 0; mask < (1u << n); ++mask) {
    if (std::popcount(mask) > limit) continue;
    std::vector<int32_t> set;
    for (int32_t u = 0; u < n; ++u) {
      if ((mask >> u) & 1u) set.push_back(u);
    }
    all.push_back(set);
  }
  return all;
}

uint8_t spreadValue(uint64_t index, int32_t position, int32_t m) {
  const uint64_t h =
      (index * 0x9E3779B97F4A7C15ull) ^ (static_cast<uint64_t>(position) * 0xC2B2AE3D27D4EB4Full);
  return static_cast<uint8_t>((h >> 40) & ((1u << m) - 1));
}

struct Tally {
  uint64_t words = 0;
  uint64_t wrong = 0;
  std::string first;
};

void record(Tally& tally, const std::string& verdict, const Bytes& word, const std::vector<int32_t>& erased) {
  ++tally.words;
  if (verdict.empty()) return;
  if (tally.wrong++ > 0) return;
  tally.first = verdict + ", word";
  for (uint8_t b : word) tally.first += " " + std::to_string(b);
  tally.first += ", erased";
  for (int32_t u : erased) tally.first += " " + std::to_string(u);
}

void report(const std::string& what, const Tally& tally, std::chrono::steady_clock::duration elapsed) {
  const double seconds = std::chrono::duration<double>(elapsed).count();
  std::printf("%s: %llu words, %.2f s\n", what.c_str(), static_cast<unsigned long long>(tally.words),
              seconds);
  EXPECT_EQ(tally.wrong, 0u) << tally.first;
}

// Runs work(oracle, erasure set, tally) for every erasure set on a few
// threads, each with an oracle of its own, and sums their tallies.
template <typename Work>
Tally overErasureSets(const OracleCode& c, RsKernel kernel, Work work) {
  const std::vector<std::vector<int32_t>> sets = subsetsUpTo(c.n, c.n - c.k);
  std::atomic<std::size_t> next{0};
  const unsigned threadCount = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
  std::vector<Tally> tallies(threadCount);
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < threadCount; ++i) {
    threads.emplace_back([&, i] {
      const kernels::Forced forced(kernel);
      Oracle oracle(c);
      for (std::size_t s = next++; s < sets.size(); s = next++) work(oracle, sets[s], tallies[i]);
    });
  }
  for (std::thread& thread : threads) thread.join();
  Tally total;
  for (const Tally& tally : tallies) {
    total.words += tally.words;
    if (total.wrong == 0 && tally.wrong > 0) total.first = tally.first;
    total.wrong += tally.wrong;
  }
  return total;
}

const Algorithm kAlgorithms[] = {Algorithm::BerlekampMassey, Algorithm::Euclid};
std::string nameOf(Algorithm a) { return a == Algorithm::BerlekampMassey ? "BM" : "EE"; }

// ---------------------------------------------------------------- RS(7, 3)

struct WordCase {
  OracleCode code;
  Algorithm algorithm;
  RsKernel kernel;
};

std::string nameOf(const WordCase& w) {
  return nameOf(w.code) + "_" + nameOf(w.algorithm) + "_" + kernels::nameOf(w.kernel);
}

void PrintTo(const WordCase& w, std::ostream* out) { *out << nameOf(w); }

class EveryWord : public ::testing::TestWithParam<WordCase> {};

TEST_P(EveryWord, TheDecoderAnswersExactlyAsTheBoundSays) {
  const OracleCode& c = GetParam().code;
  const Algorithm algorithm = GetParam().algorithm;
  const auto start = std::chrono::steady_clock::now();
  const Tally tally = overErasureSets(
      c, GetParam().kernel, [&](Oracle& oracle, const std::vector<int32_t>& erased, Tally& mine) {
        Judge judge(oracle, algorithm, erased);
        std::vector<int32_t> free;
        for (int32_t u = 0; u < c.n; ++u) {
          if (std::find(erased.begin(), erased.end(), u) == erased.end()) free.push_back(u);
        }
        const uint64_t count = uint64_t{1} << (c.m * static_cast<int32_t>(free.size()));
        Bytes word(static_cast<std::size_t>(c.n));
        for (uint64_t index = 0; index < count; index += kStride) {
          uint64_t rest = index;
          for (int32_t u : free) {
            word[static_cast<std::size_t>(u)] = static_cast<uint8_t>(rest & (oracle.order() - 1));
            rest >>= c.m;
          }
          for (int32_t u : erased) word[static_cast<std::size_t>(u)] = spreadValue(index, u, c.m);
          record(mine, judge.judge(word), word, erased);
        }
      });
  report(nameOf(GetParam()), tally, std::chrono::steady_clock::now() - start);
}

std::vector<WordCase> wordCases() {
  // Both primitive polynomials of degree 3, each with first roots 1 and
  // alpha^3.
  const OracleCode codes[] = {{0xB, 3, 7, 3, 1}, {0xB, 3, 7, 3, 3}, {0xD, 3, 7, 3, 1}, {0xD, 3, 7, 3, 5}};
  std::vector<WordCase> cases;
  for (const OracleCode& code : codes) {
    for (Algorithm algorithm : kAlgorithms) {
      for (RsKernel kernel : kernels::available()) cases.push_back({code, algorithm, kernel});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(RS7_3, EveryWord, ::testing::ValuesIn(wordCases()),
                         [](const ::testing::TestParamInfo<WordCase>& info) { return nameOf(info.param); });

// ---------------------------------------------------------------- RS(15, 11)

// Calls visit(positions) for every subset of candidates with exactly size
// members.
template <typename Visit>
void forEachSubset(const std::vector<int32_t>& candidates, int32_t size, Visit visit) {
  std::vector<int32_t> chosen;
  auto walk = [&](auto& self, std::size_t from) -> void {
    if (static_cast<int32_t>(chosen.size()) == size) {
      visit(chosen);
      return;
    }
    for (std::size_t i = from; i < candidates.size(); ++i) {
      chosen.push_back(candidates[i]);
      self(self, i + 1);
      chosen.pop_back();
    }
  };
  walk(walk, 0);
}

struct PatternCase {
  Algorithm algorithm;
  RsKernel kernel;
};

std::string nameOf(const PatternCase& p) { return nameOf(p.algorithm) + "_" + kernels::nameOf(p.kernel); }

void PrintTo(const PatternCase& p, std::ostream* out) { *out << nameOf(p); }

class ErrorPatterns : public ::testing::TestWithParam<PatternCase> {};

TEST_P(ErrorPatterns, UpToOneBeyondTheBoundOnRS15_11) {
  const OracleCode c{0x13, 4, 15, 11, 2};
  const Algorithm algorithm = GetParam().algorithm;
  const Bytes message = {3, 14, 15, 9, 2, 6, 5, 3, 5, 8, 9};
  const Bytes sent = codec::encode(Oracle(c).encoder(), message, c.n);
  const auto start = std::chrono::steady_clock::now();
  const Tally tally = overErasureSets(
      c, GetParam().kernel, [&](Oracle& oracle, const std::vector<int32_t>& erased, Tally& mine) {
        ASSERT_EQ(oracle.syndromeOf(sent.data()), 0u);
        Judge judge(oracle, algorithm, erased);
        std::vector<int32_t> free;
        for (int32_t u = 0; u < c.n; ++u) {
          if (std::find(erased.begin(), erased.end(), u) == erased.end()) free.push_back(u);
        }
        const int32_t t = (c.n - c.k - static_cast<int32_t>(erased.size())) / 2;
        const uint32_t nonzero = oracle.order() - 1;
        uint64_t index = 0;
        for (int32_t weight = 0; weight <= t + 1; ++weight) {
          forEachSubset(free, weight, [&](const std::vector<int32_t>& positions) {
            uint32_t patterns = 1;
            for (int32_t i = 0; i < weight; ++i) patterns *= nonzero;
            // Every nonzero error value at each chosen position.
            Bytes word = sent;
            for (uint32_t pattern = 0; pattern < patterns; ++pattern) {
              uint32_t rest = pattern;
              for (int32_t u : positions) {
                word[static_cast<std::size_t>(u)] =
                    static_cast<uint8_t>(sent[static_cast<std::size_t>(u)] ^ (1 + rest % nonzero));
                rest /= nonzero;
              }
              for (int32_t u : erased) word[static_cast<std::size_t>(u)] = spreadValue(index, u, c.m);
              if (index++ % kStride != 0) continue;
              record(mine, judge.judge(word), word, erased);
            }
          });
        }
      });
  report("RS15_11 " + nameOf(GetParam()), tally, std::chrono::steady_clock::now() - start);
}

std::vector<PatternCase> patternCases() {
  std::vector<PatternCase> cases;
  for (Algorithm algorithm : kAlgorithms) {
    for (RsKernel kernel : kernels::available()) cases.push_back({algorithm, kernel});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(BothDecoders, ErrorPatterns, ::testing::ValuesIn(patternCases()),
                         [](const ::testing::TestParamInfo<PatternCase>& info) {
                           return nameOf(info.param);
                         });

}  // namespace
