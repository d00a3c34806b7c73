// Test double for the core library's allocator, linked into the test
// program in place of rukcore. It counts blocks and can refuse a request.
#pragma once

#include <cstdint>

namespace core_double {

// Clears the counters and stops refusing.
void reset();
// Refuses the request with this 1-based number (counted since reset), once.
void refuseRequest(int32_t number);
// Requests made, blocks handed out and not yet released, and rukFree calls
// that were given null, since reset.
int32_t requests();
int32_t outstanding();
int32_t nullReleases();

}  // namespace core_double
