// Which kernel runs: the processor is asked on every call, through the
// compiler's feature query, so nothing of ours records the answer.
#include "rs/fast_kernels.hpp"

bool rsKernelAvailable(RsKernel kernel) {
#ifdef RUKOT_X86_KERNELS
  __builtin_cpu_init();
  // The AVX2 kernels also use BMI2's shifts, which every AVX2 processor has.
  if (kernel == RsKernel::Avx2) {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
  }
  if (kernel == RsKernel::Ssse3) return __builtin_cpu_supports("ssse3");
#endif
  return kernel == RsKernel::Portable;
}

RsKernel rsWidestKernel() {
  if (rsKernelAvailable(RsKernel::Avx2)) return RsKernel::Avx2;
  if (rsKernelAvailable(RsKernel::Ssse3)) return RsKernel::Ssse3;
  return RsKernel::Portable;
}

void rsParityOf(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
                const GFContext_8u* field, uint8_t* parity, [[maybe_unused]] RsKernel kernel) {
#ifdef RUKOT_X86_KERNELS
  if (kernel == RsKernel::Avx2) return rsParityAvx2(symbols, length, generator, parityCount, field, parity);
  if (kernel == RsKernel::Ssse3) return rsParitySsse3(symbols, length, generator, parityCount, field, parity);
#endif
  rsParityPortable(symbols, length, generator, parityCount, field, parity);
}
