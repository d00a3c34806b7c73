// Shared pieces of the Python binding: records in owned memory, the mapping
// of library statuses to Python exceptions, and argument conversions that
// reject what the C interface would silently narrow.
#ifndef RUKOT_PYTHON_BINDING_HPP
#define RUKOT_PYTHON_BINDING_HPP

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rukot.h"
#include "rukot.hpp"

namespace rukot_python {

namespace py = pybind11;

// An initialised field, its record owned by the C++ layer's Field; shared by
// every polynomial and codec built on it, which refer to the record.
struct FieldRecord {
  int32_t m = 0;
  uint32_t polyBits = 0;
  rukot::Field field;
  FieldRecord(int32_t degree, uint32_t bits, rukot::Field made)
      : m(degree), polyBits(bits), field(std::move(made)) {}
  const GFContext_8u* get() const { return field.get(); }
  int32_t order() const { return 1 << m; }
};
using FieldPtr = std::shared_ptr<const FieldRecord>;

// Builds the field from its generating polynomial; raises on failure.
FieldPtr makeFieldRecord(int32_t m, uint32_t polyBits);
FieldPtr defaultField();
// The record of a rukot.Field argument; None gives GF(2^8) on 0x11D.
FieldPtr fieldRecordOf(py::handle field);
py::object fieldObject(const FieldPtr& record);
// A rukot.Polynomial over the field, coefficients lowest degree first.
py::object polynomialObject(const FieldPtr& record, std::vector<uint8_t> coeffs);

// Raises the exception that stands for status, with a message naming what
// failed. Never returns.
[[noreturn]] void raiseStatus(int32_t status, const std::string& what);
// What a status means, as the header says it.
std::string statusMeaning(int32_t status);
// Raises for a status the library returned, its meaning added to what.
inline void check(int32_t status, const std::string& what) {
  if (status != StatusOk) raiseStatus(status, what + ": " + statusMeaning(status));
}
inline void check(rukot::StatusCode status, const std::string& what) {
  check(static_cast<int32_t>(status), what);
}
// Raises DecodeError carrying the received word as the caller passed it.
[[noreturn]] void raiseDecodeError(const std::string& what, py::object word);
[[noreturn]] void raiseTypeError(const std::string& what);

// The integer value of an int-like object (int, bool, NumPy integer);
// TypeError for anything else, OutOfRangeError when it does not fit 64 bits.
long long intArg(py::handle value, const std::string& what);
// An element of field: an integer in 0 .. order - 1, else OutOfRangeError.
int32_t elementArg(py::handle value, const FieldRecord& field, const std::string& what);

// The bytes of a one-dimensional byte buffer (bytes, bytearray, memoryview,
// a uint8 NumPy array), copied; TypeError for anything else.
std::vector<uint8_t> bytesArg(py::handle value, const std::string& what);
// A result shaped like the argument it came from: a NumPy array for an array,
// bytes otherwise.
py::object bytesLike(py::handle model, const uint8_t* data, std::size_t size);

void bindErrors(py::module_& module);
void bindFields(py::module_& module);
void bindCodecs(py::module_& module);

}  // namespace rukot_python

#endif
