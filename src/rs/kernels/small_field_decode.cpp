// The decoders for fields of at most 16 elements on SSSE3. A word of such
// a field has at most 15 symbols, one per byte lane of a vector, and the
// field's exponent and logarithm tables fit one register each: one byte
// shuffle takes the logarithms or powers of all symbols at once. The
// syndromes are found so; the steps after them, a few scalar operations on
// at most 14 syndromes, are the portable decoders'.
#include "rs/kernels/kernels.hpp"
#include "rs/kernels/target.hpp"

#ifdef RUKOT_SSSE3_KERNELS

#include <tmmintrin.h>

#include "gf/field.hpp"

RUKOT_TARGET_BEGIN("ssse3")

namespace {

using Vector = __m128i;

// The field's two tables in registers, each entry masked to the field's
// bits: they sit in caller memory, and no byte of them may make a later
// index leave its table. Tables of fewer than 16 entries are read entry by
// entry, since 16 bytes from them would run past the record.
struct SmallField {
  Vector exp;
  Vector log;
  Vector groupOrder;
  uint32_t logOfFirstRoot;
};

Vector loadTable(const uint8_t* table, uint32_t order) {
  if (order == kRsSmallFieldOrder) return _mm_loadu_si128(reinterpret_cast<const Vector*>(table));
  uint64_t bytes = 0;
  for (uint32_t a = 0; a < order; ++a) bytes |= uint64_t{table[a]} << (8 * a);
  return _mm_cvtsi64_si128(static_cast<int64_t>(bytes));
}

SmallField smallFieldOf(const RSDecoder& decoder) {
  const GFContext_8u* field = decoder.field;
  const uint32_t order = field->order;
  const uint32_t groupOrder = order - 1;
  const Vector mask = _mm_set1_epi8(static_cast<char>(groupOrder));
  return {_mm_and_si128(loadTable(gfExpTable(field), order), mask),
          _mm_and_si128(loadTable(gfLogTable(field), order), mask), mask,
          gfLogTable(field)[decoder.roots[0] & groupOrder] & groupOrder};
}

// a + b modulo q - 1 in every lane, for a, b below q - 1 by one
// subtraction; a logarithm entry of q - 1, which only a caller's change to
// the table makes, still gives a lane below q - 1.
Vector addLogs(Vector a, Vector b, const SmallField& f) {
  const Vector sum = _mm_add_epi8(a, b);
  const Vector wraps = _mm_cmpgt_epi8(sum, _mm_sub_epi8(f.groupOrder, _mm_set1_epi8(1)));
  return _mm_sub_epi8(sum, _mm_and_si128(wraps, f.groupOrder));
}

// The n <= 15 symbols in lanes 0 .. n-1, zeros above, reading no byte past
// them: two 8-byte reads that overlap for n >= 8, their second half
// shuffled up to its place.
Vector loadWord(const uint8_t* word, int32_t n) {
  if (n < 8) {
    uint64_t bytes = 0;
    for (int32_t j = 0; j < n; ++j) bytes |= uint64_t{word[j]} << (8 * j);
    return _mm_cvtsi64_si128(static_cast<int64_t>(bytes));
  }
  const Vector both = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const Vector*>(word)),
                                         _mm_loadl_epi64(reinterpret_cast<const Vector*>(word + n - 8)));
  const Vector lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  // Lane j >= 8 holds byte j at j + 16 - n of both; lanes from n on take
  // an index with its top bit set, which the shuffle turns into 0.
  const Vector upper = _mm_cmpgt_epi8(lane, _mm_set1_epi8(7));
  const Vector beyond = _mm_cmpgt_epi8(lane, _mm_set1_epi8(static_cast<char>(n - 1)));
  const Vector index = _mm_or_si128(
      _mm_add_epi8(lane, _mm_and_si128(upper, _mm_set1_epi8(static_cast<char>(16 - n)))), beyond);
  return _mm_shuffle_epi8(both, index);
}

// The XOR of all 16 lanes.
uint8_t laneSum(Vector v) {
  v = _mm_xor_si128(v, _mm_srli_si128(v, 8));
  v = _mm_xor_si128(v, _mm_srli_si128(v, 4));
  v = _mm_xor_si128(v, _mm_srli_si128(v, 2));
  v = _mm_xor_si128(v, _mm_srli_si128(v, 1));
  return static_cast<uint8_t>(_mm_cvtsi128_si32(v));
}

// S_i = W(alpha^(b+i-1)) for i = 1 .. n-k into s[1 ..], s[0] = 1, W's
// coefficient of x^e in lane n-1-e; whether all are 0. Per root, lane e
// takes log c_e + (b+i-1) e modulo q - 1, whose power is the lane's term,
// 0 where c_e is 0; the exponents of the next root are e more.
bool wordIsClean(const uint8_t* codeword, const RSDecoder& decoder, const SmallField& f, uint8_t* s) {
  const int32_t n = decoder.codeLength;
  const Vector word = loadWord(codeword, n);
  const Vector logs = _mm_and_si128(_mm_shuffle_epi8(f.log, word), f.groupOrder);
  const Vector present = _mm_xor_si128(_mm_cmpeq_epi8(word, _mm_setzero_si128()), _mm_set1_epi8(-1));
  // e = n - 1 - j in lane j < n, 0 above, where no symbol is: e < n < q.
  const Vector lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const Vector e = _mm_sub_epi8(_mm_set1_epi8(static_cast<char>(n - 1)), lane);
  const Vector step = _mm_and_si128(e, _mm_cmpgt_epi8(e, _mm_set1_epi8(-1)));
  // b e by doubling over b's bits, b < q - 1 < 16.
  Vector exponents = _mm_setzero_si128();
  Vector power = step;
  for (uint32_t bits = f.logOfFirstRoot; bits != 0; bits >>= 1) {
    if ((bits & 1) != 0) exponents = addLogs(exponents, power, f);
    power = addLogs(power, power, f);
  }
  s[0] = 1;
  uint8_t seen = 0;
  const int32_t parityCount = rsParityCount(decoder);
  for (int32_t i = 1; i <= parityCount; ++i) {
    const Vector terms = _mm_and_si128(_mm_shuffle_epi8(f.exp, addLogs(logs, exponents, f)), present);
    s[i] = laneSum(terms);
    seen = static_cast<uint8_t>(seen | s[i]);
    exponents = addLogs(exponents, step, f);
  }
  return seen == 0;
}

}  // namespace

bool rsDecodeBMSmallField(const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                          const RSDecoder& decoder) {
  uint8_t s[kRsSmallFieldOrder];
  if (wordIsClean(codeword, decoder, smallFieldOf(decoder), s)) return true;
  return rsDecodeBMPortableFrom(s, erasures, erasureCount, codeword, decoder);
}

bool rsDecodeEESmallField(const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                          const RSDecoder& decoder) {
  uint8_t s[kRsSmallFieldOrder];
  if (wordIsClean(codeword, decoder, smallFieldOf(decoder), s)) return true;
  return rsDecodeEEPortableFrom(s, erasures, erasureCount, codeword, decoder);
}

RUKOT_TARGET_END()

#endif
