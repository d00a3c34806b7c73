// Included by a translation unit compiled below C++20, the header must stop
// with its own message rather than with errors from deep inside <span>.
#include "rukot.hpp"

int main() { return 0; }
