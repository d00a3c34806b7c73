// Speed of the codec and of the field and polynomial hot paths, beside the
// classic Reed-Solomon library when it is installed. Every case first checks
// that what it times is right (and, with the peer, that both libraries give
// the same codewords and corrections); medians over repetitions are compared
// in one run and printed as ratios at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "rukot.h"

#ifdef RUKOT_BENCH_PEER
extern "C" {
#include <fec.h>
}
#endif

namespace {

struct FreeBlock {
  void operator()(void* block) const { std::free(block); }
};
template <typename T>
using Owned = std::unique_ptr<T, FreeBlock>;

template <typename T>
Owned<T> allocate(int32_t size) {
  return Owned<T>(static_cast<T*>(std::malloc(static_cast<std::size_t>(size))));
}

void require(bool condition, const std::string& what) {
  if (condition) return;
  std::fprintf(stderr, "benchmark check failed: %s\n", what.c_str());
  std::exit(EXIT_FAILURE);
}

Owned<GFContext_8u> makeField(uint32_t polyBits, int32_t m) {
  int32_t size = 0;
  ruksGFGetSize_8u(m, &size);
  auto field = allocate<GFContext_8u>(size);
  uint8_t coeffs[9] = {};
  for (int32_t i = 0; i <= m; ++i) coeffs[i] = (polyBits >> i) & 1u;
  require(ruksGFInit_8u(m, coeffs, field.get()) == StatusOk, "field init");
  return field;
}

struct CodeShape {
  const char* name;
  uint32_t polyBits;
  int32_t m;
  int32_t n;
  int32_t k;
};

// One damage pattern: random errors at distinct positions, then erasures at
// further distinct positions (their symbols also changed).
struct Damage {
  const char* name;
  int32_t errors;
  int32_t erasures;
  bool correctable;
};

constexpr int kWords = 64;

// A code with our encoder and decoders, the peer's codec, and kWords
// codewords with their damaged copies for each damage pattern.
struct Code {
  CodeShape shape;
  Owned<GFContext_8u> field;
  Owned<RSEncodeContext_8u> encoder;
  Owned<RSDecodeContext_8u> decoder;
  std::vector<uint8_t> encodeBuffer;
  std::vector<uint8_t> decodeBuffer;
  std::vector<std::vector<uint8_t>> messages;
  std::vector<std::vector<uint8_t>> codewords;
#ifdef RUKOT_BENCH_PEER
  void* peer = nullptr;
#endif
};

Code& codeFor(const CodeShape& shape) {
  static std::map<std::string, std::unique_ptr<Code>> codes;
  auto& slot = codes[shape.name];
  if (slot) return *slot;
  slot = std::make_unique<Code>();
  Code& code = *slot;
  code.shape = shape;
  code.field = makeField(shape.polyBits, shape.m);
  int32_t size = 0;
  ruksRSEncodeGetSize_8u(shape.n, shape.k, &size);
  code.encoder = allocate<RSEncodeContext_8u>(size);
  require(ruksRSEncodeInit_8u(shape.n, shape.k, code.field.get(), 2, code.encoder.get()) == StatusOk,
          "encoder");
  ruksRSEncodeGetBufferSize_8u(code.encoder.get(), &size);
  code.encodeBuffer.resize(static_cast<std::size_t>(size));
  ruksRSDecodeGetSize_8u(shape.n, shape.k, &size);
  code.decoder = allocate<RSDecodeContext_8u>(size);
  require(ruksRSDecodeInit_8u(shape.n, shape.k, code.field.get(), 2, code.decoder.get()) == StatusOk,
          "decoder");
  int32_t bm = 0, ee = 0;
  ruksRSDecodeBMGetBufferSize_8u(code.decoder.get(), &bm);
  ruksRSDecodeEEGetBufferSize_8u(code.decoder.get(), &ee);
  code.decodeBuffer.resize(static_cast<std::size_t>(std::max(bm, ee)));
#ifdef RUKOT_BENCH_PEER
  // First root alpha^1, roots alpha^1 .. alpha^(n-k); shortened by padding.
  code.peer = init_rs_char(shape.m, static_cast<int>(shape.polyBits), 1, 1, shape.n - shape.k,
                           ((1 << shape.m) - 1) - shape.n);
  require(code.peer != nullptr, "peer init");
#endif
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> symbol(0, (1 << shape.m) - 1);
  for (int w = 0; w < kWords; ++w) {
    std::vector<uint8_t> message(static_cast<std::size_t>(shape.k));
    for (auto& byte : message) byte = static_cast<uint8_t>(symbol(random));
    std::vector<uint8_t> codeword(static_cast<std::size_t>(shape.n));
    require(ruksRSEncode_8u(message.data(), codeword.data(), code.encoder.get(), code.encodeBuffer.data()) ==
                StatusOk,
            "encode");
#ifdef RUKOT_BENCH_PEER
    std::vector<uint8_t> peerWord(codeword.begin(), codeword.begin() + shape.k);
    peerWord.resize(codeword.size());
    encode_rs_char(code.peer, peerWord.data(), peerWord.data() + shape.k);
    require(peerWord == codeword, std::string("peer codeword differs for ") + shape.name);
#endif
    code.messages.push_back(std::move(message));
    code.codewords.push_back(std::move(codeword));
  }
  return code;
}

struct DamagedWords {
  std::vector<std::vector<uint8_t>> words;
  std::vector<std::vector<int32_t>> erasures;
};

DamagedWords damage(const Code& code, const Damage& pattern) {
  DamagedWords damaged;
  std::mt19937 random(7 + pattern.errors * 31 + pattern.erasures);
  const int32_t n = code.shape.n;
  for (const auto& codeword : code.codewords) {
    std::vector<uint8_t> word = codeword;
    std::vector<int32_t> positions(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) positions[static_cast<std::size_t>(i)] = i;
    std::shuffle(positions.begin(), positions.end(), random);
    const uint32_t mask = (1u << code.shape.m) - 1;
    for (int32_t i = 0; i < pattern.errors + pattern.erasures; ++i) {
      const auto at = static_cast<std::size_t>(positions[static_cast<std::size_t>(i)]);
      word[at] = static_cast<uint8_t>(word[at] ^ (1 + random() % mask));
    }
    damaged.erasures.emplace_back(positions.begin() + pattern.errors,
                                  positions.begin() + pattern.errors + pattern.erasures);
    damaged.words.push_back(std::move(word));
  }
  return damaged;
}

using Decoder = int32_t (*)(const int32_t*, int32_t, uint8_t*, const RSDecodeContext_8u*, uint8_t*);

void checkDecoding(Code& code, const DamagedWords& damaged, const Damage& pattern, Decoder decoder,
                   const char* what) {
  for (int w = 0; w < kWords; ++w) {
    std::vector<uint8_t> word = damaged.words[static_cast<std::size_t>(w)];
    const auto& erasures = damaged.erasures[static_cast<std::size_t>(w)];
    const int32_t status = decoder(erasures.data(), static_cast<int32_t>(erasures.size()), word.data(),
                                   code.decoder.get(), code.decodeBuffer.data());
    const std::string label = std::string(what) + " " + code.shape.name + " " + pattern.name;
    if (pattern.correctable) {
      require(status == StatusOk && word == code.codewords[static_cast<std::size_t>(w)], label);
    } else {
      require(status == StatusDecodeFailure, label + " (beyond capability)");
    }
#ifdef RUKOT_BENCH_PEER
    std::vector<uint8_t> peerWord = damaged.words[static_cast<std::size_t>(w)];
    std::vector<int> peerErasures(erasures.begin(), erasures.end());
    peerErasures.resize(static_cast<std::size_t>(code.shape.n - code.shape.k) + 1);
    const int corrected =
        decode_rs_char(code.peer, peerWord.data(), peerErasures.data(), static_cast<int>(erasures.size()));
    if (pattern.correctable) {
      require(corrected >= 0 && peerWord == word, label + " (peer)");
    } else {
      require(corrected < 0 || peerWord != code.codewords[static_cast<std::size_t>(w)], label + " (peer)");
    }
#endif
  }
}

void benchEncode(benchmark::State& state, CodeShape shape) {
  Code& code = codeFor(shape);
  std::vector<uint8_t> codeword(static_cast<std::size_t>(shape.n));
  int w = 0;
  for (auto _ : state) {
    ruksRSEncode_8u(code.messages[static_cast<std::size_t>(w)].data(), codeword.data(), code.encoder.get(),
                    code.encodeBuffer.data());
    benchmark::DoNotOptimize(codeword.data());
    w = (w + 1) % kWords;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * shape.k);
}

void benchDecode(benchmark::State& state, CodeShape shape, Damage pattern, Decoder decoder,
                 const char* what) {
  Code& code = codeFor(shape);
  const DamagedWords damaged = damage(code, pattern);
  checkDecoding(code, damaged, pattern, decoder, what);
  std::vector<uint8_t> word(static_cast<std::size_t>(shape.n));
  int w = 0;
  for (auto _ : state) {
    const auto& erasures = damaged.erasures[static_cast<std::size_t>(w)];
    std::memcpy(word.data(), damaged.words[static_cast<std::size_t>(w)].data(), word.size());
    benchmark::DoNotOptimize(decoder(erasures.data(), static_cast<int32_t>(erasures.size()), word.data(),
                                     code.decoder.get(), code.decodeBuffer.data()));
    w = (w + 1) % kWords;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * shape.k);
}

#ifdef RUKOT_BENCH_PEER
void benchPeerEncode(benchmark::State& state, CodeShape shape) {
  Code& code = codeFor(shape);
  std::vector<uint8_t> codeword(static_cast<std::size_t>(shape.n));
  int w = 0;
  for (auto _ : state) {
    std::memcpy(codeword.data(), code.messages[static_cast<std::size_t>(w)].data(),
                static_cast<std::size_t>(shape.k));
    encode_rs_char(code.peer, codeword.data(), codeword.data() + shape.k);
    benchmark::DoNotOptimize(codeword.data());
    w = (w + 1) % kWords;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * shape.k);
}

void benchPeerDecode(benchmark::State& state, CodeShape shape, Damage pattern) {
  Code& code = codeFor(shape);
  const DamagedWords damaged = damage(code, pattern);
  std::vector<uint8_t> word(static_cast<std::size_t>(shape.n));
  std::vector<int> erasures(static_cast<std::size_t>(shape.n - shape.k) + 1);
  int w = 0;
  for (auto _ : state) {
    const auto& listed = damaged.erasures[static_cast<std::size_t>(w)];
    std::memcpy(word.data(), damaged.words[static_cast<std::size_t>(w)].data(), word.size());
    std::copy(listed.begin(), listed.end(), erasures.begin());
    benchmark::DoNotOptimize(
        decode_rs_char(code.peer, word.data(), erasures.data(), static_cast<int>(listed.size())));
    w = (w + 1) % kWords;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * shape.k);
}
#endif

void benchFieldInit(benchmark::State& state, uint32_t polyBits) {
  int32_t size = 0;
  ruksGFGetSize_8u(8, &size);
  auto field = allocate<GFContext_8u>(size);
  uint8_t coeffs[9] = {};
  for (int i = 0; i <= 8; ++i) coeffs[i] = (polyBits >> i) & 1u;
  for (auto _ : state) benchmark::DoNotOptimize(ruksGFInit_8u(8, coeffs, field.get()));
}

void benchMul(benchmark::State& state) {
  auto field = makeField(0x11D, 8);
  uint8_t result = 0;
  int32_t a = 1;
  for (auto _ : state) {
    ruksGFMul_8u(a, 0x53, &result, field.get());
    a = result | 1;
  }
  benchmark::DoNotOptimize(result);
}

Owned<PolyGF_8u> makePoly(const GFContext_8u* field, int32_t maxDegree, const std::vector<uint8_t>& coeffs) {
  int32_t size = 0;
  ruksPolyGFGetSize_8u(maxDegree, &size);
  auto poly = allocate<PolyGF_8u>(size);
  ruksPolyGFInit_8u(field, maxDegree, poly.get());
  if (!coeffs.empty()) {
    require(ruksPolyGFSetCoeffs_8u(coeffs.data(), static_cast<int32_t>(coeffs.size()) - 1, poly.get()) ==
                StatusOk,
            "set coefficients");
  }
  return poly;
}

std::vector<uint8_t> randomCoeffs(int32_t degree, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> coeffs(static_cast<std::size_t>(degree) + 1);
  for (auto& c : coeffs) c = static_cast<uint8_t>(random());
  coeffs.back() |= 1;
  return coeffs;
}

void benchPolyMul(benchmark::State& state) {
  auto field = makeField(0x11D, 8);
  auto a = makePoly(field.get(), 32, randomCoeffs(32, 1));
  auto b = makePoly(field.get(), 32, randomCoeffs(32, 2));
  auto product = makePoly(field.get(), 64, {});
  for (auto _ : state) benchmark::DoNotOptimize(ruksPolyGFMul_8u(a.get(), b.get(), product.get()));
}

void benchPolyDiv(benchmark::State& state) {
  auto field = makeField(0x11D, 8);
  auto dividend = makePoly(field.get(), 64, randomCoeffs(64, 3));
  auto divisor = makePoly(field.get(), 32, randomCoeffs(32, 4));
  auto quotient = makePoly(field.get(), 32, {});
  auto remainder = makePoly(field.get(), 32, {});
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        ruksPolyGFDiv_8u(dividend.get(), divisor.get(), quotient.get(), remainder.get()));
  }
}

void benchIrreducible(benchmark::State& state, std::vector<uint8_t> coeffs) {
  auto field = makeField(0x11D, 8);
  auto poly = makePoly(field.get(), static_cast<int32_t>(coeffs.size()) - 1, coeffs);
  int32_t result = 0;
  require(ruksPolyGFIrreducible_8u(poly.get(), &result) == StatusOk, "irreducibility test");
  for (auto _ : state) benchmark::DoNotOptimize(ruksPolyGFIrreducible_8u(poly.get(), &result));
}

std::vector<uint8_t> binaryCoeffs(std::initializer_list<int> exponents) {
  int top = 0;
  for (int e : exponents) top = std::max(top, e);
  std::vector<uint8_t> coeffs(static_cast<std::size_t>(top) + 1);
  for (int e : exponents) coeffs[static_cast<std::size_t>(e)] = 1;
  return coeffs;
}

// Collects the median time of every case so that ours and the peer's can be
// set side by side once all have run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name == "median") medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void printRatios() const {
    bool header = false;
    for (const auto& [name, ours] : medians_) {
      const std::string suffix = "/rukot";
      if (name.size() < suffix.size() ||
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        continue;
      }
      const std::string stem = name.substr(0, name.size() - suffix.size());
      const auto peer = medians_.find(stem + "/peer");
      if (peer == medians_.end()) continue;
      if (!header) {
        std::printf("\n%-44s %12s %12s %8s\n", "case (median)", "rukot", "peer", "ratio");
        header = true;
      }
      std::printf("%-44s %12.1f %12.1f %7.1fx\n", stem.c_str(), ours, peer->second, peer->second / ours);
    }
  }

 private:
  std::map<std::string, double> medians_;
};

void registerCodec(const CodeShape& shape, const std::vector<Damage>& patterns) {
  const std::string code = shape.name;
  benchmark::RegisterBenchmark((code + "/encode/rukot").c_str(), benchEncode, shape);
#ifdef RUKOT_BENCH_PEER
  benchmark::RegisterBenchmark((code + "/encode/peer").c_str(), benchPeerEncode, shape);
#endif
  for (const Damage& pattern : patterns) {
    const std::string stem = code + "/decode " + pattern.name;
    benchmark::RegisterBenchmark((stem + " BM/rukot").c_str(), benchDecode, shape, pattern, ruksRSDecodeBM_8u,
                                 "BM");
    benchmark::RegisterBenchmark((stem + " EE/rukot").c_str(), benchDecode, shape, pattern, ruksRSDecodeEE_8u,
                                 "EE");
#ifdef RUKOT_BENCH_PEER
    benchmark::RegisterBenchmark((stem + " BM/peer").c_str(), benchPeerDecode, shape, pattern);
    benchmark::RegisterBenchmark((stem + " EE/peer").c_str(), benchPeerDecode, shape, pattern);
#endif
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Damage> wide = {{"clean", 0, 0, true},
                                    {"16 errors", 16, 0, true},
                                    {"32 erasures", 0, 32, true},
                                    {"8 errors + 16 erasures", 8, 16, true},
                                    {"17 errors", 17, 0, false}};
  const std::vector<Damage> narrow = {{"clean", 0, 0, true},
                                      {"2 errors", 2, 0, true},
                                      {"4 erasures", 0, 4, true},
                                      {"1 error + 2 erasures", 1, 2, true}};
  registerCodec({"RS(255,223)", 0x11D, 8, 255, 223}, wide);
  registerCodec({"RS(64,32)", 0x11D, 8, 64, 32}, wide);
  registerCodec({"RS(15,11)", 0x13, 4, 15, 11}, narrow);
  benchmark::RegisterBenchmark("GFInit 0x11D", benchFieldInit, 0x11D);
  benchmark::RegisterBenchmark("GFInit 0x11B", benchFieldInit, 0x11B);
  benchmark::RegisterBenchmark("GFMul", benchMul);
  benchmark::RegisterBenchmark("PolyMul degree 32", benchPolyMul);
  benchmark::RegisterBenchmark("PolyDiv 64 by 32", benchPolyDiv);
  benchmark::RegisterBenchmark("Irreducible degree 8", benchIrreducible, binaryCoeffs({8, 4, 3, 2, 0}));
  benchmark::RegisterBenchmark("Irreducible degree 31", benchIrreducible, binaryCoeffs({31, 3, 0}));

  // Medians over repetitions unless the command line asks otherwise. The
  // repetitions of all cases are shuffled together, so that a slower spell
  // of a shared machine falls on ours and the peer's alike.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=7";
  std::string minTime = "--benchmark_min_time=0.2";
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  args.insert(args.begin() + 1, {repetitions.data(), minTime.data(), interleaving.data(), aggregates.data()});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
