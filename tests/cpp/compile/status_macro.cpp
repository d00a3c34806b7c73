// Some C headers define Status as a macro (X11's Xlib.h: int). The C++
// header must compile after such a definition and still work.
#define Status int

#include <cstdio>

#include "rukot.hpp"

int main() {
  auto field = rukot::Field::create(0x11D);
  const rukot::StatusCode code = field.status;
  const Status plain = 0;  // the macro still means what the other header wanted
  std::printf("after #define Status int: %s\n", rukot::describe(code));
  return code == rukot::StatusCode::ok && plain == 0 && field.value.mul(2, 0x80).value == 0x1D ? 0 : 1;
}
