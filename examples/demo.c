/* A short tour of the library: two fields of 256 elements, a few products,
 * quotients and logarithms; then a Reed-Solomon round trip through both
 * decoders. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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

/* The (255, 223) code over GF(2^8) on 0x11D with first root 1 = alpha^0,
 * the project's default first root (libfec's fcr = 0, reedsolo's fcr=0):
 * 32 parity symbols, so 2 * errors + erasures <= 32 is always corrected. */
enum { CodeLength = 255, MessageLength = 223, FirstRoot = 1 };

typedef struct RSDemo {
  GFContext_8u* field;
  RSEncodeContext_8u* encoder;
  RSDecodeContext_8u* decoder;
  uint8_t* buffer; /* large enough for the encoder and both decoders */
  uint8_t message[MessageLength];
  uint8_t sent[CodeLength];
} RSDemo;

static void freeDemo(RSDemo* demo) {
  free(demo->field);
  free(demo->encoder);
  free(demo->decoder);
  free(demo->buffer);
}

/* Builds the contexts and one codeword; 0 on success. */
static int setUpDemo(RSDemo* demo) {
  int32_t encoderSize = 0, decoderSize = 0, encodeBuffer = 0, bmBuffer = 0, eeBuffer = 0;
  memset(demo, 0, sizeof *demo);
  demo->field = makeField(0x11D);
  if (demo->field == NULL) return 1;
  if (ruksRSEncodeGetSize_8u(CodeLength, MessageLength, &encoderSize) != StatusOk ||
      ruksRSDecodeGetSize_8u(CodeLength, MessageLength, &decoderSize) != StatusOk) {
    return 1;
  }
  demo->encoder = (RSEncodeContext_8u*)malloc((size_t)encoderSize);
  demo->decoder = (RSDecodeContext_8u*)malloc((size_t)decoderSize);
  if (demo->encoder == NULL || demo->decoder == NULL ||
      ruksRSEncodeInit_8u(CodeLength, MessageLength, demo->field, FirstRoot, demo->encoder) != StatusOk ||
      ruksRSDecodeInit_8u(CodeLength, MessageLength, demo->field, FirstRoot, demo->decoder) != StatusOk ||
      ruksRSEncodeGetBufferSize_8u(demo->encoder, &encodeBuffer) != StatusOk ||
      ruksRSDecodeBMGetBufferSize_8u(demo->decoder, &bmBuffer) != StatusOk ||
      ruksRSDecodeEEGetBufferSize_8u(demo->decoder, &eeBuffer) != StatusOk) {
    return 1;
  }
  int32_t largest = encodeBuffer > bmBuffer ? encodeBuffer : bmBuffer;
  largest = largest > eeBuffer ? largest : eeBuffer;
  demo->buffer = (uint8_t*)malloc((size_t)largest);
  if (demo->buffer == NULL) return 1;

  static const char text[] = "The quick brown fox jumps over the lazy dog. ";
  for (int i = 0; i < MessageLength; ++i) demo->message[i] = (uint8_t)text[i % (int)(sizeof text - 1)];
  if (ruksRSEncode_8u(demo->message, demo->sent, demo->encoder, demo->buffer) != StatusOk) return 1;
  printf("RS(%d, %d) over GF(2^8) on 0x11D, first root %d (alpha^0): \"%.20s...\" + %d parity bytes\n",
         CodeLength, MessageLength, FirstRoot, (const char*)demo->sent, CodeLength - MessageLength);
  return 0;
}

/* Damages the sent codeword: errors at the first positions of a fixed walk
 * through the word, then erasures (symbols set to 0 and listed). */
static void damageWord(const RSDemo* demo, int errors, int erasures, uint8_t* received,
                       int32_t* erasureList) {
  memcpy(received, demo->sent, CodeLength);
  for (int i = 0; i < errors + erasures; ++i) {
    int32_t position = (int32_t)((i * 37 + 11) % CodeLength); /* 37 is prime to 255: all distinct */
    if (i < errors) {
      received[position] ^= (uint8_t)(1 + (i * 53) % 255);
    } else {
      received[position] = 0;
      erasureList[i - errors] = position;
    }
  }
}

/* Runs one decoder on a copy of the received word; 0 when the outcome is
 * the expected one: the message back, or a refusal with the word as passed. */
static int tryDecoder(const RSDemo* demo, int useEuclid, const uint8_t* received, const int32_t* erasureList,
                      int erasures, int expectCorrected) {
  uint8_t word[CodeLength];
  memcpy(word, received, CodeLength);
  const int32_t* list = erasures > 0 ? erasureList : NULL;
  int32_t status = useEuclid ? ruksRSDecodeEE_8u(list, erasures, word, demo->decoder, demo->buffer)
                             : ruksRSDecodeBM_8u(list, erasures, word, demo->decoder, demo->buffer);
  const char* name = useEuclid ? "Euclid          " : "Berlekamp-Massey";
  if (status == StatusOk && memcmp(word, demo->sent, CodeLength) == 0) {
    printf("    %s: corrected, message back: \"%.20s...\"\n", name, (const char*)word);
    return expectCorrected ? 0 : 1;
  }
  if (status == StatusDecodeFailure && memcmp(word, received, CodeLength) == 0) {
    printf("    %s: refused (status %d), word left as received\n", name, (int)status);
    return expectCorrected ? 1 : 0;
  }
  printf("    %s: unexpected status %d\n", name, (int)status);
  return 1;
}

static int showDamage(const RSDemo* demo, int errors, int erasures, int expectCorrected) {
  uint8_t received[CodeLength];
  int32_t erasureList[CodeLength - MessageLength];
  damageWord(demo, errors, erasures, received, erasureList);
  printf("  %d errors, %d erasures:\n", errors, erasures);
  return tryDecoder(demo, 0, received, erasureList, erasures, expectCorrected) +
         tryDecoder(demo, 1, received, erasureList, erasures, expectCorrected);
}

static int showReedSolomon(void) {
  RSDemo demo;
  int failures = setUpDemo(&demo);
  if (failures == 0) {
    failures = showDamage(&demo, 16, 0, 1) + showDamage(&demo, 10, 12, 1) + showDamage(&demo, 17, 0, 0);
  } else {
    fprintf(stderr, "setting up the Reed-Solomon code failed\n");
  }
  freeDemo(&demo);
  return failures;
}

int main(void) {
  const LibVersion* version = rukotGetLibVersion();
  printf("%s %s\n", version->libraryName, version->versionText);
  int failures = showField(0x11D) + showField(0x11B) + showReedSolomon();
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
