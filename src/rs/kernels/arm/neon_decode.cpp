// The decoding kernels and the decoders on 16-byte NEON vectors, which
// every aarch64 processor has.
#include "rs/kernels/neon.hpp"

#ifdef RUKOT_NEON_KERNELS

#include <algorithm>

namespace neon {

#include "rs/kernels/vector_decode.hpp"

}  // namespace neon

#endif
