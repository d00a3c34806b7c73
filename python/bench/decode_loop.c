/* The C side of the Python benchmark: encodes the messages of the codewords
 * of a file and decodes its words one after the other on one thread, with
 * this library and, when built with it, with the classic C library, and
 * prints each one's words per second. The file holds the received words of
 * an RS(255, 223) code over GF(2^8) on 0x11D with first root 1, and after
 * them the codewords they must decode to. Each line of output names a case
 * (encode, clean: decoding the codewords themselves, rukot: decoding the
 * received words) and gives its words per second by the wall clock and by
 * the processor time. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "rukot.h"
#ifdef RUKOT_PEER_FEC
#include <fec.h>
#endif

enum { N = 255, K = 223 };

static double seconds(clockid_t clock) {
  struct timespec now;
  clock_gettime(clock, &now);
  return (double)now.tv_sec + 1e-9 * (double)now.tv_nsec;
}

/* The best wall-clock and the best processor time of the runs so far: on a
 * shared machine the processor time is what a busy moment does not inflate. */
typedef struct Times {
  double wall;
  double cpu;
} Times;

static const Times kFailed = {-1, -1};

static Times start(void) {
  Times now = {seconds(CLOCK_MONOTONIC), seconds(CLOCK_PROCESS_CPUTIME_ID)};
  return now;
}

static void keepBest(Times began, Times* best) {
  const double wall = seconds(CLOCK_MONOTONIC) - began.wall;
  const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - began.cpu;
  if (wall < best->wall) best->wall = wall;
  if (cpu < best->cpu) best->cpu = cpu;
}

static int fail(const char* what) {
  fprintf(stderr, "decode_loop: %s\n", what);
  return EXIT_FAILURE;
}

/* GF(2^8) on 0x11D, x^8 + x^4 + x^3 + x^2 + 1; null when it cannot be made. */
static GFContext_8u* makeField(void) {
  static const uint8_t coeffs[9] = {1, 0, 1, 1, 1, 0, 0, 0, 1};
  int32_t size = 0;
  if (ruksGFGetSize_8u(8, &size) != StatusOk) return NULL;
  GFContext_8u* field = malloc((size_t)size);
  if (field != NULL && ruksGFInit_8u(8, coeffs, field) != StatusOk) {
    free(field);
    return NULL;
  }
  return field;
}

/* Encodes the message of every codeword; returns the best times of three
 * runs, or negative ones when a codeword does not come out as expected. */
static Times timeEncode(const uint8_t* expected, uint8_t* work, long words) {
  int32_t size = 0;
  GFContext_8u* field = makeField();
  ruksRSEncodeGetSize_8u(N, K, &size);
  RSEncodeContext_8u* encoder = malloc((size_t)size);
  if (field == NULL || encoder == NULL || ruksRSEncodeInit_8u(N, K, field, 1, encoder) != StatusOk ||
      ruksRSEncodeGetBufferSize_8u(encoder, &size) != StatusOk) {
    return kFailed;
  }
  uint8_t* buffer = malloc((size_t)size);
  Times best = {1e30, 1e30};
  for (int run = 0; run < 3; ++run) {
    memset(work, 0, (size_t)words * N);
    const Times began = start();
    for (long i = 0; i < words; ++i) {
      if (ruksRSEncode_8u(expected + i * N, work + i * N, encoder, buffer) != StatusOk) return kFailed;
    }
    keepBest(began, &best);
    if (memcmp(work, expected, (size_t)words * N) != 0) return kFailed;
  }
  free(buffer);
  free(encoder);
  free(field);
  return best;
}

/* Decodes every word from a fresh copy; returns the best times of three
 * runs, or negative ones when a word does not come out as expected. */
static Times timeRukot(const uint8_t* received, const uint8_t* expected, uint8_t* work, long words) {
  int32_t size = 0;
  GFContext_8u* field = makeField();
  ruksRSDecodeGetSize_8u(N, K, &size);
  RSDecodeContext_8u* decoder = malloc((size_t)size);
  if (field == NULL || decoder == NULL || ruksRSDecodeInit_8u(N, K, field, 1, decoder) != StatusOk ||
      ruksRSDecodeBMGetBufferSize_8u(decoder, &size) != StatusOk) {
    return kFailed;
  }
  uint8_t* buffer = malloc((size_t)size);
  Times best = {1e30, 1e30};
  for (int run = 0; run < 3; ++run) {
    memcpy(work, received, (size_t)words * N);
    const Times began = start();
    for (long i = 0; i < words; ++i) {
      if (ruksRSDecodeBM_8u(NULL, 0, work + i * N, decoder, buffer) != StatusOk) return kFailed;
    }
    keepBest(began, &best);
    if (memcmp(work, expected, (size_t)words * N) != 0) return kFailed;
  }
  free(buffer);
  free(decoder);
  free(field);
  return best;
}

#ifdef RUKOT_PEER_FEC
static Times timeFec(const uint8_t* received, const uint8_t* expected, uint8_t* work, long words) {
  void* rs = init_rs_char(8, 0x11D, 0, 1, N - K, 0);
  if (rs == NULL) return kFailed;
  Times best = {1e30, 1e30};
  for (int run = 0; run < 3; ++run) {
    memcpy(work, received, (size_t)words * N);
    const Times began = start();
    for (long i = 0; i < words; ++i) {
      if (decode_rs_char(rs, work + i * N, NULL, 0) < 0) return kFailed;
    }
    keepBest(began, &best);
    if (memcmp(work, expected, (size_t)words * N) != 0) return kFailed;
  }
  free_rs_char(rs);
  return best;
}
#endif

int main(int argc, char** argv) {
  if (argc != 2) return fail("usage: decode_loop WORDS_FILE");
  FILE* file = fopen(argv[1], "rb");
  if (file == NULL) return fail("cannot open the words file");
  fseek(file, 0, SEEK_END);
  const long bytes = ftell(file);
  fseek(file, 0, SEEK_SET);
  if (bytes <= 0 || bytes % (2 * N) != 0) return fail("the file does not hold pairs of 255-byte words");
  const long words = bytes / (2 * N);
  uint8_t* data = malloc((size_t)bytes);
  uint8_t* work = malloc((size_t)words * N);
  if (data == NULL || work == NULL || fread(data, 1, (size_t)bytes, file) != (size_t)bytes) {
    return fail("cannot read the words file");
  }
  fclose(file);
  const Times encoded = timeEncode(data + words * N, work, words);
  if (encoded.wall < 0) return fail("rukot encoded a message wrongly");
  printf("encode %.0f %.0f\n", (double)words / encoded.wall, (double)words / encoded.cpu);
  const Times clean = timeRukot(data + words * N, data + words * N, work, words);
  if (clean.wall < 0) return fail("rukot changed a codeword");
  printf("clean %.0f %.0f\n", (double)words / clean.wall, (double)words / clean.cpu);
  const Times ours = timeRukot(data, data + words * N, work, words);
  if (ours.wall < 0) return fail("rukot decoded a word wrongly");
  printf("rukot %.0f %.0f\n", (double)words / ours.wall, (double)words / ours.cpu);
#ifdef RUKOT_PEER_FEC
  const Times peer = timeFec(data, data + words * N, work, words);
  if (peer.wall < 0) return fail("libfec decoded a word wrongly");
  printf("libfec %.0f %.0f\n", (double)words / peer.wall, (double)words / peer.cpu);
#endif
  free(work);
  free(data);
  return EXIT_SUCCESS;
}
