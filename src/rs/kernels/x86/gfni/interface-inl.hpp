// The functions of a GFNI family, which gfni.hpp declares once in each
// family's namespace. No include guard: it takes one copy per family.

// The parity rsParityOf defines, for a field with the byte-product map, at
// most gfni::kMaxParity parity symbols and a message of two blocks or more.
void parity(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
            const GFContext_8u* field, uint8_t* parity);
// values[i] = M(roots[i]) for the message M, for a field with the
// byte-product map: the syndromes' Horner, whose products by the roots are
// then single byte products.
void messageValues(const uint8_t* symbols, int32_t length, const uint8_t* roots, int32_t count,
                   const GFContext_8u* field, uint8_t* values);
// A decoder with the erasures in use, for decoders whose roots are as built,
// over a field with the byte-product map or of more than kRsFewParity
// parity symbols; returns whether the word was accepted, as the plain
// decoders do.
bool decode(RsAlgorithm algorithm, const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
            const RSDecoder& decoder);

#ifdef RUKOT_TESTING
// The test of the model against the instructions: every operation the
// kernels use, and the lane moves some operations have quicker forms of,
// on the 64 bytes of a and b, into out (kPrimitiveResultBytes, where the
// bytes a short store of count bytes leaves are set beforehand).
inline constexpr int32_t kPrimitiveResultBytes = 26 * 64 + 1;
void primitiveResults(const uint8_t* a, const uint8_t* b, int32_t count, uint8_t* out);
// The root search of the decoders in fields of 256 elements: what
// rsChienSearch_8u writes and returns; -1 for the other fields, which it
// leaves to the AVX2 kernels.
int32_t rootSearch(const uint8_t* locator, int32_t degree, int32_t n, const GFContext_8u* field,
                   uint8_t* positions);
// poly times the erasures' factors (1 + X_p x), coefficients up to limit
// kept and the rest of its first 64 bytes cleared, in fields of 256
// elements and for limit < 64; false, with poly untouched, otherwise.
bool mulErasureFactors(uint8_t* poly, int32_t limit, const int32_t* erasures, int32_t erasureCount, int32_t n,
                       const GFContext_8u* field);
// The decoders' last step in fields of 256 elements, as rsCorrectWord
// decides and corrects from the errata's exponents, the errata locator and
// the evaluator, on the codeword in the caller's order; false for the
// other fields too.
bool correct(const uint8_t* positions, int32_t count, int32_t erasureCount, const uint8_t* locator,
             const uint8_t* evaluator, uint8_t* codeword, const RSDecoder& decoder);
// Euclid's algorithm on x^(parityCount+1) and t (t_0 = 1, parityCount + 1
// coefficients) until the divisor's degree is at most threshold, into
// sigma and omega (64 bytes each): the last divisor's Bezout factor and
// the last divisor, in fields of 256 elements and for parityCount <= 62;
// false, writing nothing, otherwise.
bool euclidKeyEquation(const uint8_t* t, int32_t parityCount, int32_t threshold, const GFContext_8u* field,
                       uint8_t* sigma, uint8_t* omega);
#endif
