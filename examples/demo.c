/* A short tour of the library: two fields of 256 elements, a few products,
 * quotients and logarithms. */
#include <stdio.h>
#include <stdlib.h>

#include "rukot.h"

/* Builds GF(2^8) on the generating polynomial given by its bits; null on
 * failure. Free the result with free(). */
static GFContext_8u* makeField(unsigned polyBits) {
  uint8_t coeffs[9];
  int32_t size = 0;
  for (int i = 0; i <= 8; ++i) coeffs[i] = (uint8_t)((polyBits >> i) & 1u);
  if (ruksGFGetSize_8u(8, &size) != StatusOk) return NULL;
  GFContext_8u* field = (GFContext_8u*)malloc((size_t)size);
  if (field == NULL) return NULL;
  int32_t status = ruksGFInit_8u(8, coeffs, field);
  if (status != StatusOk) {
    fprintf(stderr, "ruksGFInit_8u(0x%X) failed with status %d\n", polyBits, (int)status);
    free(field);
    return NULL;
  }
  return field;
}

static int showField(unsigned polyBits) {
  GFContext_8u* field = makeField(polyBits);
  if (field == NULL) return 1;
  uint8_t alpha = 0, product = 0, quotient = 0, logarithm = 0;
  ruksGFExpAlpha_8u(1, &alpha, field);
  printf("GF(2^8) on 0x%X: alpha = %u\n", polyBits, alpha);
  static const int32_t pairs[][2] = {{2, 0x80}, {0x53, 0xCA}, {0x57, 0x83}};
  for (size_t i = 0; i < sizeof pairs / sizeof pairs[0]; ++i) {
    int32_t a = pairs[i][0], b = pairs[i][1];
    ruksGFMul_8u(a, b, &product, field);
    ruksGFDiv_8u(a, b, &quotient, field);
    printf("  0x%02X * 0x%02X = 0x%02X   0x%02X / 0x%02X = 0x%02X\n", (unsigned)a, (unsigned)b, product,
           (unsigned)a, (unsigned)b, quotient);
  }
  static const int32_t elements[] = {1, 2, 0x1D, 0x80};
  for (size_t i = 0; i < sizeof elements / sizeof elements[0]; ++i) {
    ruksGFLogAlpha_8u(elements[i], &logarithm, field);
    printf("  log(0x%02X) = %u\n", (unsigned)elements[i], logarithm);
  }
  free(field);
  return 0;
}

int main(void) {
  const LibVersion* version = rukotGetLibVersion();
  printf("%s %s\n", version->libraryName, version->versionText);
  int failures = showField(0x11D) + showField(0x11B);
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
