/*
 * rukot.hpp: the C++ interface to rukot.h, header-only.
 *
 * Owning objects
 * --------------
 * Field, Polynomial, Encoder and Decoder each ask the library for their
 * record's size, allocate the block with std::malloc and have the library
 * initialise the record in it. The object owns the block through a pointer:
 * moving the object hands over the pointer while the record stays where it
 * was initialised, so everything that refers to it stays valid. The objects
 * cannot be copied. A default-constructed or moved-from object holds no
 * record, and calls on it report Status::nullPointer.
 *
 * A Polynomial, an Encoder and a Decoder refer to the record of the Field
 * they were made from: keep that Field alive (moving it is fine) while they
 * are used.
 *
 * Errors
 * ------
 * Nothing here throws. A call reports failure as a Status (the C status
 * codes, with describe() for a message), or as a Result<T> carrying both the
 * status and, on success, the value. Statuses come from the C library with
 * its check order; on top of it these wrappers check the lengths of the
 * spans they are given, which the C calls cannot see: a span of the wrong
 * length gives Status::badArgument and nothing is written. Those checks come
 * after the "no record" check and before any C call.
 *
 * Threads
 * -------
 * A Field, and an Encoder or Decoder used through the const members that
 * take a scratch span, may be shared by any number of threads. Each codec
 * object also carries its own scratch buffer for the shorter calls encode()
 * and decode() without a scratch argument; those are not const, and one
 * object serves one thread at a time through them. To share one codec among
 * threads, give each thread its own scratchSize() bytes.
 *
 * Cost
 * ----
 * The wrappers are inline calls of the C functions with the span checks in
 * front. The one addition is decode's report of corrected positions, found
 * by comparing the word before and after the C decoder ran: a copy and a
 * comparison of n bytes.
 */
#ifndef RUKOT_HPP
#define RUKOT_HPP

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "rukot.h"

namespace rukot {

// The library's status codes. Ignoring one is a warning.
enum class [[nodiscard]] Status : int32_t{ok = StatusOk,
                                          noMemory = StatusNoMemory,
                                          badArgument = StatusBadArgument,
                                          decodeFailure = StatusDecodeFailure,
                                          outOfRange = StatusOutOfRange,
                                          nullPointer = StatusNullPointer,
                                          divisionByZero = StatusDivisionByZero,
                                          noRoom = StatusNoRoom,
                                          contextMismatch = StatusContextMismatch,
                                          negativeShift = StatusNegativeShift};

inline constexpr const char* describe(Status status) noexcept {
  switch (status) {
    case Status::ok:
      return "success";
    case Status::noMemory:
      return "out of memory";
    case Status::badArgument:
      return "bad argument";
    case Status::decodeFailure:
      return "the word could not be corrected";
    case Status::outOfRange:
      return "value out of range";
    case Status::nullPointer:
      return "null pointer or empty object";
    case Status::divisionByZero:
      return "division by zero";
    case Status::noRoom:
      return "result polynomial too small";
    case Status::contextMismatch:
      return "record of the wrong kind";
    case Status::negativeShift:
      return "negative shift";
  }
  return "unknown status";
}

// A status and, when it is Status::ok, a value; otherwise value is T's
// default.
template <typename T>
struct [[nodiscard]] Result {
  T value{};
  Status status = Status::ok;

  constexpr bool ok() const noexcept { return status == Status::ok; }
  constexpr explicit operator bool() const noexcept { return ok(); }
};

// A field element: a byte below the field's order.
using Element = uint8_t;

inline const LibVersion& version() noexcept { return *rukotGetLibVersion(); }

namespace detail {

struct FreeBlock {
  void operator()(void* block) const noexcept { std::free(block); }
};

// A record's block; std::malloc gives the alignment the records need.
template <typename Record>
using Block = std::unique_ptr<Record, FreeBlock>;

inline constexpr Status statusOf(int32_t code) noexcept { return static_cast<Status>(code); }

inline constexpr bool hasLength(std::size_t length, int32_t expected) noexcept {
  return length == static_cast<std::size_t>(expected);
}

// A block of the size a size query reported.
template <typename Record>
Status allocateBlock(Block<Record>& block, int32_t size) noexcept {
  block.reset(static_cast<Record*>(std::malloc(static_cast<std::size_t>(size))));
  return block ? Status::ok : Status::noMemory;
}

// A codec's scratch buffer, reported by the library once at creation.
struct Scratch {
  Block<uint8_t> bytes;
  int32_t size = 0;

  std::span<uint8_t> span() const noexcept { return {bytes.get(), static_cast<std::size_t>(size)}; }
};

// The buffer size query's status, then the allocation's.
inline Status allocateScratch(Scratch& scratch, int32_t sizeStatus, int32_t size) noexcept {
  if (sizeStatus != StatusOk) return statusOf(sizeStatus);
  const Status status = allocateBlock(scratch.bytes, size);
  if (status == Status::ok) scratch.size = size;
  return status;
}

}  // namespace detail

// GF(2^m), 1 <= m <= 8, built from a generating polynomial.
class Field {
 public:
  Field() noexcept = default;

  // coeffs holds the m + 1 coefficients, coeffs[i] that of x^i.
  static Result<Field> create(int32_t m, std::span<const uint8_t> coeffs) noexcept {
    int32_t size = 0;
    const int32_t sizeStatus = ruksGFGetSize_8u(m, &size);
    if (sizeStatus != StatusOk) return {{}, detail::statusOf(sizeStatus)};
    if (!detail::hasLength(coeffs.size(), m + 1)) return {{}, Status::badArgument};
    Field field;
    Status status = detail::allocateBlock(field.record_, size);
    if (status != Status::ok) return {{}, status};
    status = detail::statusOf(ruksGFInit_8u(m, coeffs.data(), field.record_.get()));
    if (status != Status::ok) return {{}, status};
    field.degree_ = m;
    return {std::move(field), Status::ok};
  }

  // The generating polynomial as bits, bit i the coefficient of x^i: 0x11D
  // is x^8 + x^4 + x^3 + x^2 + 1. Its highest set bit gives m.
  static Result<Field> create(uint32_t polyBits) noexcept {
    const int32_t m = static_cast<int32_t>(std::bit_width(polyBits)) - 1;
    std::array<uint8_t, 32> coeffs{};
    for (int32_t i = 0; i <= m; ++i) coeffs[static_cast<std::size_t>(i)] = (polyBits >> i) & 1u;
    const std::size_t count = m < 0 ? 0 : static_cast<std::size_t>(m) + 1;
    return create(m, std::span<const uint8_t>(coeffs.data(), count));
  }

  const GFContext_8u* get() const noexcept { return record_.get(); }
  explicit operator bool() const noexcept { return record_ != nullptr; }

  // m, and the number of elements 2^m; 0 for an empty object.
  int32_t degree() const noexcept { return degree_; }
  int32_t order() const noexcept { return record_ ? int32_t{1} << degree_ : 0; }

  Result<Element> add(Element a, Element b) const noexcept { return call(ruksGFAdd_8u, a, b); }
  Result<Element> sub(Element a, Element b) const noexcept { return call(ruksGFSub_8u, a, b); }
  Result<Element> neg(Element a) const noexcept { return call(ruksGFNeg_8u, a); }
  Result<Element> mul(Element a, Element b) const noexcept { return call(ruksGFMul_8u, a, b); }
  Result<Element> div(Element a, Element b) const noexcept { return call(ruksGFDiv_8u, a, b); }
  Result<Element> inv(Element a) const noexcept { return call(ruksGFInv_8u, a); }
  Result<Element> pow(Element a, int32_t e) const noexcept { return call(ruksGFPow_8u, a, e); }
  // alpha^e for e in 0 .. order - 1.
  Result<Element> expAlpha(int32_t e) const noexcept { return call(ruksGFExpAlpha_8u, e); }
  Result<Element> logAlpha(Element a) const noexcept { return call(ruksGFLogAlpha_8u, a); }
  Result<Element> alpha() const noexcept { return expAlpha(1); }

 private:
  template <typename Function, typename... Arguments>
  Result<Element> call(Function function, Arguments... arguments) const noexcept {
    Element result = 0;
    const int32_t status = function(static_cast<int32_t>(arguments)..., &result, record_.get());
    return {result, detail::statusOf(status)};
  }

  detail::Block<GFContext_8u> record_;
  int32_t degree_ = 0;
};

// A polynomial over a field with room for maxDegree + 1 coefficients. Its
// stored degree need not be normalised; results of operations are.
class Polynomial {
 public:
  Polynomial() noexcept = default;

  // The zero polynomial.
  static Result<Polynomial> create(const Field& field, int32_t maxDegree) noexcept {
    Polynomial poly;
    int32_t size = 0;
    Status status = detail::statusOf(ruksPolyGFGetSize_8u(maxDegree, &size));
    if (status == Status::ok) status = detail::allocateBlock(poly.record_, size);
    if (status == Status::ok)
      status = detail::statusOf(ruksPolyGFInit_8u(field.get(), maxDegree, poly.record_.get()));
    if (status != Status::ok) return {{}, status};
    poly.capacity_ = maxDegree + 1;
    return {std::move(poly), Status::ok};
  }

  // coeffs[i] the coefficient of x^i, stored degree coeffs.size() - 1.
  static Result<Polynomial> create(const Field& field, int32_t maxDegree,
                                   std::span<const Element> coeffs) noexcept {
    Result<Polynomial> made = create(field, maxDegree);
    if (!made) return made;
    const Status status = made.value.assign(coeffs);
    if (status != Status::ok) return {{}, status};
    return made;
  }

  PolyGF_8u* get() noexcept { return record_.get(); }
  const PolyGF_8u* get() const noexcept { return record_.get(); }
  explicit operator bool() const noexcept { return record_ != nullptr; }

  int32_t capacity() const noexcept { return capacity_; }
  // The stored degree; -1 for an empty object.
  int32_t degree() const noexcept {
    int32_t degree = -1;
    if (record_) static_cast<void>(ruksPolyGFGetRef_8u(nullptr, &degree, nullptr, record_.get()));
    return degree;
  }
  // Coefficients 0 .. stored degree.
  std::span<const Element> coefficients() const noexcept {
    return {slots(), static_cast<std::size_t>(degree() + 1)};
  }
  // Every slot, for writing coefficients in place; bytes written here are
  // not checked.
  std::span<Element> storage() noexcept { return {slots(), static_cast<std::size_t>(capacity_)}; }

  // Stores the coefficients and sets the stored degree to coeffs.size() - 1.
  Status assign(std::span<const Element> coeffs) noexcept {
    if (!record_) return Status::nullPointer;
    if (coeffs.empty() || coeffs.size() > static_cast<std::size_t>(capacity_)) return Status::badArgument;
    return detail::statusOf(
        ruksPolyGFSetCoeffs_8u(coeffs.data(), static_cast<int32_t>(coeffs.size()) - 1, record_.get()));
  }
  Status setDegree(int32_t degree) noexcept {
    return detail::statusOf(ruksPolyGFSetDegree_8u(degree, record_.get()));
  }
  Result<Element> value(Element x) const noexcept {
    Element value = 0;
    const int32_t status = ruksPolyGFValue_8u(record_.get(), x, &value);
    return {value, detail::statusOf(status)};
  }

 private:
  Element* slots() const noexcept {
    Element* coeffs = nullptr;
    if (record_) static_cast<void>(ruksPolyGFGetRef_8u(&coeffs, nullptr, nullptr, record_.get()));
    return coeffs;
  }

  detail::Block<PolyGF_8u> record_;
  int32_t capacity_ = 0;
};

// Polynomial operations, with the C functions' rules on room, aliasing and
// normalisation.
inline Status copy(const Polynomial& src, Polynomial& dst) noexcept {
  return detail::statusOf(ruksPolyGFCopy_8u(src.get(), dst.get()));
}
inline Status add(const Polynomial& a, const Polynomial& b, Polynomial& result) noexcept {
  return detail::statusOf(ruksPolyGFAdd_8u(a.get(), b.get(), result.get()));
}
inline Status sub(const Polynomial& a, const Polynomial& b, Polynomial& result) noexcept {
  return detail::statusOf(ruksPolyGFSub_8u(a.get(), b.get(), result.get()));
}
// result = src * x^k.
inline Status shiftLeft(const Polynomial& src, int32_t k, Polynomial& result) noexcept {
  return detail::statusOf(ruksPolyGFShlC_8u(src.get(), k, result.get()));
}
// result = src / x^k, the terms below x^k dropped.
inline Status shiftRight(const Polynomial& src, int32_t k, Polynomial& result) noexcept {
  return detail::statusOf(ruksPolyGFShrC_8u(src.get(), k, result.get()));
}
inline Status derive(const Polynomial& src, Polynomial& result) noexcept {
  return detail::statusOf(ruksPolyGFDerive_8u(src.get(), result.get()));
}
inline Status multiply(const Polynomial& a, const Polynomial& b, Polynomial& product) noexcept {
  return detail::statusOf(ruksPolyGFMul_8u(a.get(), b.get(), product.get()));
}
inline Status divide(const Polynomial& dividend, const Polynomial& divisor, Polynomial& quotient,
                     Polynomial& remainder) noexcept {
  return detail::statusOf(ruksPolyGFDiv_8u(dividend.get(), divisor.get(), quotient.get(), remainder.get()));
}
inline Status mod(const Polynomial& dividend, const Polynomial& divisor, Polynomial& remainder) noexcept {
  return detail::statusOf(ruksPolyGFMod_8u(dividend.get(), divisor.get(), remainder.get()));
}
inline Status gcd(const Polynomial& a, const Polynomial& b, Polynomial& result) noexcept {
  return detail::statusOf(ruksPolyGFGCD_8u(a.get(), b.get(), result.get()));
}

// The nonzero roots in increasing order, written to the front of out; the
// result is that part of out. out needs room for the roots found only.
inline Result<std::span<Element>> roots(const Polynomial& poly, std::span<Element> out) noexcept {
  // The library wants room for up to min(degree, 2^m - 1) roots; finding
  // them in a local array first lets out be just as long as the answer.
  std::array<Element, 255> found{};
  int32_t count = 0;
  const Status status = detail::statusOf(ruksPolyGFRoots_8u(poly.get(), found.data(), &count));
  if (status != Status::ok) return {{}, status};
  const auto length = static_cast<std::size_t>(count);
  if (length > out.size()) return {{}, Status::badArgument};
  for (std::size_t i = 0; i < length; ++i) out[i] = found[i];
  return {out.first(length), Status::ok};
}

// Irreducibility and primitivity over GF(2) of a polynomial with
// coefficients 0 and 1.
inline Result<bool> isIrreducible(const Polynomial& poly) noexcept {
  int32_t result = 0;
  const Status status = detail::statusOf(ruksPolyGFIrreducible_8u(poly.get(), &result));
  return {status == Status::ok && result == 1, status};
}
inline Result<bool> isPrimitive(const Polynomial& poly, bool irreducibleKnown = false) noexcept {
  int32_t result = 0;
  const Status status =
      detail::statusOf(ruksPolyGFPrimitive_8u(poly.get(), irreducibleKnown ? 1 : 0, &result));
  return {status == Status::ok && result == 1, status};
}

// A systematic (n, k) Reed-Solomon encoder: a codeword is the k message
// bytes followed by n - k parity bytes.
class Encoder {
 public:
  Encoder() noexcept = default;

  // firstRoot is the first root of the generator; the others follow by
  // powers of the field's alpha. A decoder made with the same field, n, k
  // and first root accepts the codewords.
  static Result<Encoder> create(const Field& field, int32_t n, int32_t k, Element firstRoot) noexcept {
    Encoder encoder;
    int32_t size = 0;
    Status status = detail::statusOf(ruksRSEncodeGetSize_8u(n, k, &size));
    if (status == Status::ok) status = detail::allocateBlock(encoder.record_, size);
    if (status == Status::ok) {
      status = detail::statusOf(ruksRSEncodeInit_8u(n, k, field.get(), firstRoot, encoder.record_.get()));
    }
    if (status != Status::ok) return {{}, status};
    const int32_t sizeStatus = ruksRSEncodeGetBufferSize_8u(encoder.record_.get(), &size);
    status = detail::allocateScratch(encoder.scratch_, sizeStatus, size);
    if (status != Status::ok) return {{}, status};
    encoder.n_ = n;
    encoder.k_ = k;
    return {std::move(encoder), Status::ok};
  }

  const RSEncodeContext_8u* get() const noexcept { return record_.get(); }
  explicit operator bool() const noexcept { return record_ != nullptr; }

  int32_t codeLength() const noexcept { return n_; }
  int32_t dataLength() const noexcept { return k_; }
  // Bytes of scratch for the const encode().
  int32_t scratchSize() const noexcept { return scratch_.size; }

  // Encodes k message bytes into n codeword bytes with the object's own
  // scratch buffer. codeword may start where message starts.
  Status encode(std::span<const Element> message, std::span<Element> codeword) noexcept {
    return encode(message, codeword, scratch_.span());
  }
  // The same with the caller's scratch of at least scratchSize() bytes;
  // safe to call from many threads at once, each with its own scratch.
  Status encode(std::span<const Element> message, std::span<Element> codeword,
                std::span<Element> scratch) const noexcept {
    if (!record_) return Status::nullPointer;
    if (!detail::hasLength(message.size(), k_) || !detail::hasLength(codeword.size(), n_) ||
        scratch.size() < static_cast<std::size_t>(scratch_.size)) {
      return Status::badArgument;
    }
    return detail::statusOf(ruksRSEncode_8u(message.data(), codeword.data(), record_.get(), scratch.data()));
  }

 private:
  detail::Block<RSEncodeContext_8u> record_;
  detail::Scratch scratch_;
  int32_t n_ = 0;
  int32_t k_ = 0;
};

enum class Algorithm { berlekampMassey, euclidean };

// What a successful decode changed: count symbols, at the first count
// entries of position, in increasing order. Symbols that were listed as
// erased but held the right value are not counted.
struct Correction {
  int32_t count = 0;
  std::array<int32_t, 255> position{};

  std::span<const int32_t> positions() const& noexcept {
    return {position.data(), static_cast<std::size_t>(count)};
  }
  // A span into a temporary would dangle.
  std::span<const int32_t> positions() const&& = delete;
};

// An (n, k) Reed-Solomon decoder that corrects errors and erasures in place:
// every word with 2 * errors + erasures <= n - k.
class Decoder {
 public:
  Decoder() noexcept = default;

  static Result<Decoder> create(const Field& field, int32_t n, int32_t k, Element firstRoot,
                                Algorithm algorithm = Algorithm::berlekampMassey) noexcept {
    Decoder decoder;
    int32_t size = 0;
    Status status = detail::statusOf(ruksRSDecodeGetSize_8u(n, k, &size));
    if (status == Status::ok) status = detail::allocateBlock(decoder.record_, size);
    if (status == Status::ok) {
      status = detail::statusOf(ruksRSDecodeInit_8u(n, k, field.get(), firstRoot, decoder.record_.get()));
    }
    if (status != Status::ok) return {{}, status};
    const int32_t sizeStatus = algorithm == Algorithm::euclidean
                                   ? ruksRSDecodeEEGetBufferSize_8u(decoder.record_.get(), &size)
                                   : ruksRSDecodeBMGetBufferSize_8u(decoder.record_.get(), &size);
    status = detail::allocateScratch(decoder.scratch_, sizeStatus, size);
    if (status != Status::ok) return {{}, status};
    decoder.n_ = n;
    decoder.k_ = k;
    decoder.algorithm_ = algorithm;
    return {std::move(decoder), Status::ok};
  }

  const RSDecodeContext_8u* get() const noexcept { return record_.get(); }
  explicit operator bool() const noexcept { return record_ != nullptr; }

  int32_t codeLength() const noexcept { return n_; }
  int32_t dataLength() const noexcept { return k_; }
  Algorithm algorithm() const noexcept { return algorithm_; }
  // Bytes of scratch for the const decode().
  int32_t scratchSize() const noexcept { return scratch_.size; }

  // Corrects the n bytes of word in place with the object's own scratch
  // buffer. erasures lists positions 0 .. n - 1 whose values are unknown.
  // On Status::decodeFailure the word is left as it was.
  Result<Correction> decode(std::span<Element> word, std::span<const int32_t> erasures = {}) noexcept {
    return decode(word, erasures, scratch_.span());
  }
  // The same with the caller's scratch of at least scratchSize() bytes;
  // safe to call from many threads at once, each with its own scratch.
  Result<Correction> decode(std::span<Element> word, std::span<const int32_t> erasures,
                            std::span<Element> scratch) const noexcept {
    if (!record_) return {{}, Status::nullPointer};
    if (!detail::hasLength(word.size(), n_) || scratch.size() < static_cast<std::size_t>(scratch_.size)) {
      return {{}, Status::badArgument};
    }
    // No valid list is longer than n - k <= 254; any longer one is passed as
    // 255 entries so that the library refuses it with its own status.
    const int32_t erasureCount = erasures.size() > 255 ? 255 : static_cast<int32_t>(erasures.size());
    std::array<Element, 255> received;
    std::copy(word.begin(), word.end(), received.begin());
    const int32_t status =
        algorithm_ == Algorithm::euclidean
            ? ruksRSDecodeEE_8u(erasures.data(), erasureCount, word.data(), record_.get(), scratch.data())
            : ruksRSDecodeBM_8u(erasures.data(), erasureCount, word.data(), record_.get(), scratch.data());
    if (status != StatusOk) return {{}, detail::statusOf(status)};
    Result<Correction> result;
    for (int32_t j = 0; j < n_; ++j) {
      if (word[static_cast<std::size_t>(j)] != received[static_cast<std::size_t>(j)]) {
        result.value.position[static_cast<std::size_t>(result.value.count++)] = j;
      }
    }
    return result;
  }

 private:
  detail::Block<RSDecodeContext_8u> record_;
  detail::Scratch scratch_;
  int32_t n_ = 0;
  int32_t k_ = 0;
  Algorithm algorithm_ = Algorithm::berlekampMassey;
};

}  // namespace rukot

#endif
