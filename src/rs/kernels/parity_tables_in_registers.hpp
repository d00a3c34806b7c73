// The parity tables built with the register in vectors, for widths whose
// shifts move bytes across a whole vector. Included by such a kernel file
// after parity_loop.hpp, inside the same namespace and target region, once
// the file has also defined reversed(v), the vector's bytes in reverse
// order, and firstByte(v). It defines the buildParityTables parity_loop.hpp
// declares.
#pragma once

// The generator's low coefficients highest first: byte u of the register
// layout is g's coefficient of x^(G-1-u).
void loadGenerator(const uint8_t* generator, int32_t parityCount, int32_t vectors, Vector* basis) {
  alignas(kWidth) uint8_t padded[kMaxStride] = {};
  std::memcpy(padded + kMaxStride - parityCount, generator, static_cast<std::size_t>(parityCount));
  for (int32_t i = 0; i < vectors; ++i)
    basis[i] = reversed(loadVector(padded + kMaxStride - (i + 1) * kWidth));
  basis[vectors] = zero();
}

void buildParityTables(const uint8_t* generator, int32_t parityCount, int32_t step, int32_t vectors,
                       const GFContext_8u* field, uint8_t* entries) {
  // A spare vector of zeros feeds the last vector's shift.
  Vector basis[kMaxVectors + 1];
  loadGenerator(generator, parityCount, vectors, basis);
  const TimesY y = timesYOf(field);
  const int32_t last = step - 1;
  const std::size_t block = blockBytes(step);
  for (int32_t s = 0; s < step; ++s) {
    if (s > 0) {
      // x^(G+s) = x * x^(G+s-1): the top coefficient c leaves the register
      // and comes back as c * (x^G mod g), read from the tables of the last
      // symbol, which were built first.
      const uint32_t top = firstByte(basis[0]);
      for (int32_t i = 0; i < vectors; ++i) {
        const uint8_t* own = entries + static_cast<std::size_t>(i) * block;
        basis[i] = shiftDown<1>(basis[i], basis[i + 1]) ^ loadVector(entryOf(own, 2 * last, top & 15u)) ^
                   loadVector(entryOf(own, 2 * last + 1, top >> 4));
      }
    }
    // basis = x^(G+s) mod g, the weight of the chunk's symbol step - 1 - s.
    const int32_t symbol = last - s;
    for (int32_t i = 0; i < vectors; ++i)
      storeSymbolTables(entries + static_cast<std::size_t>(i) * block, symbol, basis[i], y);
  }
}
