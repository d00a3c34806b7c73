// The steps both decoders share: the working word, syndromes, erasure
// factors, the root search, the error values and the checked correction.
#include <algorithm>
#include <array>

#include "gf/field.hpp"
#include "poly/poly.hpp"
#include "rs/rs.hpp"

namespace {

// log(first root) = b, the power of alpha the first syndrome is taken at.
// The root is masked into the field like every other table index: the root
// table sits in caller memory.
uint32_t rsFirstRootLog(const RSDecoder& decoder) {
  return gfLogTable(decoder.field)[decoder.roots[0] & gfElementMask(decoder.field)];
}

// alpha^(e * t) for an exponent e in 0 .. 2^m - 2.
uint8_t rsPowerOfLocator(const GFContext_8u* field, uint32_t e, uint32_t t) {
  return gfExpTable(field)[gfReduceModOrder(uint64_t{e} * t, field->degree)];
}

// The error pattern's syndromes sum_j Y_j X_j^(b+i-1) must equal the
// received word's S_i for i = 1 .. n - k: then the corrected word has every
// syndrome zero, so it is a codeword. The pattern's syndromes are added into
// the received ones, which must come to zero; that uses the copy up.
bool rsValuesMatchSyndromes(const uint8_t* values, const uint8_t* positions, int32_t count,
                            uint8_t* syndromes, const RSDecoder& decoder) {
  const GFContext_8u* field = decoder.field;
  const int32_t parityCount = rsParityCount(decoder);
  const uint32_t b = rsFirstRootLog(decoder);
  for (int32_t j = 0; j < count; ++j) {
    const uint8_t x = gfExpTable(field)[positions[j]];
    uint8_t term = gfMul(field, values[j], rsPowerOfLocator(field, positions[j], b));
    for (int32_t i = 1; i <= parityCount; ++i) {
      syndromes[i] ^= term;
      term = gfMul(field, term, x);
    }
  }
  return std::all_of(syndromes + 1, syndromes + parityCount + 1, [](uint8_t s) { return s == 0; });
}

}  // namespace

bool rsErrataFitCode(const uint8_t* positions, int32_t count, int32_t erasureCount,
                     const RSDecoder& decoder) {
  const int32_t n = decoder.codeLength;
  if (!std::all_of(positions, positions + count, [n](uint8_t e) { return e < n; })) return false;
  // 2 * errors + erasures <= n - k, where every erasure is among the errata.
  return 2 * count - erasureCount <= rsParityCount(decoder);
}

PolyView rsLoadWord(const uint8_t* codeword, uint8_t* buffer, const RSDecoder& decoder) {
  const int32_t n = decoder.codeLength;
  // In place the reversal only exchanges symbols, so the first one enters R
  // as the caller passed it.
  if (codeword == buffer) {
    std::reverse(buffer, buffer + n);
  } else {
    for (int32_t e = 0; e < n; ++e) buffer[e] = codeword[n - 1 - e];
  }
  return {buffer, n, n - 1, decoder.field};
}

void rsStoreWord(const PolyView& word, uint8_t* codeword) {
  const int32_t n = word.capacity;
  if (codeword == word.coeffs) {
    std::reverse(codeword, codeword + n);
    return;
  }
  for (int32_t j = 0; j < n; ++j) codeword[j] = word.coeffs[n - 1 - j];
}

void rsRestoreWord(const PolyView& word, uint8_t* codeword) {
  if (codeword == word.coeffs) std::reverse(codeword, codeword + word.capacity);
}

void rsSyndromes_8u(PolyView& s, const PolyView& word, const uint8_t* roots, int32_t count) {
  for (int32_t i = 1; i <= count; ++i) s.coeffs[i] = polyValue(word, roots[i - 1]);
  s.coeffs[0] = 1;
  s.degree = count;
  s.field = word.field;
  polyNormalise(s);
}

void rsMulErasureFactors_8u(PolyView& p, const int32_t* erasures, int32_t erasureCount,
                            const RSDecoder& decoder) {
  const GFContext_8u* field = decoder.field;
  for (int32_t l = 0; l < erasureCount; ++l) {
    const uint8_t x = gfExpTable(field)[decoder.codeLength - 1 - erasures[l]];
    // From the top, so each slot still holds the old coefficient below it.
    const int32_t d = p.degree;
    p.coeffs[d + 1] = gfMul(field, p.coeffs[d], x);
    for (int32_t i = d; i >= 1; --i)
      p.coeffs[i] = static_cast<uint8_t>(p.coeffs[i] ^ gfMul(field, x, p.coeffs[i - 1]));
    p.degree = d + 1;
    polyNormalise(p);
  }
}

int32_t rsChienSearch_8u(uint8_t* positions, const PolyView& locator) {
  const GFContext_8u* field = locator.field;
  const uint32_t groupOrder = field->order - 1;
  int32_t found = 0;
  // alpha^i is a root exactly when alpha^-i = alpha^(q-1-i) is a locator.
  for (uint32_t i = 1; i <= groupOrder && found < locator.degree; ++i) {
    if (polyValue(locator, gfExpTable(field)[i]) == 0)
      positions[found++] = static_cast<uint8_t>(groupOrder - i);
  }
  return found;
}

int32_t rsForney_8u(uint8_t* values, const PolyView& derivative, const PolyView& evaluator,
                    const uint8_t* positions, int32_t count, const RSDecoder& decoder) {
  const GFContext_8u* field = decoder.field;
  const uint32_t groupOrder = field->order - 1;
  // 2 - b taken into 0 .. q - 2; b <= q - 2, so adding q - 1 once suffices.
  const uint32_t t = gfReduceModOrder(uint64_t{groupOrder} + 2 - rsFirstRootLog(decoder), field->degree);
  for (int32_t j = 0; j < count; ++j) {
    const uint32_t e = positions[j];
    const uint8_t inverse = gfExpTable(field)[groupOrder - e];
    const uint8_t delta = polyValue(derivative, inverse);
    if (delta == 0) return -1;
    values[j] =
        gfDiv(field, gfMul(field, rsPowerOfLocator(field, e, t), polyValue(evaluator, inverse)), delta);
  }
  return count;
}

bool rsCorrectWord(PolyView& word, const PolyView& derivative, const PolyView& evaluator,
                   const uint8_t* positions, int32_t count, int32_t erasureCount, uint8_t* syndromes,
                   const RSDecoder& decoder) {
  if (!rsErrataFitCode(positions, count, erasureCount, decoder)) return false;
  // Within the capability there are at most n - k errata.
  std::array<uint8_t, 256> values{};
  if (rsForney_8u(values.data(), derivative, evaluator, positions, count, decoder) < 0) return false;
  if (!rsValuesMatchSyndromes(values.data(), positions, count, syndromes, decoder)) return false;
  for (int32_t j = 0; j < count; ++j) word.coeffs[positions[j]] ^= values[static_cast<std::size_t>(j)];
  return true;
}
