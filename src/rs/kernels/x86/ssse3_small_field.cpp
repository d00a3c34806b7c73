// The decoders of fields of at most 16 elements on 16-byte SSSE3 vectors: the
// byte operations the shared body needs beyond the vector primitives, then
// the body.
#include "rs/kernels/x86/ssse3.hpp"
#include "rs/kernels/x86/ssse3_ops.hpp"

#ifdef RUKOT_SSSE3_KERNELS

#include <algorithm>
#include <bit>
#include <cstring>

#include "gf/field.hpp"

RUKOT_TARGET_BEGIN("ssse3")

namespace ssse3 {
namespace {

namespace isa = ssse3;

isa::Vector added(isa::Vector a, isa::Vector b) { return _mm_add_epi8(a, b); }
isa::Vector subtracted(isa::Vector a, isa::Vector b) { return _mm_sub_epi8(a, b); }
isa::Vector smaller(isa::Vector a, isa::Vector b) { return _mm_min_epu8(a, b); }
// 0xFF where a > b, for lanes below 128.
isa::Vector greater(isa::Vector a, isa::Vector b) { return _mm_cmpgt_epi8(a, b); }
// Byte j of low in lane j, byte j of high in lane 8 + j.
isa::Vector fromHalves(uint64_t low, uint64_t high) {
  return _mm_unpacklo_epi64(_mm_cvtsi64_si128(static_cast<int64_t>(low)),
                            _mm_cvtsi64_si128(static_cast<int64_t>(high)));
}
// The 8 bytes at low in lanes 0 .. 7, the 8 at high in lanes 8 .. 15.
isa::Vector loadHalves(const uint8_t* low, const uint8_t* high) {
  return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const isa::Vector*>(low)),
                            _mm_loadl_epi64(reinterpret_cast<const isa::Vector*>(high)));
}
// The number of lanes set in a mask, without a population count, which
// SSSE3 processors need not have.
int32_t lanesSet(isa::Vector mask) {
  const isa::Vector sums = _mm_sad_epu8(_mm_and_si128(mask, _mm_set1_epi8(1)), _mm_setzero_si128());
  return _mm_cvtsi128_si32(_mm_add_epi64(sums, _mm_srli_si128(sums, 8)));
}
// The XOR of all 16 lanes.
uint8_t laneSum(isa::Vector v) {
  v = _mm_xor_si128(v, _mm_srli_si128(v, 8));
  v = _mm_xor_si128(v, _mm_srli_si128(v, 4));
  v = _mm_xor_si128(v, _mm_srli_si128(v, 2));
  v = _mm_xor_si128(v, _mm_srli_si128(v, 1));
  return static_cast<uint8_t>(_mm_cvtsi128_si32(v));
}

}  // namespace

#define RUKOT_SMALL_FIELD_PRIMITIVES 1
#include "rs/kernels/small_field/decode-inl.hpp"
#undef RUKOT_SMALL_FIELD_PRIMITIVES

}  // namespace ssse3

RUKOT_TARGET_END()

#endif
