// Parity of a code with few parity symbols from the message's values at the
// generator's roots. C(x) = M(x) x^G + R(x) vanishes at each root, so R, of
// degree below G, takes the value M(root) root^G there: G values fix it, and
// Lagrange's form over the roots gives it in O(G^2) products, while the
// values themselves come from the vector syndrome kernel at its full speed.
// A division register would instead take G products per message symbol.
#include "gf/field.hpp"
#include "rs/kernels/portable/log_tables.hpp"
#include "rs/kernels/portable/portable.hpp"

namespace {

// The generator's coefficients by their logarithms, the leading 1 included
// as the logarithm 0, and whether each is present (not 0): the steps below
// take every product from logarithms added once, so that none waits on
// another product.
template <int32_t G>
struct GeneratorLogs {
  uint32_t log[G + 1];
  bool present[G + 1];
};

template <int32_t G>
GeneratorLogs<G> generatorLogsOf(const uint8_t* generator, const RsLogTables& f) {
  GeneratorLogs<G> logs;
  for (int32_t j = 0; j < G; ++j) {
    logs.log[j] = rsLogOf(generator[j], f);
    logs.present[j] = (generator[j] & f.mask) != 0;
  }
  logs.log[G] = 0;
  logs.present[G] = true;
  return logs;
}

// a + b modulo 2^m - 1 for logarithms a, b of at most 2^m - 1 (a table a
// caller changed may hold that one), at most 2^m - 1 again: an index
// within the exponent table.
uint32_t addedLogs(uint32_t a, uint32_t b, const RsLogTables& f) {
  const uint32_t sum = a + b;
  return sum >= f.mask ? sum - f.mask : sum;
}

// The power of alpha with the logarithm given, or 0 where a factor is 0.
uint8_t powerIf(bool present, uint32_t log, const RsLogTables& f) {
  const uint8_t power = f.exp[log];
  return present ? power : 0;
}

// a alpha^l, as rsTimesPower gives it, with the product looked up whether
// or not a is 0, so that a chain of them waits on no branch.
uint8_t timesPower(uint32_t a, uint32_t l, const RsLogTables& f) {
  return powerIf((a & f.mask) != 0, addedLogs(rsLogOf(a, f), l, f), f);
}

// The bodies for a parity count fixed at compile time, so that every loop
// unrolls into independent products held in registers.
template <int32_t G>
bool generatorRootsOf(const uint8_t* generator, const GFContext_8u* field, uint8_t* roots) {
  const uint32_t groupOrder = field->order - 1;
  if (static_cast<uint32_t>(G) >= groupOrder) return false;
  // The roots r alpha^i sum to r (1 + alpha + ... + alpha^(G-1)), the
  // coefficient of x^(G-1); times alpha + 1 that is r (alpha^G + 1), which
  // is not 0 while alpha's order exceeds G.
  const RsLogTables f = rsLogTablesOf(field);
  const uint8_t* exp = f.exp;
  const uint8_t first = gfDiv(field, gfMul(field, generator[G - 1], exp[1] ^ 1u), exp[G] ^ 1u);
  if (first == 0) return false;
  // The roots are the exponent table's run from the first, as the vector
  // syndromes take them. The generator, monic of degree G, is their
  // product exactly when it vanishes at each of them, G distinct elements:
  // g(root) is a sum of single products g_j root^j.
  const GeneratorLogs<G> g = generatorLogsOf<G>(generator, f);
  uint32_t e = rsLogOf(first, f);
  uint32_t values = 0;
  for (int32_t i = 0; i < G; ++i) {
    roots[i] = exp[e];
    uint32_t power = 0;
    uint32_t value = 0;
    for (int32_t j = 0; j <= G; ++j) {
      value ^= powerIf(g.present[j], addedLogs(g.log[j], power, f), f);
      power = addedLogs(power, e, f);
    }
    values |= value;
    e = e + 1 >= groupOrder ? 0 : e + 1;
  }
  return roots[0] == first && values == 0;
}

// R = sum over the roots of R(root) q(x) / q(root), q = g / (x + root), with
// R(root) = M(root) root^G. q comes by synthetic division; q(root) is
// g'(root), the odd coefficients' terms g_j root^(j-1), each one product
// of known logarithms, where Horner's rule on q would be a chain of them.
template <int32_t G>
void parityFromValuesOf(const uint8_t* values, const uint8_t* roots, const uint8_t* generator,
                        const GFContext_8u* field, uint8_t* parity) {
  const RsLogTables f = rsLogTablesOf(field);
  const uint32_t groupOrder = f.mask;
  const GeneratorLogs<G> g = generatorLogsOf<G>(generator, f);
  uint8_t sum[G] = {};
  for (int32_t i = 0; i < G; ++i) {
    const uint32_t e = rsLogOf(roots[i], f);
    uint8_t q[G];
    q[G - 1] = 1;
    for (int32_t j = G - 1; j >= 1; --j)
      q[j - 1] = static_cast<uint8_t>(generator[j] ^ timesPower(q[j], e, f));
    uint8_t derivative = 0;
    uint32_t power = 0;
    for (int32_t j = 1; j <= G; j += 2) {
      derivative ^= powerIf(g.present[j], addedLogs(g.log[j], power, f), f);
      power = addedLogs(power, addedLogs(e, e, f), f);
    }
    if ((values[i] & groupOrder) == 0 || (derivative & groupOrder) == 0) continue;
    // G < 2^m - 1, so G log root < 2^(2m).
    const uint32_t logWeight =
        rsFoldedLog(static_cast<uint32_t>(G) * e + (groupOrder - rsLogOf(derivative, f)), f);
    const uint32_t logScaled = addedLogs(logWeight, rsLogOf(values[i], f), f);
    for (int32_t j = 0; j < G; ++j) sum[j] = static_cast<uint8_t>(sum[j] ^ timesPower(q[j], logScaled, f));
  }
  for (int32_t u = 0; u < G; ++u) parity[u] = sum[G - 1 - u];
}

}  // namespace

bool rsGeneratorRoots(const uint8_t* generator, int32_t parityCount, const GFContext_8u* field,
                      uint8_t* roots) {
  static_assert(kRsParityByValuesUpTo == 4, "one body per parity count");
  switch (parityCount) {
    case 1:
      return generatorRootsOf<1>(generator, field, roots);
    case 2:
      return generatorRootsOf<2>(generator, field, roots);
    case 3:
      return generatorRootsOf<3>(generator, field, roots);
    case 4:
      return generatorRootsOf<4>(generator, field, roots);
    default:
      return false;
  }
}

void rsParityFromValues(const uint8_t* values, const uint8_t* roots, const uint8_t* generator,
                        int32_t parityCount, const GFContext_8u* field, uint8_t* parity) {
  switch (parityCount) {
    case 1:
      return parityFromValuesOf<1>(values, roots, generator, field, parity);
    case 2:
      return parityFromValuesOf<2>(values, roots, generator, field, parity);
    case 3:
      return parityFromValuesOf<3>(values, roots, generator, field, parity);
    case 4:
      return parityFromValuesOf<4>(values, roots, generator, field, parity);
    default:
      return;
  }
}
