// Which code runs a codec call: the processor is asked on every call,
// through the compiler's feature query, so nothing of ours records the
// answer. Records that are not as their initialisation left them go to the
// plain routines, since those define what such a record does.
#include <algorithm>
#include <cstring>

#include "gf/field.hpp"
#include "rs/kernels/kernels.hpp"

namespace {

// ---- Encoder --------------------------------------------------------------

// Monic of degree n - k with every coefficient an element, as built.
bool rsGeneratorIsIntact(const uint8_t* g, int32_t parityCount, const GFContext_8u* field) {
  return g[parityCount] == 1 && rsAreElements(g, parityCount, field);
}

// The roots root * alpha^i as built. expTable[j] = alpha^j, so they are the
// table's run from the logarithm b of the first root on, taken round the
// cycle of 2^m - 1: roots[i] = expTable[(b + i) mod (2^m - 1)]. Roots
// copied as that run when they were filled need no second look.
bool rsRootsAreIntact(const RSDecoder& decoder) {
  if (decoder.rootsAreRun) return true;
  const GFContext_8u* field = decoder.field;
  const uint8_t first = decoder.roots[0];
  if (first == 0 || first >= field->order) return false;
  const int32_t groupOrder = static_cast<int32_t>(field->order) - 1;
  // The tables sit in caller memory: a logarithm outside the cycle would
  // make the runs below start past the table.
  const int32_t b = gfLogTable(field)[first];
  if (b >= groupOrder) return false;
  // Byte by byte: the roots were just stored so, and a wider load of them
  // would wait for the stores to drain.
  const int32_t count = rsParityCount(decoder);
  const uint8_t* exp = gfExpTable(field);
  int32_t e = b;
  for (int32_t i = 0; i < count; ++i) {
    if (decoder.roots[i] != exp[e]) return false;
    e = e + 1 == groupOrder ? 0 : e + 1;
  }
  return true;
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

}  // namespace

#ifdef RUKOT_TESTING
void rsForceKernel(RsKernel kernel) {
  kernelIsForced = true;
  forcedKernel = kernel;
}
void rsForgetForcedKernel() { kernelIsForced = false; }
#endif

RsKernel rsEncoderKernel(const RSEncodeContext_8u* context) {
  const int32_t parityCount = context->codeLength - context->dataLength;
  const bool byValues = parityCount <= kRsParityByValuesUpTo && context->dataLength >= kRsParityByValuesFrom;
  return rsChosenKernel(parityCount <= kRsPortableParityUpTo && !byValues);
}
namespace {
// Fields of at most 16 elements have their own decoders in the SSSE3, AVX2
// and NEON kernels.
bool rsIsSmallField(const RSDecoder& decoder) { return decoder.field->order <= kRsSmallFieldOrder; }

#ifdef RUKOT_SMALL_FIELD_KERNELS
bool rsHasSmallFieldDecoders(RsKernel kernel) {
  return kernel == RsKernel::Ssse3 || kernel == RsKernel::Avx2 || kernel == RsKernel::Neon ||
         kernel == RsKernel::Gfni512;
}
#endif

// The kernel that runs the small fields' decoders: NEON, or SSSE3, which
// they need alone and which is asked for alone; portable code without
// either.
RsKernel rsSmallFieldKernel() {
  if (rsKernelAvailable(RsKernel::Neon)) return RsKernel::Neon;
  if (rsKernelAvailable(RsKernel::Ssse3)) return RsKernel::Ssse3;
  return RsKernel::Portable;
}
}  // namespace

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
#if defined(RUKOT_AVX2_KERNELS) || defined(RUKOT_SSSE3_KERNELS)
  __builtin_cpu_init();
#endif
#ifdef RUKOT_AVX2_KERNELS
  // The AVX2 kernels also use BMI2's shifts, which every AVX2 processor has.
  if (kernel == RsKernel::Avx2) {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
  }
#endif
#ifdef RUKOT_SSSE3_KERNELS
  if (kernel == RsKernel::Ssse3) return __builtin_cpu_supports("ssse3");
#endif
#ifdef RUKOT_GFNI_KERNELS
  // The decoders' later steps are the AVX2 kernels'.
  if (kernel == RsKernel::Gfni512) {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
           __builtin_cpu_supports("gfni") && rsKernelAvailable(RsKernel::Avx2);
  }
#endif
#ifdef RUKOT_TESTING
  if (kernel == RsKernel::GfniModel) return true;
#endif
#ifdef RUKOT_NEON_KERNELS
  // Every aarch64 processor has NEON.
  if (kernel == RsKernel::Neon) return true;
#endif
  return kernel == RsKernel::Plain || kernel == RsKernel::Portable;
}

RsKernel rsWidestKernel() {
  if (rsKernelAvailable(RsKernel::Neon)) return RsKernel::Neon;
  if (rsKernelAvailable(RsKernel::Gfni512)) return RsKernel::Gfni512;
  if (rsKernelAvailable(RsKernel::Avx2)) return RsKernel::Avx2;
  if (rsKernelAvailable(RsKernel::Ssse3)) return RsKernel::Ssse3;
  return RsKernel::Portable;
}

// M(roots[i]) for the message M of length symbols by a vector kernel's
// syndromes; false for the kernels without them.
bool rsMessageValues([[maybe_unused]] const uint8_t* symbols, [[maybe_unused]] int32_t length,
                     [[maybe_unused]] const uint8_t* roots, [[maybe_unused]] int32_t count,
                     [[maybe_unused]] const GFContext_8u* field, [[maybe_unused]] uint8_t* values,
                     [[maybe_unused]] RsKernel kernel) {
  [[maybe_unused]] RsProductRows built;
#ifdef RUKOT_AVX2_KERNELS
  if (kernel == RsKernel::Avx2 || kernel == RsKernel::Gfni512) {
    avx2::syndromes(symbols, length, roots, count, field, avx2::productRowsOf(field, built), values);
    return true;
  }
#endif
#ifdef RUKOT_SSSE3_KERNELS
  if (kernel == RsKernel::Ssse3) {
    ssse3::syndromes(symbols, length, roots, count, field, ssse3::productRowsOf(field, built), values);
    return true;
  }
#endif
#ifdef RUKOT_NEON_KERNELS
  if (kernel == RsKernel::Neon) {
    neon::syndromes(symbols, length, roots, count, field, neon::productRowsOf(field, built), values);
    return true;
  }
#endif
  return false;
}

void rsParityOf(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
                const GFContext_8u* field, uint8_t* parity, [[maybe_unused]] RsKernel kernel) {
  // Few parity symbols over a message of some vectors: its values at the
  // roots cost less than a division register, whose every step serves only
  // those few symbols.
  if (parityCount <= kRsParityByValuesUpTo && length >= kRsParityByValuesFrom) {
    uint8_t roots[kRsParityByValuesUpTo];
    uint8_t values[kRsParityByValuesUpTo];
    if (rsGeneratorRoots(generator, parityCount, field, roots) &&
        rsMessageValues(symbols, length, roots, parityCount, field, values, kernel)) {
      return rsParityFromValues(values, roots, generator, parityCount, field, parity);
    }
  }
#ifdef RUKOT_GFNI_KERNELS
  if (kernel == RsKernel::Gfni512)
    return gfni512::parity(symbols, length, generator, parityCount, field, parity);
#endif
#ifdef RUKOT_TESTING
  if (kernel == RsKernel::GfniModel)
    return gfnimodel::parity(symbols, length, generator, parityCount, field, parity);
#endif
#ifdef RUKOT_AVX2_KERNELS
  if (kernel == RsKernel::Avx2) return rsParityAvx2(symbols, length, generator, parityCount, field, parity);
#endif
#ifdef RUKOT_SSSE3_KERNELS
  if (kernel == RsKernel::Ssse3) return rsParitySsse3(symbols, length, generator, parityCount, field, parity);
#endif
#ifdef RUKOT_NEON_KERNELS
  if (kernel == RsKernel::Neon) return rsParityNeon(symbols, length, generator, parityCount, field, parity);
#endif
  rsParityPortable(symbols, length, generator, parityCount, field, parity);
}

void rsEncodeOn(RsKernel kernel, const uint8_t* message, uint8_t* codeword, const RSEncodeContext_8u* context,
                uint8_t* buffer) {
  const int32_t k = context->dataLength;
  const int32_t parityCount = context->codeLength - k;
  const GFContext_8u* field = loadFieldRef(context->fieldRef);
  const uint8_t* g = polyCoeffs(rsGeneratorRecord(context));
  if (kernel == RsKernel::Plain || !rsGeneratorIsIntact(g, parityCount, field)) {
    return rsEncodePlain(message, codeword, context, buffer);
  }
  // The whole message is read before the codeword is written, which may lie
  // on top of it.
  uint8_t parity[kRsMaxParity];
  rsParityOf(message, k, g, parityCount, field, parity, kernel);
  if (codeword != message) std::memmove(codeword, message, static_cast<std::size_t>(k));
  std::memcpy(codeword + k, parity, static_cast<std::size_t>(parityCount));
}

// Kernels without decoders of their own, and decoders whose roots are not
// as built, take the plain path.
bool rsDecodeBMOn(RsKernel kernel, const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                  const RSDecoder& decoder, uint8_t* buffer) {
  if (kernel != RsKernel::Plain && rsRootsAreIntact(decoder)) {
#ifdef RUKOT_SMALL_FIELD_KERNELS
    if (rsIsSmallField(decoder) && rsHasSmallFieldDecoders(kernel)) {
      return rsDecodeBMSmallField(erasures, erasureCount, codeword, decoder);
    }
#endif
#ifdef RUKOT_GFNI_KERNELS
    if (kernel == RsKernel::Gfni512) return gfni512::decodeBM(erasures, erasureCount, codeword, decoder);
#endif
#ifdef RUKOT_TESTING
    if (kernel == RsKernel::GfniModel) return gfnimodel::decodeBM(erasures, erasureCount, codeword, decoder);
#endif
#ifdef RUKOT_AVX2_KERNELS
    if (kernel == RsKernel::Avx2) return avx2::decodeBM(erasures, erasureCount, codeword, decoder);
#endif
#ifdef RUKOT_SSSE3_KERNELS
    if (kernel == RsKernel::Ssse3) return ssse3::decodeBM(erasures, erasureCount, codeword, decoder);
#endif
#ifdef RUKOT_NEON_KERNELS
    if (kernel == RsKernel::Neon) return neon::decodeBM(erasures, erasureCount, codeword, decoder);
#endif
    if (kernel == RsKernel::Portable) return rsDecodeBMPortable(erasures, erasureCount, codeword, decoder);
  }
  return rsDecodeBMPlain(erasures, erasureCount, codeword, decoder, buffer);
}

bool rsDecodeEEOn(RsKernel kernel, const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                  const RSDecoder& decoder, uint8_t* buffer) {
  if (kernel != RsKernel::Plain && rsRootsAreIntact(decoder)) {
#ifdef RUKOT_SMALL_FIELD_KERNELS
    if (rsIsSmallField(decoder) && rsHasSmallFieldDecoders(kernel)) {
      return rsDecodeEESmallField(erasures, erasureCount, codeword, decoder);
    }
#endif
#ifdef RUKOT_GFNI_KERNELS
    if (kernel == RsKernel::Gfni512) return gfni512::decodeEE(erasures, erasureCount, codeword, decoder);
#endif
#ifdef RUKOT_TESTING
    if (kernel == RsKernel::GfniModel) return gfnimodel::decodeEE(erasures, erasureCount, codeword, decoder);
#endif
#ifdef RUKOT_AVX2_KERNELS
    if (kernel == RsKernel::Avx2) return avx2::decodeEE(erasures, erasureCount, codeword, decoder);
#endif
#ifdef RUKOT_SSSE3_KERNELS
    if (kernel == RsKernel::Ssse3) return ssse3::decodeEE(erasures, erasureCount, codeword, decoder);
#endif
#ifdef RUKOT_NEON_KERNELS
    if (kernel == RsKernel::Neon) return neon::decodeEE(erasures, erasureCount, codeword, decoder);
#endif
    if (kernel == RsKernel::Portable) return rsDecodeEEPortable(erasures, erasureCount, codeword, decoder);
  }
  return rsDecodeEEPlain(erasures, erasureCount, codeword, decoder, buffer);
}
