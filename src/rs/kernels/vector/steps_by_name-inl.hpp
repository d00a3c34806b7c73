// The steps the GFNI decoders go on with after their syndromes, called by
// name (kSteps lists them), and the last step from the roots found on
// (vector/correction-inl.hpp): declared in the namespace of each nibble
// family whose kernel files define them (avx2, avx512). No include guard:
// each family's header takes its own copy.

const RsProductRows& productRowsOf(const GFContext_8u* field, RsProductRows& local);
void mulErasureFactors(uint8_t* poly, int32_t limit, const int32_t* erasures, int32_t erasureCount, int32_t n,
                       const GFContext_8u* field, const RsProductRows& rows);
void berlekampMassey(const uint8_t* t, int32_t erasureCount, int32_t parityCount, const GFContext_8u* field,
                     const RsProductRows& rows, uint8_t* sigma, uint8_t* omega);
void euclid(const uint8_t* t, int32_t parityCount, int32_t threshold, const GFContext_8u* field,
            const RsProductRows& rows, uint8_t* lambda, uint8_t* omega);
int32_t degreeOf(const uint8_t* p, int32_t limit);
int32_t rootSearch(const uint8_t* locator, int32_t degree, int32_t n, const GFContext_8u* field,
                   const RsProductRows& rows, uint8_t* positions);
bool correctFromRoots(uint8_t* sigma, const uint8_t* omega, uint8_t* positions, int32_t found,
                      const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                      const RSDecoder& decoder, const RsProductRows& rows);
