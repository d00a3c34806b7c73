// The Euclidean and Berlekamp-Massey iterations of codes with few parity
// symbols in scalar products: with polynomials of a handful of coefficients
// the vector iterations wait on each step's product tables and on their
// stores far longer than the products themselves take. They give exactly
// what the vector kernels' euclid and berlekampMassey give.
#include <algorithm>
#include <cstring>

#include "rs/kernels/kernels.hpp"
#include "rs/kernels/log_tables.hpp"

namespace {

// Every polynomial here has degree n - k + 1 at most.
constexpr int32_t kSlots = kRsFewParity + 2;

int32_t topDegree(const uint8_t* p, int32_t limit) {
  while (limit > 0 && p[limit] == 0) --limit;
  return limit;
}

}  // namespace

void rsFewEuclid(const uint8_t* t, int32_t parityCount, int32_t threshold, const GFContext_8u* field,
                 int32_t used, uint8_t* lambda, uint8_t* omega) {
  const RsLogTables f = rsLogTablesOf(field);
  uint8_t remainders[2][kSlots] = {};
  uint8_t bezout[2][kSlots] = {};
  uint8_t* dividend = remainders[0];
  uint8_t* divisor = remainders[1];
  uint8_t* tPrevious = bezout[0];
  uint8_t* tCurrent = bezout[1];
  dividend[parityCount + 1] = 1;
  std::memcpy(divisor, t, static_cast<std::size_t>(parityCount) + 1);
  tCurrent[0] = 1;
  int32_t tDegree = 0;
  int32_t dividendDegree = parityCount + 1;
  int32_t divisorDegree = topDegree(divisor, parityCount + 1);
  while (divisorDegree > threshold) {
    const uint32_t logLead = rsLogOf(divisor[divisorDegree], f);
    const uint32_t logLeadInverse = logLead == 0 ? 0 : f.mask - logLead;
    for (int32_t i = dividendDegree; i >= divisorDegree; --i) {
      const uint8_t digit = rsTimesPower(dividend[i], logLeadInverse, f);
      if (digit == 0) continue;
      const uint32_t logDigit = rsLogOf(digit, f);
      const int32_t shift = i - divisorDegree;
      for (int32_t j = 0; j <= divisorDegree; ++j)
        dividend[j + shift] ^= rsTimesPower(divisor[j], logDigit, f);
      // t_i stays below degree n - k + 1 - deg r_(i-1), inside the slots.
      for (int32_t j = 0; j <= std::min(tDegree, kSlots - 1 - shift); ++j)
        tPrevious[j + shift] ^= rsTimesPower(tCurrent[j], logDigit, f);
    }
    // Cut below the divisor's degree, as the vector iteration does: with
    // tables a caller changed the digits need not cancel.
    std::memset(dividend + divisorDegree, 0, static_cast<std::size_t>(dividendDegree - divisorDegree + 1));
    std::swap(dividend, divisor);
    std::swap(tPrevious, tCurrent);
    tDegree = topDegree(tCurrent, kSlots - 1);
    dividendDegree = divisorDegree;
    divisorDegree = topDegree(divisor, dividendDegree);
  }
  std::memset(lambda, 0, static_cast<std::size_t>(used));
  std::memset(omega, 0, static_cast<std::size_t>(used));
  std::memcpy(omega, divisor, kSlots);
  std::memcpy(lambda, tCurrent, kSlots);
}

void rsFewBerlekampMassey(const uint8_t* t, int32_t erasureCount, int32_t parityCount,
                          const GFContext_8u* field, int32_t used, uint8_t* sigma, uint8_t* omega) {
  const RsLogTables f = rsLogTablesOf(field);
  // The correction b is kept divided by the discrepancy that made it, so
  // lambda's constant term stays 1: lambda is then the vector iteration's
  // locator after its final division, and no round waits for an inverse.
  // Of n - k - erasureCount rounds, each raises b's degree by one from 1.
  uint8_t lambda[kSlots] = {1};
  uint8_t b[kSlots] = {0, 1};
  uint8_t scaled[kSlots] = {};
  int32_t length = erasureCount;
  int32_t p = -1;
  // After round j lambda has degree j at most and b degree j + 1, b_0 = 0.
  for (int32_t r = erasureCount, j = 0; r < parityCount; ++r, ++j) {
    uint32_t delta = 0;
    for (int32_t i = 0; i <= j; ++i) delta ^= rsProduct(lambda[i], t[r + 1 - i], f);
    if (delta != 0) {
      const uint32_t logDelta = rsLogOf(delta, f);
      const bool lengthens = length < r - p;
      if (lengthens) {
        const uint32_t logInverse = logDelta == 0 ? 0 : f.mask - logDelta;
        for (int32_t i = 0; i <= j; ++i) scaled[i] = rsTimesPower(lambda[i], logInverse, f);
      }
      for (int32_t i = 1; i <= j + 1; ++i) lambda[i] ^= rsTimesPower(b[i], logDelta, f);
      if (lengthens) {
        const int32_t newLength = r - p;
        p = r - length;
        length = newLength;
        std::memcpy(b, scaled, sizeof b);
      }
    }
    for (int32_t i = j + 2; i > 0; --i) b[i] = b[i - 1];
    b[0] = 0;
  }
  std::memset(sigma, 0, static_cast<std::size_t>(used));
  std::memset(omega, 0, static_cast<std::size_t>(used));
  std::memcpy(sigma, lambda, kSlots);
  // omega = sigma t mod x^(n-k+1); sigma_0 is 1 and sigma has degree
  // rounds at most.
  const int32_t rounds = parityCount - erasureCount;
  for (int32_t i = 0; i <= parityCount; ++i) {
    uint32_t sum = t[i];
    for (int32_t j = 1; j <= std::min(i, rounds); ++j) sum ^= rsProduct(lambda[j], t[i - j], f);
    omega[i] = static_cast<uint8_t>(sum);
  }
}
