// Every exported polynomial function on records built through the
// interface: fuzzer-chosen capacities, stored degrees set through the
// setters, coefficient bytes (elements or not) written through the pointer
// ruksPolyGFGetRef_8u hands out, and operands and outputs picked from a pool
// of four records, so the same record often stands in several places.
//
// Oracles: the status each function owes by its checks in order; a failed
// call writes nothing; a call writes only its outputs, and those only within
// the slots its result occupies; results are normalised where promised;
// where every operand coefficient is a field element the result equals a
// plain reference (schoolbook arithmetic with bit-serial products, Rabin's
// irreducibility test, the order of x by its prime factors). The allocator
// double refuses a scratch request when the input says so, and every block
// must come back.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <numeric>

#include "fuzz_support.hpp"
#include "support/core_double.hpp"

namespace {

using fuzz::Bytes;
using fuzz::Input;
using fuzz::RefField;

constexpr int32_t kPoolSize = 4;
constexpr uint8_t kCanary = 0xA5;
constexpr int32_t kLargestMaxDegree = std::numeric_limits<int32_t>::max() - 21;
// Ben-Or's test costs about m * n^3 / 2 coefficient operations: beyond this
// stored degree a single input would take seconds.
constexpr int32_t kLargestTestedDegree = 48;
// Rabin's test and the order of x below use 64-bit products.
constexpr int32_t kLargestReferenceDegree = 32;

// The documented layout of a polynomial record.
constexpr std::size_t kCapacityAt = 4;
constexpr std::size_t kDegreeAt = 8;
constexpr std::size_t kFieldAt = 12;
constexpr std::size_t kCoeffsAt = 20;

// ------------------------------------------------------------ the records

struct Pool {
  std::array<Bytes, kPoolSize> blocks;  // each exactly the size of its first initialisation
  Bytes fieldBlock;
  RefField ref;
};

PolyGF_8u* polyOf(Pool& pool, int32_t i) { return reinterpret_cast<PolyGF_8u*>(pool.blocks[i].data()); }
const GFContext_8u* fieldOf(const Pool& pool) { return fuzz::asField(pool.fieldBlock); }

int32_t read32(const Bytes& block, std::size_t offset) {
  int32_t value = 0;
  std::memcpy(&value, block.data() + offset, sizeof value);
  return value;
}

int32_t capacityOf(const Bytes& block) { return read32(block, kCapacityAt); }
int32_t degreeOf(const Bytes& block) { return read32(block, kDegreeAt); }
uint8_t* slotsOf(Bytes& block) { return block.data() + kCoeffsAt; }
const GFContext_8u* boundFieldOf(const Bytes& block) {
  const GFContext_8u* field = nullptr;
  std::memcpy(&field, block.data() + kFieldAt, sizeof field);
  return field;
}

// Coefficients 0 .. stored degree, as the operations read them.
using Coeffs = std::vector<uint8_t>;

Coeffs valueOf(const Bytes& block) {
  const uint8_t* slots = block.data() + kCoeffsAt;
  return Coeffs(slots, slots + degreeOf(block) + 1);
}

bool isOfField(const Coeffs& c, const RefField& f) {
  return std::all_of(c.begin(), c.end(), [&f](uint8_t x) { return x < fuzz::orderOf(f); });
}

int32_t normalisedDegree(const Coeffs& c) {
  int32_t d = static_cast<int32_t>(c.size()) - 1;
  while (d > 0 && c[static_cast<std::size_t>(d)] == 0) --d;
  return d;
}

Coeffs normalised(Coeffs c) {
  c.resize(static_cast<std::size_t>(normalisedDegree(c)) + 1);
  return c;
}

bool isZero(const Coeffs& c) { return normalisedDegree(c) == 0 && c[0] == 0; }

// One byte of a fill: an element, any byte at all, 0 and 1 only, or mostly 0.
uint8_t fillByte(uint8_t raw, uint8_t mode, const RefField& f) {
  switch (mode & 3u) {
    case 0:
      return static_cast<uint8_t>(raw % fuzz::orderOf(f));
    case 1:
      return raw;
    case 2:
      return raw & 1u;
    default:
      return raw < 0xC0 ? 0 : static_cast<uint8_t>(raw % fuzz::orderOf(f));
  }
}

// Writes every slot through the handed-out pointer, above the stored degree
// too: those slots are not part of the value and must not change any result.
void fillSlots(Input& in, Pool& pool, int32_t i) {
  uint8_t* slots = nullptr;
  int32_t degree = -1;
  FUZZ_REQUIRE(ruksPolyGFGetRef_8u(&slots, &degree, nullptr, polyOf(pool, i)) == StatusOk);
  FUZZ_REQUIRE(slots == slotsOf(pool.blocks[i]));
  const uint8_t mode = fuzz::takeByte(in);
  // Explicit bytes for small records, a generated sequence for large ones.
  uint32_t state = fuzz::takeByte(in);
  const int32_t capacity = capacityOf(pool.blocks[i]);
  for (int32_t s = 0; s < capacity; ++s) {
    uint8_t raw;
    if ((mode & 4u) != 0 && capacity <= 48) {
      raw = fuzz::takeByte(in);
    } else {
      state = state * 1103515245u + 12345u;
      raw = static_cast<uint8_t>(state >> 16);
    }
    slots[s] = fillByte(raw, s <= degree ? mode : static_cast<uint8_t>(mode >> 3), pool.ref);
  }
}

int32_t takeCapacity(Input& in) {
  const uint8_t byte = fuzz::takeByte(in);
  // Now and then around 256 slots, the gcd's working limit.
  return byte >= 0xF0 ? 250 + (byte & 0x0Fu) : 1 + byte % 40;
}

Pool buildPool(Input& in) {
  const uint8_t fieldChoice = fuzz::takeByte(in);
  fuzz::BuiltField built = fuzz::buildPickedField(1 + fieldChoice % 8, fuzz::takeByte(in));
  Pool pool{{}, std::move(built.block), built.ref};
  for (int32_t i = 0; i < kPoolSize; ++i) {
    const int32_t capacity = takeCapacity(in);
    int32_t size = 0;
    FUZZ_REQUIRE(ruksPolyGFGetSize_8u(capacity - 1, &size) == StatusOk && size == capacity + 20);
    pool.blocks[i] = Bytes(static_cast<std::size_t>(size), kCanary);
    FUZZ_REQUIRE(ruksPolyGFInit_8u(fieldOf(pool), capacity - 1, polyOf(pool, i)) == StatusOk);
    FUZZ_REQUIRE(ruksPolyGFSetDegree_8u(fuzz::takeByte(in) % capacity, polyOf(pool, i)) == StatusOk);
    fillSlots(in, pool, i);
  }
  return pool;
}

// ------------------------------------------------------------ reference arithmetic

Coeffs refAdd(const Coeffs& a, const Coeffs& b) {
  Coeffs sum(std::max(a.size(), b.size()), 0);
  for (std::size_t i = 0; i < a.size(); ++i) sum[i] ^= a[i];
  for (std::size_t i = 0; i < b.size(); ++i) sum[i] ^= b[i];
  return normalised(sum);
}

FUZZ_REFERENCE Coeffs refMul(const RefField& f, const Coeffs& a, const Coeffs& b) {
  Coeffs product(a.size() + b.size() - 1, 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) product[i + j] ^= fuzz::refMul(f, a[i], b[j]);
  }
  return normalised(product);
}

FUZZ_REFERENCE uint8_t refValue(const RefField& f, const Coeffs& p, uint32_t x) {
  uint8_t v = 0;
  for (std::size_t i = p.size(); i-- > 0;) v = static_cast<uint8_t>(fuzz::refMul(f, v, x) ^ p[i]);
  return v;
}

struct Division {
  Coeffs quotient;   // with the stored degree the library must give it
  Coeffs remainder;  // likewise
};

// Division by the divisor's normalised form, with the stored degrees each
// case promises: a constant divisor gives a normalised quotient, a higher
// divisor the dividend as remainder with its stored degree, long division a
// quotient of degree dA - dB exactly and a normalised remainder.
FUZZ_REFERENCE Division refDivide(const RefField& f, const Coeffs& a, const Coeffs& divisor) {
  const Coeffs b = normalised(divisor);
  const int32_t dA = static_cast<int32_t>(a.size()) - 1;
  const int32_t dB = static_cast<int32_t>(b.size()) - 1;
  if (dB == 0) {
    if (b[0] == 0) return {Coeffs{0}, Coeffs{0}};
    Coeffs q(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) q[i] = fuzz::refDiv(f, a[i], b[0]);
    return {normalised(q), Coeffs{0}};
  }
  if (dB > dA) return {Coeffs{0}, a};
  Coeffs rest = a;
  Coeffs q(static_cast<std::size_t>(dA - dB) + 1, 0);
  for (int32_t i = dA; i >= dB; --i) {
    const uint8_t digit = fuzz::refDiv(f, rest[static_cast<std::size_t>(i)], b[static_cast<std::size_t>(dB)]);
    q[static_cast<std::size_t>(i - dB)] = digit;
    for (int32_t j = 0; j <= dB; ++j)
      rest[static_cast<std::size_t>(i - dB + j)] ^= fuzz::refMul(f, digit, b[static_cast<std::size_t>(j)]);
  }
  rest.resize(static_cast<std::size_t>(dB));
  return {q, normalised(rest)};
}

FUZZ_REFERENCE Coeffs refGcd(const RefField& f, const Coeffs& a, const Coeffs& b) {
  Coeffs r = normalised(a);
  Coeffs s = normalised(b);
  while (!isZero(s)) {
    Coeffs next = normalised(refDivide(f, r, s).remainder);
    r = std::move(s);
    s = std::move(next);
  }
  return r;
}

uint64_t bitsOf(const Coeffs& c) {
  uint64_t bits = 0;
  for (std::size_t i = c.size(); i-- > 0;) bits = 2 * bits + c[i];
  return bits;
}

std::vector<uint64_t> primeDivisors(uint64_t n) { return gf2ref::distinctPrimes(n); }

// Rabin: f of degree n is irreducible over GF(2) when x^(2^n) = x mod f and
// gcd(x^(2^(n/p)) - x, f) = 1 for every prime p dividing n.
FUZZ_REFERENCE bool isIrreducibleOverGF2(uint64_t f) {
  const int32_t n = gf2ref::degreeOf(f);
  if (n < 1) return false;
  const uint64_t x = gf2ref::polyMod(2, f);
  if (gf2ref::powMod(2, uint64_t{1} << n, f) != x) return false;
  for (uint64_t p : primeDivisors(static_cast<uint64_t>(n))) {
    const uint64_t power = gf2ref::powMod(2, uint64_t{1} << (static_cast<uint64_t>(n) / p), f);
    if (gf2ref::polyGcd(f, power ^ x) != 1) return false;
  }
  return true;
}

// A binary polynomial of degree n irreducible over GF(2) stays irreducible
// over GF(2^m) exactly when gcd(n, m) = 1.
bool isIrreducibleOverField(uint64_t f, int32_t m) {
  return isIrreducibleOverGF2(f) && std::gcd(gf2ref::degreeOf(f), m) == 1;
}

// ------------------------------------------------------------ one call

enum Operation {
  kGetSize,
  kInit,
  kGetRef,
  kSetCoeffs,
  kSetDegree,
  kCopy,
  kAdd,
  kSub,
  kShlC,
  kShrC,
  kDerive,
  kValue,
  kMul,
  kDiv,
  kMod,
  kGCD,
  kRoots,
  kIrreducible,
  kPrimitive,
  kFill,
  kOperationCount
};

// What one call may change: which records, up to which slot, and whether
// their degree must come out normalised.
struct Output {
  int32_t record;
  int32_t lastSlot;
  bool normalisedResult;
  // The expected value (coefficients 0 .. stored degree), when known.
  bool known;
  Coeffs value;
  // Only an initialisation rewrites the tag and the capacity.
  bool newHeader = false;
};

struct Call {
  int32_t status = StatusOk;
  int32_t expected = StatusOk;
  std::vector<Output> outputs;
};

void expectOutput(Call& call, int32_t record, int32_t lastSlot, bool normalisedResult, bool known,
                  Coeffs value = {}) {
  call.outputs.push_back({record, lastSlot, normalisedResult, known, std::move(value)});
}

// After the call: a failure wrote nothing; a success changed only its
// outputs, within their slots, with the promised degree and value.
void checkCall(const Call& call, const Pool& before, const Pool& after) {
  FUZZ_REQUIRE(call.status == call.expected);
  FUZZ_REQUIRE(after.fieldBlock == before.fieldBlock);
  for (int32_t i = 0; i < kPoolSize; ++i) {
    const Bytes& was = before.blocks[i];
    const Bytes& is = after.blocks[i];
    const auto output = std::find_if(call.outputs.begin(), call.outputs.end(),
                                     [i](const Output& o) { return o.record == i; });
    if (call.status != StatusOk || output == call.outputs.end()) {
      FUZZ_REQUIRE(is == was);
      continue;
    }
    if (!output->newHeader) FUZZ_REQUIRE(std::memcmp(is.data(), was.data(), kDegreeAt) == 0);
    const int32_t degree = degreeOf(is);
    FUZZ_REQUIRE(degree >= 0 && degree < capacityOf(is));
    FUZZ_REQUIRE(boundFieldOf(is) == fieldOf(after));
    const std::size_t untouchedFrom = kCoeffsAt + static_cast<std::size_t>(std::max(output->lastSlot, 0)) + 1;
    FUZZ_REQUIRE(degree <= std::max(output->lastSlot, 0));
    FUZZ_REQUIRE(std::equal(is.begin() + static_cast<std::ptrdiff_t>(untouchedFrom), is.end(),
                            was.begin() + static_cast<std::ptrdiff_t>(untouchedFrom)));
    const Coeffs value = valueOf(is);
    if (output->normalisedResult) FUZZ_REQUIRE(degree == 0 || value.back() != 0);
    if (output->known) FUZZ_REQUIRE(value == output->value);
  }
}

struct Operands {
  int32_t first;
  int32_t second;
  int32_t third;
  int32_t fourth;
};

Operands takeOperands(Input& in) {
  const uint8_t byte = fuzz::takeByte(in);
  return {byte & 3, (byte >> 2) & 3, (byte >> 4) & 3, (byte >> 6) & 3};
}

void callGetSize(Input& in) {
  const int32_t maxDegree = fuzz::takeSmallOrWide(in);
  int32_t size = -1;
  const int32_t status = ruksPolyGFGetSize_8u(maxDegree, &size);
  if (maxDegree < 0 || maxDegree > kLargestMaxDegree) {
    FUZZ_REQUIRE(status == StatusBadArgument && size == -1);
  } else {
    FUZZ_REQUIRE(status == StatusOk && size == maxDegree + 21);
  }
}

// Re-initialises a record within its block; a polynomial record stands in
// for the field now and then, and its tag must be refused after the degree.
Call callInit(Input& in, Pool& pool, const Operands& o) {
  Call call;
  const int32_t room = static_cast<int32_t>(pool.blocks[o.first].size()) - 21;
  int32_t maxDegree = fuzz::takeSmallOrWide(in);
  if (maxDegree > room && maxDegree <= kLargestMaxDegree) maxDegree %= room + 1;
  const bool foreignField = (fuzz::takeByte(in) & 7u) == 0;
  const auto* field =
      foreignField ? reinterpret_cast<const GFContext_8u*>(polyOf(pool, o.second)) : fieldOf(pool);
  if (maxDegree < 0 || maxDegree > kLargestMaxDegree) {
    call.expected = StatusBadArgument;
  } else if (foreignField) {
    call.expected = StatusContextMismatch;
  }
  const Bytes wasBlock = pool.blocks[o.first];
  call.status = ruksPolyGFInit_8u(field, maxDegree, polyOf(pool, o.first));
  if (call.status == StatusOk) {
    const Bytes& block = pool.blocks[o.first];
    FUZZ_REQUIRE(read32(block, 0) == static_cast<int32_t>(TagPolyGF));
    FUZZ_REQUIRE(capacityOf(block) == maxDegree + 1 && degreeOf(block) == 0 && block[kCoeffsAt] == 0);
    FUZZ_REQUIRE(boundFieldOf(block) == fieldOf(pool));
    FUZZ_REQUIRE(std::equal(block.begin() + kCoeffsAt + 1, block.end(), wasBlock.begin() + kCoeffsAt + 1));
    expectOutput(call, o.first, 0, true, true, Coeffs{0});
    call.outputs.back().newHeader = true;
  }
  return call;
}

void callGetRef(Input& in, Pool& pool, const Operands& o) {
  const uint8_t nulls = fuzz::takeByte(in);
  uint8_t* coeffs = reinterpret_cast<uint8_t*>(&pool);
  int32_t degree = -7;
  const GFContext_8u* field = reinterpret_cast<const GFContext_8u*>(&pool);
  const int32_t status =
      ruksPolyGFGetRef_8u((nulls & 1u) != 0 ? nullptr : &coeffs, (nulls & 2u) != 0 ? nullptr : &degree,
                          (nulls & 4u) != 0 ? nullptr : &field, polyOf(pool, o.first));
  FUZZ_REQUIRE(status == StatusOk);
  const Bytes& block = pool.blocks[o.first];
  FUZZ_REQUIRE(coeffs == ((nulls & 1u) != 0 ? reinterpret_cast<uint8_t*>(&pool) : block.data() + kCoeffsAt));
  FUZZ_REQUIRE(degree == ((nulls & 2u) != 0 ? -7 : degreeOf(block)));
  FUZZ_REQUIRE(field == ((nulls & 4u) != 0 ? reinterpret_cast<const GFContext_8u*>(&pool) : fieldOf(pool)));
}

Call callSetCoeffs(Input& in, Pool& pool, const Operands& o) {
  Call call;
  const int32_t d = fuzz::takeSmallOrWide(in);
  const uint8_t mode = fuzz::takeByte(in);
  const Bytes& target = pool.blocks[o.first];
  // The source is a fresh array or, aliasing, another record's slots.
  Bytes fresh;
  const uint8_t* source = nullptr;
  const bool aliased = (mode & 0x80u) != 0 && d >= 0 && d < capacityOf(pool.blocks[o.second]);
  if (aliased) {
    source = slotsOf(pool.blocks[o.second]);
  } else {
    const std::size_t length = d >= 0 && d < 300 ? static_cast<std::size_t>(d) + 1 : 1;
    fresh.resize(length);
    for (uint8_t& byte : fresh) byte = fillByte(fuzz::takeByte(in), mode, pool.ref);
    source = fresh.data();
  }
  Coeffs stored;
  if (d < 0 || d >= capacityOf(target)) {
    call.expected = StatusBadArgument;
  } else {
    stored.assign(source, source + d + 1);
    if (!isOfField(stored, pool.ref)) call.expected = StatusOutOfRange;
  }
  call.status = ruksPolyGFSetCoeffs_8u(source, d, polyOf(pool, o.first));
  expectOutput(call, o.first, d, false, true, stored);
  return call;
}

Call callSetDegree(Input& in, Pool& pool, const Operands& o) {
  Call call;
  const int32_t d = fuzz::takeSmallOrWide(in);
  const Bytes& target = pool.blocks[o.first];
  Coeffs value;
  if (d < 0 || d >= capacityOf(target)) {
    call.expected = StatusBadArgument;
  } else {
    value = valueOf(target);
    value.resize(static_cast<std::size_t>(d) + 1, 0);
  }
  const int32_t oldDegree = degreeOf(target);
  call.status = ruksPolyGFSetDegree_8u(d, polyOf(pool, o.first));
  expectOutput(call, o.first, std::max(d, oldDegree), false, true, value);
  return call;
}

Call callCopy(Pool& pool, const Operands& o) {
  Call call;
  const Coeffs src = valueOf(pool.blocks[o.first]);
  const int32_t degree = normalisedDegree(src);
  if (degree >= capacityOf(pool.blocks[o.second])) call.expected = StatusNoRoom;
  call.status = ruksPolyGFCopy_8u(polyOf(pool, o.first), polyOf(pool, o.second));
  expectOutput(call, o.second, degree, true, true, normalised(src));
  return call;
}

Call callAdd(Pool& pool, const Operands& o, bool sub) {
  Call call;
  const Coeffs a = valueOf(pool.blocks[o.first]);
  const Coeffs b = valueOf(pool.blocks[o.second]);
  const int32_t top = static_cast<int32_t>(std::max(a.size(), b.size())) - 1;
  if (top >= capacityOf(pool.blocks[o.third])) call.expected = StatusNoRoom;
  call.status = sub ? ruksPolyGFSub_8u(polyOf(pool, o.first), polyOf(pool, o.second), polyOf(pool, o.third))
                    : ruksPolyGFAdd_8u(polyOf(pool, o.first), polyOf(pool, o.second), polyOf(pool, o.third));
  expectOutput(call, o.third, top, true, true, refAdd(a, b));
  return call;
}

Call callShift(Input& in, Pool& pool, const Operands& o, bool left) {
  Call call;
  const int32_t k = fuzz::takeSmallOrWide(in);
  const Coeffs s = valueOf(pool.blocks[o.first]);
  const int32_t d = static_cast<int32_t>(s.size()) - 1;
  const int32_t capacity = capacityOf(pool.blocks[o.second]);
  Coeffs expected{0};
  int32_t lastSlot = 0;
  if (k < 0) {
    call.expected = StatusNegativeShift;
  } else if (left) {
    if (int64_t{d} + k >= capacity) {
      call.expected = StatusNoRoom;
    } else {
      expected.assign(static_cast<std::size_t>(k), 0);
      expected.insert(expected.end(), s.begin(), s.end());
      expected = normalised(expected);
      lastSlot = d + k;
    }
  } else {
    if (d - k >= capacity) {
      call.expected = StatusNoRoom;
    } else if (k <= d) {
      expected = normalised(Coeffs(s.begin() + k, s.end()));
      lastSlot = d - k;
    }
  }
  call.status = left ? ruksPolyGFShlC_8u(polyOf(pool, o.first), k, polyOf(pool, o.second))
                     : ruksPolyGFShrC_8u(polyOf(pool, o.first), k, polyOf(pool, o.second));
  expectOutput(call, o.second, lastSlot, true, true, expected);
  return call;
}

Call callDerive(Pool& pool, const Operands& o) {
  Call call;
  const Coeffs s = valueOf(pool.blocks[o.first]);
  const int32_t d = static_cast<int32_t>(s.size()) - 1;
  if (d > capacityOf(pool.blocks[o.second])) call.expected = StatusNoRoom;
  Coeffs derivative{0};
  if (d > 0) {
    derivative.assign(static_cast<std::size_t>(d), 0);
    for (int32_t i = 0; i < d; i += 2)
      derivative[static_cast<std::size_t>(i)] = s[static_cast<std::size_t>(i) + 1];
  }
  call.status = ruksPolyGFDerive_8u(polyOf(pool, o.first), polyOf(pool, o.second));
  expectOutput(call, o.second, d - 1, true, true, normalised(derivative));
  return call;
}

Call callValue(Input& in, Pool& pool, const Operands& o) {
  Call call;
  const int32_t x = fuzz::takeSmallOrWide(in);
  const Coeffs p = valueOf(pool.blocks[o.first]);
  const uint32_t point = static_cast<uint32_t>(x) & 0xFFu;
  const bool nullValue = (fuzz::takeByte(in) & 0x3Fu) == 0;
  if (nullValue) {
    call.expected = StatusNullPointer;
  } else if (point >= fuzz::orderOf(pool.ref)) {
    call.expected = StatusOutOfRange;
  }
  uint8_t value = kCanary;
  call.status = ruksPolyGFValue_8u(polyOf(pool, o.first), x, nullValue ? nullptr : &value);
  if (call.status != StatusOk) FUZZ_REQUIRE(value == kCanary);
  if (call.status == StatusOk && isOfField(p, pool.ref)) FUZZ_REQUIRE(value == refValue(pool.ref, p, point));
  return call;
}

Call callMul(Pool& pool, const Operands& o) {
  Call call;
  const Coeffs a = valueOf(pool.blocks[o.first]);
  const Coeffs b = valueOf(pool.blocks[o.second]);
  const int32_t top = static_cast<int32_t>(a.size() + b.size()) - 2;
  if (o.third == o.first || o.third == o.second) {
    call.expected = StatusBadArgument;
  } else if (top >= capacityOf(pool.blocks[o.third])) {
    call.expected = StatusNoRoom;
  }
  const bool known = isOfField(a, pool.ref) && isOfField(b, pool.ref);
  call.status = ruksPolyGFMul_8u(polyOf(pool, o.first), polyOf(pool, o.second), polyOf(pool, o.third));
  expectOutput(call, o.third, top, true, known, known ? refMul(pool.ref, a, b) : Coeffs{});
  return call;
}

Call callDivide(Pool& pool, const Operands& o, bool withQuotient) {
  Call call;
  const Coeffs a = valueOf(pool.blocks[o.first]);
  const Coeffs b = valueOf(pool.blocks[o.second]);
  const int32_t dA = static_cast<int32_t>(a.size()) - 1;
  const int32_t dB = normalisedDegree(b);
  const int32_t quotient = o.third;
  const int32_t remainder = withQuotient ? o.fourth : o.third;
  const bool outputIsOperand =
      remainder == o.first || remainder == o.second ||
      (withQuotient && (quotient == o.first || quotient == o.second || quotient == remainder));
  if (outputIsOperand) {
    call.expected = StatusBadArgument;
  } else if ((withQuotient && dA - dB >= capacityOf(pool.blocks[quotient])) ||
             dB >= capacityOf(pool.blocks[remainder])) {
    call.expected = StatusNoRoom;
  }
  const bool known = isOfField(a, pool.ref) && isOfField(b, pool.ref);
  const Division division = known ? refDivide(pool.ref, a, b) : Division{};
  if (withQuotient) {
    call.status = ruksPolyGFDiv_8u(polyOf(pool, o.first), polyOf(pool, o.second), polyOf(pool, quotient),
                                   polyOf(pool, remainder));
    expectOutput(call, quotient, dB == 0 ? dA : dA - dB, dB == 0 || dB > dA, known, division.quotient);
  } else {
    call.status = ruksPolyGFMod_8u(polyOf(pool, o.first), polyOf(pool, o.second), polyOf(pool, remainder));
  }
  // Only the dividend copied as remainder keeps a stored degree; a
  // constant divisor leaves the zero polynomial.
  expectOutput(call, remainder, dB - 1, dB <= dA, known, dB == 0 ? Coeffs{0} : division.remainder);
  return call;
}

Call callGcd(Pool& pool, const Operands& o) {
  Call call;
  const Coeffs a = valueOf(pool.blocks[o.first]);
  const Coeffs b = valueOf(pool.blocks[o.second]);
  const int32_t capacity = capacityOf(pool.blocks[o.third]);
  const int32_t lower = static_cast<int32_t>(std::min(a.size(), b.size())) - 1;
  const int32_t dA = normalisedDegree(a);
  const int32_t dB = normalisedDegree(b);
  if (lower >= capacity || dA > 255 || dB > 255 || (isZero(a) && dB >= capacity) ||
      (isZero(b) && dA >= capacity)) {
    call.expected = StatusNoRoom;
  }
  const bool known = isOfField(a, pool.ref) && isOfField(b, pool.ref);
  call.status = ruksPolyGFGCD_8u(polyOf(pool, o.first), polyOf(pool, o.second), polyOf(pool, o.third));
  expectOutput(call, o.third, capacity - 1, true, known, known ? refGcd(pool.ref, a, b) : Coeffs{});
  return call;
}

Call callRoots(Input& in, Pool& pool, const Operands& o) {
  Call call;
  const Coeffs p = valueOf(pool.blocks[o.first]);
  const int32_t d = static_cast<int32_t>(p.size()) - 1;
  const int32_t room = std::min(d, static_cast<int32_t>(fuzz::groupOrderOf(pool.ref)));
  // Exactly the room the caller must give, so any byte more is out of bounds.
  Bytes roots(static_cast<std::size_t>(room), kCanary);
  int32_t count = -1;
  const uint8_t nulls = fuzz::takeByte(in);
  const bool nullRoots = (nulls & 0x1Fu) == 1;
  const bool nullCount = (nulls & 0x1Fu) == 2;
  if (nullRoots || nullCount) call.expected = StatusNullPointer;
  uint8_t dummy = kCanary;
  uint8_t* rootsArgument = nullRoots ? nullptr : (roots.empty() ? &dummy : roots.data());
  call.status = ruksPolyGFRoots_8u(polyOf(pool, o.first), rootsArgument, nullCount ? nullptr : &count);
  FUZZ_REQUIRE(dummy == kCanary);
  if (call.status != StatusOk) {
    FUZZ_REQUIRE(count == -1 &&
                 std::all_of(roots.begin(), roots.end(), [](uint8_t r) { return r == kCanary; }));
    return call;
  }
  FUZZ_REQUIRE(count >= 0 && count <= room);
  if (!isOfField(p, pool.ref)) return call;
  Bytes expected;
  for (uint32_t x = 1; x < fuzz::orderOf(pool.ref) && static_cast<int32_t>(expected.size()) < d; ++x) {
    if (refValue(pool.ref, p, x) == 0) expected.push_back(static_cast<uint8_t>(x));
  }
  FUZZ_REQUIRE(count == static_cast<int32_t>(expected.size()));
  FUZZ_REQUIRE(std::equal(expected.begin(), expected.end(), roots.begin()));
  return call;
}

bool isBinary(const Coeffs& c) {
  return std::all_of(c.begin(), c.end(), [](uint8_t x) { return x <= 1; });
}

// The irreducibility answer the reference can give: for a stored degree of
// 0 or 1, or a nonzero top coefficient within its reach. -1 when unknown.
int32_t referenceIrreducible(const Coeffs& p, int32_t m) {
  const int32_t d = static_cast<int32_t>(p.size()) - 1;
  if (d <= 1) return 1;
  if (p.back() == 0 || d > kLargestReferenceDegree) return -1;
  return isIrreducibleOverField(bitsOf(p), m) ? 1 : 0;
}

// Arms the allocator double to refuse one request (0: none).
int32_t armRefusal(Input& in) {
  core_double::reset();
  const int32_t refused = fuzz::takeByte(in) % 8;
  core_double::refuseRequest(refused);
  return refused;
}

// NoMemory exactly when the refused request was made; every block back.
void checkScratch(int32_t status, int32_t refused) {
  FUZZ_REQUIRE(core_double::outstanding() == 0);
  FUZZ_REQUIRE(core_double::nullReleases() == 0);
  const bool refusalReached = refused != 0 && refused <= core_double::requests();
  FUZZ_REQUIRE((status == StatusNoMemory) == refusalReached);
  // Disarmed, so that no later call meets the refusal.
  core_double::reset();
}

constexpr int32_t kUntouched = 0x5A5A5A5A;

Call callIrreducible(Input& in, Pool& pool, const Operands& o) {
  Call call;
  const Coeffs p = valueOf(pool.blocks[o.first]);
  const int32_t d = static_cast<int32_t>(p.size()) - 1;
  const int32_t refused = armRefusal(in);
  if (d > kLargestTestedDegree) {
    call.status = call.expected = StatusOk;
    return call;
  }
  int32_t result = kUntouched;
  call.status = ruksPolyGFIrreducible_8u(polyOf(pool, o.first), &result);
  checkScratch(call.status, refused);
  if (!isBinary(p)) {
    call.expected = StatusBadArgument;
  } else if (d >= 2 && refused >= 1 && refused <= 4) {
    call.expected = StatusNoMemory;
  }
  if (call.status != StatusOk) {
    FUZZ_REQUIRE(result == kUntouched);
    return call;
  }
  FUZZ_REQUIRE(result == 0 || result == 1);
  const int32_t reference = referenceIrreducible(p, pool.ref.m);
  if (reference >= 0) FUZZ_REQUIRE(result == reference);
  return call;
}

Call callPrimitive(Input& in, Pool& pool, const Operands& o) {
  Call call;
  const Coeffs p = valueOf(pool.blocks[o.first]);
  const int32_t d = static_cast<int32_t>(p.size()) - 1;
  const uint8_t vouch = fuzz::takeByte(in);
  const int32_t irreducibleKnown = vouch < 0x80 ? 1 : vouch < 0xF0 ? 0 : fuzz::takeInt32(in);
  const int32_t refused = armRefusal(in);
  int32_t result = kUntouched;
  call.status = ruksPolyGFPrimitive_8u(polyOf(pool, o.first), irreducibleKnown, &result);
  checkScratch(call.status, refused);
  if (d > kLargestReferenceDegree || !isBinary(p)) {
    call.expected = StatusBadArgument;
    FUZZ_REQUIRE(result == kUntouched);
    return call;
  }
  const int32_t irreducibilityRequests = irreducibleKnown != 1 && d >= 2 ? 4 : 0;
  if (call.status == StatusNoMemory) {
    call.expected = StatusNoMemory;
    // Refused in the irreducibility test the cell is untouched; refused in
    // the order test it holds the 1 written before.
    FUZZ_REQUIRE(result == (refused <= irreducibilityRequests ? kUntouched : 1));
    return call;
  }
  FUZZ_REQUIRE(result == 0 || result == 1);
  const int32_t irreducible = irreducibleKnown == 1 ? 1 : referenceIrreducible(p, pool.ref.m);
  if (irreducible < 0) return call;
  int32_t expected = irreducible;
  if (irreducible == 1 && d >= 1) {
    // The order test divides as if the top coefficient were 1.
    expected = d == 1 ? 0 : gf2ref::xHasFullOrder(bitsOf(p) | (uint64_t{1} << d)) ? 1 : 0;
  }
  FUZZ_REQUIRE(result == expected);
  return call;
}

void runCalls(Input& in, Pool& pool) {
  for (int32_t n = 0; n < 48 && !fuzz::exhausted(in); ++n) {
    const auto op = static_cast<Operation>(fuzz::takeByte(in) % kOperationCount);
    const Operands o = takeOperands(in);
    const Pool before = pool;
    Call call;
    switch (op) {
      case kGetSize:
        callGetSize(in);
        break;
      case kInit:
        call = callInit(in, pool, o);
        break;
      case kGetRef:
        callGetRef(in, pool, o);
        break;
      case kSetCoeffs:
        call = callSetCoeffs(in, pool, o);
        break;
      case kSetDegree:
        call = callSetDegree(in, pool, o);
        break;
      case kCopy:
        call = callCopy(pool, o);
        break;
      case kAdd:
      case kSub:
        call = callAdd(pool, o, op == kSub);
        break;
      case kShlC:
      case kShrC:
        call = callShift(in, pool, o, op == kShlC);
        break;
      case kDerive:
        call = callDerive(pool, o);
        break;
      case kValue:
        call = callValue(in, pool, o);
        break;
      case kMul:
        call = callMul(pool, o);
        break;
      case kDiv:
      case kMod:
        call = callDivide(pool, o, op == kDiv);
        break;
      case kGCD:
        call = callGcd(pool, o);
        break;
      case kRoots:
        call = callRoots(in, pool, o);
        break;
      case kIrreducible:
        call = callIrreducible(in, pool, o);
        break;
      case kPrimitive:
        call = callPrimitive(in, pool, o);
        break;
      default:
        fillSlots(in, pool, o.first);
        continue;
    }
    checkCall(call, before, pool);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Input in{data, size, 0};
  core_double::reset();
  Pool pool = buildPool(in);
  runCalls(in, pool);
  return 0;
}
