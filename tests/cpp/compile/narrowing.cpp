// Arguments the C++ interface would once have narrowed in silence: a
// floating-point or boolean element, a floating-point first root, and a
// codeword written into const storage. One case per macro; none defined is
// the twin with integer arguments of other widths, character types and an
// unscoped enumeration, which must compile.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "rukot.hpp"

int main() {
  auto field = rukot::Field::create(0x11D);
#if defined(FLOAT_ELEMENT)
  auto made = field.value.mul(2.5, 3);
#elif defined(BOOL_ELEMENT)
  auto made = field.value.add(true, 3);
#elif defined(FLOAT_FIRST_ROOT)
  auto made = rukot::Encoder::create(field.value, 255, 223, 2.0);
#elif defined(FLOAT_EXPONENT)
  auto made = rukot::Decoder::create(field.value, 255, 223, rukot::FirstRoot::exponent(1.0));
#elif defined(CONST_CODEWORD)
  auto encoder = rukot::Encoder::create(field.value, 255, 223, 2);
  const std::string message(223, 'a');
  const std::string codeword(255, '\0');
  auto made = encoder.value.encode(message, codeword) == rukot::StatusCode::ok;
#else
  const int wide = 300;
  const long long exponent = 1LL << 40;
  auto product = field.value.mul(wide, 2);
  auto power = field.value.pow(uint8_t{3}, exponent);
  auto encoder = rukot::Encoder::create(field.value, 255, 223, wide);
  std::vector<std::size_t> erasures{1, 2};
  std::string word(255, '\0');
  auto decoder = rukot::Decoder::create(field.value, 255, 223, rukot::FirstRoot::exponent(exponent));
  auto made = decoder.value.decode(word, erasures);
  enum { kRoot = 2 };
  auto byEnum = rukot::Encoder::create(field.value, 255, 223, kRoot);
  auto byChar = field.value.mul('a', u'b');
  if (product || !power || encoder || !byEnum || !byChar) return 1;
#endif
  return made ? 0 : 1;
}
