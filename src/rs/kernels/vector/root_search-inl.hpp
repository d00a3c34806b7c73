// The root search: the locator's values at every point of the word, a block
// of terms at a time; degrees 1 and 2 solved directly, the quadratic by its
// trace.
// Part of the vector decoders (decode-inl.hpp lists them in order), compiled
// once per instruction set inside its namespace and target region.
#ifndef RUKOT_VECTOR_PRIMITIVES
#error \
    "a vector body is included by an instruction set's kernel file, inside its namespace, after its *_ops.hpp"
#endif

namespace {

// The terms of a block of the locator's coefficients are built at once and
// then run over every block of points; the values stay in registers over a
// block of terms.
constexpr int32_t kTermBlock = 16;
constexpr int32_t kPointBlocks = 256 / kWidth;
// Point blocks whose values are kept in registers at once.
constexpr int32_t kValueRegisters = 8;

// values[g] += the terms' values at point block g, for every block of the
// group of kValueRegisters from first; where kMoveOn, terms[i] moves on to
// the next group, and the last group takes no product past its last block.
template <int32_t kBlocks, bool kMoveOn>
void addTermsOverBlocks(Vector* terms, const Product* advance, int32_t termCount, Vector* values) {
  Vector sums[kBlocks];
  for (int32_t g = 0; g < kBlocks; ++g) sums[g] = values[g];
  for (int32_t i = 0; i < termCount; ++i) {
    Vector term = terms[i];
    for (int32_t g = 0; g < kBlocks; ++g) {
      sums[g] = sums[g] ^ term;
      if (kMoveOn || g + 1 < kBlocks) term = times(term, advance[i]);
    }
    if (kMoveOn) terms[i] = term;
  }
  for (int32_t g = 0; g < kBlocks; ++g) values[g] = sums[g];
}

template <int32_t kBlocks>
void addTermsToGroup(Vector* terms, const Product* advance, int32_t termCount, bool last, Vector* values) {
  if (last) return addTermsOverBlocks<kBlocks, false>(terms, advance, termCount, values);
  addTermsOverBlocks<kBlocks, true>(terms, advance, termCount, values);
}

void addTerms(Vector* terms, const Product* advance, int32_t termCount, int32_t blocks, Vector* values) {
  for (int32_t first = 0; first < blocks; first += kValueRegisters) {
    Vector* group = values + first;
    const bool last = first + kValueRegisters >= blocks;
    switch (std::min(kValueRegisters, blocks - first)) {
      case 1:
        addTermsToGroup<1>(terms, advance, termCount, last, group);
        break;
      case 2:
        addTermsToGroup<2>(terms, advance, termCount, last, group);
        break;
      case 3:
        addTermsToGroup<3>(terms, advance, termCount, last, group);
        break;
      case 4:
        addTermsToGroup<4>(terms, advance, termCount, last, group);
        break;
      case 5:
        addTermsToGroup<5>(terms, advance, termCount, last, group);
        break;
      case 6:
        addTermsToGroup<6>(terms, advance, termCount, last, group);
        break;
      case 7:
        addTermsToGroup<7>(terms, advance, termCount, last, group);
        break;
      default:
        addTermsToGroup<kValueRegisters>(terms, advance, termCount, last, group);
    }
  }
}

// Lists the exponent of the locator alpha^e = 1 / x of a root x = alpha^-e
// given by its logarithm, when e < n.
int32_t listRoot(uint32_t logX, int32_t n, uint32_t groupOrder, uint8_t* positions, int32_t found) {
  const uint32_t e = logX == 0 ? 0 : groupOrder - logX;
  if (e >= static_cast<uint32_t>(n)) return found;
  positions[found] = static_cast<uint8_t>(e);
  return found + 1;
}

// 2 l modulo q - 1 for a logarithm l below q - 1: the logarithm of the
// square.
uint32_t doubledLog(uint32_t l, uint32_t groupOrder) {
  l *= 2;
  return l >= groupOrder ? l - groupOrder : l;
}

// An element of trace 1. In odd degree 1 is one. Otherwise Newton's
// identities give the traces s_k of the powers x^k of the basis from the
// generating polynomial's coefficients e_i of x^(m-i): s_k = e_1 s_(k-1) +
// ... + e_(k-1) s_1 + k e_k, so the first s_k that is 1 is that of the first
// odd k with e_k = 1. An irreducible polynomial has one: with no odd terms
// it would be a square. A record a caller changed may have none, and gives
// 0.
uint32_t elementOfTraceOne(const GFContext_8u* field) {
  const int32_t m = field->degree;
  if (m % 2 == 1) return 1;
  for (int32_t k = 1; k < m; k += 2) {
    if ((field->polyBits >> (m - k) & 1u) != 0) return uint32_t{1} << k;
  }
  return 0;
}

// A y with y^2 + y = c for c = alpha^logC, if there is one. With d of trace
// 1, y = sum_(i <= m-2) c^(2^i) (d^(2^(i+1)) + ... + d^(2^(m-1))) has y^2 +
// y = c + d Tr(c), so it solves the equation exactly when there is a
// solution, Tr(c) = 0; a product checks that. These are m products that do
// not wait for each other, where an elimination on the bits of the squares
// is a chain of m^2 dependent steps.
bool solveQuadraticByTrace(uint32_t logC, const GFContext_8u* field, uint8_t& y) {
  const uint32_t groupOrder = field->order - 1;
  const int32_t m = field->degree;
  const uint32_t d = elementOfTraceOne(field);
  if (d == 0) return false;
  uint32_t logD = logOf(field, d);
  uint8_t conjugates[8];
  uint32_t logsOfC[8];
  for (int32_t j = 0; j < m; ++j) {
    conjugates[j] = gfExpTable(field)[logD];
    logD = doubledLog(logD, groupOrder);
    logsOfC[j] = logC;
    logC = doubledLog(logC, groupOrder);
  }
  uint32_t tail = 0;
  uint32_t solution = 0;
  for (int32_t i = m - 2; i >= 0; --i) {
    tail ^= conjugates[i + 1];
    if (tail != 0) solution ^= gfExpTable(field)[reducedModOrder(logsOfC[i] + logOf(field, tail), field)];
  }
  y = static_cast<uint8_t>(solution);
  return (gfMul(field, solution, solution) ^ solution) == gfExpTable(field)[logsOfC[0]];
}

// A y with y^2 + y = c in a field of degree 7 or 8, if there is one. y ->
// y^2 + y is linear over GF(2): L_lo(y & 15) + L_hi(y >> 4). A nibble's
// square spreads its bits to the even places, which stay below degree 7,
// so L_lo is one table for all these fields and L_hi(h) = x^8 h^2 + 16 h
// one product by x^8. Of the pair y, y + 1 one has an even low nibble, so
// eight lookups of L_lo against the values c + L_hi(h) test every y at
// once, none waiting for another. In degree 7 the high nibbles past it
// give values c + L_hi(h) with the top bit set, which no L_lo has, so
// there is a single match.
bool solveWideQuadratic(uint8_t c, const GFContext_8u* field, const RsProductRows& rows, uint8_t& y) {
  alignas(16) static constexpr uint8_t kNibbleSquares[16] = {0,  1,  4,  5,  16, 17, 20, 21,
                                                             64, 65, 68, 69, 80, 81, 84, 85};
  alignas(16) static constexpr uint8_t kHighNibbles[16] = {0,   16,  32,  48,  64,  80,  96,  112,
                                                           128, 144, 160, 176, 192, 208, 224, 240};
  alignas(16) static constexpr uint8_t kLowImages[16] = {0,  0,  6,  6,  20, 20, 18, 18,
                                                         72, 72, 78, 78, 92, 92, 90, 90};
  // Byte i of part h: the even low nibble that part tries first, 2 h.
  alignas(64) static constexpr uint8_t kPartSteps[64] = {
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
      4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6};
  const uint32_t top = field->polyBits & 0x7Fu;
  // x^8: the low terms of the polynomial at degree 8, times x at degree 7.
  const uint32_t x8 = field->degree == 8 ? field->polyBits & 0xFFu
                                         : ((top << 1) ^ ((top & 0x40u) != 0 ? field->polyBits : 0u)) & 0x7Fu;
  const Vector squares = broadcast16(kNibbleSquares);
  const Vector targets = times(squares, productBy(rows, x8)) ^ broadcast16(kHighNibbles) ^ splat(c);
  const Vector lows = broadcast16(kLowImages);
  const Vector partSteps = loadVector(kPartSteps);
  ByteMask found = 0;
  uint32_t solution = 0;
  for (int32_t v = 0; v < 8 / kParts; ++v) {
    // 2 kParts v is a multiple of 2 kParts, past every part's step, so the
    // exclusive or adds the part steps.
    const Vector trial = lookup(lows, partSteps ^ splat(static_cast<uint32_t>(2 * kParts * v)));
    const ByteMask matches = zeroBytes(targets ^ trial);
    const auto at =
        static_cast<uint32_t>(std::countr_zero(matches | ByteMask{1} << (8 * sizeof(ByteMask) - 1)));
    solution |= matches != 0 ? 16 * (at % 16) + 2 * (kParts * v + at / 16) : 0;
    found |= matches;
  }
  y = static_cast<uint8_t>(solution);
  return found != 0;
}

// The roots of L_0 + L_1 x + L_2 x^2 as the search over the points lists
// them, highest exponent first. With x = (L_1 / L_2) y it turns into y^2 +
// y = c, c = L_0 L_2 / L_1^2, whose two solutions y and y + 1 give the
// roots. L_0 = 0 leaves the root 0, at no position, and L_1 / L_2; L_1 = 0
// a double root, the square root of L_0 / L_2, which the search counts
// once.
int32_t quadraticRoots(const uint8_t* locator, int32_t n, const GFContext_8u* field,
                       const RsProductRows& rows, uint8_t* positions) {
  const uint32_t groupOrder = field->order - 1;
  const uint32_t logL2 = logOf(field, locator[2]);
  if (locator[0] == 0 || locator[1] == 0) {
    if (locator[0] == locator[1]) return 0;
    const uint32_t logL1 = logOf(field, locator[1]);
    if (locator[0] == 0)
      return listRoot(reducedModOrder(logL1 + (groupOrder - logL2), field), n, groupOrder, positions, 0);
    // q - 1 is odd, so halving a logarithm l is l / 2 or (l + q - 1) / 2.
    const uint32_t logSquare = reducedModOrder(logOf(field, locator[0]) + (groupOrder - logL2), field);
    return listRoot((logSquare % 2 == 0 ? logSquare : logSquare + groupOrder) / 2, n, groupOrder, positions,
                    0);
  }
  const uint32_t logL1 = logOf(field, locator[1]);
  const uint32_t logRatio = reducedModOrder(logL1 + (groupOrder - logL2), field);
  const uint32_t logC = reducedModOrder(logOf(field, locator[0]) + logL2 + 2 * (groupOrder - logL1), field);
  uint8_t y = 0;
  const bool solved = field->degree >= 7 ? solveWideQuadratic(gfExpTable(field)[logC], field, rows, y)
                                         : solveQuadraticByTrace(logC, field, y);
  if (!solved) return 0;
  uint32_t logs[2];
  for (int32_t i = 0; i < 2; ++i) {
    logs[i] = reducedModOrder(logRatio + logOf(field, y ^ static_cast<uint32_t>(i)), field);
  }
  // The larger logarithm of x has the smaller exponent, except that x = 1
  // has exponent 0.
  const auto exponent = [groupOrder](uint32_t logX) { return logX == 0 ? 0 : groupOrder - logX; };
  if (exponent(logs[0]) < exponent(logs[1])) std::swap(logs[0], logs[1]);
  const int32_t found = listRoot(logs[0], n, groupOrder, positions, 0);
  return listRoot(logs[1], n, groupOrder, positions, found);
}

// The root search's first block of points, alpha^(q - n + l) for l <
// min(kWidth, n): a run of the exponent table, read whole where it holds
// kWidth of them, as for n >= kWidth, when the run ends by entry q - 1.
Vector firstBlockPoints(const GFContext_8u* field, int32_t firstPoint, int32_t n) {
  if (n >= kWidth) return loadVector(gfExpTable(field) + firstPoint);
  alignas(kWidth) uint8_t points[kWidth] = {};
  for (int32_t l = 0; l < n; ++l) points[l] = gfExpTable(field)[firstPoint + l];
  return loadVector(points);
}

}  // namespace

int32_t rootSearch(const uint8_t* locator, int32_t degree, int32_t n, const GFContext_8u* field,
                   const RsProductRows& rows, uint8_t* positions) {
  if (degree == 0) return 0;
  const int32_t groupOrder = static_cast<int32_t>(field->order) - 1;
  if (degree == 1) {
    // L_0 + L_1 x vanishes at L_0 / L_1 alone, whose locator has the
    // exponent log L_1 - log L_0; no point when L_0 = 0.
    if (locator[0] == 0) return 0;
    const uint32_t e =
        reducedModOrder(logOf(field, locator[1]) + (groupOrder - logOf(field, locator[0])), field);
    if (static_cast<int32_t>(e) >= n) return 0;
    positions[0] = static_cast<uint8_t>(e);
    return 1;
  }
  if (degree == 2) return quadraticRoots(locator, n, field, rows, positions);
  const TimesY y = timesYOf(field);
  // alpha^i is a root exactly when alpha^-i = alpha^(q-1-i) is a locator,
  // so the positions below n are the points from alpha^(q-n) on.
  const int32_t firstPoint = groupOrder + 1 - n;
  const int32_t blocks = vectorsFor(n);
  // Lane l of point block g holds alpha^(firstPoint + g kWidth + l); term j
  // of the locator there is L_j alpha^(j(firstPoint + g kWidth + l)), and
  // the next block multiplies it by alpha^(kWidth j).
  const LaneMultiples step = laneMultiplesOf(firstBlockPoints(field, firstPoint, n), y);
  // Term 0 is L_0 at every point: it takes no products, and a locator of
  // degree kTermBlock takes one block of terms.
  Vector values[kPointBlocks];
  for (Vector& value : values) value = splat(locator[0]);
  Vector terms[kTermBlock];
  Product advance[kTermBlock];
  Vector powers = splat(1);
  // The logarithm kWidth j mod 2^m - 1 of term j's advance, kept up by
  // steps rather than divided out per term.
  const int32_t advanceStep = kWidth % groupOrder;
  int32_t advanceLog = 0;
  for (int32_t j = 1; j <= degree;) {
    int32_t termCount = 0;
    for (; j <= degree && termCount < kTermBlock; ++j) {
      powers = timesLanes(powers, step);
      advanceLog += advanceStep;
      if (advanceLog >= groupOrder) advanceLog -= groupOrder;
      if (locator[j] == 0) continue;
      terms[termCount] = times(powers, productBy(rows, locator[j]));
      advance[termCount] = productBy(rows, gfExpTable(field)[advanceLog]);
      ++termCount;
    }
    addTerms(terms, advance, termCount, blocks, values);
  }
  int32_t found = 0;
  for (int32_t g = 0; g < blocks && found < degree; ++g) {
    const int32_t valid = std::min(kWidth, n - g * kWidth);
    ByteMask roots = zeroBytes(values[g]);
    if (valid < kWidth) roots &= (ByteMask{1} << valid) - 1;
    for (; roots != 0 && found < degree; roots &= roots - 1) {
      positions[found++] = static_cast<uint8_t>(n - 1 - g * kWidth - std::countr_zero(roots));
    }
  }
  return found;
}
