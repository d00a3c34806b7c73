// The bit matrices the affine instructions take, and the maps between every
// field of 256 elements and the one the byte-product instruction works in,
// x^8 + x^4 + x^3 + x + 1. Plain code, included by the real kernels and by
// the model alike.
//
// A matrix is one 64-bit word, byte k at bits 8k .. 8k+7: the instruction
// computes bit i of its result as the parity of byte 7 - i AND the source
// byte. So byte 7 - i is row i: its bit j is bit i of the image of 1 << j.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

namespace gfni {

// The matrix of the linear map sending 1 << j to columns[j].
constexpr uint64_t matrixOfColumns(const uint8_t (&columns)[8]) {
  uint64_t matrix = 0;
  for (uint32_t i = 0; i < 8; ++i) {
    uint32_t row = 0;
    for (uint32_t j = 0; j < 8; ++j) row |= ((columns[j] >> i) & 1u) << j;
    matrix |= uint64_t{row} << (8 * (7 - i));
  }
  return matrix;
}

// What the affine instruction makes of one byte, with no constant added.
constexpr uint8_t affineByte(uint64_t matrix, uint8_t x) {
  uint32_t result = 0;
  for (uint32_t i = 0; i < 8; ++i) {
    const uint32_t row = static_cast<uint32_t>(matrix >> (8 * (7 - i))) & x & 0xFFu;
    result |= static_cast<uint32_t>(__builtin_parity(row)) << i;
  }
  return static_cast<uint8_t>(result);
}

// a * b modulo x^8 + x^4 + x^3 + x + 1, bit by bit: what the byte-product
// instruction computes.
constexpr uint8_t aesProduct(uint32_t a, uint32_t b) {
  uint32_t product = 0;
  for (uint32_t bit = 0; bit < 8; ++bit) {
    if (((b >> bit) & 1u) != 0) product ^= a;
    a <<= 1;
    if ((a & 0x100u) != 0) a ^= 0x11Bu;
  }
  return static_cast<uint8_t>(product);
}

// Into the byte-product field and back, for one field of 256 elements.
struct AesMaps {
  uint64_t toAes;
  uint64_t fromAes;
};

namespace detail {

// The conjugates beta^(2^i) of beta, i = 0 .. 7.
constexpr std::array<uint8_t, 8> conjugatesOf(uint8_t beta) {
  std::array<uint8_t, 8> conjugates{};
  for (auto& c : conjugates) {
    c = beta;
    beta = aesProduct(beta, beta);
  }
  return conjugates;
}

// The terms below x^8 of beta's minimal polynomial, the product of (x + c)
// over its 8 distinct conjugates; its coefficients are 0 or 1.
constexpr uint32_t minimalPolynomialOf(const std::array<uint8_t, 8>& conjugates) {
  uint8_t coefficients[9] = {1};
  for (int32_t d = 0; d < 8; ++d) {
    for (int32_t i = d + 1; i > 0; --i) {
      coefficients[i] = coefficients[i - 1] ^ aesProduct(coefficients[i], conjugates[d]);
    }
    coefficients[0] = aesProduct(coefficients[0], conjugates[d]);
  }
  uint32_t lowTerms = 0;
  for (uint32_t i = 0; i < 8; ++i) lowTerms |= uint32_t{coefficients[i] & 1u} << i;
  return lowTerms;
}

// The inverse of the invertible map sending 1 << j to columns[j], as the
// images of 1 << j under it: Gauss-Jordan on (image, source) pairs.
constexpr uint64_t inverseOf(const uint8_t (&columns)[8]) {
  uint32_t image[8] = {};
  uint32_t source[8] = {};
  for (uint32_t j = 0; j < 8; ++j) {
    image[j] = columns[j];
    source[j] = 1u << j;
  }
  for (uint32_t bit = 0; bit < 8; ++bit) {
    uint32_t pivot = bit;
    while (((image[pivot] >> bit) & 1u) == 0) ++pivot;
    std::swap(image[pivot], image[bit]);
    std::swap(source[pivot], source[bit]);
    for (uint32_t j = 0; j < 8; ++j) {
      if (j != bit && ((image[j] >> bit) & 1u) != 0) {
        image[j] ^= image[bit];
        source[j] ^= source[bit];
      }
    }
  }
  uint8_t back[8] = {};
  for (uint32_t j = 0; j < 8; ++j) back[j] = static_cast<uint8_t>(source[j]);
  return matrixOfColumns(back);
}

}  // namespace detail

// Indexed by the polynomial's terms below x^8; zero matrices where
// x^8 + those terms is reducible. Every element outside the proper subfields
// is a root of exactly one irreducible polynomial of degree 8, which its
// conjugates share, so walking the elements meets all 30. The map into the
// byte-product field sends x to that root, so 1 << j to beta^j: a field
// isomorphism, since the polynomial is beta's minimal one.
inline constexpr std::array<AesMaps, 256> kAesMaps = [] {
  std::array<AesMaps, 256> maps{};
  bool seen[256] = {};
  for (uint32_t element = 2; element < 256; ++element) {
    const uint8_t beta = static_cast<uint8_t>(element);
    if (seen[beta]) continue;
    const std::array<uint8_t, 8> conjugates = detail::conjugatesOf(beta);
    for (uint8_t c : conjugates) seen[c] = true;
    // beta^16 = beta: beta lies in a subfield of 16 elements or fewer.
    if (conjugates[4] == beta) continue;
    uint8_t to[8] = {};
    uint8_t power = 1;
    for (auto& column : to) {
      column = power;
      power = aesProduct(power, beta);
    }
    maps[detail::minimalPolynomialOf(conjugates)] = {matrixOfColumns(to), detail::inverseOf(to)};
  }
  return maps;
}();

// Byte b holds 1 << (7 - b). The affine instruction on these bytes, with a
// word whose byte b is the image of 1 << (7 - b) under a linear map, yields
// that map's matrix: the vector code builds matrices from products so.
inline constexpr uint64_t kReversedOneHot = 0x0102040810204080u;

}  // namespace gfni
