// Layouts of the records the library keeps in caller memory, and the few
// helpers every entry point uses to reach into them.
//
// The sizes the size queries report were fixed for 4-byte pointers, so a
// record never stores a pointer to its own inline data: those references are
// derived from the record's address. The one outside reference, to the field,
// sits unaligned in 8 bytes at offset 12 and is moved with memcpy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "rukot.h"

struct GFContext_8u {
  uint32_t tag;
  int32_t degree;
  uint32_t order;
  uint32_t polyBits;
  uint8_t alpha;
  uint8_t reserved[3];
  uint32_t expTableOffset;  // always kGFHeaderSize, kept for readers of the record
  uint32_t logTableOffset;  // always kGFHeaderSize + order
};

struct PolyGF_8u {
  uint32_t tag;
  int32_t capacity;
  int32_t degree;
  unsigned char fieldRef[8];
};

struct RSEncodeContext_8u {
  uint32_t tag;
  int32_t codeLength;
  int32_t dataLength;
  unsigned char fieldRef[8];
};

struct RSDecodeContext_8u {
  uint32_t tag;
  int32_t codeLength;
  int32_t dataLength;
  unsigned char fieldRef[8];
};

inline constexpr std::size_t kGFHeaderSize = 28;
inline constexpr std::size_t kPolyHeaderSize = 20;
inline constexpr std::size_t kRSHeaderSize = 20;

static_assert(sizeof(void*) <= 8, "the field reference is kept in 8 bytes");

static_assert(offsetof(GFContext_8u, tag) == 0);
static_assert(offsetof(GFContext_8u, degree) == 4);
static_assert(offsetof(GFContext_8u, order) == 8);
static_assert(offsetof(GFContext_8u, polyBits) == 12);
static_assert(offsetof(GFContext_8u, alpha) == 16);
static_assert(offsetof(GFContext_8u, expTableOffset) == 20);
static_assert(offsetof(GFContext_8u, logTableOffset) == 24);
static_assert(sizeof(GFContext_8u) == kGFHeaderSize);

static_assert(offsetof(PolyGF_8u, tag) == 0);
static_assert(offsetof(PolyGF_8u, capacity) == 4);
static_assert(offsetof(PolyGF_8u, degree) == 8);
static_assert(offsetof(PolyGF_8u, fieldRef) == 12);
static_assert(sizeof(PolyGF_8u) == kPolyHeaderSize);

static_assert(offsetof(RSEncodeContext_8u, codeLength) == 4);
static_assert(offsetof(RSEncodeContext_8u, dataLength) == 8);
static_assert(offsetof(RSEncodeContext_8u, fieldRef) == 12);
static_assert(sizeof(RSEncodeContext_8u) == kRSHeaderSize);
static_assert(offsetof(RSDecodeContext_8u, codeLength) == 4);
static_assert(offsetof(RSDecodeContext_8u, dataLength) == 8);
static_assert(offsetof(RSDecodeContext_8u, fieldRef) == 12);
static_assert(sizeof(RSDecodeContext_8u) == kRSHeaderSize);
static_assert(alignof(PolyGF_8u) <= 4, "the generator record sits at offset 20");

// The sizes the size queries report.
constexpr int32_t gfRecordSize(int32_t m) { return 2 * (int32_t{1} << m) + int32_t{kGFHeaderSize}; }
constexpr int32_t polyRecordSize(int32_t maxDegree) { return maxDegree + 1 + int32_t{kPolyHeaderSize}; }
constexpr int32_t rsEncodeRecordSize(int32_t n, int32_t k) { return kRSHeaderSize + polyRecordSize(n - k); }
constexpr int32_t rsDecodeRecordSize(int32_t n, int32_t k) { return n - k + int32_t{kRSHeaderSize}; }

static_assert(gfRecordSize(1) == 32 && gfRecordSize(8) == 540);
static_assert(polyRecordSize(0) == 21);
static_assert(rsEncodeRecordSize(255, 223) == 73 && rsEncodeRecordSize(255, 1) == 295);
static_assert(rsDecodeRecordSize(255, 223) == 52);

inline const GFContext_8u* loadFieldRef(const unsigned char (&ref)[8]) {
  const GFContext_8u* field;
  std::memcpy(&field, ref, sizeof field);
  return field;
}

inline void storeFieldRef(unsigned char (&ref)[8], const GFContext_8u* field) {
  std::memset(ref, 0, sizeof ref);
  std::memcpy(ref, &field, sizeof field);
}

template <typename Record>
inline uint8_t* inlineData(Record* record, std::size_t offset) {
  return reinterpret_cast<uint8_t*>(record) + offset;
}

template <typename Record>
inline const uint8_t* inlineData(const Record* record, std::size_t offset) {
  return reinterpret_cast<const uint8_t*>(record) + offset;
}

inline bool hasTag(const GFContext_8u* record) { return record->tag == TagGF; }
inline bool hasTag(const PolyGF_8u* record) { return record->tag == TagPolyGF; }
inline bool hasTag(const RSEncodeContext_8u* record) { return record->tag == TagRSEncode; }
inline bool hasTag(const RSDecodeContext_8u* record) { return record->tag == TagRSDecode; }

// The element an argument names: only its low byte counts.
constexpr uint32_t lowByte(int32_t value) { return static_cast<uint32_t>(value) & 0xFFu; }
