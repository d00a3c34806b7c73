/*
 * rukcore: the core library's allocator, as this library needs it.
 */
#ifndef RUKCORE_H
#define RUKCORE_H

#include <stdint.h>

#if defined(__GNUC__) || defined(__clang__)
#define RUKCORE_API __attribute__((visibility("default")))
#else
#define RUKCORE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Returns a block of at least size bytes, aligned for any record of 32-bit
 * fields and pointers, or null when size <= 0 or the memory cannot be had. */
RUKCORE_API void* rukMalloc(int32_t size);

/* Releases a block that rukMalloc returned. block must not be null. */
RUKCORE_API void rukFree(void* block);

#ifdef __cplusplus
}
#endif

#endif
