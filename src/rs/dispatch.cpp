// Which code runs a codec call: the processor is asked on every call,
// through the compiler's feature query, so nothing of ours records the
// answer. Records that are not as their initialisation left them go to the
// plain routines, since those define what such a record does.
#include "rs/dispatch.hpp"

#include <cstring>
#include <iterator>

#include "rs/kernels/arm/neon.hpp"
#include "rs/kernels/kernels.hpp"
#include "rs/kernels/portable/portable.hpp"
#include "rs/kernels/x86/avx2.hpp"
#include "rs/kernels/x86/ssse3.hpp"
#include "rs/plain/plain.hpp"

namespace {

// What a kernel family offers the dispatcher.
struct RsFamily {
  RsKernel kernel;
  bool (*available)();
  RsParityKernel parity;
  // nullptr for a family without vector syndromes, whose encoder then
  // takes no parity from the message's values.
  RsValuesKernel messageValues;
  RsDecodeKernel decode;
  // The decoders for fields of at most kRsSmallFieldOrder elements, where
  // the family has them; nullptr where decode takes those fields too.
  RsDecodeKernel smallFieldDecode;
  // The vector decoding steps one by one, for the tests.
  const RsVectorSteps* steps;
};

bool rsAlwaysAvailable() { return true; }

// Every family the build compiles, narrowest first. A new instruction set
// is one row here.
constexpr RsFamily kRsFamilies[] = {
    {RsKernel::Portable, rsAlwaysAvailable, portable::parity, nullptr, portable::decode, nullptr, nullptr},
#ifdef RUKOT_SSSE3_KERNELS
    {RsKernel::Ssse3, ssse3::available, ssse3::parity, ssse3::messageValues, ssse3::decode,
     ssse3::decodeSmallField, &ssse3::kSteps},
#endif
#ifdef RUKOT_AVX2_KERNELS
    // The small fields' decoders need SSSE3 alone, which every AVX2
    // processor has.
    {RsKernel::Avx2, avx2::available, avx2::parity, avx2::messageValues, avx2::decode,
     ssse3::decodeSmallField, &avx2::kSteps},
#endif
#ifdef RUKOT_NEON_KERNELS
    {RsKernel::Neon, neon::available, neon::parity, neon::messageValues, neon::decode, neon::decodeSmallField,
     &neon::kSteps},
#endif
};

// The family of a kernel; nullptr for the plain routines and for families
// this build does not compile.
const RsFamily* rsFamilyOf(RsKernel kernel) {
  for (const RsFamily& family : kRsFamilies) {
    if (family.kernel == kernel) return &family;
  }
  return nullptr;
}

#ifdef RUKOT_TESTING
thread_local bool kernelIsForced = false;
thread_local RsKernel forcedKernel = RsKernel::Plain;
#endif

// The kernel for a call, given the one its size favours: the widest unless
// the code is too small for the vector set-up to pay.
RsKernel rsChosenKernel(bool favoursPortable) {
#ifdef RUKOT_TESTING
  if (kernelIsForced) return forcedKernel;
#endif
  return favoursPortable ? RsKernel::Portable : rsWidestKernel();
}

// A parity register of one 8-byte word, up to 8 parity symbols, is as fast
// in portable code as in a vector, and its tables are a quarter of the
// 32-byte kernel's.
constexpr int32_t kRsPortableParityUpTo = 8;
// Words shorter than one 32-byte vector leave most lanes of the vector
// syndromes idle; the portable decoders' set-up is smaller.
constexpr int32_t kRsPortableDecodeBelow = 32;
// Messages from this length on take the parity from their values at the
// roots, where the generator allows.
constexpr int32_t kRsParityByValuesFrom = kRsPortableDecodeBelow - kRsParityByValuesUpTo;

bool rsIsSmallField(const RSDecoder& decoder) { return decoder.field->order <= kRsSmallFieldOrder; }

// The kernel that runs the small fields' decoders: the narrowest family
// that has them, since they need its instruction set alone; portable code
// without any.
RsKernel rsSmallFieldKernel() {
  for (const RsFamily& family : kRsFamilies) {
    if (family.smallFieldDecode != nullptr && family.available()) return family.kernel;
  }
  return RsKernel::Portable;
}

}  // namespace

#ifdef RUKOT_TESTING
void rsForceKernel(RsKernel kernel) {
  kernelIsForced = true;
  forcedKernel = kernel;
}
void rsForgetForcedKernel() { kernelIsForced = false; }

const RsVectorSteps* rsVectorStepsOf(RsKernel kernel) {
  const RsFamily* family = rsFamilyOf(kernel);
  return family == nullptr ? nullptr : family->steps;
}
#endif

RsKernel rsEncoderKernel(const RSEncodeContext_8u* context) {
  const int32_t parityCount = context->codeLength - context->dataLength;
  const bool byValues = parityCount <= kRsParityByValuesUpTo && context->dataLength >= kRsParityByValuesFrom;
  return rsChosenKernel(parityCount <= kRsPortableParityUpTo && !byValues);
}

RsKernel rsDecoderKernel(const RSDecoder& decoder) {
  const bool isShort = decoder.codeLength < kRsPortableDecodeBelow;
  if (isShort && rsIsSmallField(decoder)) {
#ifdef RUKOT_TESTING
    if (kernelIsForced) return forcedKernel;
#endif
    return rsSmallFieldKernel();
  }
  return rsChosenKernel(isShort);
}

bool rsKernelAvailable(RsKernel kernel) {
  if (kernel == RsKernel::Plain) return true;
  const RsFamily* family = rsFamilyOf(kernel);
  return family != nullptr && family->available();
}

RsKernel rsWidestKernel() {
  for (auto family = std::rbegin(kRsFamilies); family != std::rend(kRsFamilies); ++family) {
    if (family->available()) return family->kernel;
  }
  return RsKernel::Portable;
}

void rsParityOf(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
                const GFContext_8u* field, uint8_t* parity, RsKernel kernel) {
  const RsFamily* family = rsFamilyOf(kernel);
  if (family == nullptr) family = rsFamilyOf(RsKernel::Portable);
  // Few parity symbols over a message of some vectors: its values at the
  // roots cost less than a division register, whose every step serves only
  // those few symbols.
  if (family->messageValues != nullptr && parityCount <= kRsParityByValuesUpTo &&
      length >= kRsParityByValuesFrom) {
    uint8_t roots[kRsParityByValuesUpTo];
    uint8_t values[kRsParityByValuesUpTo];
    if (rsGeneratorRoots(generator, parityCount, field, roots)) {
      family->messageValues(symbols, length, roots, parityCount, field, values);
      return rsParityFromValues(values, roots, generator, parityCount, field, parity);
    }
  }
  family->parity(symbols, length, generator, parityCount, field, parity);
}

void rsEncodeOn(RsKernel kernel, const uint8_t* message, uint8_t* codeword, const RSEncodeContext_8u* context,
                uint8_t* buffer) {
  const int32_t k = context->dataLength;
  const int32_t parityCount = context->codeLength - k;
  const GFContext_8u* field = loadFieldRef(context->fieldRef);
  const uint8_t* g = polyCoeffs(rsGeneratorRecord(context));
  if (kernel == RsKernel::Plain || !rsGeneratorIsIntact(g, parityCount, field)) {
    return plain::encode(message, codeword, context, buffer);
  }
  // The whole message is read before the codeword is written, which may lie
  // on top of it.
  uint8_t parity[kRsMaxParity];
  rsParityOf(message, k, g, parityCount, field, parity, kernel);
  if (codeword != message) std::memmove(codeword, message, static_cast<std::size_t>(k));
  std::memcpy(codeword + k, parity, static_cast<std::size_t>(parityCount));
}

// Families without decoders of their own, and decoders whose roots are not
// as built, take the plain path.
bool rsDecodeOn(RsKernel kernel, RsAlgorithm algorithm, const int32_t* erasures, int32_t erasureCount,
                uint8_t* codeword, const RSDecoder& decoder, uint8_t* buffer) {
  if (kernel != RsKernel::Plain && rsRootsAreIntact(decoder)) {
    if (const RsFamily* family = rsFamilyOf(kernel)) {
      if (family->smallFieldDecode != nullptr && rsIsSmallField(decoder)) {
        return family->smallFieldDecode(algorithm, erasures, erasureCount, codeword, decoder);
      }
      return family->decode(algorithm, erasures, erasureCount, codeword, decoder);
    }
  }
  return plain::decode(algorithm, erasures, erasureCount, codeword, decoder, buffer);
}
