// The parity tables built with the register in vectors, for widths whose
// shifts move bytes across a whole vector. Included by such a kernel file
// after parity_loop-inl.hpp, inside the same namespace and target region, once
// the file has also defined reversed(v), the vector's bytes in reverse
// order, and firstByte(v). It defines the buildParityTables parity_loop-inl.hpp
// declares.
#ifndef RUKOT_VECTOR_PRIMITIVES
#error \
    "a vector body is included by an instruction set's kernel file, inside its namespace, after its *_ops.hpp"
#endif
#pragma once

// The generator's low coefficients highest first: byte u of the register
// layout is g's coefficient of x^(G-1-u).
void loadGenerator(const uint8_t* generator, int32_t parityCount, int32_t vectors, Vector* basis) {
  basis[vectors] = zero();
  // A whole number of vectors is read in place; otherwise the coefficients
  // are copied next to zeros, so that no read passes the generator.
  if (parityCount == vectors * kWidth) {
    for (int32_t i = 0; i < vectors; ++i)
      basis[i] = reversed(loadVector(generator + parityCount - (i + 1) * kWidth));
    return;
  }
  alignas(kWidth) uint8_t padded[kMaxStride] = {};
  std::memcpy(padded + kMaxStride - parityCount, generator, static_cast<std::size_t>(parityCount));
  for (int32_t i = 0; i < vectors; ++i)
    basis[i] = reversed(loadVector(padded + kMaxStride - (i + 1) * kWidth));
}

// With one vector, the weights x^(G+s) mod g for s from kSpan to 2 kSpan - 1
// are x^kSpan times those kSpan before, one chunk's advance through the
// tables already built each: the chain of dependent reads grows with the
// logarithm of the step. Entry 1 of a table is its weight.
template <int kSpan>
void buildOneVectorTablesFrom(int32_t step, const Product& y4, const TimesY& y, uint8_t* entries) {
  const int32_t last = step - 1;
  const uint8_t* span = entryOf(entries, last - kSpan + 1, 0);
  for (int32_t s = kSpan; s < 2 * kSpan; ++s) {
    const Vector before = loadVector(entryOf(entries, last - (s - kSpan), 1));
    const Vector weight =
        advancedOneVector<kSpan>(before, halfOffsetsOf(topSymbols<kSpan>(before)), span, y4);
    storeSymbolTable(entries, last - s, weight, y);
  }
  if constexpr (2 * kSpan < kRsMaxStep) {
    if (2 * kSpan < step) buildOneVectorTablesFrom<2 * kSpan>(step, y4, y, entries);
  }
}

void buildParityTables(const uint8_t* generator, int32_t parityCount, int32_t step, int32_t vectors,
                       const GFContext_8u* field, const Product& y4, uint8_t* entries) {
  // A spare vector of zeros feeds the last vector's shift.
  Vector basis[kMaxVectors + 1];
  loadGenerator(generator, parityCount, vectors, basis);
  const TimesY y = timesYOf(field);
  const int32_t last = step - 1;
  if (vectors == 1) {
    storeSymbolTable(entries, last, basis[0], y);
    if (step > 1) buildOneVectorTablesFrom<1>(step, y4, y, entries);
    return;
  }
  const std::size_t block = blockBytes(step);
  for (int32_t s = 0; s < step; ++s) {
    if (s > 0) {
      // x^(G+s) = x * x^(G+s-1): the top coefficient c leaves the register
      // and comes back as c * (x^G mod g), read from the table of the last
      // symbol, which was built first.
      const uint32_t top = firstByte(basis[0]);
      for (int32_t i = 0; i < vectors; ++i) {
        const uint8_t* own = entries + static_cast<std::size_t>(i) * block;
        basis[i] = shiftDown<1>(basis[i], basis[i + 1]) ^ loadVector(entryOf(own, last, top & 15u)) ^
                   times(loadVector(entryOf(own, last, top >> 4)), y4);
      }
    }
    // basis = x^(G+s) mod g, the weight of the chunk's symbol step - 1 - s.
    const int32_t symbol = last - s;
    for (int32_t i = 0; i < vectors; ++i)
      storeSymbolTable(entries + static_cast<std::size_t>(i) * block, symbol, basis[i], y);
  }
}
