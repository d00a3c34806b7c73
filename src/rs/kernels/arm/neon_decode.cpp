// The decoding kernels and the decoders on 16-byte NEON vectors, which
// every aarch64 processor has.
#include "rs/kernels/arm/neon.hpp"
#include "rs/kernels/arm/neon_ops.hpp"

#ifdef RUKOT_NEON_KERNELS

#include <algorithm>
#include <bit>
#include <cstring>

#include "gf/field.hpp"

namespace neon {

#include "rs/kernels/vector/decode-inl.hpp"

}  // namespace neon

#endif
