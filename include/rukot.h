/*
 * rukot: arithmetic in GF(2^m), 1 <= m <= 8, polynomials over those fields,
 * and Reed-Solomon codes of length up to 255 with a systematic encoder and
 * two errors-and-erasures decoders (Berlekamp-Massey and Euclidean).
 *
 * Memory model
 * ------------
 * The library never allocates on the caller's behalf. Every working object
 * (field, polynomial, encoder, decoder) is a record in caller memory:
 *
 *   1. ask the size query for the number of bytes,
 *   2. allocate that many bytes (aligned as malloc aligns),
 *   3. hand the block to the matching initialisation function, which writes
 *      the record in place.
 *
 * There is nothing to release: free the block when done. Records point into
 * themselves and to their field, so never move an initialised record by
 * copying its bytes; initialise a new one instead. A field must stay alive
 * and unchanged while anything built on it is used. After initialisation a
 * field, an encoder and a decoder are only read, so any number of threads may
 * share them, each call with its own outputs and scratch buffer. A record
 * that a call writes must not be used by another call meanwhile.
 *
 * Sizes are interface values: field 2*2^m + 28, polynomial maxDegree + 21,
 * encoder n - k + 41, decoder n - k + 20 bytes, on every platform.
 *
 * Stack: the codecs build their lookup tables per call on the stack. The
 * most any one call may use, in bytes, on any kernel, for the default build
 * and for a build configured with RUKOT_SMALL_STACK, built by g++ or clang
 * at -O2 or -O3, with or without -fstack-protector-strong (.ci/stack
 * measures every exported function on a painted stack, each codec call on
 * every kernel the processor has, and holds it to this table):
 *
 *   function                 default  small-stack
 *   ruksRSEncode_8u            12288         1024
 *   ruksRSDecodeBM_8u          10240         1024
 *   ruksRSDecodeEE_8u          11264         1152
 *   any other function          1024         1024
 *
 * Each bound lies at least a tenth above the deepest call of any of those
 * builds on x86-64.
 * The small-stack build runs the plain routines alone and keeps the
 * decoders' larger working arrays in the scratch buffer, so there, and only
 * there, the decoder buffer queries report 2(n - k) + 1 (Berlekamp-Massey)
 * and 5(n - k) + 4 (Euclidean) bytes more than the sizes given below.
 *
 * Conventions
 * -----------
 * Every function but rukotGetLibVersion returns a status (0 or a negative
 * code below). Arguments come as: values worked on, places receiving
 * results, the record worked in; initialisation functions take their
 * parameters first and the record last. Checks run in a fixed order: every
 * required pointer against null, then every record the call reads (its tag
 * and header integers, below), then values, as listed for each function.
 * The first failing check decides the status, and a call that fails a check
 * writes nothing at all.
 *
 * A field element is a byte below the field's order 2^m. Element arguments
 * are 32-bit integers of which only the low byte counts (0x103 is 3).
 *
 * Records in caller memory
 * ------------------------
 * Every record lies open to the caller, so each call checks, in constant
 * time and before it reads anything through it, every record it reads
 * (including the field behind a polynomial or codec), in argument order:
 *   field        tag; m in 1 .. 8; order = 2^m.
 *   polynomial   tag; capacity >= 1; 0 <= stored degree < capacity; a
 *                field reference that is not null, to a field that passes.
 *   encoder      tag; n in 2 .. 255, k in 1 .. n - 1; its field passes and
 *                n < its order; the embedded generator record has its tag,
 *                capacity n - k + 1 and stored degree n - k.
 *   decoder      tag; n and k as for the encoder; its field passes and
 *                n < its order; the first root lies in 1 .. order - 1.
 * A record that fails any of these is refused with StatusContextMismatch,
 * exactly as a wrong tag is, and nothing is written. So a field rebuilt
 * smaller under a live codec whose n no longer fits makes every call on
 * that codec fail this way. Where a function's statuses below name a
 * record's tag, they mean this whole check of the record.
 *
 * Bytes that may hold anything: coefficient and symbol bytes that are not
 * field elements, alpha, the generating polynomial bits, the bytes of the
 * two tables, the generator's coefficients. Every table index is reduced
 * into the table, so such bytes never lead a call outside the records,
 * tables and arrays it was given, and every call still ends; they only
 * garble results (a wrong value, or StatusOk or StatusDecodeFailure where
 * the intact record gives the other). Never read
 * at all: the table offsets @20 and @24, the bytes @17 .. 19 of a field,
 * the field reference of an encoder's generator record, and the roots after
 * the first (the decoders rebuild them from the first root and alpha on
 * every call).
 *
 * Not checkable, so trusted: that every pointer, a record's field reference
 * included, names a live record of its kind; that a polynomial's capacity
 * is no more than the slots its block has (a larger one lets a result be
 * written past the block); that a field's block has the size
 * ruksGFGetSize_8u gives for its m (a field whose m and order were raised
 * together passes every check, and the calls then read its tables past the
 * block); that a codec's scratch buffer has the size its query reports for
 * the record as it stands at the call; that no record was moved by copying
 * its bytes.
 */
#ifndef RUKOT_H
#define RUKOT_H

#include <stdint.h>

#if defined(__GNUC__) || defined(__clang__)
#define RUKOT_API __attribute__((visibility("default")))
#else
#define RUKOT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================
 * Status codes
 * ====================================================================== */

enum {
  StatusOk = 0,                /* the operation was carried out */
  StatusNoMemory = -4,         /* a scratch block could not be obtained */
  StatusBadArgument = -5,      /* a value the operation does not accept */
  StatusDecodeFailure = -6,    /* the received word could not be corrected */
  StatusOutOfRange = -7,       /* m, a field element or a code length */
  StatusNullPointer = -8,      /* a required pointer is null */
  StatusDivisionByZero = -10,  /* division by the zero element */
  StatusNoRoom = -11,          /* a result polynomial has too few slots */
  StatusContextMismatch = -17, /* a record fails its tag or header check */
  StatusNegativeShift = -32    /* a shift count is negative */
};

/* The first 32-bit field of every record tells its kind. */
#define TagGF 0x434D416Eu
#define TagPolyGF 0x434D416Fu
#define TagRSEncode 0x434D4170u
#define TagRSDecode 0x434D4171u

/* ======================================================================
 * Records
 *
 * The records are opaque: only their sizes and the functions matter to a
 * caller. For readers of memory dumps, the layout on every platform is:
 *
 *   GFContext_8u (2*2^m + 28 bytes): tag @0, degree m @4, order 2^m @8,
 *     generating polynomial bits @12, alpha (one byte) @16, zero @17..19,
 *     offset of the antilogarithm table (28) @20, offset of the logarithm
 *     table (28 + 2^m) @24, the two tables of 2^m bytes from @28.
 *   PolyGF_8u (maxDegree + 21 bytes): tag @0, capacity @4, stored degree
 *     @8, address of the field in the 8 bytes @12, coefficients from @20,
 *     coefficient i that of x^i.
 *   RSEncodeContext_8u (n - k + 41 bytes): tag @0, n @4, k @8, address of
 *     the field in the 8 bytes @12, the generator polynomial as a
 *     PolyGF_8u record of maximum degree n - k from @20.
 *   RSDecodeContext_8u (n - k + 20 bytes): tag @0, n @4, k @8, address of
 *     the field in the 8 bytes @12, the n - k roots of the code from @20.
 *
 * References to a record's own tables are derived from its address.
 * ====================================================================== */

typedef struct GFContext_8u GFContext_8u;
typedef struct PolyGF_8u PolyGF_8u;
typedef struct RSEncodeContext_8u RSEncodeContext_8u;
typedef struct RSDecodeContext_8u RSDecodeContext_8u;

/* ======================================================================
 * Version
 * ====================================================================== */

typedef struct LibVersion {
  int32_t versionMajor;    /* 6 */
  int32_t versionMinor;    /* 1 */
  int32_t versionBuild;    /* 137 */
  int32_t versionRevision; /* 326 */
  char cpuTag[4];          /* "zv": the build variant, also in the file name */
  const char* libraryName; /* "rukotzv-6.1.dll" */
  const char* versionText; /* "6.1 build 137.53" */
  const char* buildDate;   /* "Jan 23 2010" */
} LibVersion;

/* Returns the library's constant version record: never null, the same
 * address on every call. Do not write through it or free it. */
RUKOT_API const LibVersion* rukotGetLibVersion(void);

/* ======================================================================
 * Fields GF(2^m)
 * ====================================================================== */

/* Reports the size of a field record for GF(2^m): 2*2^m + 28 bytes.
 *   m     degree of the field, 1 .. 8
 *   size  receives the size in bytes
 * Statuses: StatusNullPointer (size null), StatusOutOfRange (m not in
 * 1 .. 8), StatusOk. */
RUKOT_API int32_t ruksGFGetSize_8u(int32_t m, int32_t* size);

/* Builds GF(2^m) in the caller's block from a generating polynomial.
 * The polynomial must be monic with coefficients 0 and 1 and irreducible
 * over GF(2). When it is primitive, alpha is its root x (the element 2);
 * otherwise alpha is the smallest primitive element. The block is written
 * only on success; a failed call leaves a field already there intact.
 *   m       degree of the generating polynomial, 1 .. 8
 *   coeffs  m + 1 bytes, coeffs[i] the coefficient of x^i; only read
 *   field   block of ruksGFGetSize_8u(m) bytes to initialise
 * Statuses: StatusNullPointer (field or coeffs null), StatusOutOfRange (m
 * not in 1 .. 8), StatusBadArgument (coeffs[m] not 1, a lower coefficient
 * above 1, or the polynomial not irreducible), StatusNoMemory (scratch of
 * the polynomial tests refused), StatusOk. */
RUKOT_API int32_t ruksGFInit_8u(int32_t m, const uint8_t* coeffs, GFContext_8u* field);

/* Element arithmetic. Each function writes one byte through result.
 * Checks for all of them, in order: result null, field null
 * (StatusNullPointer); field's tag (StatusContextMismatch); each element
 * argument in argument order not below the field's order
 * (StatusOutOfRange); then the function's own value check, if any. */

/* result = a + b = a - b (bitwise exclusive or). ruksGFSub_8u is the same
 * entry point under a second name. */
RUKOT_API int32_t ruksGFAdd_8u(int32_t a, int32_t b, uint8_t* result, const GFContext_8u* field);
RUKOT_API int32_t ruksGFSub_8u(int32_t a, int32_t b, uint8_t* result, const GFContext_8u* field);

/* result = -a = a. */
RUKOT_API int32_t ruksGFNeg_8u(int32_t a, uint8_t* result, const GFContext_8u* field);

/* result = a * b. */
RUKOT_API int32_t ruksGFMul_8u(int32_t a, int32_t b, uint8_t* result, const GFContext_8u* field);

/* result = a / b. After the common checks: b = 0 gives
 * StatusDivisionByZero (also when a = 0). */
RUKOT_API int32_t ruksGFDiv_8u(int32_t a, int32_t b, uint8_t* result, const GFContext_8u* field);

/* result = 1 / a. After the common checks: a = 0 gives
 * StatusDivisionByZero. */
RUKOT_API int32_t ruksGFInv_8u(int32_t a, uint8_t* result, const GFContext_8u* field);

/* result = a^e for any 32-bit exponent e (negative ones included; -1 gives
 * the inverse). 0^e = 0 for every e, 0^0 included. Only a is range checked. */
RUKOT_API int32_t ruksGFPow_8u(int32_t a, int32_t e, uint8_t* result, const GFContext_8u* field);

/* result = alpha^e, where e is the exponent's low byte, which must lie in
 * 0 .. 2^m - 1 (StatusOutOfRange otherwise); alpha^(2^m - 1) = 1. */
RUKOT_API int32_t ruksGFExpAlpha_8u(int32_t e, uint8_t* result, const GFContext_8u* field);

/* result = the logarithm of a to base alpha, in 0 .. 2^m - 2. After the
 * common checks: a = 0 gives StatusBadArgument. */
RUKOT_API int32_t ruksGFLogAlpha_8u(int32_t a, uint8_t* result, const GFContext_8u* field);

/* ======================================================================
 * Polynomials over GF(2^m)
 *
 * A polynomial has a fixed capacity (maximum degree + 1 coefficient slots)
 * and a stored degree 0 <= degree < capacity that need not be normalised:
 * its top coefficient may be 0. Operations use the stored degrees of their
 * operands, judge room from them, and normalise every polynomial result
 * (the degree is lowered while it is above 0 and its coefficient is 0; the
 * zero polynomial is degree 0 with coefficient 0). Slots above the degree
 * may hold anything.
 *
 * Coefficients must be elements of the polynomial's field. Bytes written
 * through the pointer that ruksPolyGFGetRef_8u hands out are not checked;
 * a byte that is not a field element gives an unspecified result, but never
 * a memory access outside the records or the field's tables.
 * ====================================================================== */

/* Reports the size of a polynomial record: maxDegree + 21 bytes.
 * Statuses: StatusNullPointer (size null), StatusBadArgument (maxDegree
 * negative, or so large that the size would not fit 32 bits), StatusOk. */
RUKOT_API int32_t ruksPolyGFGetSize_8u(int32_t maxDegree, int32_t* size);

/* Makes the caller's block the zero polynomial over field, with capacity
 * maxDegree + 1.
 *   field      initialised field
 *   maxDegree  largest degree the record can hold, 0 or more
 *   poly       block of ruksPolyGFGetSize_8u(maxDegree) bytes
 * Statuses: StatusNullPointer (field or poly null), StatusBadArgument
 * (maxDegree negative or too large for ruksPolyGFGetSize_8u; checked
 * before the field's tag),
 * StatusContextMismatch (field's tag), StatusOk. */
RUKOT_API int32_t ruksPolyGFInit_8u(const GFContext_8u* field, int32_t maxDegree, PolyGF_8u* poly);

/* Reports the polynomial's coefficient storage (capacity slots, read and
 * write), its stored degree and its field. Each output may be null and is
 * then left alone.
 * Statuses: StatusNullPointer (poly null), StatusContextMismatch (poly's
 * tag), StatusOk. */
RUKOT_API int32_t ruksPolyGFGetRef_8u(uint8_t** coeffs, int32_t* degree, const GFContext_8u** field,
                                      PolyGF_8u* poly);

/* Stores coefficients coeffs[0 .. degree] and sets the stored degree to
 * degree itself, without normalising.
 * Statuses: StatusNullPointer (coeffs or poly null), StatusContextMismatch
 * (poly's tag), StatusBadArgument (degree not in 0 .. capacity - 1),
 * StatusOutOfRange (a coefficient not below the field's order), StatusOk. */
RUKOT_API int32_t ruksPolyGFSetCoeffs_8u(const uint8_t* coeffs, int32_t degree, PolyGF_8u* poly);

/* Sets the stored degree. Growing it clears the new slots (the value does
 * not change); shrinking it truncates the polynomial to its terms of degree
 * <= degree. The degree is not normalised.
 * Statuses: StatusNullPointer (poly null), StatusContextMismatch,
 * StatusBadArgument (degree not in 0 .. capacity - 1), StatusOk. */
RUKOT_API int32_t ruksPolyGFSetDegree_8u(int32_t degree, PolyGF_8u* poly);

/* dst = src with its degree normalised; dst takes src's field. The two may
 * be the same record.
 * Statuses: StatusNullPointer (src or dst null), StatusContextMismatch
 * (src's, then dst's tag), StatusNoRoom (src's normalised degree not below
 * dst's capacity), StatusOk. */
RUKOT_API int32_t ruksPolyGFCopy_8u(const PolyGF_8u* src, PolyGF_8u* dst);

/* result = a + b = a - b. result may be a or b. The result keeps its own
 * field; no field's arithmetic is used. ruksPolyGFSub_8u is the same entry
 * point.
 * Statuses: StatusNullPointer (result, a or b null), StatusContextMismatch
 * (a's, b's, result's tag), StatusNoRoom (max of the stored degrees not
 * below result's capacity), StatusOk. */
RUKOT_API int32_t ruksPolyGFAdd_8u(const PolyGF_8u* a, const PolyGF_8u* b, PolyGF_8u* result);
RUKOT_API int32_t ruksPolyGFSub_8u(const PolyGF_8u* a, const PolyGF_8u* b, PolyGF_8u* result);

/* result = src * x^k. result may be src.
 * Statuses: StatusNullPointer (result or src null), StatusContextMismatch
 * (src's, result's tag), StatusNegativeShift (k < 0), StatusNoRoom (src's
 * stored degree + k not below result's capacity), StatusOk. */
RUKOT_API int32_t ruksPolyGFShlC_8u(const PolyGF_8u* src, int32_t k, PolyGF_8u* result);

/* result = src / x^k, the coefficients below x^k dropped. result may be
 * src. A shift beyond the degree gives the zero polynomial.
 * Statuses: StatusNullPointer, StatusContextMismatch (src's, result's tag),
 * StatusNegativeShift (k < 0), StatusNoRoom (src's stored degree - k not
 * below result's capacity), StatusOk. */
RUKOT_API int32_t ruksPolyGFShrC_8u(const PolyGF_8u* src, int32_t k, PolyGF_8u* result);

/* result = the formal derivative of src. result may be src.
 * Statuses: StatusNullPointer, StatusContextMismatch (src's, result's tag),
 * StatusNoRoom (src's stored degree above result's capacity), StatusOk. */
RUKOT_API int32_t ruksPolyGFDerive_8u(const PolyGF_8u* src, PolyGF_8u* result);

/* value = poly(x), by Horner's rule in poly's field.
 * Statuses: StatusNullPointer (value or poly null), StatusContextMismatch
 * (poly's tag), StatusOutOfRange (x's low byte not below the field's
 * order), StatusOk. */
RUKOT_API int32_t ruksPolyGFValue_8u(const PolyGF_8u* poly, int32_t x, uint8_t* value);

/* product = a * b, computed in a's field. product must be a record other
 * than a and b.
 * Statuses: StatusNullPointer (product, a or b null), StatusContextMismatch
 * (a's, b's, product's tag), StatusBadArgument (product is a or b),
 * StatusNoRoom (sum of the stored degrees not below product's capacity),
 * StatusOk. */
RUKOT_API int32_t ruksPolyGFMul_8u(const PolyGF_8u* a, const PolyGF_8u* b, PolyGF_8u* product);

/* dividend = quotient * divisor + remainder, deg remainder < deg divisor,
 * in the dividend's field. The divisor is used in its normalised form, so
 * a zero top coefficient is harmless. A zero divisor gives quotient 0 and
 * remainder 0; a nonzero constant one, a normalised quotient and remainder
 * 0. A divisor of higher degree than the dividend gives quotient 0 and the
 * dividend as remainder, with the dividend's stored degree. Otherwise the
 * quotient's degree is that of the dividend minus that of the divisor, not
 * normalised. Outputs must be records distinct from the operands and from
 * each other.
 * Statuses: StatusNullPointer (any of the four null), StatusContextMismatch
 * (dividend's, divisor's, quotient's, remainder's tag), StatusBadArgument
 * (quotient or remainder is an operand, or quotient is remainder),
 * StatusNoRoom (dividend's stored degree minus the divisor's normalised
 * degree not below quotient's capacity; the divisor's normalised degree not
 * below remainder's capacity), StatusOk. */
RUKOT_API int32_t ruksPolyGFDiv_8u(const PolyGF_8u* dividend, const PolyGF_8u* divisor, PolyGF_8u* quotient,
                                   PolyGF_8u* remainder);

/* remainder = dividend mod divisor, as ruksPolyGFDiv_8u computes it.
 * Statuses: StatusNullPointer (remainder, dividend or divisor null),
 * StatusContextMismatch (dividend's, divisor's, remainder's tag),
 * StatusBadArgument (remainder is an operand), StatusNoRoom (the divisor's
 * normalised degree not below remainder's capacity), StatusOk. */
RUKOT_API int32_t ruksPolyGFMod_8u(const PolyGF_8u* dividend, const PolyGF_8u* divisor, PolyGF_8u* remainder);

/* result = gcd(a, b) by Euclid's algorithm, not made monic; result takes
 * the field of the buffer that held the last remainder. result may be a or
 * b. gcd(f, 0) = gcd(0, f) = f normalised.
 * Statuses: StatusNullPointer (a, b or result null), StatusContextMismatch
 * (a's, b's, result's tag), StatusNoRoom (the smaller stored degree not
 * below result's capacity; an operand's normalised degree above 255; one
 * operand zero and the other's normalised degree not below result's
 * capacity), StatusOk. */
RUKOT_API int32_t ruksPolyGFGCD_8u(const PolyGF_8u* a, const PolyGF_8u* b, PolyGF_8u* result);

/* Finds the nonzero roots of poly by trying every nonzero element in
 * increasing order, each root once, stopping after as many as the stored
 * degree. roots needs room for min(stored degree, 2^m - 1) bytes.
 * Statuses: StatusNullPointer (roots, count or poly null),
 * StatusContextMismatch (poly's tag), StatusOk. */
RUKOT_API int32_t ruksPolyGFRoots_8u(const PolyGF_8u* poly, uint8_t* roots, int32_t* count);

/* Decides whether poly (coefficients 0 and 1) is irreducible over its
 * field GF(2^m), by Ben-Or's test on its stored degree; result 1 or 0. A
 * stored degree of 0 or 1 yields 1. Scratch memory comes from rukMalloc
 * and is released before the call returns.
 * Statuses: StatusNullPointer (poly or result null), StatusContextMismatch
 * (poly's tag), StatusBadArgument (a coefficient above 1), StatusNoMemory
 * (scratch refused; result untouched), StatusOk. */
RUKOT_API int32_t ruksPolyGFIrreducible_8u(const PolyGF_8u* poly, int32_t* result);

/* Decides whether poly (coefficients 0 and 1, stored degree n <= 32) is
 * primitive over GF(2): irreducible, with x of order 2^n - 1 modulo poly;
 * result 1 or 0. irreducibleKnown = 1 vouches for irreducibility and skips
 * that test. Read result only after StatusOk.
 * Statuses: StatusNullPointer (poly or result null), StatusContextMismatch
 * (poly's tag), StatusBadArgument (stored degree above 32, or a
 * coefficient above 1), the status of the irreducibility test when it
 * runs and fails, StatusNoMemory (scratch refused; result may hold 1),
 * StatusOk. */
RUKOT_API int32_t ruksPolyGFPrimitive_8u(const PolyGF_8u* poly, int32_t irreducibleKnown, int32_t* result);

/* ======================================================================
 * Reed-Solomon encoder
 *
 * A codeword is n bytes; byte j is the coefficient of x^(n-1-j). The code
 * is systematic: the k message bytes first, then n - k parity bytes. The
 * generator is (x + r)(x + r*alpha)...(x + r*alpha^(n-k-1)) for the first
 * root r.
 * ====================================================================== */

/* Reports the size of an encoder record: n - k + 41 bytes.
 * Statuses: StatusNullPointer (size null), StatusOutOfRange (n not in
 * 2 .. 255 or k not in 1 .. n - 1), StatusOk. */
RUKOT_API int32_t ruksRSEncodeGetSize_8u(int32_t n, int32_t k, int32_t* size);

/* Builds an encoder for the (n, k) code over field with first root root.
 * Statuses: StatusNullPointer (field or context null),
 * StatusContextMismatch (field's tag), StatusOutOfRange (n not in
 * 2 .. 2^m - 1 or k not in 1 .. n - 1), StatusBadArgument (root's low byte
 * 0 or not below the field's order), StatusOk. */
RUKOT_API int32_t ruksRSEncodeInit_8u(int32_t n, int32_t k, const GFContext_8u* field, int32_t root,
                                      RSEncodeContext_8u* context);

/* Reports the encoder's scratch buffer size: 2n - k bytes.
 * Statuses: StatusNullPointer (context or size null),
 * StatusContextMismatch, StatusOk. */
RUKOT_API int32_t ruksRSEncodeGetBufferSize_8u(const RSEncodeContext_8u* context, int32_t* size);

/* Encodes k message bytes into an n-byte codeword. message, codeword and
 * buffer may be separate, or any of them may start at the same address;
 * no other overlap is supported.
 * Statuses: StatusNullPointer (any pointer null), StatusContextMismatch,
 * StatusOutOfRange (a message byte not below the field's order), StatusOk. */
RUKOT_API int32_t ruksRSEncode_8u(const uint8_t* message, uint8_t* codeword,
                                  const RSEncodeContext_8u* context, uint8_t* buffer);

/* ======================================================================
 * Reed-Solomon decoders
 * ====================================================================== */

/* Reports the size of a decoder record: n - k + 20 bytes.
 * Statuses: StatusNullPointer (size null), StatusOutOfRange (n not in
 * 2 .. 255 or k not in 1 .. n - 1), StatusOk. */
RUKOT_API int32_t ruksRSDecodeGetSize_8u(int32_t n, int32_t k, int32_t* size);

/* Builds a decoder for the (n, k) code over field with first root root.
 * Statuses: StatusNullPointer (field or context null),
 * StatusContextMismatch (field's tag), StatusOutOfRange (n not in
 * 2 .. 2^m - 1, then k not in 1 .. n - 1), StatusBadArgument (root's low
 * byte 0 or not below the field's order), StatusOk. */
RUKOT_API int32_t ruksRSDecodeInit_8u(int32_t n, int32_t k, const GFContext_8u* field, int32_t root,
                                      RSDecodeContext_8u* context);

/* Report the decoders' scratch buffer sizes: 4n - 3k + 3 bytes for
 * Berlekamp-Massey, 6n - 5k + 5 for the Euclidean decoder (more in a
 * small-stack build, see Stack above).
 * Statuses: StatusNullPointer (context or size null),
 * StatusContextMismatch, StatusOk. */
RUKOT_API int32_t ruksRSDecodeBMGetBufferSize_8u(const RSDecodeContext_8u* context, int32_t* size);
RUKOT_API int32_t ruksRSDecodeEEGetBufferSize_8u(const RSDecodeContext_8u* context, int32_t* size);

/* Correct a received word in place, with an optional list of erased
 * positions (0 .. n - 1, any order). Every word within 2*errors + erasures
 * <= n - k is corrected, the erasures at distinct positions. A list that
 * names a position twice is accepted but makes a word that is not already a
 * codeword fail with StatusDecodeFailure, left unchanged, even where the
 * same list with each position once would correct it: callers that merge
 * lists pass each position once. A word that cannot be corrected, or whose
 * correction would not be a codeword, is reported as StatusDecodeFailure
 * and left exactly as passed. The codeword may start at the buffer's
 * address.
 *   erasures      positions of unknown symbols; null means none
 *   erasureCount  their number; ignored when erasures is null or it is 0
 *   codeword      n received bytes, corrected in place
 *   context       initialised decoder
 *   buffer        scratch of the reported size
 * Statuses: StatusNullPointer (codeword, context or buffer null),
 * StatusContextMismatch (context's tag), StatusBadArgument (erasureCount
 * negative or above n - k, or a position outside 0 .. n - 1),
 * StatusOutOfRange (a received byte not below the field's order),
 * StatusDecodeFailure, StatusOk.
 *
 * StatusOk says that the word returned is a codeword within the code's
 * capability of the word passed, not that it is the codeword sent. A word
 * with more errors than that may lie within the capability of another
 * codeword, and is then "corrected" into it with StatusOk, as by every
 * decoder of bounded distance; codes of few parity symbols do so often.
 * Measured on codewords of random messages over GF(256), first root 1,
 * with t + 1, t + 2, t + 3, t + 4 and t + 8 errors (t = (n - k) / 2) of
 * random values at random positions, 1 000 000 words for each count, the
 * two decoders giving the same status on every word (the range is over the
 * five counts):
 *
 *     code         StatusOk, wrong codeword   StatusDecodeFailure
 *     RS(255,251)  48.7 .. 49.1 %             50.9 .. 51.3 %
 *     RS(255,239)  0.0017 .. 0.0028 %         the rest
 *     RS(255,223)  none                       every word
 *
 * Where a wrong codeword must not pass as right, check the data with an
 * outer checksum after decoding, as rsfile checks each block with its own;
 * the checksum's strength, not the code's, then bounds what passes. */
RUKOT_API int32_t ruksRSDecodeBM_8u(const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                                    const RSDecodeContext_8u* context, uint8_t* buffer);
RUKOT_API int32_t ruksRSDecodeEE_8u(const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                                    const RSDecodeContext_8u* context, uint8_t* buffer);

#ifdef __cplusplus
}
#endif

#endif
