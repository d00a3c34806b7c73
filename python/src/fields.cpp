// Field and Polynomial: each operation copies its operands into library
// records sized for the result and reads the result back, so a Python
// polynomial is a plain normalised coefficient list tied to its field.
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "binding.hpp"

namespace rukot_python {

namespace {

// Eight hex digits, the 0x prefix and the terminator take at most 11 bytes, so a 32-bit value fits
// the 16-byte buffer.
std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

}  // namespace

// Builds the shared record behind a Field from its degree and the polynomial as a bit mask. The
// degree is tested before the loop below because coeffs has room for nine entries, just enough for
// degree 8.
FieldPtr makeFieldRecord(int32_t m, uint32_t polyBits) {
  if (m < 1 || m > 8) check(StatusOutOfRange, "Field: degree m = " + std::to_string(m) + " is not in 1 .. 8");
  uint8_t coeffs[9] = {};
  // Unpacks the mask lowest degree first: 0x11D with m = 8 becomes 1, 0, 1, 1, 1, 0, 0, 0, 1. The
  // library then gets exactly m + 1 of these entries.
  for (int32_t i = 0; i <= m; ++i) coeffs[i] = static_cast<uint8_t>((polyBits >> i) & 1u);
  rukot::Result<rukot::Field> made =
      rukot::Field::create(m, std::span<const uint8_t>(coeffs, static_cast<std::size_t>(m) + 1));
  // The status has to be examined before made.value is moved out, since the value is of use only
  // when creation succeeded.
  check(made.status,
        "Field: " + hex(polyBits) + " is not an irreducible polynomial of degree " + std::to_string(m));
  return std::make_shared<FieldRecord>(m, polyBits, std::move(made.value));
}

// The record is built on the first call and shared by later callers. If building it throws, the
// static stays uninitialised and the next call tries again.
FieldPtr defaultField() {
  static const FieldPtr field = makeFieldRecord(8, 0x11D);
  return field;
}

namespace {

// Coefficient bits of a polynomial over GF(2) given as an int bit mask (bit i
// the coefficient of x^i) or as a coefficient list; top zeros dropped.
std::vector<uint8_t> binaryCoefficients(py::handle poly, const std::string& what) {
  // Both input forms end in the same shape: at least one entry, lowest degree first, with a
  // nonzero top entry unless the polynomial is zero. Callers rely on this when they take size() -
  // 1 as the degree.
  std::vector<uint8_t> coeffs;
  if (PyLong_Check(poly.ptr())) {
    py::int_ mask = py::reinterpret_borrow<py::int_>(poly);
    if (mask < py::int_(0)) raiseStatus(StatusBadArgument, what + ": a bit mask cannot be negative");
    // Going through Python's bin() keeps masks of any length usable, where a cast to a C++ integer
    // would limit the degree. For 0b1011 the text is read from its right end as 1, 1, 0, 1, and
    // the letter b of the prefix ends the loop.
    const std::string bits = py::str(py::module_::import("builtins").attr("bin")(mask)).cast<std::string>();
    for (auto it = bits.rbegin(); it != bits.rend() && *it != 'b'; ++it) coeffs.push_back(*it == '1' ? 1 : 0);
  } else {
    // A Python string is iterable too, so it is refused by name here; otherwise its characters
    // would be taken as coefficients.
    if (!py::isinstance<py::iterable>(poly) || PyUnicode_Check(poly.ptr())) {
      raiseTypeError(what + " must be an int bit mask or a list of coefficients");
    }
    for (py::handle item : py::reinterpret_borrow<py::iterable>(poly)) {
      const long long coeff = intArg(item, what + " coefficient");
      // The value is compared while still a long long, before the narrowing to a byte below. After
      // narrowing, 256 would pass as 0 and 257 as 1.
      if (coeff != 0 && coeff != 1) {
        raiseStatus(StatusBadArgument, what + ": coefficient " + std::to_string(coeff) + " is not 0 or 1");
      }
      coeffs.push_back(static_cast<uint8_t>(coeff));
    }
  }
  while (coeffs.size() > 1 && coeffs.back() == 0) coeffs.pop_back();
  // An empty list stands for the zero polynomial, the same {0} that the mask 0 gives.
  if (coeffs.empty()) coeffs.push_back(0);
  return coeffs;
}

// A library polynomial record of the given capacity holding coeffs, owned
// by the C++ layer's Polynomial.
struct PolyRecord {
  rukot::Polynomial poly;
  // Makes a record with room for degrees up to maxDegree, for use as an output of a library call.
  // The status is tested before the value is moved into poly.
  PolyRecord(const FieldRecord& field, int32_t maxDegree) {
    rukot::Result<rukot::Polynomial> made = rukot::Polynomial::create(field.field, maxDegree);
    check(made.status, "Polynomial: degree " + std::to_string(maxDegree));
    poly = std::move(made.value);
  }
  // Makes a record filled with coeffs. The capacity is raised to the degree of coeffs when
  // maxDegree is smaller, so the default of 0 used by Polynomial::record() gives a record that
  // just fits: five coefficients get capacity 4.
  PolyRecord(const FieldRecord& field, const std::vector<uint8_t>& coeffs, int32_t maxDegree)
      : PolyRecord(field, std::max(maxDegree, static_cast<int32_t>(coeffs.size()) - 1)) {
    check(poly.assign(coeffs), "Polynomial");
  }
  // The pointer stays owned by this record and must not be used after the record is destroyed.
  PolyGF_8u* get() { return poly.get(); }
  const PolyGF_8u* get() const { return poly.get(); }
  // Copies the coefficients out of the record, so the result outlives it. Top zeros are not
  // trimmed here; the Polynomial constructor does that.
  std::vector<uint8_t> coefficients() const {
    const std::span<const uint8_t> coeffs = poly.coefficients();
    return std::vector<uint8_t>(coeffs.begin(), coeffs.end());
  }
};

// The field GF(2), with generating polynomial x (mask 0b10), shared by the tests on binary
// polynomials. It is created once, on first use.
FieldPtr binaryField() {
  static const FieldPtr field = makeFieldRecord(1, 0b10);
  return field;
}

// The library's tests call a constant irreducible and no polynomial of
// degree 1 primitive, because they take x unreduced. A constant is a unit or
// zero; of x and x + 1 only x + 1 is primitive (x = 1 modulo it, of order
// 2^1 - 1). The binding answers those degrees itself.
bool binaryTest(const std::vector<uint8_t>& coeffs, bool primitive, const std::string& what) {
  // Expects coefficients as binaryCoefficients leaves them, without top zeros, because the size
  // decides which case applies. Fewer than two entries means a constant, for which both tests
  // answer no.
  if (coeffs.size() < 2) return false;
  // The two polynomials of degree 1 are {0, 1} for x and {1, 1} for x + 1, so the constant term
  // alone tells them apart.
  if (coeffs.size() == 2 && primitive) return coeffs[0] == 1;
  // Thirty-three coefficients make degree 32, the highest accepted here. The irreducibility test
  // has no such limit at this point.
  if (primitive && coeffs.size() > 33) {
    raiseStatus(StatusBadArgument, what + ": degree " + std::to_string(coeffs.size() - 1) + " is above 32");
  }
  PolyRecord record(*binaryField(), coeffs, 0);
  int32_t result = 0;
  check(primitive ? ruksPolyGFPrimitive_8u(record.get(), 0, &result)
                  : ruksPolyGFIrreducible_8u(record.get(), &result),
        what);
  return result == 1;
}

// Element-wise arithmetic on NumPy arrays: the operands are broadcast
// against each other by NumPy, read as 64-bit integers and passed element by
// element to the library's own functions in one C++ loop.
using Integers = py::array_t<int64_t, py::array::c_style | py::array::forcecast>;

// Decides between the scalar and the array path. A NumPy scalar such as numpy.int64(3) is not an
// ndarray and takes the scalar path, while a zero-dimensional array takes the array path.
bool isArrayLike(py::handle value) {
  return py::isinstance<py::array>(value) || PyList_Check(value.ptr()) || PyTuple_Check(value.ptr());
}

py::array integerArray(py::handle value, const std::string& what) {
  py::array array = py::module_::import("numpy").attr("asarray")(value);
  const char kind = array.dtype().kind();
  // The type is tested before the conversion to int64 because forcecast would silently cut 2.7
  // down to 2. Boolean and object arrays are refused as well, and so is an empty list, which NumPy
  // turns into a float array.
  if (kind != 'i' && kind != 'u') {
    raiseTypeError(what + " must hold integers, not " + py::str(array.dtype()).cast<std::string>());
  }
  return array;
}

// Reports a fault within an array operand. The index counts through the broadcast shape in
// row-major order, so in a 3 by 4 result the index 6 means row 1, column 2.
[[noreturn]] void raiseAt(int32_t status, const std::string& what, py::ssize_t index, int64_t value) {
  raiseStatus(status, what + ": " + statusMeaning(status) + " at flat index " + std::to_string(index) +
                          " (value " + std::to_string(value) + ")");
}

// result[i] = compute(a[i], b[i]) over the broadcast shape of a and b.
template <typename Compute>
py::array elementwise(py::handle a, py::handle b, const std::string& what, const Compute& compute) {
  // NumPy settles the common shape and raises its own error when there is none. Shapes (3, 1) and
  // (4) become two views of shape (3, 4).
  py::tuple both = py::module_::import("numpy").attr("broadcast_arrays")(integerArray(a, what + ": a"),
                                                                         integerArray(b, what + ": b"));
  // Broadcast views repeat data through zero strides. The c_style flag turns them into contiguous
  // arrays, without which the plain pointer walk below would read the wrong elements or run past
  // the buffer.
  const Integers x = Integers::ensure(both[0]);
  const Integers y = Integers::ensure(both[1]);
  std::vector<py::ssize_t> shape(x.shape(), x.shape() + x.ndim());
  py::array_t<uint8_t> result(shape);
  const int64_t* left = x.data();
  const int64_t* right = y.data();
  uint8_t* out = result.mutable_data();
  // All three buffers are contiguous and of equal size, so one flat index serves them whatever the
  // number of dimensions. An exception from compute leaves the loop and the partly filled result
  // is released.
  for (py::ssize_t i = 0; i < x.size(); ++i) out[i] = compute(left[i], right[i], i);
  return result;
}

template <typename Compute>
py::array elementwise(py::handle a, const std::string& what, const Compute& compute) {
  // The one-operand form needs no broadcasting, but the operand still has to be made contiguous,
  // since a slice such as a[::2] has gaps between its elements.
  const Integers x = Integers::ensure(integerArray(a, what + ": a"));
  std::vector<py::ssize_t> shape(x.shape(), x.shape() + x.ndim());
  py::array_t<uint8_t> result(shape);
  const int64_t* in = x.data();
  uint8_t* out = result.mutable_data();
  for (py::ssize_t i = 0; i < x.size(); ++i) out[i] = compute(in[i], i);
  return result;
}

// e modulo 2^m - 1 in 0 .. 2^m - 2, as Python's % gives it.
int32_t reduceModulo(int64_t e, int32_t period) {
  // The C++ remainder takes the sign of the dividend, so one period is added to a negative one:
  // with period 255, -1 gives -1 and then 254, while 256 gives 1. The period must be positive; for
  // m = 1 it is 1 and the result is 0.
  const int64_t reduced = e % period;
  return static_cast<int32_t>(reduced < 0 ? reduced + period : reduced);
}

// A light handle on a shared field record. Copies of a Field, and the polynomials built from it,
// point to the same record, and the methods here do not change it.
class Field {
 public:
  explicit Field(FieldPtr record) : record_(std::move(record)) {}

  // Accepts a mask or a coefficient list and takes the degree from the highest nonzero
  // coefficient. The argument m is just a cross-check: 0x11D has degree 8, so m = 7 is refused.
  static Field fromPolynomial(py::handle poly, py::handle m) {
    std::vector<uint8_t> coeffs = binaryCoefficients(poly, "Field polynomial");
    const int32_t degree = static_cast<int32_t>(coeffs.size()) - 1;
    if (!m.is_none() && intArg(m, "m") != degree) {
      raiseStatus(StatusBadArgument, "Field: the polynomial has degree " + std::to_string(degree) +
                                         ", not m = " + std::to_string(intArg(m, "m")));
    }
    // This test has to precede the packing loop, because a polynomial of high degree would shift
    // beyond the 32 bits of the mask.
    if (degree < 1 || degree > 8) {
      raiseStatus(StatusOutOfRange, "Field: degree " + std::to_string(degree) + " is not in 1 .. 8");
    }
    uint32_t bits = 0;
    // Packs the coefficients back into a mask, so a field given as a list and one given as an int
    // store the same polyBits, compare equal and hash alike.
    for (int32_t i = 0; i <= degree; ++i) bits |= static_cast<uint32_t>(coeffs[i]) << i;
    return Field(makeFieldRecord(degree, bits));
  }

  const FieldPtr& record() const { return record_; }
  int32_t m() const { return record_->m; }
  int32_t order() const { return record_->order(); }
  uint32_t poly() const { return record_->polyBits; }
  // Goes through exp, so the exponent 1 is reduced as well: for m = 1 the period is 1 and the
  // exponent passed on is 0.
  int32_t alpha() const { return exp(py::int_(1)); }

  int32_t element(py::handle value, const char* name) const { return elementArg(value, *record_, name); }

  using BinaryOperation = int32_t (*)(int32_t, int32_t, uint8_t*, const GFContext_8u*);
  using UnaryOperation = int32_t (*)(int32_t, uint8_t*, const GFContext_8u*);

  // An element of an array operand, or the status the library gives for a
  // value outside the field, with the place it was found.
  int32_t arrayElement(int64_t value, py::ssize_t index, const std::string& what) const {
    // The full 64-bit value is compared before it is narrowed. Otherwise 4294967296 would turn
    // into 0 and pass for a field element.
    if (value < 0 || value >= order()) raiseAt(StatusOutOfRange, what, index, value);
    return static_cast<int32_t>(value);
  }

  // A scalar operation on ints, or element-wise on arrays (NumPy arrays,
  // lists or tuples) with a uint8 array as the result.
  py::object binaryOrArray(BinaryOperation operation, py::handle a, py::handle b, const char* name) const {
    // One array operand is enough to choose the array path; an int beside it is broadcast. Adding
    // 5 to [1, 2, 3] in GF(256) gives [4, 7, 6].
    if (!isArrayLike(a) && !isArrayLike(b)) return py::int_(binary(operation, a, b, name));
    const std::string what = std::string("Field.") + name;
    // The context is borrowed from record_, which keeps it alive for the whole loop, so it is
    // looked up once and not for each element.
    const GFContext_8u* gf = record_->get();
    return elementwise(a, b, what, [&](int64_t x, int64_t y, py::ssize_t i) {
      uint8_t result = 0;
      const int32_t status = operation(arrayElement(x, i, what), arrayElement(y, i, what), &result, gf);
      // Both operands have passed the range check by now, so the message shows y, the right
      // operand: for a division by zero that is the divisor.
      if (status != StatusOk) raiseAt(status, what, i, y);
      return result;
    });
  }
  py::object unaryOrArray(UnaryOperation operation, py::handle a, const char* name) const {
    if (!isArrayLike(a)) return py::int_(unary(operation, a, name));
    const std::string what = std::string("Field.") + name;
    const GFContext_8u* gf = record_->get();
    return elementwise(a, what, [&](int64_t x, py::ssize_t i) {
      uint8_t result = 0;
      const int32_t status = operation(arrayElement(x, i, what), &result, gf);
      if (status != StatusOk) raiseAt(status, what, i, x);
      return result;
    });
  }
  py::object powOrArray(py::handle a, py::handle e) const {
    if (!isArrayLike(a) && !isArrayLike(e)) return py::int_(pow(a, e));
    const GFContext_8u* gf = record_->get();
    return elementwise(a, e, "Field.pow", [&](int64_t x, int64_t y, py::ssize_t i) {
      const int32_t base = arrayElement(x, i, "Field.pow");
      // The sign has to be tested on the original exponent. After reduction -1 has become 254 in
      // GF(256) and can no longer be told from a positive power.
      if (base == 0 && y < 0) raiseAt(StatusDivisionByZero, "Field.pow: 0 to a negative power", i, y);
      uint8_t result = 0;
      // For a nonzero base, a^(order - 1) is 1, so reduction does not alter the power: in GF(256),
      // a^256 is computed as a^1.
      check(ruksGFPow_8u(base, reduceModulo(y, order() - 1), &result, gf), "Field.pow");
      return result;
    });
  }
  py::object expOrArray(py::handle e) const {
    if (!isArrayLike(e)) return py::int_(exp(e));
    const GFContext_8u* gf = record_->get();
    return elementwise(e, "Field.exp", [&](int64_t x, py::ssize_t) {
      uint8_t result = 0;
      // The array holds exponents and not field elements, so there is no range check; negative and
      // large values are folded into the period.
      check(ruksGFExpAlpha_8u(reduceModulo(x, order() - 1), &result, gf), "Field.exp");
      return result;
    });
  }
  py::object logOrArray(py::handle a) const {
    if (!isArrayLike(a)) return py::int_(log(a));
    const GFContext_8u* gf = record_->get();
    return elementwise(a, "Field.log", [&](int64_t x, py::ssize_t i) {
      const int32_t element = arrayElement(x, i, "Field.log");
      // Zero is refused before the library call. For the other elements the logarithm is at most
      // 254, which fits the uint8 result.
      if (element == 0) raiseAt(StatusBadArgument, "Field.log: zero has no logarithm", i, x);
      uint8_t result = 0;
      check(ruksGFLogAlpha_8u(element, &result, gf), "Field.log");
      return result;
    });
  }

  int32_t binary(BinaryOperation operation, py::handle a, py::handle b, const char* what) const {
    uint8_t result = 0;
    // The operands are converted in separate statements, so a is always converted before b, and an
    // error names a first when both are bad.
    const int32_t x = element(a, "a");
    const int32_t y = element(b, "b");
    check(operation(x, y, &result, record_->get()), std::string("Field.") + what);
    return result;
  }
  int32_t unary(UnaryOperation operation, py::handle a, const char* what) const {
    uint8_t result = 0;
    check(operation(element(a, "a"), &result, record_->get()), std::string("Field.") + what);
    return result;
  }

  // Any integer exponent: alpha has order 2^m - 1, so the exponent is
  // reduced modulo it before the library sees it.
  int32_t reducedExponent(py::handle e) const {
    const py::int_ exponent = py::int_(intArg(e, "exponent"));
    // Python's remainder takes the sign of the divisor, so -1 modulo 255 is 254 with no
    // correction, matching reduceModulo on the array path. PyNumber_Remainder returns a new
    // reference, which is why it is stolen and not borrowed.
    const py::int_ reduced =
        py::reinterpret_steal<py::int_>(PyNumber_Remainder(exponent.ptr(), py::int_(order() - 1).ptr()));
    return reduced.cast<int32_t>();
  }
  int32_t exp(py::handle e) const {
    uint8_t result = 0;
    check(ruksGFExpAlpha_8u(reducedExponent(e), &result, record_->get()), "Field.exp");
    return result;
  }
  int32_t pow(py::handle a, py::handle e) const {
    uint8_t result = 0;
    // The base is needed first, because a negative exponent is an error just for base 0. The sign
    // test below looks at the exponent as given, before reducedExponent makes it non-negative.
    const int32_t base = element(a, "a");
    // The library answers 0 for 0 to any power; 0 has no inverse to raise
    // to a negative one, as Python's own pow(0, -1) says.
    if (base == 0 && intArg(e, "exponent") < 0) {
      raiseStatus(StatusDivisionByZero, "Field.pow: 0 cannot be raised to a negative power");
    }
    check(ruksGFPow_8u(base, reducedExponent(e), &result, record_->get()), "Field.pow");
    return result;
  }
  int32_t log(py::handle a) const {
    // The local variable hides the method of the same name, hence the explicit this.
    const int32_t element = this->element(a, "a");
    if (element == 0) raiseStatus(StatusBadArgument, "Field.log: zero has no logarithm");
    uint8_t result = 0;
    check(ruksGFLogAlpha_8u(element, &result, record_->get()), "Field.log");
    return result;
  }
  // Compares values and not record pointers, so two fields built separately from 0x11D are equal.
  // The Python hash uses the same two values and must change together with this.
  bool equals(const Field& other) const { return m() == other.m() && poly() == other.poly(); }
  std::string repr() const { return "Field(" + hex(poly()) + ")"; }

 private:
  FieldPtr record_;
};

// A value type whose operations return new polynomials and leave their operands alone. Its
// coefficient list is not empty and has no top zeros except for the zero polynomial, stored as
// {0}; degree, equality and hashing depend on that form.
class Polynomial {
 public:
  // Establishes the normal form for lists from Python and for results read from the library: {3,
  // 0, 0} becomes {3}, while {0, 0} and an empty list become {0}.
  Polynomial(FieldPtr field, std::vector<uint8_t> coeffs)
      : field_(std::move(field)), coeffs_(std::move(coeffs)) {
    while (coeffs_.size() > 1 && coeffs_.back() == 0) coeffs_.pop_back();
    if (coeffs_.empty()) coeffs_.push_back(0);
  }
  // Takes any iterable except a string, lowest degree first, and reads it once, so a generator
  // works too. The constructor then trims top zeros.
  static Polynomial fromList(const Field& field, py::handle coeffs) {
    if (!py::isinstance<py::iterable>(coeffs) || PyUnicode_Check(coeffs.ptr())) {
      raiseTypeError("Polynomial coefficients must be a sequence of field elements");
    }
    std::vector<uint8_t> values;
    for (py::handle item : py::reinterpret_borrow<py::iterable>(coeffs)) {
      values.push_back(static_cast<uint8_t>(elementArg(item, *field.record(), "coefficient")));
    }
    return Polynomial(field.record(), std::move(values));
  }

  // The list has at least one entry, so the result is not negative, and zero shares degree 0 with
  // the other constants. Use isZero() to tell them apart.
  int32_t degree() const { return static_cast<int32_t>(coeffs_.size()) - 1; }
  bool isZero() const { return coeffs_.size() == 1 && coeffs_[0] == 0; }
  const std::vector<uint8_t>& coefficients() const { return coeffs_; }
  Field field() const { return Field(field_); }
  // Each call makes a fresh library copy of the coefficients. Passing a larger maxDegree leaves
  // room above them.
  PolyRecord record(int32_t maxDegree = 0) const { return PolyRecord(*field_, coeffs_, maxDegree); }

  // Fields are matched by value, so polynomials whose fields were built separately can be
  // combined. The result then carries the record of the left operand.
  void sameField(const Polynomial& other, const char* what) const {
    if (field_->m != other.field_->m || field_->polyBits != other.field_->polyBits) {
      raiseStatus(StatusBadArgument, std::string("Polynomial.") + what + ": operands over different fields");
    }
  }
  // Library records are sized for the largest possible result; passing through the constructor
  // trims the unused top.
  Polynomial result(const PolyRecord& record) const { return Polynomial(field_, record.coefficients()); }

  Polynomial add(const Polynomial& other) const {
    sameField(other, "add");
    // The larger degree bounds the sum, but equal top terms cancel: {1, 0, 1} plus {0, 1, 1} fills
    // {1, 1, 0}, which is returned as {1, 1}.
    PolyRecord a = record(), b = other.record(), sum(*field_, std::max(degree(), other.degree()));
    check(ruksPolyGFAdd_8u(a.get(), b.get(), sum.get()), "Polynomial.add");
    return result(sum);
  }
  Polynomial mul(const Polynomial& other) const {
    sameField(other, "mul");
    // In a field two nonzero top coefficients have a nonzero product, so the degrees add exactly:
    // 3 and 4 give 7. With a zero operand the space is larger than needed and the result is
    // trimmed to {0}.
    PolyRecord a = record(), b = other.record(), product(*field_, degree() + other.degree());
    check(ruksPolyGFMul_8u(a.get(), b.get(), product.get()), "Polynomial.mul");
    return result(product);
  }
  // The library divides by zero into a zero quotient and remainder; in
  // Python that is ZeroDivisionError.
  std::pair<Polynomial, Polynomial> divmod(const Polynomial& divisor) const {
    sameField(divisor, "divmod");
    if (divisor.isZero()) raiseStatus(StatusDivisionByZero, "Polynomial division by the zero polynomial");
    PolyRecord a = record(), b = divisor.record();
    // Degree 5 by degree 2 needs a quotient of degree 3. When the divisor has the higher degree
    // the difference is negative, and the quotient is zero with capacity 0.
    PolyRecord quotient(*field_, std::max(0, degree() - divisor.degree()));
    // The capacity follows the larger operand, although the final remainder has a lower degree
    // than a non-constant divisor; the surplus is trimmed on return.
    PolyRecord remainder(*field_, std::max(degree(), divisor.degree()));
    check(ruksPolyGFDiv_8u(a.get(), b.get(), quotient.get(), remainder.get()), "Polynomial.divmod");
    return {result(quotient), result(remainder)};
  }
  Polynomial mod(const Polynomial& divisor) const {
    sameField(divisor, "mod");
    // The zero divisor is caught here for the same reason as in divmod, so that both operations
    // raise the same error.
    if (divisor.isZero()) raiseStatus(StatusDivisionByZero, "Polynomial division by the zero polynomial");
    PolyRecord a = record(), b = divisor.record();
    PolyRecord remainder(*field_, std::max(degree(), divisor.degree()));
    check(ruksPolyGFMod_8u(a.get(), b.get(), remainder.get()), "Polynomial.mod");
    return result(remainder);
  }
  Polynomial gcd(const Polynomial& other) const {
    sameField(other, "gcd");
    if (std::max(degree(), other.degree()) > 255) {
      raiseStatus(StatusNoRoom, "Polynomial.gcd: the library takes operands of degree up to 255");
    }
    // The result may be as large as the larger operand, as when the other one is zero, so the
    // smaller degree would not be enough.
    PolyRecord a = record(), b = other.record(), divisor(*field_, std::max(degree(), other.degree()));
    check(ruksPolyGFGCD_8u(a.get(), b.get(), divisor.get()), "Polynomial.gcd");
    return result(divisor);
  }
  // A left shift multiplies by x^k and a right shift drops the k lowest coefficients: {1, 2, 3}
  // shifted left by 2 is {0, 0, 1, 2, 3}, and shifted right by 1 it is {2, 3}.
  Polynomial shift(py::handle count, bool left) const {
    const long long k = intArg(count, "shift count");
    if (k < 0) raiseStatus(StatusNegativeShift, "Polynomial shift by a negative count");
    // Keeps degree() + shift inside int32_t with 64 to spare, and makes the cast below lossless.
    // The degree stands on the right-hand side so that the test itself cannot overflow.
    if (k > INT32_MAX - 64 - degree()) raiseStatus(StatusBadArgument, "Polynomial shift count is too large");
    const int32_t shift = static_cast<int32_t>(k);
    PolyRecord source = record();
    // A right shift by more than the degree leaves nothing, so its capacity stops at 0 and does
    // not go negative.
    PolyRecord shifted(*field_, left ? degree() + shift : std::max(0, degree() - shift));
    check(left ? ruksPolyGFShlC_8u(source.get(), shift, shifted.get())
               : ruksPolyGFShrC_8u(source.get(), shift, shifted.get()),
          "Polynomial shift");
    return result(shifted);
  }
  Polynomial derivative() const {
    // The capacity is the source degree and not one less, so a constant still gets a valid size of
    // 0. In characteristic 2 the even powers vanish: {1, 1, 1} has derivative {1}.
    PolyRecord source = record(), derived(*field_, degree());
    check(ruksPolyGFDerive_8u(source.get(), derived.get()), "Polynomial.derivative");
    return result(derived);
  }
  int32_t evaluate(py::handle x) const {
    const int32_t point = elementArg(x, *field_, "x");
    PolyRecord source = record();
    uint8_t value = 0;
    check(ruksPolyGFValue_8u(source.get(), point, &value), "Polynomial evaluation");
    return value;
  }
  std::vector<int32_t> roots() const {
    PolyRecord source = record();
    // A nonzero polynomial has at most degree() distinct roots, and the field has order - 1
    // nonzero elements, so the smaller bound sets the size: degree 300 over GF(256) reserves 255
    // entries. The lower limit of 1 gives constants a real buffer to point to.
    std::vector<uint8_t> found(
        static_cast<std::size_t>(std::max(1, std::min(degree(), field_->order() - 1))));
    int32_t count = 0;
    check(ruksPolyGFRoots_8u(source.get(), found.data(), &count), "Polynomial.roots");
    // Just the first count entries were written by the library; the rest of the buffer is left
    // out.
    return std::vector<int32_t>(found.begin(), found.begin() + count);
  }
  bool equals(const Polynomial& other) const {
    // Comparing the lists directly is correct because both are normalised; {1} and {1, 0} cannot
    // both occur.
    return field_->m == other.field_->m && field_->polyBits == other.field_->polyBits &&
           coeffs_ == other.coeffs_;
  }
  std::string repr() const {
    std::ostringstream text;
    text << "Polynomial(" << Field(field_).repr() << ", [";
    // The cast to int makes the stream print a number; a uint8_t would be written as a character.
    for (std::size_t i = 0; i < coeffs_.size(); ++i) text << (i ? ", " : "") << int(coeffs_[i]);
    text << "])";
    return text.str();
  }

 private:
  // Shared ownership keeps the field record alive even after the Python Field it came from is
  // gone.
  FieldPtr field_;
  std::vector<uint8_t> coeffs_;
};

}  // namespace

// Resolves an optional field argument: None selects the shared default field. The explicit type
// test gives a message naming the actual type before the cast is tried.
FieldPtr fieldRecordOf(py::handle field) {
  if (field.is_none()) return defaultField();
  if (!py::isinstance<Field>(field)) {
    raiseTypeError("field must be a rukot.Field, not " + std::string(Py_TYPE(field.ptr())->tp_name));
  }
  return field.cast<const Field&>().record();
}

// Wraps an existing record without copying it. The cast needs the class to be registered, so
// bindFields must have run first.
py::object fieldObject(const FieldPtr& record) { return py::cast(Field(record)); }

// The coefficients are trimmed by the constructor but not checked against the field, so the caller
// must pass valid elements.
py::object polynomialObject(const FieldPtr& record, std::vector<uint8_t> coeffs) {
  return py::cast(Polynomial(record, std::move(coeffs)));
}

constexpr const char* kElementwise =
    "a + b (exclusive or). On ints the result is an int; when a or b is a NumPy array, a list or a tuple of "
    "integers, the operands are broadcast against each other and the result is a uint8 array of their shape, "
    "computed by the library's element functions in one loop (every element checked; the first fault raises "
    "with its flat index). mul, div, inv, neg, pow, exp and log work the same way.";

// Field is registered before Polynomial, so the signatures pybind11 generates for Polynomial can
// show the Python name of Field.
void bindFields(py::module_& module) {
  py::class_<Field>(module, "Field", "The field GF(2^m), 1 <= m <= 8, built from a generating polynomial.")
      .def(py::init([](py::object poly, py::object m) { return Field::fromPolynomial(poly, m); }),
           py::arg("poly") = 0x11D, py::arg("m") = py::none(),
           "poly: the generating polynomial as a bit mask (0x11D) or as coefficients, lowest first.")
      .def_property_readonly("m", &Field::m, "The degree m of GF(2^m).")
      .def_property_readonly("order", &Field::order, "Number of elements, 2^m.")
      .def_property_readonly("poly", &Field::poly, "The generating polynomial as a bit mask.")
      .def_property_readonly("alpha", &Field::alpha, "The primitive element the tables are built on.")
      .def(
          "add",
          [](const Field& f, py::handle a, py::handle b) {
            return f.binaryOrArray(ruksGFAdd_8u, a, b, "add");
          },
          py::arg("a"), py::arg("b"), kElementwise)
      .def(
          "sub",
          [](const Field& f, py::handle a, py::handle b) {
            return f.binaryOrArray(ruksGFSub_8u, a, b, "sub");
          },
          py::arg("a"), py::arg("b"), "a - b, the same as a + b.")
      .def(
          "mul",
          [](const Field& f, py::handle a, py::handle b) {
            return f.binaryOrArray(ruksGFMul_8u, a, b, "mul");
          },
          py::arg("a"), py::arg("b"), "a * b; element-wise on arrays, as add().")
      .def(
          "div",
          [](const Field& f, py::handle a, py::handle b) {
            return f.binaryOrArray(ruksGFDiv_8u, a, b, "div");
          },
          py::arg("a"), py::arg("b"), "a / b; DivisionByZeroError when b is 0; element-wise on arrays.")
      .def(
          "neg", [](const Field& f, py::handle a) { return f.unaryOrArray(ruksGFNeg_8u, a, "neg"); },
          py::arg("a"), "-a, which is a itself; element-wise on arrays.")
      .def(
          "inv", [](const Field& f, py::handle a) { return f.unaryOrArray(ruksGFInv_8u, a, "inv"); },
          py::arg("a"), "1 / a; DivisionByZeroError for 0; element-wise on arrays.")
      .def("pow", &Field::powOrArray, py::arg("a"), py::arg("e"),
           "a^e for any integer e; 0^e is 0 for e >= 0 and DivisionByZeroError for e < 0. Element-wise "
           "when a or e is an array.")
      .def("exp", &Field::expOrArray, py::arg("e"), "alpha^e for any integer e; element-wise on an array.")
      .def("log", &Field::logOrArray, py::arg("a"),
           "The logarithm of a nonzero a to base alpha, 0 .. 2^m - 2; element-wise on an array.")
      .def(py::pickle([](const Field& f) { return py::make_tuple(f.poly()); },
                      [](py::tuple state) { return Field::fromPolynomial(state[0], py::none()); }))
      .def_static(
          "is_irreducible",
          [](py::object poly) {
            return binaryTest(binaryCoefficients(poly, "is_irreducible"), false, "is_irreducible");
          },
          py::arg("poly"), "Whether a polynomial over GF(2) (bit mask or coefficient list) is irreducible.")
      .def_static(
          "is_primitive",
          [](py::object poly) {
            return binaryTest(binaryCoefficients(poly, "is_primitive"), true, "is_primitive");
          },
          py::arg("poly"), "Whether a polynomial over GF(2) of degree <= 32 is primitive.")
      .def("__eq__",
           [](const Field& a, py::object b) {
             // The type test comes first because the cast would throw for another type; comparing
             // a Field with, say, an int thus gives False.
             return py::isinstance<Field>(b) && a.equals(b.cast<const Field&>());
           })
      .def("__hash__", [](const Field& f) { return py::hash(py::make_tuple(f.m(), f.poly())); })
      .def("__repr__", &Field::repr);

  // Without coefficients the constructor receives an empty list and makes the zero polynomial. The
  // default list is shared between calls, which is harmless as it is just read.
  py::class_<Polynomial>(module, "Polynomial",
                         "A polynomial over a Field; coefficients lowest degree first, kept normalised.")
      .def(py::init(&Polynomial::fromList), py::arg("field"), py::arg("coeffs") = py::list())
      .def_static("from_list", &Polynomial::fromList, py::arg("field"), py::arg("coeffs"))
      .def("to_list",
           [](const Polynomial& p) {
             return std::vector<int32_t>(p.coefficients().begin(), p.coefficients().end());
           })
      .def_property_readonly("field", &Polynomial::field)
      .def_property_readonly("degree", &Polynomial::degree, "Degree; the zero polynomial has degree 0.")
      .def("__len__", [](const Polynomial& p) { return p.coefficients().size(); })
      .def("__getitem__",
           [](const Polynomial& p, py::handle index) {
             // Coefficients past the degree are zero; a negative index has
             // no coefficient to stand for.
             const long long i = intArg(index, "coefficient index");
             if (i < 0) throw py::index_error("Polynomial coefficient index must not be negative");
             // The length is converted to a signed type so that both sides of the comparison have
             // the same type. On a polynomial of degree 2, index 2 reads the top coefficient and
             // index 3 gives 0.
             return i < static_cast<long long>(p.coefficients().size()) ? p.coefficients()[i] : 0;
           })
      .def("__bool__", [](const Polynomial& p) { return !p.isZero(); })
      .def("__add__", &Polynomial::add, py::is_operator())
      .def("__sub__", &Polynomial::add, py::is_operator())
      .def("__mul__", &Polynomial::mul, py::is_operator())
      .def("__divmod__", &Polynomial::divmod, py::is_operator())
      .def(
          "__floordiv__", [](const Polynomial& a, const Polynomial& b) { return a.divmod(b).first; },
          py::is_operator())
      .def("__mod__", &Polynomial::mod, py::is_operator())
      .def("__lshift__", [](const Polynomial& p, py::handle k) { return p.shift(k, true); })
      .def("__rshift__", [](const Polynomial& p, py::handle k) { return p.shift(k, false); })
      .def("__neg__", [](const Polynomial& p) { return p; })
      .def("__call__", &Polynomial::evaluate, py::arg("x"), "The value at the element x.")
      .def("__eq__",
           [](const Polynomial& a, py::object b) {
             return py::isinstance<Polynomial>(b) && a.equals(b.cast<const Polynomial&>());
           })
      .def("__hash__",
           [](const Polynomial& p) {
             // Hashes the same three things equals compares: degree of the field, its polynomial
             // and the coefficients. Since the list is normalised, equal polynomials give equal
             // bytes and so equal hashes.
             return py::hash(py::make_tuple(
                 p.field().m(), p.field().poly(),
                 py::bytes(reinterpret_cast<const char*>(p.coefficients().data()), p.coefficients().size())));
           })
      .def("gcd", &Polynomial::gcd, py::arg("other"), "Greatest common divisor by Euclid, not made monic.")
      .def("derivative", &Polynomial::derivative)
      .def("roots", &Polynomial::roots, "The distinct nonzero roots in increasing order.")
      .def(py::pickle(
          [](const Polynomial& p) {
            // The field travels as a Field object, whose own pickle holds just its mask. Loading
            // goes back through fromList and may create a separate field record, which still works
            // with existing polynomials because sameField compares values.
            return py::make_tuple(p.field(),
                                  std::vector<int32_t>(p.coefficients().begin(), p.coefficients().end()));
          },
          [](py::tuple state) { return Polynomial::fromList(state[0].cast<const Field&>(), state[1]); }))
      .def("__repr__", &Polynomial::repr);
}

}  // namespace rukot_python
