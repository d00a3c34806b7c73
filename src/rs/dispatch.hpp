// Which code runs a codec call. The plain routines are the reference; each
// kernel family computes exactly what they compute, from tables built per
// call on the stack: AVX-512 or AVX2 with GFNI, AVX-512, AVX2, SSSE3 or NEON vectors where
// the build has them, or portable code that every machine runs. Which kernels this processor
// has is asked per call; the library keeps no record of it. The exported
// calls come here after their record checks; the families never call back.
#pragma once

#include <cstdint>

#include "frame/record.hpp"
#include "rs/rs.hpp"

// GfniModel: the GFNI kernels on a software model of their instructions,
// available in the test build alone.
enum class RsKernel { Plain, Portable, Ssse3, Avx2, Avx512, Neon, Gfni256, Gfni512, GfniModel };
inline constexpr RsKernel kRsKernels[] = {RsKernel::Plain,   RsKernel::Portable, RsKernel::Ssse3,
                                          RsKernel::Avx2,    RsKernel::Avx512,   RsKernel::Neon,
                                          RsKernel::Gfni256, RsKernel::Gfni512,  RsKernel::GfniModel};

constexpr const char* rsKernelName(RsKernel kernel) {
  switch (kernel) {
    case RsKernel::Plain:
      return "plain";
    case RsKernel::Portable:
      return "portable";
    case RsKernel::Ssse3:
      return "SSSE3";
    case RsKernel::Avx2:
      return "AVX2";
    case RsKernel::Avx512:
      return "AVX512";
    case RsKernel::Neon:
      return "NEON";
    case RsKernel::Gfni256:
      return "GFNI256";
    case RsKernel::Gfni512:
      return "GFNI512";
    case RsKernel::GfniModel:
      return "GFNI512model";
  }
  return "unknown";
}

// Whether this build and this processor can run kernel.
bool rsKernelAvailable(RsKernel kernel);
// The widest kernel available.
RsKernel rsWidestKernel();
// The kernel an exported call runs: the widest, except for codes too small
// for the vector set-up to pay, which take the portable kernel.
RsKernel rsEncoderKernel(const RSEncodeContext_8u* context);
RsKernel rsDecoderKernel(const RSDecoder& decoder);

#ifdef RUKOT_TESTING
// Test builds only: every later codec call on this thread runs kernel, or,
// after rsForgetForcedKernel, the kernel the library would choose. The
// shipped library has no such switch.
void rsForceKernel(RsKernel kernel);
void rsForgetForcedKernel();
// The decoding steps of a family one by one; nullptr for the plain
// routines, for the GFNI families, whose own steps their test checks, and
// for families this build does not compile.
struct RsDecodeSteps;
const RsDecodeSteps* rsDecodeStepsOf(RsKernel kernel);
// The small fields' decoding steps a kernel runs; nullptr where it has
// none.
const RsDecodeSteps* rsSmallFieldStepsOf(RsKernel kernel);
#endif

// The parity of a systematic codeword, M(x) * x^G mod g(x), highest
// coefficient first as in a codeword: parity[u] is the coefficient of
// x^(G-1-u). M(x) = symbols[0] x^(length-1) + ... + symbols[length-1], and
// g(x) = x^G + generator[G-1] x^(G-1) + ... + generator[0] with G =
// parityCount in 1 .. kRsMaxParity. Every symbol and coefficient must be an
// element of field; length may be 0.
void rsParityOf(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
                const GFContext_8u* field, uint8_t* parity, RsKernel kernel);

// The codec on a kernel: the exported functions pass the one chosen for
// the call, the tests each in turn. The decoder runs on every kernel but
// takes the plain path for records that are not as built; it returns
// whether the word was accepted.
void rsEncodeOn(RsKernel kernel, const uint8_t* message, uint8_t* codeword, const RSEncodeContext_8u* context,
                uint8_t* buffer);
bool rsDecodeOn(RsKernel kernel, RsAlgorithm algorithm, const int32_t* erasures, int32_t erasureCount,
                uint8_t* codeword, const RSDecoder& decoder, uint8_t* buffer);
