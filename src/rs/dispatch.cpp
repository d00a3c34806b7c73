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
#include "rs/kernels/x86/avx512.hpp"
#include "rs/kernels/x86/gfni/gfni.hpp"
#include "rs/kernels/x86/ssse3.hpp"
#include "rs/plain/plain.hpp"

namespace {

// ---- The kernel families ----------------------------------------------------
//
// One switch per operation, one case per family the build compiles, so
// that a new instruction set is one case in each. The calls are direct:
// nothing of the codec goes through a function pointer.

#ifdef RUKOT_AVX512_KERNELS
// The 64-byte nibble-table kernels' decoders ran faster than AVX2's on Zen
// 5 at every parity count of the grid (RS(255,223) t errors 686 against
// 761 ns, RS(255,239) 492 against 543 ns, RS(64,32) about even), and so
// did their parity past 32 symbols (RS(255,191) encode 258 against
// 397 ns), where one of their vectors holds what two of AVX2's would. Up to
// 32 a 64-byte register is half idle and takes half the step of AVX2's
// within the table budget (RS(255,223) encode 312 against 291 ns,
// RS(64,32) 113 against 74 ns): there AVX2's parity runs.
constexpr int32_t kRsAvx512ParityAbove = 32;

void rsAvx512Parity(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
                    const GFContext_8u* field, uint8_t* parity) {
  if (parityCount > kRsAvx512ParityAbove)
    return avx512::parity(symbols, length, generator, parityCount, field, parity);
  avx2::parity(symbols, length, generator, parityCount, field, parity);
}
#endif

#if defined(RUKOT_GFNI_KERNELS) || defined(RUKOT_GFNI256_KERNELS) || defined(RUKOT_TESTING)
// The GFNI parity works in the byte-product field, into which only the
// fields of 256 elements on an irreducible polynomial map, and holds its
// remainder in one vector. On 64-byte vectors a message of one block of up
// to 32 parity symbols repays its matrix (RS(64,32) 67 ns against AVX2's
// 83); on 32-byte ones, and for more parity symbols, it takes two. Other
// codes take the nibble kernels' parity (AVX-512's under gfni512, AVX2's
// under gfni256), or the portable one under the model.
constexpr int32_t kRsGfniOneBlockUpTo = 32;

bool rsGfniTakesParity(RsKernel kernel, int32_t length, int32_t parityCount, const GFContext_8u* field) {
  const bool oneBlockPays = kernel != RsKernel::Gfni256 && parityCount <= kRsGfniOneBlockUpTo;
  const int32_t blocks = oneBlockPays ? 1 : 2;
  return gfni::aesMapsOf(field) != nullptr && parityCount <= gfni::kMaxParity &&
         length >= blocks * parityCount;
}

// Codes of up to kRsFewParity parity symbols stay with the GFNI decoders
// in fields of 256 elements, where the whole decoder then runs in the
// byte-product field, quicker than the AVX2 kernels' single register; in
// the other fields that register is quicker than the GFNI matrices'
// set-up: the nibble kernels' decoders take them (AVX-512's or AVX2's).
// The portable decoders take them under the model.
bool rsGfniTakesDecoder(const RSDecoder& decoder) {
  return rsParityCount(decoder) > kRsFewParity || gfni::aesMapsOf(decoder.field) != nullptr;
}
#endif

bool rsFamilyAvailable(RsKernel kernel) {
  switch (kernel) {
    case RsKernel::Plain:
    case RsKernel::Portable:
      return true;
#ifdef RUKOT_SSSE3_KERNELS
    case RsKernel::Ssse3:
      return ssse3::available();
#endif
#ifdef RUKOT_AVX2_KERNELS
    case RsKernel::Avx2:
      return avx2::available();
#endif
#ifdef RUKOT_AVX512_KERNELS
    case RsKernel::Avx512:
      return avx512::available();
#endif
#ifdef RUKOT_GFNI256_KERNELS
    case RsKernel::Gfni256:
      return gfni256::available();
#endif
#ifdef RUKOT_GFNI_KERNELS
    case RsKernel::Gfni512:
      return gfni512::available();
#endif
#ifdef RUKOT_TESTING
    case RsKernel::GfniModel:
      return gfnimodel::available();
#endif
#ifdef RUKOT_NEON_KERNELS
    case RsKernel::Neon:
      return neon::available();
#endif
    default:
      return false;
  }
}

// The parity on kernel's family; the portable kernel for the plain
// routines and for families this build does not compile. The x86 families
// leave the fields of at most 16 elements to it as well: their messages
// are under 16 symbols, too short to repay a vector family's per-call
// tables, which cost more than the portable register's whole division.
void rsFamilyParity(RsKernel kernel, const uint8_t* symbols, int32_t length, const uint8_t* generator,
                    int32_t parityCount, const GFContext_8u* field, uint8_t* parity) {
#if defined(RUKOT_SSSE3_KERNELS) || defined(RUKOT_AVX2_KERNELS) || defined(RUKOT_GFNI_KERNELS)
  const bool x86 = kernel == RsKernel::Ssse3 || kernel == RsKernel::Avx2 || kernel == RsKernel::Avx512 ||
                   kernel == RsKernel::Gfni256 || kernel == RsKernel::Gfni512;
  if (x86 && field->order <= kRsSmallFieldOrder) kernel = RsKernel::Portable;
#endif
  switch (kernel) {
#ifdef RUKOT_SSSE3_KERNELS
    case RsKernel::Ssse3:
      return ssse3::parity(symbols, length, generator, parityCount, field, parity);
#endif
#ifdef RUKOT_AVX2_KERNELS
    case RsKernel::Avx2:
      return avx2::parity(symbols, length, generator, parityCount, field, parity);
#endif
#ifdef RUKOT_AVX512_KERNELS
    case RsKernel::Avx512:
      return rsAvx512Parity(symbols, length, generator, parityCount, field, parity);
#endif
#ifdef RUKOT_GFNI256_KERNELS
    case RsKernel::Gfni256:
      if (rsGfniTakesParity(kernel, length, parityCount, field))
        return gfni256::parity(symbols, length, generator, parityCount, field, parity);
      return avx2::parity(symbols, length, generator, parityCount, field, parity);
#endif
#ifdef RUKOT_GFNI_KERNELS
    case RsKernel::Gfni512:
      if (rsGfniTakesParity(kernel, length, parityCount, field))
        return gfni512::parity(symbols, length, generator, parityCount, field, parity);
      return rsAvx512Parity(symbols, length, generator, parityCount, field, parity);
#endif
#ifdef RUKOT_TESTING
    case RsKernel::GfniModel:
      if (rsGfniTakesParity(kernel, length, parityCount, field))
        return gfnimodel::parity(symbols, length, generator, parityCount, field, parity);
      return portable::parity(symbols, length, generator, parityCount, field, parity);
#endif
#ifdef RUKOT_NEON_KERNELS
    case RsKernel::Neon:
      return neon::parity(symbols, length, generator, parityCount, field, parity);
#endif
    default:
      return portable::parity(symbols, length, generator, parityCount, field, parity);
  }
}

// The message's values at the roots by kernel's vector syndromes; false
// for the families without them. The GFNI kernels have them for fields
// with the byte-product map, where each product by a root is one
// instruction; in the other fields gfni512 takes the AVX-512 family's and
// the model has none, leaving those codes to the portable parity.
bool rsFamilyMessageValues(RsKernel kernel, [[maybe_unused]] const uint8_t* symbols,
                           [[maybe_unused]] int32_t length, [[maybe_unused]] const uint8_t* roots,
                           [[maybe_unused]] int32_t count, [[maybe_unused]] const GFContext_8u* field,
                           [[maybe_unused]] uint8_t* values) {
  switch (kernel) {
#ifdef RUKOT_SSSE3_KERNELS
    case RsKernel::Ssse3:
      return ssse3::messageValues(symbols, length, roots, count, field, values), true;
#endif
#ifdef RUKOT_AVX2_KERNELS
    case RsKernel::Avx2:
      return avx2::messageValues(symbols, length, roots, count, field, values), true;
#endif
#ifdef RUKOT_AVX512_KERNELS
    case RsKernel::Avx512:
      return avx512::messageValues(symbols, length, roots, count, field, values), true;
#endif
#ifdef RUKOT_GFNI256_KERNELS
    case RsKernel::Gfni256:
      if (gfni::aesMapsOf(field) != nullptr)
        return gfni256::messageValues(symbols, length, roots, count, field, values), true;
      return avx2::messageValues(symbols, length, roots, count, field, values), true;
#endif
#ifdef RUKOT_GFNI_KERNELS
    case RsKernel::Gfni512:
      if (gfni::aesMapsOf(field) != nullptr)
        return gfni512::messageValues(symbols, length, roots, count, field, values), true;
      return avx512::messageValues(symbols, length, roots, count, field, values), true;
#endif
#ifdef RUKOT_TESTING
    case RsKernel::GfniModel:
      if (gfni::aesMapsOf(field) == nullptr) return false;
      return gfnimodel::messageValues(symbols, length, roots, count, field, values), true;
#endif
#ifdef RUKOT_NEON_KERNELS
    case RsKernel::Neon:
      return neon::messageValues(symbols, length, roots, count, field, values), true;
#endif
    default:
      return false;
  }
}

bool rsIsSmallField(const RSDecoder& decoder) { return decoder.field->order <= kRsSmallFieldOrder; }

// Whether kernel's family has decoders of its own, and if so the word
// decoded by them into accepted. A family that declines a field or a
// shape takes it to another here: the small fields go to the decoders of
// the 16-byte sets, which the AVX2, AVX-512 and GFNI families share with
// SSSE3, and the GFNI families send codes of few parity symbols on.
bool rsFamilyDecode(RsKernel kernel, RsAlgorithm algorithm, const int32_t* erasures, int32_t erasureCount,
                    uint8_t* codeword, const RSDecoder& decoder, bool& accepted) {
  [[maybe_unused]] const bool small = rsIsSmallField(decoder);
  switch (kernel) {
    case RsKernel::Portable:
      accepted = portable::decode(algorithm, erasures, erasureCount, codeword, decoder);
      return true;
#ifdef RUKOT_SSSE3_KERNELS
    case RsKernel::Ssse3:
      accepted = small ? ssse3::decodeSmallField(algorithm, erasures, erasureCount, codeword, decoder)
                       : ssse3::decode(algorithm, erasures, erasureCount, codeword, decoder);
      return true;
#endif
#ifdef RUKOT_AVX2_KERNELS
    case RsKernel::Avx2:
      accepted = small ? ssse3::decodeSmallField(algorithm, erasures, erasureCount, codeword, decoder)
                       : avx2::decode(algorithm, erasures, erasureCount, codeword, decoder);
      return true;
#endif
#ifdef RUKOT_AVX512_KERNELS
    case RsKernel::Avx512:
      accepted = small ? ssse3::decodeSmallField(algorithm, erasures, erasureCount, codeword, decoder)
                       : avx512::decode(algorithm, erasures, erasureCount, codeword, decoder);
      return true;
#endif
#ifdef RUKOT_GFNI256_KERNELS
    case RsKernel::Gfni256:
      if (small) {
        accepted = ssse3::decodeSmallField(algorithm, erasures, erasureCount, codeword, decoder);
      } else if (rsGfniTakesDecoder(decoder)) {
        accepted = gfni256::decode(algorithm, erasures, erasureCount, codeword, decoder);
      } else {
        accepted = avx2::decode(algorithm, erasures, erasureCount, codeword, decoder);
      }
      return true;
#endif
#ifdef RUKOT_GFNI_KERNELS
    case RsKernel::Gfni512:
      if (small) {
        accepted = ssse3::decodeSmallField(algorithm, erasures, erasureCount, codeword, decoder);
      } else if (rsGfniTakesDecoder(decoder)) {
        accepted = gfni512::decode(algorithm, erasures, erasureCount, codeword, decoder);
      } else {
        accepted = avx512::decode(algorithm, erasures, erasureCount, codeword, decoder);
      }
      return true;
#endif
#ifdef RUKOT_TESTING
    case RsKernel::GfniModel:
      accepted = rsGfniTakesDecoder(decoder)
                     ? gfnimodel::decode(algorithm, erasures, erasureCount, codeword, decoder)
                     : portable::decode(algorithm, erasures, erasureCount, codeword, decoder);
      return true;
#endif
#ifdef RUKOT_NEON_KERNELS
    case RsKernel::Neon:
      accepted = small ? neon::decodeSmallField(algorithm, erasures, erasureCount, codeword, decoder)
                       : neon::decode(algorithm, erasures, erasureCount, codeword, decoder);
      return true;
#endif
    default:
      return false;
  }
}

// The kernel that runs the small fields' decoders: the 16-byte set that
// has them, since they need its instruction set alone; portable code
// without one.
RsKernel rsSmallFieldKernel() {
#ifdef RUKOT_SSSE3_KERNELS
  if (ssse3::available()) return RsKernel::Ssse3;
#endif
#ifdef RUKOT_NEON_KERNELS
  if (neon::available()) return RsKernel::Neon;
#endif
  return RsKernel::Portable;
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

// count bytes from source to target, which may overlap. Up to 16 bytes,
// as every word of the small fields is, take two overlapping 8-byte moves
// with both loads before either store, in place of a library call that
// costs as much as the small codes' whole parity.
void rsCopyBytes(uint8_t* target, const uint8_t* source, int32_t count) {
  if (count >= 8 && count <= 16) {
    uint64_t head;
    uint64_t tail;
    std::memcpy(&head, source, sizeof head);
    std::memcpy(&tail, source + count - 8, sizeof tail);
    std::memcpy(target, &head, sizeof head);
    std::memcpy(target + count - 8, &tail, sizeof tail);
    return;
  }
  std::memmove(target, source, static_cast<std::size_t>(count));
}

}  // namespace

#ifdef RUKOT_TESTING
void rsForceKernel(RsKernel kernel) {
  kernelIsForced = true;
  forcedKernel = kernel;
}
void rsForgetForcedKernel() { kernelIsForced = false; }

const RsDecodeSteps* rsDecodeStepsOf(RsKernel kernel) {
  switch (kernel) {
    case RsKernel::Portable:
      return &portable::kSteps;
#ifdef RUKOT_SSSE3_KERNELS
    case RsKernel::Ssse3:
      return &ssse3::kSteps;
#endif
#ifdef RUKOT_AVX2_KERNELS
    case RsKernel::Avx2:
      return &avx2::kSteps;
#endif
#ifdef RUKOT_AVX512_KERNELS
    case RsKernel::Avx512:
      return &avx512::kSteps;
#endif
#ifdef RUKOT_NEON_KERNELS
    case RsKernel::Neon:
      return &neon::kSteps;
#endif
    default:
      return nullptr;
  }
}

const RsDecodeSteps* rsSmallFieldStepsOf(RsKernel kernel) {
  switch (kernel) {
#ifdef RUKOT_SSSE3_KERNELS
    case RsKernel::Ssse3:
    case RsKernel::Avx2:
    case RsKernel::Avx512:
    case RsKernel::Gfni256:
    case RsKernel::Gfni512:
      return &ssse3::kSmallFieldSteps;
#endif
#ifdef RUKOT_NEON_KERNELS
    case RsKernel::Neon:
      return &neon::kSmallFieldSteps;
#endif
    default:
      return nullptr;
  }
}
#endif

// The GFNI parity steps a whole vector of symbols at a time where the
// parity register is short: from a vector's message on it beats the
// portable one (RS(255,247) 157 ns against 282).
constexpr int32_t kRsGfniFewParityFrom = 64;

bool rsGfniWidestTakesFewParity([[maybe_unused]] const RSEncodeContext_8u* context,
                                [[maybe_unused]] int32_t parityCount) {
#if defined(RUKOT_GFNI_KERNELS) || defined(RUKOT_GFNI256_KERNELS)
  // The length first: finding the widest family asks the processor for
  // its sets, which the small codes' whole parity would not repay.
  if (context->dataLength < kRsGfniFewParityFrom) return false;
  const RsKernel widest = rsWidestKernel();
  return (widest == RsKernel::Gfni512 || widest == RsKernel::Gfni256) &&
         rsGfniTakesParity(widest, context->dataLength, parityCount, loadFieldRef(context->fieldRef));
#else
  return false;
#endif
}

RsKernel rsEncoderKernel(const RSEncodeContext_8u* context) {
  const int32_t parityCount = context->codeLength - context->dataLength;
  const bool byValues = parityCount <= kRsParityByValuesUpTo && context->dataLength >= kRsParityByValuesFrom;
  const bool portable = parityCount <= kRsPortableParityUpTo && !byValues;
  return rsChosenKernel(portable && !rsGfniWidestTakesFewParity(context, parityCount));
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

bool rsKernelAvailable(RsKernel kernel) { return rsFamilyAvailable(kernel); }

RsKernel rsWidestKernel() {
  // kRsKernels runs from the plain routines to the widest vectors, then
  // the test build's model of the GFNI instructions, which is never chosen.
  for (auto kernel = std::rbegin(kRsKernels); kernel != std::rend(kRsKernels); ++kernel) {
    const bool chosen = *kernel != RsKernel::Plain && *kernel != RsKernel::GfniModel;
    if (chosen && rsFamilyAvailable(*kernel)) return *kernel;
  }
  return RsKernel::Portable;
}

void rsParityOf(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
                const GFContext_8u* field, uint8_t* parity, RsKernel kernel) {
  // Few parity symbols over a message of some vectors: its values at the
  // roots cost less than a division register, whose every step serves only
  // those few symbols.
  if (parityCount <= kRsParityByValuesUpTo && length >= kRsParityByValuesFrom) {
    uint8_t roots[kRsParityByValuesUpTo];
    uint8_t values[kRsParityByValuesUpTo];
    if (rsGeneratorRoots(generator, parityCount, field, roots) &&
        rsFamilyMessageValues(kernel, symbols, length, roots, parityCount, field, values)) {
      return rsParityFromValues(values, roots, generator, parityCount, field, parity);
    }
  }
  rsFamilyParity(kernel, symbols, length, generator, parityCount, field, parity);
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
  if (codeword != message) rsCopyBytes(codeword, message, k);
  rsCopyBytes(codeword + k, parity, parityCount);
}

// Families without decoders of their own, and decoders whose roots are not
// as built, take the plain path.
bool rsDecodeOn(RsKernel kernel, RsAlgorithm algorithm, const int32_t* erasures, int32_t erasureCount,
                uint8_t* codeword, const RSDecoder& decoder, uint8_t* buffer) {
  if (kernel != RsKernel::Plain && rsRootsAreIntact(decoder)) {
    bool accepted = false;
    if (rsFamilyDecode(kernel, algorithm, erasures, erasureCount, codeword, decoder, accepted))
      return accepted;
  }
  return plain::decode(algorithm, erasures, erasureCount, codeword, decoder, buffer);
}
