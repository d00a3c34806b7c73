// Polynomial steps over GF(2) for the irreducibility and primitivity tests:
// every coefficient is 0 or 1, products are AND and sums XOR, so no field
// table is read. The working polynomials live in blocks from the core
// library's allocator.
#pragma once

#include <cstdint>

#include "poly/poly.hpp"

// A working polynomial of maxDegree + 1 slots from rukMalloc, the zero
// polynomial on GF(2); its coeffs are null when the block was refused or its
// size does not fit the allocator's 32-bit count.
PolyView binScratch(int64_t maxDegree);
// Releases the blocks of the scratch polynomials that were obtained.
void binRelease(PolyView* scratch, int32_t count);
bool binAllObtained(const PolyView* scratch, int32_t count);

void binSetX(PolyView& p);
bool binIsOne(const PolyView& p);

// dst = a * b.
void binMul(const PolyView& a, const PolyView& b, PolyView& dst);
// dst = a mod b by the window division on b's stored degree e. The quotient
// digit is the coefficient leaving the window, which is the true digit for a
// monic b and is taken as if b's top coefficient were 1 otherwise.
void binMod(const PolyView& a, const PolyView& b, PolyView& dst);
// Euclid's algorithm on the three buffers a (dividend), b (divisor) and c,
// which take turns; returns the buffer holding the gcd, not made monic.
PolyView* binGCD(PolyView* a, PolyView* b, PolyView* c);
