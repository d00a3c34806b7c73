/*
 * Backs rukMalloc and rukFree with the C heap while counting calls, so a test can reset the
 * counters, choose a request to fail, run code and read the counts.
 */
#include "support/core_double.hpp"

#include <atomic>
#include <cstdlib>

#include "rukcore.h"

namespace {

// Atomic, so that tests may run the polynomial tests on several threads.
std::atomic<int32_t> requestCount = 0;
// Zero refuses nothing, since numbering starts at 1.
std::atomic<int32_t> refusedRequest = 0;
std::atomic<int32_t> liveBlocks = 0;
std::atomic<int32_t> nullFrees = 0;

}  // namespace

namespace core_double {

void reset() {
  requestCount = 0;
  refusedRequest = 0;
  liveBlocks = 0;
  nullFrees = 0;
}

void refuseRequest(int32_t number) { refusedRequest = number; }
int32_t requests() { return requestCount; }
int32_t outstanding() { return liveBlocks; }
int32_t nullReleases() { return nullFrees; }

}  // namespace core_double

extern "C" void* rukMalloc(int32_t size) {
  // Refused and non-positive requests use up a number too, but never count as live.
  const int32_t number = ++requestCount;
  if (number == refusedRequest || size <= 0) return nullptr;
  void* block = std::malloc(static_cast<std::size_t>(size));
  if (block != nullptr) ++liveBlocks;
  return block;
}

extern "C" void rukFree(void* block) {
  if (block == nullptr) {
    ++nullFrees;
    return;
  }
  --liveBlocks;
  std::free(block);
}
