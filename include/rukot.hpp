/*
 * rukot.hpp: the C++ interface to rukot.h, header-only. It needs C++20.
 *
 * Owning objects
 * --------------
 * Field, Polynomial, Encoder and Decoder each ask the library for their
 * record's size, allocate the block with std::malloc and have the library
 * initialise the record in it. The object owns the block through a pointer:
 * moving the object hands over the pointer while the record stays where it
 * was initialised, so everything that refers to it stays valid. The objects
 * cannot be copied. A default-constructed or moved-from object holds no
 * record, and calls on it report StatusCode::nullPointer.
 *
 * A Polynomial, an Encoder and a Decoder refer to the record of the Field
 * they were made from: keep that Field alive (moving it is fine) while they
 * are used. They are made from a named Field only: handing create() a
 * temporary one, such as Field::create(0x11D).value, does not compile,
 * because the temporary would be freed at the end of the statement while
 * the new object still pointed at its record.
 *
 * An owning form keeps the field alive instead: create() also takes a
 * std::shared_ptr<const Field> (Field::createShared() makes one), and the
 * object then holds a reference to it, so it may outlive every other
 * handle to the field, a factory function's local included.
 *
 * Arguments
 * ---------
 * Element, exponent and first-root arguments take any integer type (bool
 * and floating point do not compile) and are checked at their full width:
 * an int 300 is refused as outside GF(256), never read as its low byte 44.
 * Byte buffers may be ranges of uint8_t (unsigned char), char or std::byte:
 * arrays, vectors, strings, spans. Erasure positions may come from any
 * range of integers, each checked against 0 .. n - 1.
 *
 * Errors
 * ------
 * Nothing here throws (but Field::createShared(), which allocates as
 * std::make_shared does). A call reports failure as a StatusCode (the C status
 * codes, with describe() for a message), or as a Result<T> carrying both the
 * status and, on success, the value. A StatusCode converts to a
 * std::error_code of statusCategory() and prints with operator<<. Statuses come from the C library with
 * its check order; on top of it these wrappers check the lengths of the
 * spans they are given, which the C calls cannot see: a span of the wrong
 * length gives StatusCode::badArgument and nothing is written. Those checks
 * come after the "no record" check and before any C call.
 *
 * The status type is StatusCode. Its older name rukot::Status is kept as an
 * alias, except where Status is already a macro (X11's Xlib.h defines it as
 * int); the alias is the only place this header spells the bare word, so it
 * may be included before or after such headers.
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
 * front. decode() adds two passes over n bytes: one that hands the library
 * each erased position once, and one that compares the word before and
 * after the C decoder ran, for the report of what it changed.
 */
#ifndef RUKOT_HPP
#define RUKOT_HPP

// MSVC reports the language it compiles in _MSVC_LANG; __cplusplus only
// with /Zc:__cplusplus.
#if !defined(__cplusplus) || (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 202002L
#error "rukot.hpp needs C++20 (for example -std=c++20); C programs include rukot.h"
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <ostream>
#include <ranges>
#include <span>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

#include "rukot.h"

namespace rukot {

/// The library's status codes. Ignoring one is a warning.
enum class [[nodiscard]] StatusCode : int32_t{ok = StatusOk,
                                              noMemory = StatusNoMemory,
                                              badArgument = StatusBadArgument,
                                              decodeFailure = StatusDecodeFailure,
                                              outOfRange = StatusOutOfRange,
                                              nullPointer = StatusNullPointer,
                                              divisionByZero = StatusDivisionByZero,
                                              noRoom = StatusNoRoom,
                                              contextMismatch = StatusContextMismatch,
                                              negativeShift = StatusNegativeShift};

#ifndef Status
/// The status type's earlier name, for code written before StatusCode.
using Status = StatusCode;
#endif

/// A short English message for a status.
inline constexpr const char* describe(StatusCode status) noexcept {
  switch (status) {
    case StatusCode::ok:
      return "success";
    case StatusCode::noMemory:
      return "out of memory";
    case StatusCode::badArgument:
      return "bad argument";
    case StatusCode::decodeFailure:
      return "the word could not be corrected";
    case StatusCode::outOfRange:
      return "value out of range";
    case StatusCode::nullPointer:
      return "null pointer or empty object";
    case StatusCode::divisionByZero:
      return "division by zero";
    case StatusCode::noRoom:
      return "result polynomial too small";
    case StatusCode::contextMismatch:
      return "record of the wrong kind";
    case StatusCode::negativeShift:
      return "negative shift";
  }
  return "unknown status";
}

namespace detail {

class StatusCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "rukot"; }
  std::string message(int code) const override { return describe(static_cast<StatusCode>(code)); }
  // The statuses that are argument faults compare equal to the portable
  // conditions, so generic code can test for them.
  std::error_condition default_error_condition(int code) const noexcept override {
    switch (static_cast<StatusCode>(code)) {
      case StatusCode::noMemory:
        return std::errc::not_enough_memory;
      case StatusCode::badArgument:
      case StatusCode::nullPointer:
      case StatusCode::negativeShift:
        return std::errc::invalid_argument;
      case StatusCode::outOfRange:
      case StatusCode::divisionByZero:
        return std::errc::argument_out_of_domain;
      default:
        return {code, *this};
    }
  }
};

}  // namespace detail

/// The category of the library's statuses in std::error_code; ok is 0, no
/// error.
inline const std::error_category& statusCategory() noexcept {
  static const detail::StatusCategory category;
  return category;
}

inline std::error_code make_error_code(StatusCode status) noexcept {
  return {static_cast<int>(status), statusCategory()};
}

/// Prints the message and the number, as "value out of range (-7)".
inline std::ostream& operator<<(std::ostream& out, StatusCode status) {
  return out << describe(status) << " (" << static_cast<int32_t>(status) << ')';
}

/// A status and, when it is StatusCode::ok, a value; otherwise value is T's
/// default.
template <typename T>
struct [[nodiscard]] Result {
  T value{};
  StatusCode status = StatusCode::ok;

  constexpr bool ok() const noexcept { return status == StatusCode::ok; }
  constexpr explicit operator bool() const noexcept { return ok(); }
};

/// A field element: a byte below the field's order.
using Element = uint8_t;

/// The integer types element, exponent and position arguments take: every
/// integer type but bool (true is no element anyone means), the character
/// types included, and unscoped enumerations, which convert as they did to
/// the int32_t of the C calls.
template <typename T>
concept Integer = (std::integral<T> && !std::same_as<std::remove_cv_t<T>, bool>) ||
                  (std::is_enum_v<T> && std::is_convertible_v<T, int>);

/// The byte types a buffer may hold.
template <typename T>
concept ByteType = std::same_as<T, unsigned char> || std::same_as<T, char> || std::same_as<T, std::byte>;

/// A contiguous range of bytes to read, such as a std::string or a
/// std::vector<std::byte>.
template <typename R>
concept ByteInput = std::ranges::contiguous_range<R> && std::ranges::sized_range<R> &&
    ByteType<std::remove_cv_t<std::ranges::range_value_t<R>>>;

/// A contiguous range of bytes to write.
template <typename R>
concept ByteOutput =
    ByteInput<R> && !std::is_const_v<std::remove_reference_t<std::ranges::range_reference_t<R>>>;

/// Any range of integers, such as a std::vector<std::size_t>.
template <typename R>
concept PositionRange = std::ranges::input_range<R> && Integer<std::ranges::range_value_t<R>>;

inline const LibVersion& version() noexcept { return *rukotGetLibVersion(); }

namespace detail {

struct FreeBlock {
  void operator()(void* block) const noexcept { std::free(block); }
};

// A record's block; std::malloc gives the alignment the records need.
template <typename Record>
using Block = std::unique_ptr<Record, FreeBlock>;

inline constexpr StatusCode statusOf(int32_t code) noexcept { return static_cast<StatusCode>(code); }

// An integer argument's value in a type that holds it and that the checks
// below compare without surprises: 64 bits for every standard type (the
// character types and enumerations included), a wider one as it is.
template <Integer T>
constexpr auto wideValue(T value) noexcept {
  if constexpr (std::is_enum_v<T>) {
    return wideValue(static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (sizeof(T) > sizeof(int64_t)) {
    return value;
  } else if constexpr (std::is_signed_v<T>) {
    return static_cast<int64_t>(value);
  } else {
    return static_cast<uint64_t>(value);
  }
}

// An integer for a C call that range-checks its int32_t argument: values
// past int32_t saturate, so they stay out of range there.
template <Integer T>
constexpr int32_t saturate(T value) noexcept {
  const auto wide = wideValue(value);
  using Wide = decltype(wide);
  if constexpr (std::is_signed_v<Wide>) {
    if (wide < Wide{std::numeric_limits<int32_t>::min()}) return std::numeric_limits<int32_t>::min();
  }
  if (wide > Wide{std::numeric_limits<int32_t>::max()}) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(wide);
}

// e modulo period, in 0 .. period - 1, for any integer type; 0 without a
// period.
template <Integer T>
constexpr int64_t reduceExponent(T e, int64_t period) noexcept {
  if (period <= 0) return 0;
  const auto wide = wideValue(e);
  using Wide = decltype(wide);
  const Wide reduced = wide % static_cast<Wide>(period);
  if constexpr (std::is_signed_v<Wide>) {
    return static_cast<int64_t>(reduced < 0 ? reduced + static_cast<Wide>(period) : reduced);
  } else {
    return static_cast<int64_t>(reduced);
  }
}

template <ByteInput R>
std::span<const uint8_t> bytesOf(R&& range) noexcept {
  return {reinterpret_cast<const uint8_t*>(std::ranges::data(range)), std::ranges::size(range)};
}

template <ByteOutput R>
std::span<uint8_t> writableBytesOf(R&& range) noexcept {
  return {reinterpret_cast<uint8_t*>(std::ranges::data(range)), std::ranges::size(range)};
}

inline constexpr bool hasLength(std::size_t length, int32_t expected) noexcept {
  return length == static_cast<std::size_t>(expected);
}

// A block of the size a size query reported.
template <typename Record>
StatusCode allocateBlock(Block<Record>& block, int32_t size) noexcept {
  block.reset(static_cast<Record*>(std::malloc(static_cast<std::size_t>(size))));
  return block ? StatusCode::ok : StatusCode::noMemory;
}

// A codec's scratch buffer, reported by the library once at creation.
struct Scratch {
  Block<uint8_t> bytes;
  int32_t size = 0;

  std::span<uint8_t> span() const noexcept { return {bytes.get(), static_cast<std::size_t>(size)}; }
};

// The buffer size query's status, then the allocation's.
inline StatusCode allocateScratch(Scratch& scratch, int32_t sizeStatus, int32_t size) noexcept {
  if (sizeStatus != StatusOk) return statusOf(sizeStatus);
  const StatusCode status = allocateBlock(scratch.bytes, size);
  if (status == StatusCode::ok) scratch.size = size;
  return status;
}

}  // namespace detail

/// GF(2^m), 1 <= m <= 8, built from a generating polynomial.
class Field {
 public:
  Field() noexcept = default;

  /// coeffs holds the m + 1 coefficients, coeffs[i] that of x^i.
  static Result<Field> create(int32_t m, std::span<const uint8_t> coeffs) noexcept {
    int32_t size = 0;
    const int32_t sizeStatus = ruksGFGetSize_8u(m, &size);
    if (sizeStatus != StatusOk) return {{}, detail::statusOf(sizeStatus)};
    if (!detail::hasLength(coeffs.size(), m + 1)) return {{}, StatusCode::badArgument};
    Field field;
    StatusCode status = detail::allocateBlock(field.record_, size);
    if (status != StatusCode::ok) return {{}, status};
    status = detail::statusOf(ruksGFInit_8u(m, coeffs.data(), field.record_.get()));
    if (status != StatusCode::ok) return {{}, status};
    field.degree_ = m;
    return {std::move(field), StatusCode::ok};
  }

  /// The generating polynomial as bits, bit i the coefficient of x^i: 0x11D
  /// is x^8 + x^4 + x^3 + x^2 + 1. Its highest set bit gives m.
  static Result<Field> create(uint32_t polyBits) noexcept {
    const int32_t m = static_cast<int32_t>(std::bit_width(polyBits)) - 1;
    std::array<uint8_t, 32> coeffs{};
    for (int32_t i = 0; i <= m; ++i) coeffs[static_cast<std::size_t>(i)] = (polyBits >> i) & 1u;
    const std::size_t count = m < 0 ? 0 : static_cast<std::size_t>(m) + 1;
    return create(m, std::span<const uint8_t>(coeffs.data(), count));
  }

  /// The same field held by a shared pointer, for the owning create() of
  /// polynomials and codecs.
  static Result<std::shared_ptr<const Field>> createShared(uint32_t polyBits) {
    Result<Field> made = create(polyBits);
    if (!made) return {nullptr, made.status};
    return {std::make_shared<const Field>(std::move(made.value)), StatusCode::ok};
  }

  const GFContext_8u* get() const noexcept { return record_.get(); }
  explicit operator bool() const noexcept { return record_ != nullptr; }

  /// m, and the number of elements 2^m; 0 for an empty object.
  int32_t degree() const noexcept { return degree_; }
  int32_t order() const noexcept { return record_ ? int32_t{1} << degree_ : 0; }

  /// Elements are checked at the width they are given in: an argument not
  /// in 0 .. order() - 1 gives StatusCode::outOfRange.
  template <Integer A, Integer B>
  Result<Element> add(A a, B b) const noexcept {
    return elementCall(ruksGFAdd_8u, detail::saturate(a), detail::saturate(b));
  }
  template <Integer A, Integer B>
  Result<Element> sub(A a, B b) const noexcept {
    return elementCall(ruksGFSub_8u, detail::saturate(a), detail::saturate(b));
  }
  template <Integer A>
  Result<Element> neg(A a) const noexcept {
    return elementCall(ruksGFNeg_8u, detail::saturate(a));
  }
  template <Integer A, Integer B>
  Result<Element> mul(A a, B b) const noexcept {
    return elementCall(ruksGFMul_8u, detail::saturate(a), detail::saturate(b));
  }
  template <Integer A, Integer B>
  Result<Element> div(A a, B b) const noexcept {
    return elementCall(ruksGFDiv_8u, detail::saturate(a), detail::saturate(b));
  }
  template <Integer A>
  Result<Element> inv(A a) const noexcept {
    return elementCall(ruksGFInv_8u, detail::saturate(a));
  }
  /// a^e for any integer exponent; 0^e = 0 for every e, as in the C call.
  template <Integer A, Integer E>
  Result<Element> pow(A a, E e) const noexcept {
    // The C call takes any 32-bit exponent; a wider one is reduced modulo
    // alpha's order first, which changes no power of a nonzero element.
    const auto wide = detail::wideValue(e);
    const bool fits = static_cast<decltype(wide)>(detail::saturate(e)) == wide;
    const int32_t exponent = fits ? static_cast<int32_t>(e)
                                  : static_cast<int32_t>(detail::reduceExponent(e, int64_t{order()} - 1));
    if (record_ && !isElement(detail::saturate(a))) return {0, StatusCode::outOfRange};
    return call(ruksGFPow_8u, detail::saturate(a), exponent);
  }
  /// alpha^e for any exponent e. alpha has order 2^m - 1, so e counts
  /// modulo that, negative exponents included: expAlpha(-1) is alpha's
  /// inverse and expAlpha(255) = expAlpha(0) = 1 in GF(256). (The C call
  /// takes only the exponent's low byte and refuses values above 2^m - 1.)
  template <Integer E>
  Result<Element> expAlpha(E e) const noexcept {
    // An empty object has no period; the C call then reports the missing record.
    return call(ruksGFExpAlpha_8u, static_cast<int32_t>(detail::reduceExponent(e, int64_t{order()} - 1)));
  }
  template <Integer A>
  Result<Element> logAlpha(A a) const noexcept {
    return elementCall(ruksGFLogAlpha_8u, detail::saturate(a));
  }
  Result<Element> alpha() const noexcept { return expAlpha(1); }

 private:
  bool isElement(int32_t value) const noexcept { return value >= 0 && value < order(); }

  // The C calls read an element argument's low byte only, so the range is
  // checked here at full width; a missing record is left to the C call to
  // report, as it does before any value.
  template <typename Function, typename... Elements>
  Result<Element> elementCall(Function function, Elements... elements) const noexcept {
    if (record_ && !(isElement(elements) && ...)) return {0, StatusCode::outOfRange};
    return call(function, elements...);
  }

  template <typename Function, typename... Arguments>
  Result<Element> call(Function function, Arguments... arguments) const noexcept {
    Element result = 0;
    const int32_t status = function(arguments..., &result, record_.get());
    return {result, detail::statusOf(status)};
  }

  detail::Block<GFContext_8u> record_;
  int32_t degree_ = 0;
};

/// A polynomial over a field with room for maxDegree + 1 coefficients. Its
/// stored degree need not be normalised; results of operations are.
class Polynomial {
 public:
  Polynomial() noexcept = default;

  /// The zero polynomial over field, which must outlive it.
  static Result<Polynomial> create(const Field& field, int32_t maxDegree) noexcept {
    Polynomial poly;
    int32_t size = 0;
    StatusCode status = detail::statusOf(ruksPolyGFGetSize_8u(maxDegree, &size));
    if (status == StatusCode::ok) status = detail::allocateBlock(poly.record_, size);
    if (status == StatusCode::ok)
      status = detail::statusOf(ruksPolyGFInit_8u(field.get(), maxDegree, poly.record_.get()));
    if (status != StatusCode::ok) return {{}, status};
    poly.capacity_ = maxDegree + 1;
    poly.order_ = field.order();
    return {std::move(poly), StatusCode::ok};
  }

  /// coeffs[i] the coefficient of x^i, stored degree coeffs.size() - 1.
  static Result<Polynomial> create(const Field& field, int32_t maxDegree,
                                   std::span<const Element> coeffs) noexcept {
    Result<Polynomial> made = create(field, maxDegree);
    if (!made) return made;
    const StatusCode status = made.value.assign(coeffs);
    if (status != StatusCode::ok) return {{}, status};
    return made;
  }
  /// The zero polynomial over a shared field, which it keeps alive.
  static Result<Polynomial> create(std::shared_ptr<const Field> field, int32_t maxDegree) noexcept {
    if (!field) return {{}, StatusCode::nullPointer};
    Result<Polynomial> made = create(*field, maxDegree);
    if (made) made.value.owner_ = std::move(field);
    return made;
  }
  /// A temporary field would be freed while the polynomial still used it.
  static Result<Polynomial> create(const Field&& field, int32_t maxDegree) = delete;
  /// A temporary field would be freed while the polynomial still used it.
  static Result<Polynomial> create(const Field&& field, int32_t maxDegree,
                                   std::span<const Element> coeffs) = delete;

  PolyGF_8u* get() noexcept { return record_.get(); }
  const PolyGF_8u* get() const noexcept { return record_.get(); }
  explicit operator bool() const noexcept { return record_ != nullptr; }

  int32_t capacity() const noexcept { return capacity_; }
  /// The stored degree; -1 for an empty object.
  int32_t degree() const noexcept {
    int32_t degree = -1;
    if (record_) static_cast<void>(ruksPolyGFGetRef_8u(nullptr, &degree, nullptr, record_.get()));
    return degree;
  }
  /// Coefficients 0 .. stored degree.
  std::span<const Element> coefficients() const noexcept {
    return {slots(), static_cast<std::size_t>(degree() + 1)};
  }
  /// Every slot, for writing coefficients in place; bytes written here are
  /// not checked.
  std::span<Element> storage() noexcept { return {slots(), static_cast<std::size_t>(capacity_)}; }

  /// Stores the coefficients and sets the stored degree to coeffs.size() - 1.
  StatusCode assign(std::span<const Element> coeffs) noexcept {
    if (!record_) return StatusCode::nullPointer;
    if (coeffs.empty() || coeffs.size() > static_cast<std::size_t>(capacity_)) return StatusCode::badArgument;
    return detail::statusOf(
        ruksPolyGFSetCoeffs_8u(coeffs.data(), static_cast<int32_t>(coeffs.size()) - 1, record_.get()));
  }
  StatusCode setDegree(int32_t degree) noexcept {
    return detail::statusOf(ruksPolyGFSetDegree_8u(degree, record_.get()));
  }
  template <Integer X>
  Result<Element> value(X x) const noexcept {
    // The C call reads the point's low byte only; the full width is checked
    // here, after the missing record the C call reports.
    const int32_t point = detail::saturate(x);
    if (record_ && (point < 0 || point >= order_)) {
      return {0, StatusCode::outOfRange};
    }
    Element value = 0;
    const int32_t status = ruksPolyGFValue_8u(record_.get(), point, &value);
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
  int32_t order_ = 0;
  // Set only by the owning create(); keeps the field of record_ alive.
  std::shared_ptr<const Field> owner_;
};

// Polynomial operations, with the C functions' rules on room, aliasing and
// normalisation.
inline StatusCode copy(const Polynomial& src, Polynomial& dst) noexcept {
  return detail::statusOf(ruksPolyGFCopy_8u(src.get(), dst.get()));
}
inline StatusCode add(const Polynomial& a, const Polynomial& b, Polynomial& result) noexcept {
  return detail::statusOf(ruksPolyGFAdd_8u(a.get(), b.get(), result.get()));
}
inline StatusCode sub(const Polynomial& a, const Polynomial& b, Polynomial& result) noexcept {
  return detail::statusOf(ruksPolyGFSub_8u(a.get(), b.get(), result.get()));
}
/// result = src * x^k.
inline StatusCode shiftLeft(const Polynomial& src, int32_t k, Polynomial& result) noexcept {
  return detail::statusOf(ruksPolyGFShlC_8u(src.get(), k, result.get()));
}
/// result = src / x^k, the terms below x^k dropped.
inline StatusCode shiftRight(const Polynomial& src, int32_t k, Polynomial& result) noexcept {
  return detail::statusOf(ruksPolyGFShrC_8u(src.get(), k, result.get()));
}
inline StatusCode derive(const Polynomial& src, Polynomial& result) noexcept {
  return detail::statusOf(ruksPolyGFDerive_8u(src.get(), result.get()));
}
inline StatusCode multiply(const Polynomial& a, const Polynomial& b, Polynomial& product) noexcept {
  return detail::statusOf(ruksPolyGFMul_8u(a.get(), b.get(), product.get()));
}
inline StatusCode divide(const Polynomial& dividend, const Polynomial& divisor, Polynomial& quotient,
                         Polynomial& remainder) noexcept {
  return detail::statusOf(ruksPolyGFDiv_8u(dividend.get(), divisor.get(), quotient.get(), remainder.get()));
}
inline StatusCode mod(const Polynomial& dividend, const Polynomial& divisor, Polynomial& remainder) noexcept {
  return detail::statusOf(ruksPolyGFMod_8u(dividend.get(), divisor.get(), remainder.get()));
}
inline StatusCode gcd(const Polynomial& a, const Polynomial& b, Polynomial& result) noexcept {
  return detail::statusOf(ruksPolyGFGCD_8u(a.get(), b.get(), result.get()));
}

/// The nonzero roots in increasing order, written to the front of out; the
/// result is that part of out. out needs room for the roots found only.
inline Result<std::span<Element>> roots(const Polynomial& poly, std::span<Element> out) noexcept {
  // The library wants room for up to min(degree, 2^m - 1) roots; finding
  // them in a local array first lets out be just as long as the answer.
  std::array<Element, 255> found{};
  int32_t count = 0;
  const StatusCode status = detail::statusOf(ruksPolyGFRoots_8u(poly.get(), found.data(), &count));
  if (status != StatusCode::ok) return {{}, status};
  const auto length = static_cast<std::size_t>(count);
  if (length > out.size()) return {{}, StatusCode::badArgument};
  for (std::size_t i = 0; i < length; ++i) out[i] = found[i];
  return {out.first(length), StatusCode::ok};
}

/// Whether poly, whose coefficients must be 0 and 1, is irreducible over its
/// own field GF(2^m) (Ben-Or's test on its stored degree). The field
/// matters: x^8 + x^4 + x^3 + x^2 + 1 held over GF(2) is irreducible, held
/// over GF(256) it has roots and is reducible. Degrees 0 and 1 count as
/// irreducible.
inline Result<bool> isIrreducible(const Polynomial& poly) noexcept {
  int32_t result = 0;
  const StatusCode status = detail::statusOf(ruksPolyGFIrreducible_8u(poly.get(), &result));
  return {status == StatusCode::ok && result == 1, status};
}
/// Whether poly (coefficients 0 and 1, stored degree d <= 32) is primitive:
/// irreducible over its own field as isIrreducible() decides, and x of
/// order 2^d - 1 modulo poly. irreducibleKnown vouches for the first part
/// and skips that test. x is taken unreduced, so a polynomial of degree 1
/// (x + 1 too) is never primitive here.
inline Result<bool> isPrimitive(const Polynomial& poly, bool irreducibleKnown = false) noexcept {
  int32_t result = 0;
  const StatusCode status =
      detail::statusOf(ruksPolyGFPrimitive_8u(poly.get(), irreducibleKnown ? 1 : 0, &result));
  return {status == StatusCode::ok && result == 1, status};
}

/// The first root of a code's generator polynomial, named either as the
/// element itself or as a power of the field's alpha.
///
/// The generator is (x + r)(x + r*alpha)...(x + r*alpha^(n-k-1)) for the
/// first root r. libfec and most standards name r by its exponent (fcr,
/// with the root step prim = 1): FirstRoot::exponent(fcr) is that code.
/// A plain integer converts implicitly and names the element, so
/// create(field, 255, 223, 2) names the element 2, which is alpha^1 in a
/// field built from a primitive polynomial. An integer that is no nonzero
/// element of the field (0, 258, -1) makes create() report
/// StatusCode::badArgument; it is never cut to its low byte.
class FirstRoot {
 public:
  /// The element r itself, 1 .. 2^m - 1.
  template <Integer T>
  constexpr FirstRoot(T root) noexcept : element_(detail::saturate(root)) {}
  /// The element r itself, 1 .. 2^m - 1.
  template <Integer T>
  static constexpr FirstRoot element(T root) noexcept {
    return FirstRoot(root);
  }
  /// r = alpha^e for any integer e, counted modulo 2^m - 1: exponent(0) is
  /// the element 1, exponent(1) is alpha.
  template <Integer T>
  static constexpr FirstRoot exponent(T e) noexcept {
    FirstRoot root(0);
    root.isExponent_ = true;
    root.exponent_ = detail::reduceExponent(e, kExponentCycle);
    return root;
  }

  /// The element this names in field: StatusCode::nullPointer for an empty
  /// field, StatusCode::badArgument for an element that is not a nonzero
  /// element of it.
  Result<Element> in(const Field& field) const noexcept {
    if (isExponent_) return field.expAlpha(exponent_);
    if (!field) return {0, StatusCode::nullPointer};
    if (element_ <= 0 || element_ >= field.order()) return {0, StatusCode::badArgument};
    return {static_cast<Element>(element_), StatusCode::ok};
  }

  /// The root argument of the C calls: the element, or 0, which they refuse
  /// after their checks of the record and the lengths, for a root that is
  /// no element of the field.
  int32_t argumentFor(const Field& field) const noexcept {
    const Result<Element> root = in(field);
    return root ? root.value : 0;
  }

 private:
  // A multiple of 2^m - 1 for every m = 1 .. 8 (the least common multiple
  // of 1, 3, 7, 15, 31, 63, 127 and 255): an exponent reduced modulo it
  // names the same power of alpha in every field, whatever its width was.
  static constexpr int64_t kExponentCycle = int64_t{9} * 5 * 7 * 17 * 31 * 127;

  int32_t element_ = 0;
  bool isExponent_ = false;
  int64_t exponent_ = 0;
};

/// A systematic (n, k) Reed-Solomon encoder: a codeword is the k message
/// bytes followed by n - k parity bytes. Codeword byte j is the coefficient
/// of x^(n-1-j); a code shorter than 2^m - 1 is the full-length code with
/// leading zero message bytes left out.
class Encoder {
 public:
  Encoder() noexcept = default;

  /// An encoder over field, which must outlive it. A decoder made with the
  /// same field, n, k and first root accepts the codewords.
  static Result<Encoder> create(const Field& field, int32_t n, int32_t k, FirstRoot firstRoot) noexcept {
    const int32_t root = firstRoot.argumentFor(field);
    Encoder encoder;
    int32_t size = 0;
    StatusCode status = detail::statusOf(ruksRSEncodeGetSize_8u(n, k, &size));
    if (status == StatusCode::ok) status = detail::allocateBlock(encoder.record_, size);
    if (status == StatusCode::ok) {
      status = detail::statusOf(ruksRSEncodeInit_8u(n, k, field.get(), root, encoder.record_.get()));
    }
    if (status != StatusCode::ok) return {{}, status};
    const int32_t sizeStatus = ruksRSEncodeGetBufferSize_8u(encoder.record_.get(), &size);
    status = detail::allocateScratch(encoder.scratch_, sizeStatus, size);
    if (status != StatusCode::ok) return {{}, status};
    encoder.n_ = n;
    encoder.k_ = k;
    return {std::move(encoder), StatusCode::ok};
  }
  /// An encoder over a shared field, which it keeps alive.
  static Result<Encoder> create(std::shared_ptr<const Field> field, int32_t n, int32_t k,
                                FirstRoot firstRoot) noexcept {
    if (!field) return {{}, StatusCode::nullPointer};
    Result<Encoder> made = create(*field, n, k, firstRoot);
    if (made) made.value.owner_ = std::move(field);
    return made;
  }
  /// A temporary field would be freed while the encoder still used it.
  static Result<Encoder> create(const Field&& field, int32_t n, int32_t k, FirstRoot firstRoot) = delete;

  const RSEncodeContext_8u* get() const noexcept { return record_.get(); }
  explicit operator bool() const noexcept { return record_ != nullptr; }

  int32_t codeLength() const noexcept { return n_; }
  int32_t dataLength() const noexcept { return k_; }
  /// Bytes of scratch for the const encode().
  int32_t scratchSize() const noexcept { return scratch_.size; }

  /// Encodes k message bytes into n codeword bytes with the object's own
  /// scratch buffer. codeword may start where message starts.
  StatusCode encode(std::span<const Element> message, std::span<Element> codeword) noexcept {
    return encode(message, codeword, scratch_.span());
  }
  /// The same with the caller's scratch of at least scratchSize() bytes;
  /// safe to call from many threads at once, each with its own scratch.
  StatusCode encode(std::span<const Element> message, std::span<Element> codeword,
                    std::span<Element> scratch) const noexcept {
    if (!record_) return StatusCode::nullPointer;
    if (!detail::hasLength(message.size(), k_) || !detail::hasLength(codeword.size(), n_) ||
        scratch.size() < static_cast<std::size_t>(scratch_.size)) {
      return StatusCode::badArgument;
    }
    return detail::statusOf(ruksRSEncode_8u(message.data(), codeword.data(), record_.get(), scratch.data()));
  }
  /// The same for buffers of char, unsigned char or std::byte.
  template <ByteInput M, ByteOutput C>
  StatusCode encode(M&& message, C&& codeword) noexcept {
    return encode(detail::bytesOf(message), detail::writableBytesOf(codeword));
  }
  template <ByteInput M, ByteOutput C, ByteOutput S>
  StatusCode encode(M&& message, C&& codeword, S&& scratch) const noexcept {
    return encode(detail::bytesOf(message), detail::writableBytesOf(codeword),
                  detail::writableBytesOf(scratch));
  }

 private:
  detail::Block<RSEncodeContext_8u> record_;
  detail::Scratch scratch_;
  // Set only by the owning create(); keeps the field of record_ alive.
  std::shared_ptr<const Field> owner_;
  int32_t n_ = 0;
  int32_t k_ = 0;
};

enum class Algorithm { berlekampMassey, euclidean };

/// What a successful decode changed, each list in increasing position order.
/// Symbols that were listed as erased but held the right value are in none
/// of the lists.
struct Correction {
  /// The number of symbols changed, listed in the first count entries of
  /// position.
  int32_t count = 0;
  std::array<int32_t, 255> position{};
  /// How many of them were listed as erased; byKind holds those positions
  /// first and then the others, the errors the decoder found.
  int32_t erasureCount = 0;
  std::array<int32_t, 255> byKind{};

  /// Every changed position.
  std::span<const int32_t> positions() const& noexcept {
    return {position.data(), static_cast<std::size_t>(count)};
  }
  /// The erased positions whose symbols were restored.
  std::span<const int32_t> erasures() const& noexcept {
    return {byKind.data(), static_cast<std::size_t>(erasureCount)};
  }
  /// The positions outside the erasure list that held wrong symbols.
  std::span<const int32_t> errors() const& noexcept {
    return std::span<const int32_t>(byKind.data(), static_cast<std::size_t>(count))
        .subspan(static_cast<std::size_t>(erasureCount));
  }
  // A span into a temporary would dangle.
  std::span<const int32_t> positions() const&& = delete;
  std::span<const int32_t> erasures() const&& = delete;
  std::span<const int32_t> errors() const&& = delete;
};

/// An (n, k) Reed-Solomon decoder that corrects errors and erasures in place:
/// every word with 2 * errors + erasures <= n - k.
class Decoder {
 public:
  Decoder() noexcept = default;

  /// A decoder over field, which must outlive it.
  static Result<Decoder> create(const Field& field, int32_t n, int32_t k, FirstRoot firstRoot,
                                Algorithm algorithm = Algorithm::berlekampMassey) noexcept {
    const int32_t root = firstRoot.argumentFor(field);
    Decoder decoder;
    int32_t size = 0;
    StatusCode status = detail::statusOf(ruksRSDecodeGetSize_8u(n, k, &size));
    if (status == StatusCode::ok) status = detail::allocateBlock(decoder.record_, size);
    if (status == StatusCode::ok) {
      status = detail::statusOf(ruksRSDecodeInit_8u(n, k, field.get(), root, decoder.record_.get()));
    }
    if (status != StatusCode::ok) return {{}, status};
    const int32_t sizeStatus = algorithm == Algorithm::euclidean
                                   ? ruksRSDecodeEEGetBufferSize_8u(decoder.record_.get(), &size)
                                   : ruksRSDecodeBMGetBufferSize_8u(decoder.record_.get(), &size);
    status = detail::allocateScratch(decoder.scratch_, sizeStatus, size);
    if (status != StatusCode::ok) return {{}, status};
    decoder.n_ = n;
    decoder.k_ = k;
    decoder.algorithm_ = algorithm;
    return {std::move(decoder), StatusCode::ok};
  }
  /// A decoder over a shared field, which it keeps alive.
  static Result<Decoder> create(std::shared_ptr<const Field> field, int32_t n, int32_t k, FirstRoot firstRoot,
                                Algorithm algorithm = Algorithm::berlekampMassey) noexcept {
    if (!field) return {{}, StatusCode::nullPointer};
    Result<Decoder> made = create(*field, n, k, firstRoot, algorithm);
    if (made) made.value.owner_ = std::move(field);
    return made;
  }
  /// A temporary field would be freed while the decoder still used it.
  static Result<Decoder> create(const Field&& field, int32_t n, int32_t k, FirstRoot firstRoot,
                                Algorithm algorithm = Algorithm::berlekampMassey) = delete;

  const RSDecodeContext_8u* get() const noexcept { return record_.get(); }
  explicit operator bool() const noexcept { return record_ != nullptr; }

  int32_t codeLength() const noexcept { return n_; }
  int32_t dataLength() const noexcept { return k_; }
  Algorithm algorithm() const noexcept { return algorithm_; }
  /// Bytes of scratch for the const decode().
  int32_t scratchSize() const noexcept { return scratch_.size; }

  /// Corrects the n bytes of word in place with the object's own scratch
  /// buffer. erasures lists positions 0 .. n - 1 whose values are unknown,
  /// in any order; a position named more than once counts once, so the
  /// list may be longer than n - k as long as its distinct positions are
  /// not. (The C decoders refuse a list that names a position twice; this
  /// call hands them each position once.)
  /// Statuses: nullPointer (no record), badArgument (word not n bytes,
  /// scratch too short, an erasure outside 0 .. n - 1, more than n - k
  /// distinct erasures), outOfRange (a byte not below the field's order),
  /// decodeFailure, ok. On any failure the word is left as it was.
  Result<Correction> decode(std::span<Element> word, std::span<const int32_t> erasures = {}) noexcept {
    return decode(word, erasures, scratch_.span());
  }
  /// The same with the caller's scratch of at least scratchSize() bytes;
  /// safe to call from many threads at once, each with its own scratch.
  Result<Correction> decode(std::span<Element> word, std::span<const int32_t> erasures,
                            std::span<Element> scratch) const noexcept {
    return decodeAny(word, erasures, scratch);
  }
  /// The same for a word of char, unsigned char or std::byte and erasure
  /// positions from any range of integers (a std::vector<std::size_t>, a
  /// std::set<int>, ...).
  template <ByteOutput W>
  Result<Correction> decode(W&& word) noexcept {
    return decodeAny(detail::writableBytesOf(word), std::span<const int32_t>{}, scratch_.span());
  }
  template <ByteOutput W, PositionRange E>
  Result<Correction> decode(W&& word, E&& erasures) noexcept {
    return decodeAny(detail::writableBytesOf(word), erasures, scratch_.span());
  }
  template <ByteOutput W, PositionRange E, ByteOutput S>
  Result<Correction> decode(W&& word, E&& erasures, S&& scratch) const noexcept {
    return decodeAny(detail::writableBytesOf(word), erasures, detail::writableBytesOf(scratch));
  }

 private:
  template <typename Positions>
  Result<Correction> decodeAny(std::span<Element> word, Positions&& erasures,
                               std::span<Element> scratch) const noexcept {
    if (!record_) return {{}, StatusCode::nullPointer};
    if (!detail::hasLength(word.size(), n_) || scratch.size() < static_cast<std::size_t>(scratch_.size)) {
      return {{}, StatusCode::badArgument};
    }
    // The library checks the same range first of all its value checks, so
    // refusing here gives the status it would give. Positions saturate
    // rather than wrap, so no wide one lands in range.
    std::array<bool, 255> erased{};
    for (const auto position : erasures) {
      const int32_t j = detail::saturate(position);
      if (j < 0 || j >= n_) return {{}, StatusCode::badArgument};
      erased[static_cast<std::size_t>(j)] = true;
    }
    std::array<int32_t, 255> distinct;
    int32_t erasureCount = 0;
    for (int32_t j = 0; j < n_; ++j) {
      if (erased[static_cast<std::size_t>(j)]) distinct[static_cast<std::size_t>(erasureCount++)] = j;
    }
    std::array<Element, 255> received;
    std::copy(word.begin(), word.end(), received.begin());
    const int32_t status =
        algorithm_ == Algorithm::euclidean
            ? ruksRSDecodeEE_8u(distinct.data(), erasureCount, word.data(), record_.get(), scratch.data())
            : ruksRSDecodeBM_8u(distinct.data(), erasureCount, word.data(), record_.get(), scratch.data());
    if (status != StatusOk) return {{}, detail::statusOf(status)};
    return {report(word, received, erased), StatusCode::ok};
  }

  Correction report(std::span<const Element> word, const std::array<Element, 255>& received,
                    const std::array<bool, 255>& erased) const noexcept {
    Correction correction;
    for (int32_t j = 0; j < n_; ++j) {
      const auto at = static_cast<std::size_t>(j);
      if (word[at] == received[at]) continue;
      correction.position[static_cast<std::size_t>(correction.count++)] = j;
      if (erased[at]) ++correction.erasureCount;
    }
    std::size_t erasuresSeen = 0;
    std::size_t errorsSeen = static_cast<std::size_t>(correction.erasureCount);
    for (const int32_t j : correction.positions()) {
      const std::size_t slot = erased[static_cast<std::size_t>(j)] ? erasuresSeen++ : errorsSeen++;
      correction.byKind[slot] = j;
    }
    return correction;
  }

  detail::Block<RSDecodeContext_8u> record_;
  detail::Scratch scratch_;
  // Set only by the owning create(); keeps the field of record_ alive.
  std::shared_ptr<const Field> owner_;
  int32_t n_ = 0;
  int32_t k_ = 0;
  Algorithm algorithm_ = Algorithm::berlekampMassey;
};

}  // namespace rukot

// StatusCode converts to std::error_code implicitly.
namespace std {
template <>
struct is_error_code_enum<rukot::StatusCode> : true_type {};
}  // namespace std

#endif
