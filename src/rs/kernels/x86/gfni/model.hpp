// A software model of the 64-byte instructions the GFNI kernels use, byte
// for byte what the processor computes, in plain code that every machine
// runs: the test build instantiates the kernels on it, so that their logic
// is checked against the plain routines everywhere, and the model itself
// against the instructions where the processor has them.
#pragma once

#include <cstdint>
#include <cstring>

#include "rs/kernels/x86/gfni/field_maps.hpp"

namespace gfni {

struct ModelOps {
  struct Vector {
    uint8_t bytes[64];
  };

  static Vector zero() { return Vector{}; }
  static Vector load(const uint8_t* p) {
    Vector v;
    std::memcpy(v.bytes, p, 64);
    return v;
  }
  // Bytes from count on are 0 and never read; count in 0 .. 64.
  static Vector loadFirst(const uint8_t* p, int32_t count) {
    Vector v{};
    std::memcpy(v.bytes, p, static_cast<std::size_t>(count));
    return v;
  }
  static void storeFirst(uint8_t* p, int32_t count, const Vector& v) {
    std::memcpy(p, v.bytes, static_cast<std::size_t>(count));
  }
  static Vector splatByte(uint32_t byte) {
    Vector v;
    std::memset(v.bytes, static_cast<int>(byte & 0xFFu), 64);
    return v;
  }
  // Byte k of every 8-byte word is bits 8k .. 8k+7 of word.
  static Vector splatQword(uint64_t word) {
    Vector v;
    for (int32_t i = 0; i < 64; ++i) v.bytes[i] = static_cast<uint8_t>(word >> (8 * (i % 8)));
    return v;
  }
  // Byte k of every 8-byte word is p[k].
  static Vector splatEightBytes(const uint8_t* p) {
    Vector v;
    for (int32_t i = 0; i < 64; ++i) v.bytes[i] = p[i % 8];
    return v;
  }
  static Vector xorOf(const Vector& a, const Vector& b) {
    Vector v;
    for (int32_t i = 0; i < 64; ++i) v.bytes[i] = a.bytes[i] ^ b.bytes[i];
    return v;
  }
  static Vector addBytes(const Vector& a, const Vector& b) {
    Vector v;
    for (int32_t i = 0; i < 64; ++i) v.bytes[i] = static_cast<uint8_t>(a.bytes[i] + b.bytes[i]);
    return v;
  }
  // Bytes from count on cleared.
  static Vector keepFirst(const Vector& a, int32_t count) {
    Vector v{};
    std::memcpy(v.bytes, a.bytes, static_cast<std::size_t>(count));
    return v;
  }
  // Byte i kept where bit i of keep is set, else cleared.
  static Vector keepMasked(const Vector& a, uint64_t keep) {
    Vector v{};
    for (int32_t i = 0; i < 64; ++i) {
      if (((keep >> i) & 1u) != 0) v.bytes[i] = a.bytes[i];
    }
    return v;
  }
  // Each byte of x through the matrix of its 8-byte word in matrices.
  static Vector affine(const Vector& x, const Vector& matrices) {
    Vector v;
    for (int32_t word = 0; word < 8; ++word) {
      uint64_t matrix = 0;
      for (int32_t k = 0; k < 8; ++k) matrix |= uint64_t{matrices.bytes[8 * word + k]} << (8 * k);
      for (int32_t k = 0; k < 8; ++k) v.bytes[8 * word + k] = affineByte(matrix, x.bytes[8 * word + k]);
    }
    return v;
  }
  static Vector aesProducts(const Vector& a, const Vector& b) {
    Vector v;
    for (int32_t i = 0; i < 64; ++i) v.bytes[i] = aesProduct(a.bytes[i], b.bytes[i]);
    return v;
  }
  // Each byte's inverse in the byte-product field (0 for 0) through the
  // matrix of its word.
  static Vector affineOfInverse(const Vector& x, const Vector& matrices) {
    Vector inverses;
    for (int32_t i = 0; i < 64; ++i) {
      // x^254 = x^-1, and 0 for 0.
      uint8_t power = x.bytes[i];
      uint8_t inverse = 1;
      for (int32_t bit = 0; bit < 8; ++bit) {
        if (((254u >> bit) & 1u) != 0) inverse = aesProduct(inverse, power);
        power = aesProduct(power, power);
      }
      inverses.bytes[i] = inverse;
    }
    return affine(inverses, matrices);
  }
  // Byte i is table's byte indices[i] mod 64.
  static Vector permute(const Vector& table, const Vector& indices) {
    Vector v;
    for (int32_t i = 0; i < 64; ++i) v.bytes[i] = table.bytes[indices.bytes[i] & 63u];
    return v;
  }
  // Within each 8-byte word, byte k moves to k + kBytes; zeros come in.
  template <int32_t kBytes>
  static Vector shiftUpInWords(const Vector& a) {
    Vector v{};
    for (int32_t i = 0; i < 64; ++i) {
      if (i % 8 >= kBytes) v.bytes[i] = a.bytes[i - kBytes];
    }
    return v;
  }
  // Bit i set where byte i is 0.
  static uint64_t zeroLanes(const Vector& a) {
    uint64_t zeros = 0;
    for (int32_t i = 0; i < 64; ++i) zeros |= uint64_t{a.bytes[i] == 0} << i;
    return zeros;
  }
  static bool isZero(const Vector& a) {
    uint32_t seen = 0;
    for (uint8_t byte : a.bytes) seen |= byte;
    return seen == 0;
  }
};

}  // namespace gfni
