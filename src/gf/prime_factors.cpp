/*
 * Builds a table of the factors of 2^k - 1 at compile time and hands out pointers into it, which
 * stay valid for the whole run. gfIsPrimitiveElement divides the group order by these entries to
 * get its exponents. Readers must stop at the count, since the slots past it are zero.
 */
#include <array>

#include "gf/field.hpp"

namespace {

// Row k: 1, the distinct primes dividing 2^k - 1 in ascending order, then
// 2^k - 1 itself unless it is prime. Nine entries cover the longest rows.
struct PrimeFactorRow {
  std::array<uint32_t, 9> entries{};
  int32_t count = 0;
};

constexpr PrimeFactorRow primeFactorRow(int32_t k) {
  PrimeFactorRow row;
  const uint64_t value = (uint64_t{1} << k) - 1;
  row.entries[row.count++] = 1;
  if (value == 1) {
    // Without this second 1 the row for k = 1 would have one entry, and gfIsPrimitiveElement would
    // accept the element 1 untested.
    row.entries[row.count++] = 1;
    return row;
  }
  uint64_t rest = value;
  // For k = 4, 15 yields 3 and leaves 5; the loop ends as 4 * 4 > 5, the leftover 5 is prime, and
  // 15 goes last.
  for (uint64_t p = 2; p * p <= rest; ++p) {
    if (rest % p != 0) continue;
    row.entries[row.count++] = static_cast<uint32_t>(p);
    while (rest % p == 0) rest /= p;
  }
  if (rest > 1) row.entries[row.count++] = static_cast<uint32_t>(rest);
  if (row.entries[row.count - 1] != value) row.entries[row.count++] = static_cast<uint32_t>(value);
  return row;
}

constexpr std::array<PrimeFactorRow, 33> makePrimeFactorTable() {
  std::array<PrimeFactorRow, 33> table{};
  for (int32_t k = 1; k <= 32; ++k) table[static_cast<std::size_t>(k)] = primeFactorRow(k);
  return table;
}

constexpr std::array<PrimeFactorRow, 33> PrimeFactorTable = makePrimeFactorTable();

static_assert(PrimeFactorTable[20].count == 7 && PrimeFactorTable[20].entries[3] == 11);
static_assert(PrimeFactorTable[32].entries[6] == 4294967295u);
static_assert(PrimeFactorTable[24].count == 8 && PrimeFactorTable[13].count == 2);

}  // namespace

const uint32_t* primeFactorList(int32_t k) {
  if (k < 1 || k > 32) return nullptr;
  return PrimeFactorTable[static_cast<std::size_t>(k)].entries.data();
}

int32_t primeFactorCount(int32_t k) {
  if (k < 1 || k > 32) return 0;
  return PrimeFactorTable[static_cast<std::size_t>(k)].count;
}
