// X11's Xlib.h after the C++ header: its Status macro must not meet
// anything of the header's that it would break.
#include <X11/Xlib.h>

#include <cstdio>

#include "rukot.hpp"

int main() {
  auto field = rukot::Field::create(0x11D);
  const Status xlibStatus = Success;
  std::printf("before <X11/Xlib.h>: %s\n", rukot::describe(field.status));
  return field && xlibStatus == 0 ? 0 : 1;
}
