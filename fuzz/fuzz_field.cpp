// Field initialisation and element arithmetic on arbitrary arguments.
//
// Input: a mode byte (m, how the generating polynomial is chosen, whether
// the block already holds a field), the polynomial, then element calls, each
// an operation byte and its arguments. Every status is compared with the
// one the reference owes, every result with the reference's value; a failed
// call must leave its result byte and the field record untouched.
#include <cstdint>

#include "fuzz_support.hpp"

namespace {

using fuzz::Bytes;
using fuzz::Input;
using fuzz::RefField;

constexpr uint8_t kCanary = 0xA5;
constexpr int32_t kLargestFieldRecord = 540;

uint32_t at32(const Bytes& block, std::size_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, block.data() + offset, sizeof value);
  return value;
}

void checkSizeQuery(int32_t m) {
  int32_t size = -1;
  const int32_t status = ruksGFGetSize_8u(m, &size);
  if (m < 1 || m > 8) {
    FUZZ_REQUIRE(status == StatusOutOfRange && size == -1);
  } else {
    FUZZ_REQUIRE(status == StatusOk && size == 2 * (1 << m) + 28);
  }
}

// The generating polynomial's m + 1 bytes; for an m out of range a single
// byte, which the library must not read at all.
Bytes takeCoefficients(Input& in, int32_t m, uint8_t mode) {
  if (m < 1 || m > 8) return Bytes{fuzz::takeByte(in)};
  switch ((mode >> 5) & 3u) {
    case 2: {
      // Any binary polynomial of degree m: reducible ones are refused.
      const uint32_t low = fuzz::takeByte(in) & ((1u << m) - 1);
      return gf2ref::bytesOf(low | (1u << m), m);
    }
    case 3: {
      Bytes c(static_cast<std::size_t>(m) + 1);
      for (uint8_t& byte : c) byte = fuzz::takeByte(in);
      return c;
    }
    default:
      const std::vector<uint32_t>& candidates = fuzz::irreduciblePolys(m);
      return gf2ref::bytesOf(candidates[fuzz::takeByte(in) % candidates.size()], m);
  }
}

// The record as documented: header fields, then the two tables.
void checkFieldRecord(const Bytes& block, const RefField& f) {
  const uint32_t order = fuzz::orderOf(f);
  const uint32_t groupOrder = order - 1;
  FUZZ_REQUIRE(at32(block, 0) == TagGF);
  FUZZ_REQUIRE(at32(block, 4) == static_cast<uint32_t>(f.m));
  FUZZ_REQUIRE(at32(block, 8) == order);
  FUZZ_REQUIRE(at32(block, 12) == f.polyBits);
  FUZZ_REQUIRE(block[16] == f.alpha);
  FUZZ_REQUIRE(at32(block, 20) == 28 && at32(block, 24) == 28 + order);
  const uint8_t* exp = block.data() + 28;
  const uint8_t* log = exp + order;
  const uint8_t alpha = fuzz::alphaElementOf(f);
  for (uint32_t j = 0; j < groupOrder; ++j) {
    FUZZ_REQUIRE(exp[j] == fuzz::refPow(f, alpha, j));
    FUZZ_REQUIRE(log[exp[j]] == j);
  }
  FUZZ_REQUIRE(exp[groupOrder] == 1);
  FUZZ_REQUIRE(log[0] == 0xFF);
}

enum Operation { kAdd, kSub, kNeg, kMul, kDiv, kInv, kPow, kExpAlpha, kLogAlpha, kGetSize, kOperationCount };

struct Expected {
  int32_t status;
  uint8_t value;
};

// The status and byte each element function owes, by its checks in order:
// result pointer, then each element argument, then its own value check.
Expected expectedElement(Operation op, const RefField& f, bool nullResult, int32_t a, int32_t b) {
  if (nullResult) return {StatusNullPointer, 0};
  const uint32_t order = fuzz::orderOf(f);
  const uint32_t x = static_cast<uint32_t>(a) & 0xFFu;
  const uint32_t y = static_cast<uint32_t>(b) & 0xFFu;
  if (x >= order) return {StatusOutOfRange, 0};
  const bool binary = op == kAdd || op == kSub || op == kMul || op == kDiv;
  if (binary && y >= order) return {StatusOutOfRange, 0};
  switch (op) {
    case kAdd:
    case kSub:
      return {StatusOk, static_cast<uint8_t>(x ^ y)};
    case kNeg:
      return {StatusOk, static_cast<uint8_t>(x)};
    case kMul:
      return {StatusOk, fuzz::refMul(f, x, y)};
    case kDiv:
      if (y == 0) return {StatusDivisionByZero, 0};
      return {StatusOk, fuzz::refDiv(f, x, y)};
    case kInv:
      if (x == 0) return {StatusDivisionByZero, 0};
      return {StatusOk, fuzz::refInv(f, x)};
    case kPow: {
      if (x == 0) return {StatusOk, 0};
      const int64_t groupOrder = fuzz::groupOrderOf(f);
      const int64_t r = ((int64_t{b} % groupOrder) + groupOrder) % groupOrder;
      return {StatusOk, r == 0 ? uint8_t{1} : fuzz::refPow(f, x, static_cast<uint64_t>(r))};
    }
    case kExpAlpha:
      return {StatusOk, fuzz::refPow(f, fuzz::alphaElementOf(f), x)};
    case kLogAlpha:
      if (x == 0) return {StatusBadArgument, 0};
      return {StatusOk, f.log[x]};
    default:
      FUZZ_REQUIRE(false);
      return {StatusOk, 0};
  }
}

int32_t callElement(Operation op, int32_t a, int32_t b, uint8_t* result, const GFContext_8u* field) {
  switch (op) {
    case kAdd:
      return ruksGFAdd_8u(a, b, result, field);
    case kSub:
      return ruksGFSub_8u(a, b, result, field);
    case kNeg:
      return ruksGFNeg_8u(a, result, field);
    case kMul:
      return ruksGFMul_8u(a, b, result, field);
    case kDiv:
      return ruksGFDiv_8u(a, b, result, field);
    case kInv:
      return ruksGFInv_8u(a, result, field);
    case kPow:
      return ruksGFPow_8u(a, b, result, field);
    case kExpAlpha:
      return ruksGFExpAlpha_8u(a, result, field);
    case kLogAlpha:
      return ruksGFLogAlpha_8u(a, result, field);
    default:
      FUZZ_REQUIRE(false);
      return StatusOk;
  }
}

bool takesSecondArgument(Operation op) {
  return op == kAdd || op == kSub || op == kMul || op == kDiv || op == kPow;
}

void runElementCalls(Input& in, const Bytes& block, const RefField& f) {
  const GFContext_8u* field = fuzz::asField(block);
  for (int32_t call = 0; call < 64 && !fuzz::exhausted(in); ++call) {
    const uint8_t code = fuzz::takeByte(in);
    const auto op = static_cast<Operation>((code & 0x0Fu) % kOperationCount);
    if (op == kGetSize) {
      checkSizeQuery(fuzz::takeSmallOrWide(in));
      continue;
    }
    const bool nullResult = (code & 0xF0u) == 0xF0u;
    const int32_t a = fuzz::takeSmallOrWide(in);
    const int32_t b = takesSecondArgument(op) ? fuzz::takeSmallOrWide(in) : 0;
    const Expected expected = expectedElement(op, f, nullResult, a, b);
    uint8_t result = kCanary;
    const int32_t status = callElement(op, a, b, nullResult ? nullptr : &result, field);
    FUZZ_REQUIRE(status == expected.status);
    FUZZ_REQUIRE(result == (status == StatusOk ? expected.value : kCanary));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Input in{data, size, 0};
  const uint8_t mode = fuzz::takeByte(in);
  const int32_t m = (mode & 0x80u) != 0 ? fuzz::takeInt32(in) : 1 + mode % 8;
  checkSizeQuery(m);
  const Bytes c = takeCoefficients(in, m, mode);

  const bool valid = m >= 1 && m <= 8;
  Bytes block(static_cast<std::size_t>(valid ? 2 * (1 << m) + 28 : kLargestFieldRecord), kCanary);
  // A failed initialisation must leave a field already in the block intact.
  if (valid && (mode & 0x10u) != 0) {
    const fuzz::BuiltField previous = fuzz::buildPickedField(m, fuzz::takeByte(in));
    block = previous.block;
  }
  const Bytes before = block;
  const int32_t expected = fuzz::expectedFieldInitStatus(m, c.data());
  const int32_t status = ruksGFInit_8u(m, c.data(), reinterpret_cast<GFContext_8u*>(block.data()));
  FUZZ_REQUIRE(status == expected);
  if (status != StatusOk) {
    FUZZ_REQUIRE(block == before);
    return 0;
  }
  const uint32_t bits = fuzz::bitsOfCoeffs(c.data(), m);
  const RefField f = fuzz::makeRefField(m, bits);
  checkFieldRecord(block, f);
  const Bytes initialised = block;
  runElementCalls(in, block, f);
  FUZZ_REQUIRE(block == initialised);
  return 0;
}
