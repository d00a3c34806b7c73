// Measures how much stack each exported function uses: every call runs on
// a thread of its own whose stack was painted with a known byte, and the
// deepest byte no longer holding it is the call's high-water mark. The
// workloads are the deepest the functions have: the longest codes with the
// most parity, words with errors and erasures, the largest polynomials,
// the codec calls on every kernel this machine runs.
//
// Prints one line per exported function, "name bytes", the largest mark
// over its workloads less that of an empty thread.
#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "rukot.h"
#include "support/kernels.hpp"

namespace {

// A multiple of the 4096-byte alignment requested for the block, and the ceiling of every mark: a
// reading of 262144 means no paint was left at the low end.
constexpr std::size_t kStackSize = 256 * 1024;
// Nonzero, so zero-filled locals count as touched.
constexpr uint8_t kPaint = 0xCD;

// Thread entry point in the form pthread_create expects. The function object is only borrowed: it
// lives in highWaterMark's frame, which stays alive until the join.
void* runWork(void* work) {
  (*static_cast<std::function<void()>*>(work))();
  return nullptr;
}

// Runs work once on a freshly painted stack and returns the bytes from the deepest changed one up
// to the top of the block. If the lowest 250000 bytes still hold the paint, the mark is 262144 -
// 250000 = 12144.
std::size_t highWaterMark(std::function<void()> work) {
  void* stack = nullptr;
  if (posix_memalign(&stack, 4096, kStackSize) != 0) std::abort();
  auto* bytes = static_cast<uint8_t*>(stack);
  // Painting has to be finished before the thread exists, since afterwards it would overwrite live
  // frames.
  std::fill(bytes, bytes + kStackSize, kPaint);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, stack, kStackSize);
  pthread_t thread;
  if (pthread_create(&thread, &attr, runWork, &work) != 0) std::abort();
  // The join must come before the scan and the free: until then the thread is still using this
  // memory as its stack.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  // The stack grows down from the top of the block.
  std::size_t untouched = 0;
  while (untouched < kStackSize && bytes[untouched] == kPaint) ++untouched;
  std::free(stack);
  // This still includes what starting a thread and calling runWork cost, which main takes off as
  // the empty mark.
  return kStackSize - untouched;
}

using Bytes = std::vector<uint8_t>;

// Zeroed raw memory for records whose size is known only at run time. The caller owns it; apart
// from codecBlock in main, these blocks are kept until the process exits.
template <typename Record>
Record* block(int32_t size) {
  return static_cast<Record*>(std::calloc(1, static_cast<std::size_t>(size)));
}

struct World {
  GFContext_8u* field;
  PolyGF_8u* small[4];
  PolyGF_8u* large[4];
  PolyGF_8u* binary;
  PolyGF_8u* binary32;
};

GFContext_8u* makeField() {
  int32_t size = 0;
  ruksGFGetSize_8u(8, &size);
  auto* field = block<GFContext_8u>(size);
  // Read lowest coefficient first, this is x^8 + x^4 + x^3 + x^2 + 1, or 0x11D.
  const uint8_t gen[] = {1, 0, 1, 1, 1, 0, 0, 0, 1};
  if (ruksGFInit_8u(8, gen, field) != StatusOk) std::abort();
  return field;
}

// maxDegree sets the capacity and degree the current contents, so a result polynomial can start as
// the constant 1 and still have room to grow.
PolyGF_8u* makePoly(const GFContext_8u* field, int32_t maxDegree, int32_t degree, uint32_t seed) {
  int32_t size = 0;
  ruksPolyGFGetSize_8u(maxDegree, &size);
  auto* poly = block<PolyGF_8u>(size);
  ruksPolyGFInit_8u(field, maxDegree, poly);
  Bytes c(static_cast<std::size_t>(degree) + 1);
  // Bits 24 to 31 of the product give scattered coefficients that repeat on every run; seed 1 at i
  // = 0 gives 0x53.
  for (std::size_t i = 0; i < c.size(); ++i)
    c[i] = static_cast<uint8_t>((seed * (i + 7) * 2654435761u) >> 24);
  // A nonzero leading coefficient makes the polynomial's degree exactly the one asked for.
  c.back() = 1;
  ruksPolyGFSetCoeffs_8u(c.data(), degree, poly);
  return poly;
}

// Encoder and decoder are set up with the same n, k, field and root argument, so words from one
// suit the other.
struct Code {
  RSEncodeContext_8u* encoder;
  RSDecodeContext_8u* decoder;
  int32_t n, k;
};

Code makeCode(const GFContext_8u* field, int32_t n, int32_t k) {
  int32_t size = 0;
  ruksRSEncodeGetSize_8u(n, k, &size);
  auto* encoder = block<RSEncodeContext_8u>(size);
  ruksRSEncodeInit_8u(n, k, field, 2, encoder);
  ruksRSDecodeGetSize_8u(n, k, &size);
  auto* decoder = block<RSDecodeContext_8u>(size);
  ruksRSDecodeInit_8u(n, k, field, 2, decoder);
  return {encoder, decoder, n, k};
}

// A received word of the code with errors at the front and erasures at the
// back, as many of each as the code corrects together.
Bytes damagedWord(const Code& code, int32_t erasureCount, std::vector<int32_t>& erasures) {
  Bytes message(static_cast<std::size_t>(code.k));
  for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<uint8_t>(i * 37 + 11);
  Bytes word(static_cast<std::size_t>(code.n));
  int32_t size = 0;
  ruksRSEncodeGetBufferSize_8u(code.encoder, &size);
  Bytes buffer(static_cast<std::size_t>(size));
  ruksRSEncode_8u(message.data(), word.data(), code.encoder, buffer.data());
  // An error costs two parity symbols and an erasure one. With n = 255 and k = 223 there are 32 to
  // spend: no erasures leave 16 errors, 16 leave 8, and 32 leave none. An odd remainder is rounded
  // down.
  const int32_t errors = (code.n - code.k - erasureCount) / 2;
  // XOR with a nonzero value always changes the symbol. Errors and erasures together number at
  // most n - k, so the two ends never overlap.
  for (int32_t i = 0; i < errors; ++i) word[static_cast<std::size_t>(i)] ^= 0x5A;
  erasures.clear();
  for (int32_t i = 0; i < erasureCount; ++i) {
    erasures.push_back(code.n - 1 - i);
    word[static_cast<std::size_t>(code.n - 1 - i)] ^= 0x33;
  }
  return word;
}

}  // namespace

int main() {
  std::map<std::string, std::size_t> marks;
  const std::size_t empty = highWaterMark([] {});
  // Keeps the largest mark per name, so a function may be probed repeatedly with different
  // workloads. The comparison with empty prevents the unsigned subtraction from wrapping.
  auto probe = [&](const std::string& name, std::function<void()> work) {
    const std::size_t mark = highWaterMark(std::move(work));
    std::size_t& best = marks[name];
    best = std::max(best, mark > empty ? mark - empty : 0);
  };

  GFContext_8u* field = makeField();
  uint8_t byte = 0;
  int32_t value = 0;
  const uint8_t gen8[] = {1, 0, 1, 1, 1, 0, 0, 0, 1};
  // A separate field for the Init probe, so the one the other records are built on is not
  // rewritten.
  GFContext_8u* spare = makeField();
  probe("rukotGetLibVersion", [] { (void)rukotGetLibVersion(); });
  probe("ruksGFGetSize_8u", [&] { ruksGFGetSize_8u(8, &value); });
  probe("ruksGFInit_8u", [&] { ruksGFInit_8u(8, gen8, spare); });
  probe("ruksGFAdd_8u", [&] { ruksGFAdd_8u(3, 5, &byte, field); });
  probe("ruksGFSub_8u", [&] { ruksGFSub_8u(3, 5, &byte, field); });
  probe("ruksGFNeg_8u", [&] { ruksGFNeg_8u(3, &byte, field); });
  probe("ruksGFMul_8u", [&] { ruksGFMul_8u(3, 5, &byte, field); });
  probe("ruksGFDiv_8u", [&] { ruksGFDiv_8u(3, 5, &byte, field); });
  probe("ruksGFInv_8u", [&] { ruksGFInv_8u(3, &byte, field); });
  probe("ruksGFPow_8u", [&] { ruksGFPow_8u(3, -12345, &byte, field); });
  probe("ruksGFExpAlpha_8u", [&] { ruksGFExpAlpha_8u(200, &byte, field); });
  probe("ruksGFLogAlpha_8u", [&] { ruksGFLogAlpha_8u(200, &byte, field); });

  // The polynomial probes use a and b only as inputs, so each sees the same operands whatever ran
  // before. Capacity 600 covers the largest result, the product of degree 255 + 200 = 455.
  PolyGF_8u* a = makePoly(field, 600, 255, 1);
  PolyGF_8u* b = makePoly(field, 600, 200, 2);
  PolyGF_8u* r = makePoly(field, 600, 0, 3);
  PolyGF_8u* q = makePoly(field, 600, 0, 4);
  PolyGF_8u* binary = makePoly(field, 40, 0, 5);
  PolyGF_8u* binary32 = makePoly(field, 40, 0, 6);
  const uint8_t gen32[33] = {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  ruksPolyGFSetCoeffs_8u(gen8, 8, binary);
  ruksPolyGFSetCoeffs_8u(gen32, 32, binary32);
  uint8_t* coeffs = nullptr;
  const GFContext_8u* fieldOut = nullptr;
  // One slot for each element of the 256-element field, more than the 255 roots a nonzero
  // polynomial of degree 255 can have.
  uint8_t roots[256];
  int32_t count = 0;
  PolyGF_8u* raw = block<PolyGF_8u>(700);
  probe("ruksPolyGFGetSize_8u", [&] { ruksPolyGFGetSize_8u(100, &value); });
  // This probe is also what initializes raw, so it must stay ahead of the SetCoeffs and SetDegree
  // probes that use it.
  probe("ruksPolyGFInit_8u", [&] { ruksPolyGFInit_8u(field, 600, raw); });
  probe("ruksPolyGFGetRef_8u", [&] { ruksPolyGFGetRef_8u(&coeffs, &value, &fieldOut, a); });
  probe("ruksPolyGFSetCoeffs_8u", [&] { ruksPolyGFSetCoeffs_8u(roots, 100, raw); });
  probe("ruksPolyGFSetDegree_8u", [&] { ruksPolyGFSetDegree_8u(300, raw); });
  probe("ruksPolyGFCopy_8u", [&] { ruksPolyGFCopy_8u(a, r); });
  probe("ruksPolyGFAdd_8u", [&] { ruksPolyGFAdd_8u(a, b, r); });
  probe("ruksPolyGFSub_8u", [&] { ruksPolyGFSub_8u(a, b, r); });
  probe("ruksPolyGFShlC_8u", [&] { ruksPolyGFShlC_8u(a, 100, r); });
  probe("ruksPolyGFShrC_8u", [&] { ruksPolyGFShrC_8u(a, 100, r); });
  probe("ruksPolyGFDerive_8u", [&] { ruksPolyGFDerive_8u(a, r); });
  probe("ruksPolyGFValue_8u", [&] { ruksPolyGFValue_8u(a, 7, &byte); });
  probe("ruksPolyGFMul_8u", [&] { ruksPolyGFMul_8u(a, b, r); });
  probe("ruksPolyGFDiv_8u", [&] { ruksPolyGFDiv_8u(a, b, q, r); });
  probe("ruksPolyGFMod_8u", [&] { ruksPolyGFMod_8u(a, b, r); });
  probe("ruksPolyGFGCD_8u", [&] { ruksPolyGFGCD_8u(a, b, r); });
  probe("ruksPolyGFRoots_8u", [&] { ruksPolyGFRoots_8u(a, roots, &count); });
  probe("ruksPolyGFIrreducible_8u", [&] { ruksPolyGFIrreducible_8u(binary32, &value); });
  probe("ruksPolyGFPrimitive_8u", [&] { ruksPolyGFPrimitive_8u(binary32, 0, &value); });
  probe("ruksPolyGFPrimitive_8u", [&] { ruksPolyGFPrimitive_8u(binary, 0, &value); });

  // These give 254, 128, 32 and 1 parity symbols.
  for (int32_t k : {1, 127, 223, 254}) {
    Code code = makeCode(field, 255, k);
    probe("ruksRSEncodeGetSize_8u", [&] { ruksRSEncodeGetSize_8u(255, k, &value); });
    probe("ruksRSDecodeGetSize_8u", [&] { ruksRSDecodeGetSize_8u(255, k, &value); });
    auto* codecBlock = block<RSEncodeContext_8u>(400);
    probe("ruksRSEncodeInit_8u", [&] { ruksRSEncodeInit_8u(255, k, field, 2, codecBlock); });
    probe("ruksRSDecodeInit_8u",
          [&] { ruksRSDecodeInit_8u(255, k, field, 2, reinterpret_cast<RSDecodeContext_8u*>(codecBlock)); });
    std::free(codecBlock);
    int32_t encodeSize = 0, bmSize = 0, eeSize = 0;
    probe("ruksRSEncodeGetBufferSize_8u", [&] { ruksRSEncodeGetBufferSize_8u(code.encoder, &encodeSize); });
    probe("ruksRSDecodeBMGetBufferSize_8u", [&] { ruksRSDecodeBMGetBufferSize_8u(code.decoder, &bmSize); });
    probe("ruksRSDecodeEEGetBufferSize_8u", [&] { ruksRSDecodeEEGetBufferSize_8u(code.decoder, &eeSize); });
    Bytes message(static_cast<std::size_t>(k), 0x42);
    Bytes codeword(255);
    // The three sizes were filled in by the probes just above, so this must follow them. One
    // buffer of the largest size serves encoding and both decoders.
    Bytes buffer(static_cast<std::size_t>(std::max({encodeSize, bmSize, eeSize})));
    for (RsKernel kernel : kernels::available()) {
      // The probe's thread inherits nothing, so each call forces its kernel.
      const auto on = [kernel](const std::function<void()>& call) {
        return [kernel, call] {
          // The guard and the wrapping function objects run on the measured stack, so their frames
          // are part of the codec marks.
          const kernels::Forced forced(kernel);
          call();
        };
      };
      probe("ruksRSEncode_8u",
            on([&] { ruksRSEncode_8u(message.data(), codeword.data(), code.encoder, buffer.data()); }));
      // No erasures, half the parity and all of it: 0, 16 and 32 for k = 223.
      for (int32_t erasureCount : {0, (255 - k) / 2, 255 - k}) {
        std::vector<int32_t> erasures;
        const Bytes received = damagedWord(code, erasureCount, erasures);
        const int32_t* list = erasures.empty() ? nullptr : erasures.data();
        Bytes word = received;
        probe("ruksRSDecodeBM_8u", on([&] {
                word = received;
                // Restores the damage first, so each decoder starts from the same received word
                // whatever the previous call left in it.
                ruksRSDecodeBM_8u(list, erasureCount, word.data(), code.decoder, buffer.data());
              }));
        probe("ruksRSDecodeEE_8u", on([&] {
                word = received;
                ruksRSDecodeEE_8u(list, erasureCount, word.data(), code.decoder, buffer.data());
              }));
      }
    }
  }
  // The map is ordered by name, so the lines come out sorted rather than in probing order.
  for (const auto& [name, mark] : marks) std::printf("%s %zu\n", name.c_str(), mark);
  return 0;
}
