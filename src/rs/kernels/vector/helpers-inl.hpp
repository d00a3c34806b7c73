// The small helpers of the vector decoders: the widths and sizes they work
// in, logarithms, polynomials in kRsPolyBytes bytes and their products, the
// product rows and the degree.
// Part of the vector decoders (decode-inl.hpp lists them in order), compiled
// once per instruction set inside its namespace and target region.
#ifndef RUKOT_VECTOR_PRIMITIVES
#error \
    "a vector body is included by an instruction set's kernel file, inside its namespace, after its *_ops.hpp"
#endif

// The steps RsDecodeSteps lists, defined further on and called before.
void productRows(const GFContext_8u* field, RsProductRows& rows);
const RsProductRows& productRowsOf(const GFContext_8u* field, RsProductRows& local);
void syndromes(const uint8_t* word, int32_t n, const uint8_t* roots, int32_t count, const GFContext_8u* field,
               const RsProductRows& rows, uint8_t* out);
void mulErasureFactors(uint8_t* poly, int32_t limit, const int32_t* erasures, int32_t erasureCount, int32_t n,
                       const GFContext_8u* field, const RsProductRows& rows);
int32_t rootSearch(const uint8_t* locator, int32_t degree, int32_t n, const GFContext_8u* field,
                   const RsProductRows& rows, uint8_t* positions);
int32_t degreeOf(const uint8_t* p, int32_t limit);

namespace {

constexpr int32_t kChunk = 16;
constexpr int32_t kParts = kWidth / 16;
// Bit i for every byte i of a vector.
constexpr ByteMask kAllBytes = ~ByteMask{0} >> (8 * sizeof(ByteMask) - kWidth);

int32_t vectorsFor(int32_t bytes) { return (bytes + kWidth - 1) / kWidth; }

// The bytes a kernel works on for a code with parityCount parity symbols.
int32_t bytesInUse(int32_t parityCount) { return vectorsFor(parityCount + 2) * kWidth; }

// The register loops below are instantiated for these vector counts: the
// power of two at least vectors, up to kMaxVectors.
constexpr int32_t roundedVectors(int32_t vectors) {
  int32_t rounded = 1;
  while (rounded < vectors && rounded < kMaxVectors) rounded *= 2;
  return rounded;
}

// x mod 2^m - 1 for x below 2^(2m+1), folding with 2^m = 1: no division.
uint32_t reducedModOrder(uint32_t x, const GFContext_8u* field) {
  const int32_t m = field->degree;
  const uint32_t mask = field->order - 1;
  x = (x & mask) + (x >> m);
  x = (x & mask) + (x >> m);
  return x >= mask ? x - mask : x;
}

// The logarithm of a nonzero element. The masks keep bytes that are not
// elements, and table bytes a caller changed, inside the tables.
uint32_t logOf(const GFContext_8u* field, uint32_t a) {
  const uint32_t mask = gfElementMask(field);
  return gfLogTable(field)[a & mask] & mask;
}

// ---- Polynomials in kRsPolyBytes bytes -----------------------------------

void addScaled(uint8_t* target, const uint8_t* source, const Product& by, int32_t vectors) {
  for (int32_t v = 0; v < vectors; ++v) {
    storeVector(target + v * kWidth,
                loadVector(target + v * kWidth) ^ times(loadVector(source + v * kWidth), by));
  }
}

// A vector whose first kept bytes are 0xFF and the rest 0, for kept from 0
// to kWidth.
struct KeptBytes {
  uint8_t bytes[2 * kWidth];
};

constexpr KeptBytes keptBytesOf() {
  KeptBytes kept{};
  for (int32_t i = 0; i < kWidth; ++i) kept.bytes[i] = 0xFF;
  return kept;
}

Vector firstBytesMask(int32_t kept) {
  // A vector from byte kWidth - j on keeps its first j bytes.
  static constexpr KeptBytes kKeep = keptBytesOf();
  return loadVector(kKeep.bytes + kWidth - kept);
}

// Zeros from coefficient from through coefficient through of p, which is
// aligned to the vectors, by whole vectors: the vector loads that follow
// then take their bytes straight from these stores, where byte stores would
// make them wait for memory.
void clearRange(uint8_t* p, int32_t from, int32_t through) {
  for (int32_t v = from / kWidth; v <= through / kWidth; ++v) {
    const int32_t kept = std::clamp(from - v * kWidth, 0, kWidth);
    storeVector(p + v * kWidth, bitAnd(loadVector(p + v * kWidth), firstBytesMask(kept)));
  }
}

// Zeros from degree + 1 to the end of the bytes in use, for p aligned to
// the vectors.
void clearAbove(uint8_t* p, int32_t degree, int32_t used) { clearRange(p, degree + 1, used - 1); }

// Whole vectors of zeros or copies, inline where the library's calls would
// cost more than the few stores of these short polynomials.
void zeroVectors(uint8_t* p, int32_t bytes) {
  for (int32_t i = 0; i < bytes; i += kWidth) storeVector(p + i, zero());
}

void copyVectors(uint8_t* target, const uint8_t* source, int32_t bytes) {
  for (int32_t i = 0; i < bytes; i += kWidth) storeVector(target + i, loadVector(source + i));
}

// The products below keep the polynomial in registers for up to this many
// vectors, and go through memory past them.
constexpr int32_t kRegisterVectors = 4;

// out = a b over kVectors vectors (0: vectors of them, through memory).
template <int32_t kVectors>
void productInVectors(const uint8_t* a, int32_t degree, const uint8_t* b, int32_t vectors,
                      const ProductRows& rows, uint8_t* out) {
  if constexpr (kVectors == 0) {
    zeroVectors(out, vectors * kWidth);
    for (int32_t j = 0; j <= degree; ++j) {
      if (a[j] != 0) addScaled(out, b - j, productBy(rows, a[j]), vectors);
    }
  } else {
    Vector sum[kVectors];
    for (Vector& v : sum) v = zero();
    for (int32_t j = 0; j <= degree; ++j) {
      if (a[j] == 0) continue;
      const Product by = productBy(rows, a[j]);
      for (int32_t v = 0; v < kVectors; ++v) sum[v] = sum[v] ^ times(loadVector(b - j + v * kWidth), by);
    }
    for (int32_t v = 0; v < kVectors; ++v) storeVector(out + v * kWidth, sum[v]);
  }
}

// out = a b mod x^(parityCount+1), a of degree at most degree; b follows
// bytesInUse(parityCount) zeros in its storage, so x^j b starts j bytes
// before it.
void productTruncated(const uint8_t* a, int32_t degree, const uint8_t* b, int32_t parityCount,
                      const ProductRows& rows, uint8_t* out) {
  const int32_t used = bytesInUse(parityCount);
  const int32_t vectors = used / kWidth;
  static_assert(kRegisterVectors == 4);
  if (vectors == 1) {
    productInVectors<1>(a, degree, b, vectors, rows, out);
  } else if (vectors == 2) {
    productInVectors<2>(a, degree, b, vectors, rows, out);
  } else if (vectors == 3) {
    productInVectors<3>(a, degree, b, vectors, rows, out);
  } else if (vectors == 4) {
    productInVectors<4>(a, degree, b, vectors, rows, out);
  } else {
    productInVectors<0>(a, degree, b, vectors, rows, out);
  }
  clearAbove(out, parityCount, used);
}

// poly times (1 + X_p x) for the listed positions through memory, over
// vectors vectors.

}  // namespace

void productRows(const GFContext_8u* field, RsProductRows& rows) { buildProductRows(field, rows); }

const RsProductRows& productRowsOf(const GFContext_8u* field, RsProductRows& local) {
  if (const RsProductRows* builtIn = rsBuiltInProductRows(field)) return *builtIn;
  buildProductRows(field, local);
  return local;
}

int32_t degreeOf(const uint8_t* p, int32_t limit) {
  for (int32_t v = vectorsFor(limit + 1) - 1; v >= 0; --v) {
    const ByteMask nonzero = ~zeroBytes(loadVector(p + v * kWidth)) & kAllBytes;
    if (nonzero != 0) return v * kWidth + static_cast<int32_t>(std::bit_width(nonzero)) - 1;
  }
  return 0;
}
