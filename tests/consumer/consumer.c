/* Encodes a message with RS(255,223), damages the codeword and corrects it:
 * proof that the installed C header and library work together. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "rukot.h"

/* Follows the C calling sequence from end to end: ask for sizes, allocate, initialise the field,
   then the codecs built on it, ask for scratch sizes, encode, decode. The contexts and the scratch
   memory belong to the caller, who frees them after the last call. */
int main(void) {
  /* Coefficients run from the constant term up: x^8 + x^4 + x^3 + x^2 + 1, the bits of 0x11D. */
  const uint8_t generator[9] = {1, 0, 1, 1, 1, 0, 0, 0, 1};
  int32_t fieldSize = 0, encoderSize = 0, decoderSize = 0;
  ruksGFGetSize_8u(8, &fieldSize);
  ruksRSEncodeGetSize_8u(255, 223, &encoderSize);
  ruksRSDecodeGetSize_8u(255, 223, &decoderSize);
  GFContext_8u* field = malloc((size_t)fieldSize);
  RSEncodeContext_8u* encoder = malloc((size_t)encoderSize);
  RSDecodeContext_8u* decoder = malloc((size_t)decoderSize);
  /* The order matters: || stops at the first failure, so no context is initialised before the
     allocations are checked, and the codecs see a field that is ready. */
  if (!field || !encoder || !decoder || ruksGFInit_8u(8, generator, field) != StatusOk ||
      ruksRSEncodeInit_8u(255, 223, field, 2, encoder) != StatusOk ||
      ruksRSDecodeInit_8u(255, 223, field, 2, decoder) != StatusOk) {
    fprintf(stderr, "consumer_c: could not set up the codec\n");
    return EXIT_FAILURE;
  }
  int32_t encodeScratch = 0, decodeScratch = 0;
  ruksRSEncodeGetBufferSize_8u(encoder, &encodeScratch);
  ruksRSDecodeBMGetBufferSize_8u(decoder, &decodeScratch);
  /* One block of the larger size serves both calls, since they run one after the other. */
  uint8_t* scratch = malloc((size_t)(encodeScratch > decodeScratch ? encodeScratch : decodeScratch));
  if (!scratch) return EXIT_FAILURE;

  uint8_t message[223], sent[255], received[255];
  for (int i = 0; i < 223; ++i) message[i] = (uint8_t)(i * 7 + 1);
  int32_t status = ruksRSEncode_8u(message, sent, encoder, scratch);
  memcpy(received, sent, sizeof received);
  /* Sixteen errors are the most that 32 parity symbols can correct. They fall at 0, 15, up to 225,
     the last among the parity bytes, and XOR with a nonzero value changes each byte it meets. */
  for (int i = 0; i < 16; ++i) received[i * 15] ^= 0x5A;
  if (status == StatusOk) status = ruksRSDecodeBM_8u(NULL, 0, received, decoder, scratch);

  const int ok = status == StatusOk && memcmp(received, sent, sizeof sent) == 0;
  printf("consumer_c: %s, 16 errors %s\n", rukotGetLibVersion()->versionText,
         ok ? "corrected" : "NOT corrected");
  free(scratch);
  free(decoder);
  free(encoder);
  free(field);
  return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
