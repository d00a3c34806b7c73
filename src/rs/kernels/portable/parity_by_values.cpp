// Parity of a code with few parity symbols from the message's values at the
// generator's roots. C(x) = M(x) x^G + R(x) vanishes at each root, so R, of
// degree below G, takes the value M(root) root^G there: G values fix it, and
// Lagrange's form over the roots gives it in O(G^2) products, while the
// values themselves come from the vector syndrome kernel at its full speed.
// A division register would instead take G products per message symbol.
#include <cstring>

#include "gf/field.hpp"
#include "rs/kernels/portable/log_tables.hpp"
#include "rs/kernels/portable/portable.hpp"

bool rsGeneratorRoots(const uint8_t* generator, int32_t parityCount, const GFContext_8u* field,
                      uint8_t* roots) {
  const int32_t g = parityCount;
  const uint32_t groupOrder = field->order - 1;
  if (g < 1 || g > kRsParityByValuesUpTo || static_cast<uint32_t>(g) >= groupOrder) return false;
  // The roots r alpha^i sum to r (1 + alpha + ... + alpha^(G-1)), the
  // coefficient of x^(G-1); times alpha + 1 that is r (alpha^G + 1), which
  // is not 0 while alpha's order exceeds G.
  const RsLogTables f = rsLogTablesOf(field);
  const uint8_t* exp = f.exp;
  const uint8_t first = gfDiv(field, gfMul(field, generator[g - 1], exp[1] ^ 1u), exp[g] ^ 1u);
  if (first == 0) return false;
  // The roots are the exponent table's run from the first, as the vector
  // syndromes take them, and the generator is their product.
  uint32_t logs[kRsParityByValuesUpTo];
  uint32_t e = rsLogOf(first, f);
  for (int32_t i = 0; i < g; ++i) {
    logs[i] = e;
    roots[i] = exp[e];
    e = e + 1 >= groupOrder ? 0 : e + 1;
  }
  if (roots[0] != first) return false;
  uint8_t built[kRsParityByValuesUpTo + 1] = {1};
  for (int32_t d = 0; d < g; ++d) {
    built[d + 1] = built[d];
    for (int32_t j = d; j >= 1; --j) {
      built[j] = static_cast<uint8_t>(built[j - 1] ^ rsTimesPower(built[j], logs[d], f));
    }
    built[0] = rsTimesPower(built[0], logs[d], f);
  }
  // The generator holds its G low coefficients; the leading 1 is implied.
  return std::memcmp(built, generator, static_cast<std::size_t>(g)) == 0;
}

void rsParityFromValues(const uint8_t* values, const uint8_t* roots, const uint8_t* generator,
                        int32_t parityCount, const GFContext_8u* field, uint8_t* parity) {
  const int32_t g = parityCount;
  const RsLogTables f = rsLogTablesOf(field);
  const uint32_t groupOrder = f.mask;
  uint8_t sum[kRsParityByValuesUpTo] = {};
  for (int32_t i = 0; i < g; ++i) {
    const uint32_t logRoot = rsLogOf(roots[i], f);
    // q = g / (x + root) by synthetic division from the top, and q(root),
    // which is g'(root), by Horner's rule on the way.
    uint8_t q[kRsParityByValuesUpTo];
    q[g - 1] = 1;
    uint8_t atRoot = 1;
    for (int32_t j = g - 1; j >= 1; --j) {
      q[j - 1] = static_cast<uint8_t>(generator[j] ^ rsTimesPower(q[j], logRoot, f));
      atRoot = static_cast<uint8_t>(rsTimesPower(atRoot, logRoot, f) ^ q[j - 1]);
    }
    // R(root) = M(root) root^G, and q / q(root) is 1 at root and 0 at the
    // other roots. G < 2^m - 1, so G log root < 2^(2m).
    if ((values[i] & groupOrder) == 0 || (atRoot & groupOrder) == 0) continue;
    const uint32_t logWeight =
        rsFoldedLog(static_cast<uint32_t>(g) * logRoot + (groupOrder - rsLogOf(atRoot, f)), f);
    const uint32_t logScaled = rsFoldedLog(logWeight + rsLogOf(values[i], f), f);
    for (int32_t j = 0; j < g; ++j) sum[j] = static_cast<uint8_t>(sum[j] ^ rsTimesPower(q[j], logScaled, f));
  }
  for (int32_t u = 0; u < g; ++u) parity[u] = sum[g - 1 - u];
}
