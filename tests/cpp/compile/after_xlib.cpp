// The C++ header after X11's Xlib.h, which defines Status, Bool, True,
// False, None, Success and many more names as macros.
#include <X11/Xlib.h>

#include <cstdio>

#include "rukot.hpp"

int main() {
  auto field = rukot::Field::create(0x11D);
  auto encoder = rukot::Encoder::create(field.value, 15, 11, rukot::FirstRoot::exponent(0));
  const Status xlibStatus = Success;
  std::printf("after <X11/Xlib.h>: %s\n", rukot::describe(encoder.status));
  return encoder && xlibStatus == 0 ? 0 : 1;
}
