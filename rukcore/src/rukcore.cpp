/*
 * Forwards allocation to malloc and free, refusing sizes of zero or below.
 */
#include "rukcore.h"

#include <cstdlib>

extern "C" RUKCORE_API void* rukMalloc(int32_t size) {
  if (size <= 0) return nullptr;
  return std::malloc(static_cast<std::size_t>(size));
}

extern "C" RUKCORE_API void rukFree(void* block) { std::free(block); }
