// The GFNI kernel families: gfni512 on 64-byte AVX-512 vectors with GFNI,
// gfni256 on pairs of 32-byte AVX2 vectors with GFNI, and in the test
// build gfnimodel, the same bodies (codec-inl.hpp) on a
// software model of those instructions, which every machine runs. Each
// offers available, parity, messageValues and decode of the interface
// kernels.hpp describes, for the codes interface-inl.hpp names; the
// dispatcher sends the others to the AVX-512 nibble kernels (the portable
// ones under the model). Their decoding steps are not the vector steps of kSteps:
// their own test checks them against bit-serial references.
#pragma once

#include <cstdint>

#include "frame/record.hpp"
#include "rs/kernels/kernels.hpp"
#include "rs/kernels/x86/avx512.hpp"
#include "rs/kernels/x86/gfni/field_maps.hpp"

namespace gfni {

// The parity's remainder is one vector.
inline constexpr int32_t kMaxParity = 64;

// The maps of field into the byte-product field, or nullptr where it has
// none: fewer than 256 elements, or a reducible polynomial.
inline const AesMaps* aesMapsOf(const GFContext_8u* field) {
  if (field->order != 256) return nullptr;
  const AesMaps& maps = kAesMaps[field->polyBits & 0xFFu];
  return maps.toAes == 0 ? nullptr : &maps;
}

}  // namespace gfni

#ifdef RUKOT_GFNI_KERNELS
namespace gfni512 {

// The decoders' later steps are the AVX-512 nibble kernels'.
inline bool available() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("gfni") && avx512::available();
}

#include "rs/kernels/x86/gfni/interface-inl.hpp"

}  // namespace gfni512
#endif

#ifdef RUKOT_GFNI256_KERNELS
namespace gfni256 {

// GFNI on the VEX-encoded 32-byte registers, as processors without
// AVX-512 have it; the decoders' later steps are the AVX2 kernels'.
inline bool available() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("gfni") && avx2::available();
}

#include "rs/kernels/x86/gfni/interface-inl.hpp"

}  // namespace gfni256
#endif

#ifdef RUKOT_TESTING
namespace gfnimodel {

inline bool available() { return true; }

#include "rs/kernels/x86/gfni/interface-inl.hpp"

}  // namespace gfnimodel
#endif
