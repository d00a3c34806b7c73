// A world of caller memory for calling every exported function with hostile
// arguments: records of every kind, blocks that were never initialised,
// output cells, arrays and buffers, each in a canary-filled block with guard
// bytes, named by an item so that tables of calls can refer to them. The
// whole world is snapshotted byte for byte, so a test shows that a refused
// call wrote nothing anywhere.
//
// Everything lives in GF(16) on x^4 + x + 1, whose order 16 puts the edges
// of elements and code lengths where a byte can still pass them.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "rukot.h"
#include "support/canary.hpp"

namespace hostile {

enum class Item {
  Null,
  // Fields: an initialised GF(16), a raw block for initialisation, and
  // generating polynomials accepted and refused.
  Field,
  FieldBlock,
  Gen1,
  Gen4,
  Gen8,
  GenTop0,
  GenTop2,
  GenLow2,
  GenReducible,
  GenNoConstant,
  // Polynomials over the field; PolyCapN is the zero polynomial with N slots.
  PolyA,  // 1 + 2x + 3x^2 + 4x^3, 8 slots
  PolyB,  // 5 + 6x + 7x^2, 8 slots
  PolyZero,
  PolyCap1,
  PolyCap2,
  PolyCap3,
  PolyCap4,
  PolyCap5,
  PolyCap6,
  PolyWide,      // 16 slots
  PolyBinary,    // x^4 + x + 1
  PolyDegree32,  // binary, degree 32
  PolyDegree33,  // binary, degree 33
  PolyCoeff2,    // 1 + 2x + x^3: a coefficient above 1
  PolyTopZero,   // 1 stored with degree 2
  PolyDegree255,
  PolyDegree256,
  PolyBlock,  // raw block for initialisation
  // The (15, 11) code with first root 2, and a raw block for either record.
  Encoder,
  Decoder,
  CodecBlock,
  Uninitialised,
  // Output cells and arrays.
  SizeCell,
  ResultByte,
  ResultCell,
  CountCell,
  RootsArray,
  CoeffsOut,
  DegreeOut,
  FieldOut,
  CoeffsGood,  // 16 elements
  CoeffsBad,   // 16 bytes, byte 2 not an element
  Message,     // 11 symbols
  MessageTop,  // 11 times the largest element
  MessageBad,  // byte 5 not an element
  Codeword,
  EncodeBuffer,
  Received,     // a codeword of the code
  ReceivedBad,  // the codeword with byte 9 not an element
  DecodeBuffer,
  ListGood,      // 1, 2, 3, 4, 5
  ListOutside,   // 1, 15
  ListNegative,  // -1, 2
  ListEdges,     // 0, 14, 3, 4
  Count
};

inline constexpr std::size_t kItemCount = static_cast<std::size_t>(Item::Count);
inline constexpr int32_t kN = 15;
inline constexpr int32_t kK = 11;
inline constexpr int32_t kRoot = 2;
inline constexpr int32_t kLargestMaxDegree = INT32_MAX - 21;

struct World {
  std::array<GuardedBlock, kItemCount> blocks;

  void* address(Item item) {
    if (item == Item::Null) return nullptr;
    return blocks[static_cast<std::size_t>(item)].bytes.data();
  }
  template <typename Record>
  Record* as(Item item) {
    return static_cast<Record*>(address(item));
  }
  // No call wrote past the end of any block.
  bool guardsIntact() const {
    for (const GuardedBlock& block : blocks) {
      if (!guardIntact(block)) return false;
    }
    return true;
  }
  // Every byte of every block, guards included.
  std::vector<uint8_t> snapshot() const {
    std::vector<uint8_t> all;
    for (const GuardedBlock& block : blocks) all.insert(all.end(), block.bytes.begin(), block.bytes.end());
    return all;
  }
};

namespace detail {

inline GuardedBlock bytesBlock(std::initializer_list<uint8_t> bytes) {
  GuardedBlock block = guardedBlock(bytes.size());
  std::copy(bytes.begin(), bytes.end(), block.bytes.begin());
  return block;
}

inline GuardedBlock positionsBlock(std::initializer_list<int32_t> positions) {
  GuardedBlock block = guardedBlock(positions.size() * sizeof(int32_t));
  std::memcpy(block.bytes.data(), positions.begin(), positions.size() * sizeof(int32_t));
  return block;
}

inline GuardedBlock polyBlock(World& world, int32_t maxDegree, const std::vector<uint8_t>& coeffs) {
  GuardedBlock block = guardedBlock(static_cast<std::size_t>(maxDegree) + 21);
  auto* poly = block.as<PolyGF_8u>();
  ruksPolyGFInit_8u(world.as<GFContext_8u>(Item::Field), maxDegree, poly);
  if (!coeffs.empty()) ruksPolyGFSetCoeffs_8u(coeffs.data(), static_cast<int32_t>(coeffs.size()) - 1, poly);
  return block;
}

// 1 + x^degree, binary.
inline std::vector<uint8_t> onePlusPower(int32_t degree) {
  std::vector<uint8_t> c(static_cast<std::size_t>(degree) + 1, 0);
  c.front() = 1;
  c.back() = 1;
  return c;
}

}  // namespace detail

inline World makeWorld() {
  using detail::bytesBlock;
  using detail::polyBlock;
  using detail::positionsBlock;
  World w;
  auto set = [&w](Item item, GuardedBlock block) {
    w.blocks[static_cast<std::size_t>(item)] = std::move(block);
  };

  // Null names no memory; its block only keeps the world uniform.
  set(Item::Null, guardedBlock(0));
  set(Item::Field, guardedBlock(2 * 16 + 28));
  const uint8_t gen4[] = {1, 1, 0, 0, 1};
  ruksGFInit_8u(4, gen4, w.as<GFContext_8u>(Item::Field));
  set(Item::FieldBlock, guardedBlock(540));
  set(Item::Gen1, bytesBlock({1, 1}));
  set(Item::Gen4, bytesBlock({1, 1, 0, 0, 1}));
  set(Item::Gen8, bytesBlock({1, 0, 1, 1, 1, 0, 0, 0, 1}));
  set(Item::GenTop0, bytesBlock({1, 1, 0, 0, 0}));
  set(Item::GenTop2, bytesBlock({1, 1, 0, 0, 2}));
  set(Item::GenLow2, bytesBlock({1, 2, 0, 0, 1}));
  set(Item::GenReducible, bytesBlock({1, 0, 0, 0, 1}));
  set(Item::GenNoConstant, bytesBlock({0, 1, 0, 0, 1}));

  set(Item::PolyA, polyBlock(w, 7, {1, 2, 3, 4}));
  set(Item::PolyB, polyBlock(w, 7, {5, 6, 7}));
  set(Item::PolyZero, polyBlock(w, 7, {}));
  set(Item::PolyCap1, polyBlock(w, 0, {}));
  set(Item::PolyCap2, polyBlock(w, 1, {}));
  set(Item::PolyCap3, polyBlock(w, 2, {}));
  set(Item::PolyCap4, polyBlock(w, 3, {}));
  set(Item::PolyCap5, polyBlock(w, 4, {}));
  set(Item::PolyCap6, polyBlock(w, 5, {}));
  set(Item::PolyWide, polyBlock(w, 15, {}));
  set(Item::PolyBinary, polyBlock(w, 7, {1, 1, 0, 0, 1}));
  set(Item::PolyDegree32, polyBlock(w, 32, detail::onePlusPower(32)));
  set(Item::PolyDegree33, polyBlock(w, 33, detail::onePlusPower(33)));
  set(Item::PolyCoeff2, polyBlock(w, 7, {1, 2, 0, 1}));
  set(Item::PolyTopZero, polyBlock(w, 7, {1, 0, 0}));
  set(Item::PolyDegree255, polyBlock(w, 255, detail::onePlusPower(255)));
  set(Item::PolyDegree256, polyBlock(w, 256, detail::onePlusPower(256)));
  set(Item::PolyBlock, guardedBlock(64));

  int32_t size = 0;
  ruksRSEncodeGetSize_8u(kN, kK, &size);
  set(Item::Encoder, guardedBlock(static_cast<std::size_t>(size)));
  ruksRSEncodeInit_8u(kN, kK, w.as<GFContext_8u>(Item::Field), kRoot,
                      w.as<RSEncodeContext_8u>(Item::Encoder));
  ruksRSDecodeGetSize_8u(kN, kK, &size);
  set(Item::Decoder, guardedBlock(static_cast<std::size_t>(size)));
  ruksRSDecodeInit_8u(kN, kK, w.as<GFContext_8u>(Item::Field), kRoot,
                      w.as<RSDecodeContext_8u>(Item::Decoder));
  set(Item::CodecBlock, guardedBlock(600));
  set(Item::Uninitialised, guardedBlock(600));

  set(Item::SizeCell, guardedBlock(sizeof(int32_t)));
  set(Item::ResultByte, guardedBlock(1));
  set(Item::ResultCell, guardedBlock(sizeof(int32_t)));
  set(Item::CountCell, guardedBlock(sizeof(int32_t)));
  set(Item::RootsArray, guardedBlock(16));
  set(Item::CoeffsOut, guardedBlock(sizeof(uint8_t*)));
  set(Item::DegreeOut, guardedBlock(sizeof(int32_t)));
  set(Item::FieldOut, guardedBlock(sizeof(GFContext_8u*)));
  set(Item::CoeffsGood, bytesBlock({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1}));
  set(Item::CoeffsBad, bytesBlock({1, 2, 16, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1}));
  set(Item::Message, bytesBlock({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  set(Item::MessageTop, bytesBlock({15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15}));
  set(Item::MessageBad, bytesBlock({1, 2, 3, 4, 5, 16, 7, 8, 9, 10, 11}));
  set(Item::Codeword, guardedBlock(kN));
  set(Item::EncodeBuffer, guardedBlock(2 * kN - kK));
  set(Item::Received, guardedBlock(kN));
  std::vector<uint8_t> scratch(2 * kN - kK);
  ruksRSEncode_8u(w.as<uint8_t>(Item::Message), w.as<uint8_t>(Item::Received),
                  w.as<RSEncodeContext_8u>(Item::Encoder), scratch.data());
  set(Item::ReceivedBad, guardedBlock(kN));
  std::memcpy(w.address(Item::ReceivedBad), w.address(Item::Received), kN);
  w.as<uint8_t>(Item::ReceivedBad)[9] = 16;
  // The larger of the decoders' scratch sizes, which the build may enlarge.
  ruksRSDecodeEEGetBufferSize_8u(w.as<RSDecodeContext_8u>(Item::Decoder), &size);
  set(Item::DecodeBuffer, guardedBlock(static_cast<std::size_t>(size)));
  set(Item::ListGood, positionsBlock({1, 2, 3, 4, 5}));
  set(Item::ListOutside, positionsBlock({1, 15}));
  set(Item::ListNegative, positionsBlock({-1, 2}));
  set(Item::ListEdges, positionsBlock({0, 14, 3, 4}));
  return w;
}

}  // namespace hostile
