// The Euclidean iteration of codes with few parity symbols in scalar
// products: with polynomials of a handful of coefficients the vector
// iteration waits on each step's product tables and on their stores far
// longer than the products themselves take. It gives exactly what the
// vector kernels' euclid gives.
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
      // The digit's logarithm straight from the coefficient's: each digit
      // waits on the one before it, and no exponent table read lies
      // between them.
      if ((dividend[i] & f.mask) == 0) continue;
      uint32_t logDigit = rsLogOf(dividend[i], f) + logLeadInverse;
      if (logDigit >= f.mask) logDigit -= f.mask;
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
