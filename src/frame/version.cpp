/*
 * Hands out a pointer to one constant version record with static storage.
 */
#include "rukot.h"

namespace {

constexpr LibVersion kLibVersion = {
    6, 1, 137, 326, {'z', 'v', '\0', '\0'}, "rukotzv-6.1.dll", "6.1 build 137.53", "Jan 23 2010",
};

}  // namespace

extern "C" RUKOT_API const LibVersion* rukotGetLibVersion(void) { return &kLibVersion; }
