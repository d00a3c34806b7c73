#include "gf/field.hpp"

namespace {

// GF(2) on x + 1, laid out as a field record with its two tables inline.
struct BinaryFieldRecord {
  GFContext_8u header;
  uint8_t expTable[2];
  uint8_t logTable[2];
};

static_assert(offsetof(BinaryFieldRecord, expTable) == kGFHeaderSize);

constexpr BinaryFieldRecord BinaryField = {
    {TagGF, 1, 2, 3, 2, {0, 0, 0}, kGFHeaderSize, kGFHeaderSize + 2},
    {1, 1},
    {0xFF, 0},
};

}  // namespace

const GFContext_8u* binaryFieldRef() { return &BinaryField.header; }
