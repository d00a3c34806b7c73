// Polynomials and codecs made from a field: compiles when the field is a
// named object, and must not compile when it is a temporary that would be
// freed at the end of the statement. One case per macro; none defined is
// the twin that must compile.
#include <array>

#include "rukot.hpp"

int main() {
#if defined(TEMPORARY_FIELD_POLYNOMIAL)
  auto made = rukot::Polynomial::create(rukot::Field::create(0x11D).value, 4);
#elif defined(TEMPORARY_FIELD_POLYNOMIAL_COEFFICIENTS)
  const std::array<uint8_t, 2> coeffs{3, 1};
  auto made = rukot::Polynomial::create(rukot::Field::create(0x11D).value, 4, coeffs);
#elif defined(TEMPORARY_FIELD_ENCODER)
  auto made = rukot::Encoder::create(rukot::Field::create(0x11D).value, 255, 223, 2);
#elif defined(TEMPORARY_FIELD_DECODER)
  auto made = rukot::Decoder::create(rukot::Field::create(0x11D).value, 255, 223,
                                     rukot::FirstRoot::exponent(1), rukot::Algorithm::euclidean);
#else
  auto field = rukot::Field::create(0x11D);
  const std::array<uint8_t, 2> coeffs{3, 1};
  auto poly = rukot::Polynomial::create(field.value, 4);
  auto polyWithCoeffs = rukot::Polynomial::create(field.value, 4, coeffs);
  auto encoder = rukot::Encoder::create(field.value, 255, 223, 2);
  auto made = rukot::Decoder::create(field.value, 255, 223, rukot::FirstRoot::exponent(1),
                                     rukot::Algorithm::euclidean);
  if (!poly || !polyWithCoeffs || !encoder) return 1;
#endif
  return made ? 0 : 1;
}
