// The Reed-Solomon codec end to end: a field (from the table of irreducible
// polynomials or from raw coefficient bytes, accepted or not), n, k and the
// first root as the input gives them, then rounds of encode, damage and
// decode with both decoders, in every memory layout the interface allows,
// with erasure lists of any count and positions, repeated or null.
//
// Oracles: every status as the checks in order owe it; a failed entry check
// writes nothing; an encoded word is systematic and a codeword; after
// StatusOk a decoded word is a codeword no farther from the received word
// than the code corrects; after StatusDecodeFailure it is the received word;
// a word damaged within 2 * errors + erasures <= n - k comes back exact. The
// contexts and the field are never written. Syndromes come from bit-serial
// reference arithmetic, not from the library's tables. Last, one byte or
// field of a record is overwritten and every codec call must still give a
// status, write nothing outside its outputs and stay inside every block.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "fuzz_support.hpp"
#include "rs/dispatch.hpp"
#include "support/core_double.hpp"
#include "support/kernels.hpp"

namespace {

using fuzz::Bytes;
using fuzz::Input;
using fuzz::RefField;

constexpr uint8_t kCanary = 0xA5;
// Larger than any record the init calls may write, for shapes that the size
// queries refuse.
constexpr std::size_t kLargestCodecRecord = 512;

struct Code {
  RefField ref;
  const GFContext_8u* field;
  int32_t n;
  int32_t k;
  uint8_t root;
  const RSEncodeContext_8u* encoder;
  const RSDecodeContext_8u* decoder;
};

int32_t parityCountOf(const Code& c) { return c.n - c.k; }

// The word's polynomial (byte j the coefficient of x^(n-1-j)) vanishes at
// root * alpha^i for i = 0 .. n - k - 1.
FUZZ_REFERENCE bool isCodeword(const Code& c, const uint8_t* word) {
  const uint8_t alpha = fuzz::alphaElementOf(c.ref);
  uint8_t x = c.root;
  for (int32_t i = 0; i < parityCountOf(c); ++i) {
    uint8_t v = 0;
    for (int32_t j = 0; j < c.n; ++j) v = static_cast<uint8_t>(fuzz::refMul(c.ref, v, x) ^ word[j]);
    if (v != 0) return false;
    x = fuzz::refMul(c.ref, x, alpha);
  }
  return true;
}

bool isCodeShape(int32_t n, int32_t k) { return n >= 2 && n <= 255 && k >= 1 && k < n; }

// ------------------------------------------------------------ building the code

// Initialises the field from raw coefficient bytes when the input says so:
// refused ones must be refused with the right status and leave the block.
bool buildField(Input& in, fuzz::BuiltField& built) {
  const uint8_t mode = fuzz::takeByte(in);
  const int32_t m = 1 + mode % 8;
  if ((mode & 0x80u) == 0) {
    built = fuzz::buildPickedField(m, fuzz::takeByte(in));
    return true;
  }
  Bytes c(static_cast<std::size_t>(m) + 1);
  for (uint8_t& byte : c) byte = (mode & 0x40u) != 0 ? fuzz::takeByte(in) : fuzz::takeByte(in) & 1u;
  c[static_cast<std::size_t>(m)] |= (mode & 0x20u) != 0 ? 0 : 1;
  built.block.assign(static_cast<std::size_t>(2 * (1 << m) + 28), kCanary);
  const int32_t expected = fuzz::expectedFieldInitStatus(m, c.data());
  const int32_t status = ruksGFInit_8u(m, c.data(), reinterpret_cast<GFContext_8u*>(built.block.data()));
  FUZZ_REQUIRE(status == expected);
  if (status != StatusOk) {
    FUZZ_REQUIRE(std::all_of(built.block.begin(), built.block.end(), [](uint8_t b) { return b == kCanary; }));
    return false;
  }
  const uint32_t bits = fuzz::bitsOfCoeffs(c.data(), m);
  built.ref = fuzz::makeRefField(m, bits);
  return true;
}

int32_t expectedInitStatus(int32_t n, int32_t k, int32_t root, uint32_t order) {
  if (!isCodeShape(n, k) || static_cast<uint32_t>(n) >= order) return StatusOutOfRange;
  const uint32_t r = static_cast<uint32_t>(root) & 0xFFu;
  if (r == 0 || r >= order) return StatusBadArgument;
  return StatusOk;
}

// Sizes a record, then initialises a block of exactly that size (or a large
// canary block when the size query refuses); a refusal writes nothing.
template <typename Record>
bool buildRecord(Bytes& block, int32_t n, int32_t k, int32_t root, const GFContext_8u* field, uint32_t order,
                 int32_t (*getSize)(int32_t, int32_t, int32_t*),
                 int32_t (*init)(int32_t, int32_t, const GFContext_8u*, int32_t, Record*)) {
  int32_t size = -1;
  const int32_t sizeStatus = getSize(n, k, &size);
  FUZZ_REQUIRE(sizeStatus == (isCodeShape(n, k) ? StatusOk : StatusOutOfRange));
  block.assign(sizeStatus == StatusOk ? static_cast<std::size_t>(size) : kLargestCodecRecord, kCanary);
  const int32_t status = init(n, k, field, root, reinterpret_cast<Record*>(block.data()));
  FUZZ_REQUIRE(status == expectedInitStatus(n, k, root, order));
  if (status != StatusOk) {
    FUZZ_REQUIRE(std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == kCanary; }));
  }
  return status == StatusOk;
}

// The scratch sizes the buffer queries report. The small-stack build keeps
// the decoders' larger working arrays in the scratch buffer, which it then
// asks to be larger.
#ifdef RUKOT_SMALL_STACK
constexpr bool kSmallStack = true;
#else
constexpr bool kSmallStack = false;
#endif

int32_t encodeScratch(const Code& c) { return 2 * c.n - c.k; }
int32_t decodeBMScratch(const Code& c) {
  return 4 * c.n - 3 * c.k + 3 + (kSmallStack ? 2 * (c.n - c.k) + 1 : 0);
}
int32_t decodeEEScratch(const Code& c) {
  return 6 * c.n - 5 * c.k + 5 + (kSmallStack ? 5 * (c.n - c.k) + 4 : 0);
}

void checkBufferSizes(const Code& c) {
  int32_t size = -1;
  FUZZ_REQUIRE(ruksRSEncodeGetBufferSize_8u(c.encoder, &size) == StatusOk && size == encodeScratch(c));
  FUZZ_REQUIRE(ruksRSDecodeBMGetBufferSize_8u(c.decoder, &size) == StatusOk && size == decodeBMScratch(c));
  FUZZ_REQUIRE(ruksRSDecodeEEGetBufferSize_8u(c.decoder, &size) == StatusOk && size == decodeEEScratch(c));
}

// ------------------------------------------------------------ encoding

enum EncodeLayout {
  kSeparate,
  kCodewordOnMessage,
  kMessageInBuffer,
  kCodewordInBuffer,
  kAllInOne,
  kLayoutCount
};

// Encodes in the given layout; returns the status and, on success, the
// codeword read from wherever it was written.
int32_t encode(const Code& c, const Bytes& message, EncodeLayout layout, Bytes& codeword) {
  const std::size_t n = static_cast<std::size_t>(c.n);
  const std::size_t k = static_cast<std::size_t>(c.k);
  Bytes buffer(static_cast<std::size_t>(encodeScratch(c)), kCanary);
  Bytes word(n, kCanary);
  Bytes messageArray = message;
  const uint8_t* messageArgument = messageArray.data();
  uint8_t* codewordArgument = word.data();
  switch (layout) {
    case kCodewordOnMessage:
      std::copy(message.begin(), message.end(), word.begin());
      messageArgument = word.data();
      break;
    case kMessageInBuffer:
      std::copy(message.begin(), message.end(), buffer.begin());
      messageArgument = buffer.data();
      break;
    case kCodewordInBuffer:
      codewordArgument = buffer.data();
      break;
    case kAllInOne:
      std::copy(message.begin(), message.end(), buffer.begin());
      messageArgument = codewordArgument = buffer.data();
      break;
    default:
      break;
  }
  const Bytes bufferBefore = buffer;
  const Bytes wordBefore = word;
  const int32_t status = ruksRSEncode_8u(messageArgument, codewordArgument, c.encoder, buffer.data());
  if (status != StatusOk) {
    FUZZ_REQUIRE(buffer == bufferBefore && word == wordBefore && messageArray == message);
    return status;
  }
  const uint8_t* written = codewordArgument;
  codeword.assign(written, written + n);
  FUZZ_REQUIRE(
      std::equal(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(k), codeword.begin()));
  FUZZ_REQUIRE(isCodeword(c, codeword.data()));
  return status;
}

// ------------------------------------------------------------ decoding

struct ErasureList {
  bool null;
  std::vector<int32_t> positions;
  int32_t count;
};

ErasureList takeErasures(Input& in, const Code& c) {
  const uint8_t mode = fuzz::takeByte(in);
  ErasureList list{false, {}, 0};
  const int32_t length = fuzz::takeByte(in) % (parityCountOf(c) + 2);
  for (int32_t i = 0; i < length; ++i) {
    list.positions.push_back((mode & 0x04u) != 0 && (i == 0 || (mode & 0x08u) != 0)
                                 ? fuzz::takeInt32(in)
                                 : fuzz::takeByte(in) % c.n);
  }
  list.count = length;
  switch (mode & 3u) {
    case 0:
      // A null list means none, whatever the count says.
      list.null = true;
      list.count = fuzz::takeSmallOrWide(in);
      break;
    case 1:
      // A count beyond the list itself is only safe where it is refused:
      // negative, or above n - k.
      if ((mode & 0x10u) != 0)
        list.count =
            (mode & 0x20u) != 0 ? -1 - fuzz::takeByte(in) : parityCountOf(c) + 1 + fuzz::takeByte(in);
      break;
    default:
      break;
  }
  return list;
}

const int32_t* listArgument(const ErasureList& list) {
  if (list.null) return nullptr;
  // An empty list still needs an address that is not null.
  static const int32_t kNoPosition = -1;
  return list.positions.empty() ? &kNoPosition : list.positions.data();
}

// The entry checks' verdict on the list and the word, in order.
int32_t expectedEntryStatus(const Code& c, const ErasureList& list, const Bytes& received) {
  const bool inUse = !list.null && list.count != 0;
  if (inUse) {
    if (list.count < 0 || list.count > parityCountOf(c)) return StatusBadArgument;
    for (int32_t i = 0; i < list.count; ++i) {
      const int32_t p = list.positions[static_cast<std::size_t>(i)];
      if (p < 0 || p >= c.n) return StatusBadArgument;
    }
  }
  const uint32_t order = fuzz::orderOf(c.ref);
  if (std::any_of(received.begin(), received.end(), [order](uint8_t s) { return s >= order; })) {
    return StatusOutOfRange;
  }
  return StatusOk;
}

enum Decoder { kBerlekampMassey, kEuclid };

int32_t decode(Decoder which, const int32_t* erasures, int32_t count, uint8_t* codeword, const Code& c,
               uint8_t* buffer) {
  return which == kBerlekampMassey ? ruksRSDecodeBM_8u(erasures, count, codeword, c.decoder, buffer)
                                   : ruksRSDecodeEE_8u(erasures, count, codeword, c.decoder, buffer);
}

// The exported call on each kernel, the plain routines among them, must
// give the same verdict and the same word, in the same memory layout.
void checkKernelsAgree(const Code& c, Decoder which, bool shared, const ErasureList& list,
                       const Bytes& received, int32_t status, const Bytes& result) {
  const int32_t size = which == kBerlekampMassey ? decodeBMScratch(c) : decodeEEScratch(c);
  for (RsKernel kernel : kernels::available()) {
    const kernels::Forced forced(kernel);
    Bytes word = received;
    Bytes buffer(static_cast<std::size_t>(size));
    uint8_t* codeword = word.data();
    if (shared) {
      std::copy(received.begin(), received.end(), buffer.begin());
      codeword = buffer.data();
    }
    FUZZ_REQUIRE(decode(which, listArgument(list), list.count, codeword, c, buffer.data()) == status);
    FUZZ_REQUIRE(Bytes(codeword, codeword + c.n) == result);
  }
}

void checkDecode(const Code& c, Decoder which, bool shared, const ErasureList& list, const Bytes& sent,
                 const Bytes& received) {
  const std::size_t n = static_cast<std::size_t>(c.n);
  const int32_t size = which == kBerlekampMassey ? decodeBMScratch(c) : decodeEEScratch(c);
  Bytes buffer(static_cast<std::size_t>(size), kCanary);
  Bytes word = received;
  uint8_t* codeword = word.data();
  if (shared) {
    std::copy(received.begin(), received.end(), buffer.begin());
    codeword = buffer.data();
  }
  const Bytes bufferBefore = buffer;
  const int32_t expected = expectedEntryStatus(c, list, received);
  const int32_t status = decode(which, listArgument(list), list.count, codeword, c, buffer.data());
  const Bytes result(codeword, codeword + n);
  if (expected != StatusOk) {
    FUZZ_REQUIRE(status == expected);
    FUZZ_REQUIRE(buffer == bufferBefore && word == received);
    return;
  }
  FUZZ_REQUIRE(status == StatusOk || status == StatusDecodeFailure);
  checkKernelsAgree(c, which, shared, list, received, status, result);

  const bool inUse = !list.null && list.count != 0;
  const std::set<int32_t> erased =
      inUse ? std::set<int32_t>(list.positions.begin(), list.positions.begin() + list.count)
            : std::set<int32_t>{};
  const bool repeated = inUse && static_cast<int32_t>(erased.size()) != list.count;
  const int32_t rho = static_cast<int32_t>(erased.size());
  if (status == StatusDecodeFailure) {
    FUZZ_REQUIRE(result == received);
  } else {
    FUZZ_REQUIRE(isCodeword(c, result.data()));
    int32_t changed = 0;
    for (int32_t j = 0; j < c.n; ++j) {
      if (result[static_cast<std::size_t>(j)] != received[static_cast<std::size_t>(j)] &&
          erased.count(j) == 0) {
        ++changed;
      }
    }
    FUZZ_REQUIRE(2 * changed + rho <= parityCountOf(c));
  }
  int32_t errors = 0;
  for (int32_t j = 0; j < c.n; ++j) {
    if (sent[static_cast<std::size_t>(j)] != received[static_cast<std::size_t>(j)] && erased.count(j) == 0) {
      ++errors;
    }
  }
  if (!repeated && 2 * errors + rho <= parityCountOf(c)) {
    FUZZ_REQUIRE(status == StatusOk);
    FUZZ_REQUIRE(result == sent);
  }
}

// One round: a message, its encoding in a chosen layout (compared with the
// separate arrays), damage, and both decoders on the damaged word.
void runRound(Input& in, const Code& c) {
  const uint8_t mode = fuzz::takeByte(in);
  const uint32_t order = fuzz::orderOf(c.ref);
  Bytes message(static_cast<std::size_t>(c.k));
  uint32_t state = fuzz::takeByte(in);
  for (uint8_t& symbol : message) {
    state = state * 1103515245u + 12345u;
    const uint8_t raw = (mode & 0x01u) != 0 ? fuzz::takeByte(in) : static_cast<uint8_t>(state >> 16);
    symbol = (mode & 0x02u) != 0 ? raw : static_cast<uint8_t>(raw % order);
  }
  const bool messageOfField =
      std::all_of(message.begin(), message.end(), [order](uint8_t s) { return s < order; });
  Bytes sent;
  const int32_t status = encode(c, message, kSeparate, sent);
  FUZZ_REQUIRE(status == (messageOfField ? StatusOk : StatusOutOfRange));
  const auto layout = static_cast<EncodeLayout>(fuzz::takeByte(in) % kLayoutCount);
  Bytes again;
  FUZZ_REQUIRE(encode(c, message, layout, again) == status);
  if (status != StatusOk) return;
  FUZZ_REQUIRE(again == sent);
  // The exported call on every kernel, in this layout, must agree.
  for (RsKernel kernel : kernels::available()) {
    const kernels::Forced forced(kernel);
    Bytes word;
    FUZZ_REQUIRE(encode(c, message, layout, word) == StatusOk && word == sent);
  }

  Bytes received = sent;
  const int32_t errorCount = fuzz::takeByte(in) % (parityCountOf(c) + 3);
  for (int32_t i = 0; i < errorCount; ++i) {
    const std::size_t j = fuzz::takeByte(in) % static_cast<std::size_t>(c.n);
    received[j] = static_cast<uint8_t>(received[j] ^ (fuzz::takeByte(in) % order));
  }
  const ErasureList list = takeErasures(in, c);
  // Erased symbols may hold anything from the field.
  if ((mode & 0x04u) != 0 && !list.null) {
    for (int32_t p : list.positions) {
      if (p >= 0 && p < c.n)
        received[static_cast<std::size_t>(p)] = static_cast<uint8_t>(fuzz::takeByte(in) % order);
    }
  }
  // A received byte that is no element of a field below GF(2^8).
  if ((mode & 0x08u) != 0 && order < 256) {
    received[fuzz::takeByte(in) % static_cast<std::size_t>(c.n)] =
        static_cast<uint8_t>(order | fuzz::takeByte(in));
  }
  const uint8_t layouts = fuzz::takeByte(in);
  checkDecode(c, kBerlekampMassey, (layouts & 1u) != 0, list, sent, received);
  checkDecode(c, kEuclid, (layouts & 2u) != 0, list, sent, received);
}

// ------------------------------------------------------------ damaged records

bool isDocumentedStatus(int32_t status) {
  switch (status) {
    case StatusOk:
    case StatusBadArgument:
    case StatusDecodeFailure:
    case StatusOutOfRange:
    case StatusContextMismatch:
      return true;
    default:
      return false;
  }
}

// Every codec call on every kernel after one byte or 32-bit field of the
// field, the encoder or the decoder was overwritten, header or not, all but
// the codecs' field references. The
// scratch has the size its query reports for the record as it stands, the
// arrays room for any n. A call may give any status the codec calls
// document, must write nothing but its codeword and buffer, and nothing at
// all when it refuses the record; reads past any block are the sanitizer's.
void checkDamagedRecord(Input& in, Bytes& fieldBlock, Bytes& encoderBlock, Bytes& decoderBlock,
                        const Code& c) {
  const uint8_t choice = fuzz::takeByte(in);
  Bytes& target = choice % 3 == 0 ? fieldBlock : choice % 3 == 1 ? encoderBlock : decoderBlock;
  std::size_t offset = fuzz::takeByte(in) % target.size();
  const bool wide = (choice & 0x80u) != 0 && offset + 4 <= target.size();
  // A codec's field reference at 12 .. 19 is trusted: it must name a live
  // field, which no check can tell.
  if (&target != &fieldBlock && offset + (wide ? 4 : 1) > 12 && offset < 20) offset = wide ? 8 : 20;
  if (wide) {
    const int32_t value = fuzz::takeSmallOrWide(in);
    std::memcpy(target.data() + offset, &value, sizeof value);
  } else {
    target[offset] = fuzz::takeByte(in);
  }
  Bytes symbols(255);
  for (uint8_t& s : symbols) s = static_cast<uint8_t>(fuzz::takeByte(in) % fuzz::orderOf(c.ref));
  const Bytes fieldNow = fieldBlock;
  const Bytes encoderNow = encoderBlock;
  const Bytes decoderNow = decoderBlock;
  auto scratch = [](auto query, const auto* record, int32_t fallback) {
    int32_t size = fallback;
    if (query(record, &size) != StatusOk) size = fallback;
    return Bytes(static_cast<std::size_t>(std::max(size, fallback)), kCanary);
  };
  for (RsKernel kernel : kernels::available()) {
    const kernels::Forced forced(kernel);
    for (int32_t call = 0; call < 3; ++call) {
      Bytes word = symbols;
      Bytes buffer = call == 0   ? scratch(ruksRSEncodeGetBufferSize_8u, c.encoder, encodeScratch(c))
                     : call == 1 ? scratch(ruksRSDecodeBMGetBufferSize_8u, c.decoder, decodeBMScratch(c))
                                 : scratch(ruksRSDecodeEEGetBufferSize_8u, c.decoder, decodeEEScratch(c));
      const Bytes bufferBefore = buffer;
      const int32_t status =
          call == 0   ? ruksRSEncode_8u(symbols.data(), word.data(), c.encoder, buffer.data())
          : call == 1 ? ruksRSDecodeBM_8u(nullptr, 0, word.data(), c.decoder, buffer.data())
                      : ruksRSDecodeEE_8u(nullptr, 0, word.data(), c.decoder, buffer.data());
      FUZZ_REQUIRE(isDocumentedStatus(status));
      FUZZ_REQUIRE(fieldBlock == fieldNow && encoderBlock == encoderNow && decoderBlock == decoderNow);
      if (status == StatusContextMismatch) FUZZ_REQUIRE(word == symbols && buffer == bufferBefore);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Input in{data, size, 0};
  core_double::reset();
  fuzz::BuiltField built;
  if (!buildField(in, built)) return 0;
  const GFContext_8u* field = fuzz::asField(built.block);
  const uint32_t order = fuzz::orderOf(built.ref);

  const int32_t n = fuzz::takeSmallOrWide(in);
  const int32_t k = fuzz::takeSmallOrWide(in);
  const int32_t root = fuzz::takeSmallOrWide(in);
  Bytes encoderBlock;
  Bytes decoderBlock;
  const bool encoderBuilt = buildRecord<RSEncodeContext_8u>(encoderBlock, n, k, root, field, order,
                                                            ruksRSEncodeGetSize_8u, ruksRSEncodeInit_8u);
  const bool decoderBuilt = buildRecord<RSDecodeContext_8u>(decoderBlock, n, k, root, field, order,
                                                            ruksRSDecodeGetSize_8u, ruksRSDecodeInit_8u);
  FUZZ_REQUIRE(encoderBuilt == decoderBuilt);
  if (!encoderBuilt) return 0;

  const Code c{built.ref,
               field,
               n,
               k,
               static_cast<uint8_t>(root & 0xFF),
               reinterpret_cast<const RSEncodeContext_8u*>(encoderBlock.data()),
               reinterpret_cast<const RSDecodeContext_8u*>(decoderBlock.data())};
  checkBufferSizes(c);
  const Bytes fieldBefore = built.block;
  const Bytes encoderBefore = encoderBlock;
  const Bytes decoderBefore = decoderBlock;
  for (int32_t round = 0; round < 4 && !fuzz::exhausted(in); ++round) runRound(in, c);
  FUZZ_REQUIRE(built.block == fieldBefore && encoderBlock == encoderBefore && decoderBlock == decoderBefore);
  if (!fuzz::exhausted(in)) checkDamagedRecord(in, built.block, encoderBlock, decoderBlock, c);
  return 0;
}
