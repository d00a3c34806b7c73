// The entry points of the decoding kernels on one vector width, declared
// inside the namespace of each instruction set that has them (avx2, ssse3,
// neon) and defined by vector_decode.hpp in that set's decoding file. No
// include guard: kernels.hpp takes one copy per instruction set.
//
// Polynomials are ascending coefficients in kRsPolyBytes bytes, zero above
// their degree; a kernel writes its polynomial results as far as the
// vectors of parityCount + 2 bytes reach, which holds every coefficient up
// to degree n - k + 1.

// The product rows of a field, which every kernel below takes.
void productRows(const GFContext_8u* field, RsProductRows& rows);
// The same rows, built in where the field has them, else built into local.
const RsProductRows& productRowsOf(const GFContext_8u* field, RsProductRows& local);
// syndromes[i] = R(roots[i]) for i < count, R(x) = word[0] x^(n-1) + ... +
// word[n-1]; every byte an element of field, and the roots consecutive
// powers of alpha, roots[i] = roots[0] * alpha^i, as a decoder holds them.
void syndromes(const uint8_t* word, int32_t n, const uint8_t* roots, int32_t count, const GFContext_8u* field,
               const RsProductRows& rows, uint8_t* out);
// poly times (1 + X_p x) for every listed position p, X_p = alpha^(n-1-p),
// keeping the coefficients up to limit.
void mulErasureFactors(uint8_t* poly, int32_t limit, const int32_t* erasures, int32_t erasureCount, int32_t n,
                       const GFContext_8u* field, const RsProductRows& rows);
// Berlekamp-Massey from the syndromes with the erasures' factors, t = S
// Gamma mod x^(n-k+1): sigma is the errors' locator, so that sigma Gamma is
// the errata locator rsBerlekampMassey_8u finds from Gamma and S, and omega
// = sigma t mod x^(n-k+1) is its evaluator.
void berlekampMassey(const uint8_t* t, int32_t erasureCount, int32_t parityCount, const GFContext_8u* field,
                     const RsProductRows& rows, uint8_t* sigma, uint8_t* omega);
// What rsEuclid_8u computes, for parityCount <= kRsMaxParity.
void euclid(const uint8_t* t, int32_t parityCount, int32_t threshold, const GFContext_8u* field,
            const RsProductRows& rows, uint8_t* lambda, uint8_t* omega);
// What rsChienSearch_8u finds among the positions below n (a word's
// length, at most 2^m - 1), for any degree up to kRsMaxParity: a decoder
// refuses roots outside its word either way.
int32_t rootSearch(const uint8_t* locator, int32_t degree, int32_t n, const GFContext_8u* field,
                   const RsProductRows& rows, uint8_t* positions);
// The degree of a polynomial whose coefficients above limit are 0.
int32_t degreeOf(const uint8_t* p, int32_t limit);
// values[j] = poly(points[j]) for j < count.
void valuesAt(const uint8_t* poly, int32_t degree, const uint8_t* points, int32_t count,
              const GFContext_8u* field, uint8_t* values);
// The decoders' last step once the errors' locator sigma has shown its
// found roots at these exponents: the erasures' exponents after them, sigma
// times their factors (used up), then the plain path's checks and the
// values from that errata locator and the evaluator omega added in.
bool correctFromRoots(uint8_t* sigma, const uint8_t* omega, uint8_t* positions, int32_t found,
                      const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                      const RSDecoder& decoder, const RsProductRows& rows);
// The decoders on these kernels, for decoders whose roots are as built;
// each returns whether the word was accepted, as the plain decoders do.
bool decodeBM(const int32_t* erasures, int32_t erasureCount, uint8_t* codeword, const RSDecoder& decoder);
bool decodeEE(const int32_t* erasures, int32_t erasureCount, uint8_t* codeword, const RSDecoder& decoder);
