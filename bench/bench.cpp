// Speed of the codec on every kernel this machine runs, each forced in
// turn, beside the classic Reed-Solomon library when it is installed, and
// the field and polynomial hot paths. Every case first checks that what it
// times is right (and, with the peer, that both libraries give the same
// codewords and corrections). Medians over repetitions in one run are set
// side by side at the end as a grid of ratios to the peer, followed by the
// stack each call takes.
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "rukot.h"
#include "support/kernels.hpp"
#include "support/records.hpp"

#ifdef RUKOT_BENCH_PEER
extern "C" {
#include <fec.h>
}
#endif

namespace {

// Ends the whole process on the first failed check, so a wrong result cannot reach the grid.
// Unlike assert, it also works in builds that define NDEBUG.
void require(bool condition, const std::string& what) {
  if (condition) return;
  std::fprintf(stderr, "benchmark check failed: %s\n", what.c_str());
  std::exit(EXIT_FAILURE);
}

// A field the benchmark cannot do without.
Owned<GFContext_8u> requiredField(uint32_t polyBits, int32_t m) {
  Owned<GFContext_8u> field = makeField(polyBits, m);
  require(field != nullptr, "field init");
  return field;
}

struct CodeShape {
  const char* name;
  uint32_t polyBits;
  int32_t m;
  int32_t n;
  int32_t k;
  bool encodeJudged = true;
};

// The grid's codes, first root alpha. RS(40,8)'s encoder of 8 message
// symbols is the peer's best case, so its encode cell is shown but left
// out of the worst cell.
const CodeShape kShapes[] = {{"RS(255,251)", 0x11D, 8, 255, 251},  {"RS(255,247)", 0x11D, 8, 255, 247},
                             {"RS(255,239)", 0x11D, 8, 255, 239},  {"RS(255,223)", 0x11D, 8, 255, 223},
                             {"RS(255,191)", 0x11D, 8, 255, 191},  {"RS(255,127)", 0x11D, 8, 255, 127},
                             {"RS(204,188)", 0x11D, 8, 204, 188},  {"RS(64,32)", 0x11D, 8, 64, 32},
                             {"RS(40,8)", 0x11D, 8, 40, 8, false}, {"RS(15,11)", 0x13, 4, 15, 11}};

// One damage pattern: random errors at distinct positions, then erasures at
// further distinct positions (their symbols also changed).
struct Damage {
  const char* name;
  int32_t errors;
  int32_t erasures;
};

// The grid's scenarios for a code correcting t = (n - k) / 2 errors.
std::vector<Damage> damagesFor(const CodeShape& shape) {
  // For RS(255,223) t is 16, which gives 16 errors, 32 erasures, and 8 errors with 16 erasures.
  // Each of these spends the full budget, 2 * errors + erasures = n - k = 32. The codes in kShapes
  // all have an even t, so t / 2 rounds nothing off there.
  const int32_t t = (shape.n - shape.k) / 2;
  return {
      {"clean", 0, 0}, {"t errors", t, 0}, {"2t erasures", 0, 2 * t}, {"t/2 errors + t erasures", t / 2, t}};
}

// The timed loops step through this many words in turn, so that a figure does not hang on one
// message or one set of damaged positions.
constexpr int kWords = 64;

// A code with our encoder and decoders, the peer's codec, and kWords
// codewords.
struct Code {
  CodeShape shape;
  Owned<GFContext_8u> field;
  Owned<RSEncodeContext_8u> encoder;
  Owned<RSDecodeContext_8u> decoder;
  // Scratch space shared by every call on this code, as is decodeBuffer, so two calls on the same
  // Code must not overlap.
  std::vector<uint8_t> encodeBuffer;
  std::vector<uint8_t> decodeBuffer;
  // messages[w] encodes to codewords[w]; the checks before timing rely on this common index.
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
  code.field = requiredField(shape.polyBits, shape.m);
  code.encoder = makeEncoder(code.field.get(), shape.n, shape.k, 2);
  require(code.encoder != nullptr, "encoder");
  int32_t size = 0;
  ruksRSEncodeGetBufferSize_8u(code.encoder.get(), &size);
  code.encodeBuffer.resize(static_cast<std::size_t>(size));
  code.decoder = makeDecoder(code.field.get(), shape.n, shape.k, 2);
  require(code.decoder != nullptr, "decoder");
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

// words[w] is the damaged form of codewords[w], and erasures[w] lists the positions the decoder is
// told about. The error positions are not recorded.
struct DamagedWords {
  std::vector<std::vector<uint8_t>> words;
  std::vector<std::vector<int32_t>> erasures;
};

// Damages a copy of every codeword and leaves the code's own words intact as the expected answers.
DamagedWords damage(const Code& code, const Damage& pattern) {
  DamagedWords damaged;
  // The seed depends on the pattern alone, so our cases and the peer's get the same damage on each
  // kernel. With 8 errors and 16 erasures it is 7 + 248 + 16 = 271.
  std::mt19937 random(7 + pattern.errors * 31 + pattern.erasures);
  const int32_t n = code.shape.n;
  for (const auto& codeword : code.codewords) {
    std::vector<uint8_t> word = codeword;
    std::vector<int32_t> positions(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) positions[static_cast<std::size_t>(i)] = i;
    // Taking positions from the front of a shuffled list of 0 to n - 1 makes them distinct.
    // Drawing them one by one could hit a symbol twice and leave fewer damaged symbols than the
    // pattern says.
    std::shuffle(positions.begin(), positions.end(), random);
    const uint32_t mask = (1u << code.shape.m) - 1;
    for (int32_t i = 0; i < pattern.errors + pattern.erasures; ++i) {
      const auto at = static_cast<std::size_t>(positions[static_cast<std::size_t>(i)]);
      // 1 + random() % mask lies between 1 and mask, so the XOR always changes the symbol and
      // keeps it inside the field. For m = 4 the mask is 15 and the change is 1 to 15.
      word[at] = static_cast<uint8_t>(word[at] ^ (1 + random() % mask));
    }
    // The first positions are the errors and are withheld from the decoder; the next ones are the
    // erasures. With 8 errors and 16 erasures, entries 0 to 7 stay hidden and entries 8 to 23 are
    // listed.
    damaged.erasures.emplace_back(positions.begin() + pattern.errors,
                                  positions.begin() + pattern.errors + pattern.erasures);
    damaged.words.push_back(std::move(word));
  }
  return damaged;
}

using Decoder = int32_t (*)(const int32_t*, int32_t, uint8_t*, const RSDecodeContext_8u*, uint8_t*);

// The kernel a case runs: the library's own choice, or one forced.
struct KernelChoice {
  std::string name;
  bool forced;
  // Read only when forced is true.
  RsKernel kernel;
};

std::vector<KernelChoice> kernelChoices() {
  std::vector<KernelChoice> choices = {{"default", false, RsKernel::Plain}};
  // The model of the GFNI instructions is for the tests: its speed says nothing.
  for (RsKernel kernel : kernels::available()) {
    if (kernel != RsKernel::GfniModel) choices.push_back({kernels::nameOf(kernel), true, kernel});
  }
  return choices;
}

// Runs body with choice's kernel forced, if it is.
void runOn(const KernelChoice& choice, const std::function<void()>& body) {
  if (!choice.forced) return body();
  // The guard needs a name so that it lives until body returns. An unnamed temporary would be
  // destroyed at the end of this statement, before body runs.
  const kernels::Forced forced(choice.kernel);
  body();
}

// Decodes all the damaged words once, outside the timed loop. It must be called inside runOn, so
// that the kernel checked is the one then timed.
void checkDecoding(Code& code, const DamagedWords& damaged, Decoder decoder, const std::string& label) {
  for (int w = 0; w < kWords; ++w) {
    // Works on a copy, since the decoder corrects in place and the damaged words are needed again
    // by the timed loop.
    std::vector<uint8_t> word = damaged.words[static_cast<std::size_t>(w)];
    const auto& erasures = damaged.erasures[static_cast<std::size_t>(w)];
    const int32_t status = decoder(erasures.data(), static_cast<int32_t>(erasures.size()), word.data(),
                                   code.decoder.get(), code.decodeBuffer.data());
    require(status == StatusOk && word == code.codewords[static_cast<std::size_t>(w)], label);
#ifdef RUKOT_BENCH_PEER
    std::vector<uint8_t> peerWord = damaged.words[static_cast<std::size_t>(w)];
    std::vector<int> peerErasures(erasures.begin(), erasures.end());
    // The peer writes the positions it corrected back into this array, up to n - k of them, so the
    // array must be larger than the erasure list it starts with.
    peerErasures.resize(static_cast<std::size_t>(code.shape.n - code.shape.k) + 1);
    const int corrected =
        decode_rs_char(code.peer, peerWord.data(), peerErasures.data(), static_cast<int>(erasures.size()));
    require(corrected >= 0 && peerWord == word, label + " (peer)");
#endif
  }
}

// One cell of the grid: a code, a kernel (none for the peer) and the
// encoder or a damage pattern with a decoder.
struct GridCase {
  std::string name;
  CodeShape shape;
  std::optional<KernelChoice> choice;
  std::optional<Damage> pattern;
  Decoder decoder = nullptr;
};

// Runs measure(call) on the case's kernel, where call(w) makes the case's
// call on word w, after checking what those calls give. The calls are
// lambdas, so the timed loop pays no indirect call for them.
template <typename Measure>
void withCaseCall(const GridCase& cell, Measure measure) {
  const CodeShape& shape = cell.shape;
  Code& code = codeFor(shape);
  std::vector<uint8_t> word(static_cast<std::size_t>(shape.n));
  if (!cell.pattern) {
    auto ours = [&](int w) {
      ruksRSEncode_8u(code.messages[static_cast<std::size_t>(w)].data(), word.data(), code.encoder.get(),
                      code.encodeBuffer.data());
      benchmark::DoNotOptimize(word.data());
    };
    if (!cell.choice) {
#ifdef RUKOT_BENCH_PEER
      measure([&](int w) {
        std::memcpy(word.data(), code.messages[static_cast<std::size_t>(w)].data(),
                    static_cast<std::size_t>(shape.k));
        encode_rs_char(code.peer, word.data(), word.data() + shape.k);
        benchmark::DoNotOptimize(word.data());
      });
#endif
      return;
    }
    runOn(*cell.choice, [&] {
      for (int w = 0; w < kWords; ++w) {
        ours(w);
        require(word == code.codewords[static_cast<std::size_t>(w)], cell.name);
      }
      measure(ours);
    });
    return;
  }
  const DamagedWords damaged = damage(code, *cell.pattern);
  if (!cell.choice) {
#ifdef RUKOT_BENCH_PEER
    std::vector<int> erasures(static_cast<std::size_t>(shape.n - shape.k) + 1);
    measure([&](int w) {
      const auto& listed = damaged.erasures[static_cast<std::size_t>(w)];
      std::memcpy(word.data(), damaged.words[static_cast<std::size_t>(w)].data(), word.size());
      std::copy(listed.begin(), listed.end(), erasures.begin());
      benchmark::DoNotOptimize(
          decode_rs_char(code.peer, word.data(), erasures.data(), static_cast<int>(listed.size())));
    });
#endif
    return;
  }
  runOn(*cell.choice, [&] {
    checkDecoding(code, damaged, cell.decoder, cell.name);
    measure([&](int w) {
      const auto& erasures = damaged.erasures[static_cast<std::size_t>(w)];
      std::memcpy(word.data(), damaged.words[static_cast<std::size_t>(w)].data(), word.size());
      benchmark::DoNotOptimize(cell.decoder(erasures.data(), static_cast<int32_t>(erasures.size()),
                                            word.data(), code.decoder.get(), code.decodeBuffer.data()));
    });
  });
}

// ---- Stack ----------------------------------------------------------------

// The deepest stack a call reaches, measured by running it on a thread of
// its own whose stack was filled with a pattern beforehand: the bytes still
// holding the pattern were never touched.
constexpr std::size_t kProbeStack = 1 << 20;
constexpr uint8_t kPaint = 0xA7;

// Carries a callable through the single void pointer that pthread_create passes to its thread
// function.
struct Probe {
  std::function<void()> call;
};

void* runProbe(void* probe) {
  static_cast<Probe*>(probe)->call();
  return nullptr;
}

// Runs the call on a painted 1 MiB stack and scans that memory from its lowest address. The stack
// grows downwards, so the first byte that lost the paint marks the deepest point reached. If
// 1,040,000 of the 1,048,576 bytes are still painted, 8,576 were used. An empty call is measured
// the same way and subtracted.
std::size_t stackOf(const std::function<void()>& call) {
  auto measure = [&](const std::function<void()>& body) {
    std::vector<uint8_t> stack(kProbeStack, kPaint);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstack(&attributes, stack.data(), stack.size());
    // The thread gets a pointer to this local, and its stack is the local vector, so the join
    // below must come before the scan and before either goes out of scope.
    Probe probe{body};
    pthread_t thread;
    require(pthread_create(&thread, &attributes, runProbe, &probe) == 0, "stack probe thread");
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    std::size_t untouched = 0;
    while (untouched < stack.size() && stack[untouched] == kPaint) ++untouched;
    return stack.size() - untouched;
  };
  // The thread's own start-up, measured alone, is not the call's.
  return measure(call) - measure([] {});
}

struct StackFigures {
  std::size_t encode = 0;
  std::size_t bm = 0;
  std::size_t ee = 0;
};

// The largest stack of each call over the grid's codes and scenarios, and
// codes with the most parity symbols, on choice's kernel.
StackFigures stackFigures(const KernelChoice& choice) {
  std::vector<CodeShape> shapes(std::begin(kShapes), std::end(kShapes));
  shapes.push_back({"RS(255,1)", 0x11D, 8, 255, 1});
  StackFigures figures;
  for (const CodeShape& shape : shapes) {
    Code& code = codeFor(shape);
    std::vector<uint8_t> codeword(static_cast<std::size_t>(shape.n));
    auto onKernel = [&](const std::function<void()>& call) { return stackOf([&] { runOn(choice, call); }); };
    figures.encode = std::max(figures.encode, onKernel([&] {
                                ruksRSEncode_8u(code.messages[0].data(), codeword.data(), code.encoder.get(),
                                                code.encodeBuffer.data());
                              }));
    for (const Damage& pattern : damagesFor(shape)) {
      const DamagedWords damaged = damage(code, pattern);
      for (auto [each, figure] :
           {std::pair{Decoder{ruksRSDecodeBM_8u}, &figures.bm}, {ruksRSDecodeEE_8u, &figures.ee}}) {
        // C++20 lets a lambda capture a structured binding, but clang 14
        // does not implement that yet.
        const Decoder decoder = each;
        *figure = std::max(*figure, onKernel([&] {
          std::vector<uint8_t> word = damaged.words[0];
          decoder(damaged.erasures[0].data(), static_cast<int32_t>(damaged.erasures[0].size()), word.data(),
                  code.decoder.get(), code.decodeBuffer.data());
        }));
      }
    }
  }
  return figures;
}

void benchFieldInit(benchmark::State& state, uint32_t polyBits) {
  auto field = requiredField(polyBits, 8);
  const std::vector<uint8_t> coeffs = coeffsFromBits(polyBits, 8);
  for (auto _ : state) benchmark::DoNotOptimize(ruksGFInit_8u(8, coeffs.data(), field.get()));
}

void benchMul(benchmark::State& state) {
  auto field = requiredField(0x11D, 8);
  uint8_t result = 0;
  int32_t a = 1;
  for (auto _ : state) {
    ruksGFMul_8u(a, 0x53, &result, field.get());
    a = result | 1;
  }
  benchmark::DoNotOptimize(result);
}

std::vector<uint8_t> randomCoeffs(int32_t degree, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> coeffs(static_cast<std::size_t>(degree) + 1);
  for (auto& c : coeffs) c = static_cast<uint8_t>(random());
  // Makes the leading coefficient odd and so nonzero. Otherwise the true degree could fall below
  // the one asked for, and the case would time less work than its name says.
  coeffs.back() |= 1;
  return coeffs;
}

void benchPolyMul(benchmark::State& state) {
  auto field = requiredField(0x11D, 8);
  auto a = makePoly(field.get(), 32, randomCoeffs(32, 1));
  auto b = makePoly(field.get(), 32, randomCoeffs(32, 2));
  auto product = makePoly(field.get(), 64, {});
  for (auto _ : state) benchmark::DoNotOptimize(ruksPolyGFMul_8u(a.get(), b.get(), product.get()));
}

void benchPolyDiv(benchmark::State& state) {
  auto field = requiredField(0x11D, 8);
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
  auto field = requiredField(0x11D, 8);
  auto poly = makePoly(field.get(), static_cast<int32_t>(coeffs.size()) - 1, coeffs);
  int32_t result = 0;
  require(ruksPolyGFIrreducible_8u(poly.get(), &result) == StatusOk, "irreducibility test");
  for (auto _ : state) benchmark::DoNotOptimize(ruksPolyGFIrreducible_8u(poly.get(), &result));
}

// Turns a list of exponents into coefficients indexed by power: {8, 4, 3, 2, 0} becomes nine
// entries with ones at 0, 2, 3, 4 and 8.
std::vector<uint8_t> binaryCoeffs(std::initializer_list<int> exponents) {
  int top = 0;
  for (int e : exponents) top = std::max(top, e);
  std::vector<uint8_t> coeffs(static_cast<std::size_t>(top) + 1);
  for (int e : exponents) coeffs[static_cast<std::size_t>(e)] = 1;
  return coeffs;
}

// ---- The grid -------------------------------------------------------------

// Collects the median processor time of every case (a shared virtual
// machine's pauses then count for neither), so that ours and the peer's can be
// set side by side once all have run.
class GridReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // function_name is the name as registered, without the suffix that marks an aggregate, so it
      // matches what caseName builds. With a single repetition the library reports no median and
      // the map stays empty.
      if (run.aggregate_name == "median") medians_[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Returns 0 for a case that has no median, for example one left out by a filter on the command
  // line. printGrid takes 0 as missing.
  double median(const std::string& name) const {
    const auto found = medians_.find(name);
    return found == medians_.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, double> medians_;
};

// Registration and the grid's look-ups both build names here. A name put together elsewhere would
// miss its median and show as a gap in the table.
std::string caseName(const std::string& kernel, const CodeShape& shape, const std::string& scenario) {
  return kernel + "/" + shape.name + "/" + scenario;
}

// The names must match those registerGrid gives our decode cases, pattern name followed by " BM"
// or " EE", since printGrid looks medians up by them.
std::vector<std::string> scenarioColumns(const CodeShape& shape) {
  std::vector<std::string> columns = {"encode"};
  for (const Damage& pattern : damagesFor(shape)) {
    for (const char* algorithm : {" BM", " EE"}) columns.push_back(std::string(pattern.name) + algorithm);
  }
  return columns;
}

std::vector<GridCase> gridCases(const std::vector<KernelChoice>& choices) {
  std::vector<GridCase> cases;
  for (const CodeShape& shape : kShapes) {
#ifdef RUKOT_BENCH_PEER
    cases.push_back({caseName("peer", shape, "encode"), shape, std::nullopt, std::nullopt});
    for (const Damage& pattern : damagesFor(shape)) {
      cases.push_back({caseName("peer", shape, pattern.name), shape, std::nullopt, pattern});
    }
#endif
    for (const KernelChoice& choice : choices) {
      cases.push_back({caseName(choice.name, shape, "encode"), shape, choice, std::nullopt});
      for (const Damage& pattern : damagesFor(shape)) {
        for (auto [algorithm, decoder] :
             {std::pair{" BM", Decoder{ruksRSDecodeBM_8u}}, {" EE", ruksRSDecodeEE_8u}}) {
          cases.push_back({caseName(choice.name, shape, std::string(pattern.name) + algorithm), shape, choice,
                           pattern, decoder});
        }
      }
    }
  }
  return cases;
}

void registerGrid(const std::vector<KernelChoice>& choices) {
  for (const GridCase& cell : gridCases(choices)) {
    benchmark::RegisterBenchmark(cell.name.c_str(), [cell](benchmark::State& state) {
      withCaseCall(cell, [&](auto call) {
        int w = 0;
        for (auto _ : state) {
          call(w);
          w = (w + 1) % kWords;
        }
      });
    });
  }
}

bool hasAnyCell(const GridReporter& reporter, const KernelChoice& choice) {
  for (const CodeShape& shape : kShapes) {
    for (const std::string& scenario : scenarioColumns(shape)) {
      if (reporter.median(caseName(choice.name, shape, scenario)) > 0) return true;
    }
  }
  return false;
}

// "-" when a filter left no cell of that kind.
std::string worstCell(double ratio, const std::string& cell) {
  if (cell.empty()) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2fx", ratio);
  return text + (" (" + cell + ")");
}

// One table per kernel: each cell the peer's median over ours (above 1 is
// faster than the peer), with our median in nanoseconds, then the worst
// cell of the GF(2^8) codes and of the GF(16) code.
void printGrid(const GridReporter& reporter, const std::vector<KernelChoice>& choices) {
#ifdef RUKOT_BENCH_PEER
  const std::vector<std::string> columns = scenarioColumns(kShapes[0]);
  for (const KernelChoice& choice : choices) {
    if (!hasAnyCell(reporter, choice)) continue;
    std::printf("\nKernel %s: peer time / our time (our median in ns)\n%-12s", choice.name.c_str(), "code");
    for (const std::string& column : columns) std::printf(" %22s", column.c_str());
    std::printf("\n");
    double worstWide = 1e30, worstSmall = 1e30;
    std::string worstWideCell, worstSmallCell;
    for (const CodeShape& shape : kShapes) {
      std::printf("%-12s", shape.name);
      const std::vector<std::string> scenarios = scenarioColumns(shape);
      for (const std::string& scenario : scenarios) {
        const double ours = reporter.median(caseName(choice.name, shape, scenario));
        const std::string peerScenario =
            scenario == "encode" ? scenario : scenario.substr(0, scenario.size() - 3);
        const double peer = reporter.median(caseName("peer", shape, peerScenario));
        if (ours <= 0 || peer <= 0) {
          std::printf(" %22s", "-");
          continue;
        }
        const double ratio = peer / ours;
        std::printf(" %9.1fx (%9.0f)", ratio, ours);
        if (scenario == "encode" && !shape.encodeJudged) continue;
        const bool small = shape.m < 8;
        double& worst = small ? worstSmall : worstWide;
        if (ratio < worst) {
          worst = ratio;
          (small ? worstSmallCell : worstWideCell) = std::string(shape.name) + " " + scenario;
        }
      }
      std::printf("\n");
    }
    std::printf("worst GF(2^8) cell: %s; worst GF(16) cell: %s\n",
                worstCell(worstWide, worstWideCell).c_str(), worstCell(worstSmall, worstSmallCell).c_str());
  }
#else
  (void)reporter;
  (void)choices;
  std::printf("\nThe peer library is not installed: no grid of ratios.\n");
#endif
}

// The encoder's time per message symbol in cycles of the clock the
// benchmark library reports, comparable with erasure-coding libraries'
// cycles per data byte.
void printEncoderCycles(const GridReporter& reporter, const std::vector<KernelChoice>& choices) {
  const double cyclesPerNs = benchmark::CPUInfo::Get().cycles_per_second / 1e9;
  std::vector<std::string> kernels = {"peer"};
  for (const KernelChoice& choice : choices) kernels.push_back(choice.name);
  std::printf("\nEncoder, cycles per data byte at %.2f GHz:\n%-10s", cyclesPerNs, "kernel");
  for (const CodeShape& shape : kShapes) std::printf(" %11s", shape.name);
  std::printf("\n");
  for (const std::string& kernel : kernels) {
    std::printf("%-10s", kernel.c_str());
    for (const CodeShape& shape : kShapes) {
      const double ns = reporter.median(caseName(kernel, shape, "encode"));
      if (ns <= 0) {
        std::printf(" %11s", "-");
      } else {
        std::printf(" %11.2f", ns * cyclesPerNs / shape.k);
      }
    }
    std::printf("\n");
  }
}

void printStackFigures(const std::vector<KernelChoice>& choices) {
  std::printf("\nStack (bytes, deepest over the grid's codes and RS(255,1)):\n%-10s %10s %10s %10s\n",
              "kernel", "encode", "BM", "EE");
  for (const KernelChoice& choice : choices) {
    const StackFigures figures = stackFigures(choice);
    std::printf("%-10s %10zu %10zu %10zu\n", choice.name.c_str(), figures.encode, figures.bm, figures.ee);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<KernelChoice> choices = kernelChoices();
  registerGrid(choices);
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
  std::string repetitions = "--benchmark_repetitions=5";
  std::string minTime = "--benchmark_min_time=0.02";
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  args.insert(args.begin() + 1, {repetitions.data(), minTime.data(), interleaving.data(), aggregates.data()});
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  GridReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printGrid(reporter, choices);
  printEncoderCycles(reporter, choices);
  printStackFigures(choices);
  benchmark::Shutdown();
  return 0;
}
