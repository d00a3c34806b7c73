// The irreducibility and primitivity tests on internal views, for the
// exported entries and for field initialisation.
#pragma once

#include <cstdint>

#include "poly/poly.hpp"

// Ben-Or's test of f (coefficients 0 and 1, stored degree n) over its field
// GF(2^m): writes 1 or 0 to result and returns StatusOk, or returns
// StatusNoMemory with result untouched.
int32_t polyIrreducible(const PolyView& f, int32_t* result);

// Whether x has order 2^n - 1 modulo f (coefficients 0 and 1, stored degree
// n <= 32), after the irreducibility test unless irreducibleKnown is 1.
int32_t polyPrimitive(const PolyView& f, int32_t irreducibleKnown, int32_t* result);

// Coefficients 0 .. stored degree are all 0 or 1.
bool polyIsBinary(const PolyView& f);
