// The extension module: exception types, argument conversions, version.
#include <Python.h>

#include <cstring>

#include "binding.hpp"

namespace rukot_python {

namespace {

// Turns status codes of the C library into Python exceptions and Python arguments into checked C++
// values, then assembles the extension module from them. One static table ties each status to its
// Python type, but the type slots stay null until bindErrors fills them at import, so that call
// must come before anything can raise a status. The argument helpers report bad input through the
// raise functions, which leave by a C++ exception and never return to their caller.
struct ErrorType {
  int32_t status;
  const char* name;
  PyObject* extraBase;
  const char* meaning;
  PyObject* type;
};

PyObject* baseError = nullptr;
// Shares the reference held by the decode row of the table, so it must not be released separately.
PyObject* decodeError = nullptr;

// One Python type per status. Argument statuses are ValueErrors, so code
// that catches ValueError keeps working; a failed decode is not an argument
// fault and derives from the base alone.
ErrorType errorTypes[] = {
    {StatusNoMemory, "NoMemoryError", PyExc_MemoryError, "scratch memory could not be obtained", nullptr},
    {StatusBadArgument, "BadArgumentError", PyExc_ValueError, "a value the operation does not accept",
     nullptr},
    {StatusDecodeFailure, "DecodeError", nullptr, "the received word could not be corrected", nullptr},
    {StatusOutOfRange, "OutOfRangeError", PyExc_ValueError,
     "m, a field element or a code length out of range", nullptr},
    {StatusNullPointer, "NullPointerError", PyExc_ValueError, "a required pointer is null", nullptr},
    {StatusDivisionByZero, "DivisionByZeroError", PyExc_ZeroDivisionError, "division by zero", nullptr},
    {StatusNoRoom, "NoRoomError", PyExc_ValueError, "a result polynomial has too few slots", nullptr},
    {StatusContextMismatch, "ContextMismatchError", PyExc_ValueError, "a record lacks the tag of its kind",
     nullptr},
    {StatusNegativeShift, "NegativeShiftError", PyExc_ValueError, "a shift count is negative", nullptr},
};

// Null means the status has no row; both callers handle that case themselves. Otherwise the
// pointer refers to the static table and stays valid.
const ErrorType* errorTypeOf(int32_t status) {
  for (const ErrorType& type : errorTypes) {
    if (type.status == status) return &type;
  }
  return nullptr;
}

[[noreturn]] void raiseInstance(PyObject* type, const std::string& message, int32_t status, py::object word) {
  // The instance is built here rather than by Python at raise time, so that the attributes can be
  // attached before it is thrown.
  py::object exception = py::reinterpret_borrow<py::object>(type)(message);
  exception.attr("status") = status;
  // An empty object tests false, so the attribute exists only on errors raised with a word.
  if (word) exception.attr("word") = word;
  PyErr_SetObject(type, exception.ptr());
  // error_already_set takes over the pending Python error, so PyErr_SetObject has to run first.
  throw py::error_already_set();
}

}  // namespace

std::string statusMeaning(int32_t status) {
  const ErrorType* type = errorTypeOf(status);
  return (type == nullptr ? std::string("unknown status") : std::string(type->meaning)) + " (status " +
         std::to_string(status) + ")";
}

[[noreturn]] void raiseStatus(int32_t status, const std::string& what) {
  const ErrorType* type = errorTypeOf(status);
  if (type == nullptr) {
    // A status without a row still surfaces as the base type and keeps its number in .status.
    raiseInstance(baseError, what + ": unknown status " + std::to_string(status), status, py::object());
  }
  raiseInstance(type->type, what, status, py::object());
}

[[noreturn]] void raiseDecodeError(const std::string& what, py::object word) {
  raiseInstance(decodeError, what, StatusDecodeFailure, std::move(word));
}

[[noreturn]] void raiseTypeError(const std::string& what) { throw py::type_error(what); }

long long intArg(py::handle value, const std::string& what) {
  // operator.index accepts int, bool and NumPy integers but not floats or
  // strings, which would otherwise be truncated or parsed.
  PyObject* index = PyNumber_Index(value.ptr());
  if (index == nullptr) {
    // Drops the error PyNumber_Index left pending, so that the TypeError naming the argument takes
    // its place.
    PyErr_Clear();
    raiseTypeError(what + " must be an integer, not " + std::string(Py_TYPE(value.ptr())->tp_name));
  }
  int overflow = 0;
  const long long result = PyLong_AsLongLongAndOverflow(index, &overflow);
  // Released before the overflow check, because raiseStatus throws and would skip it.
  Py_DECREF(index);
  // On overflow the conversion returns -1, which is also a legitimate value, so only the flag
  // tells the two apart.
  if (overflow != 0) raiseStatus(StatusOutOfRange, what + " is too large");
  return result;
}

int32_t elementArg(py::handle value, const FieldRecord& field, const std::string& what) {
  const long long element = intArg(value, what);
  if (element < 0 || element >= field.order()) {
    raiseStatus(StatusOutOfRange, what + " = " + std::to_string(element) + " is not an element of GF(2^" +
                                      std::to_string(field.m) + ") (0 .. " +
                                      std::to_string(field.order() - 1) + ")");
  }
  // The range check comes before the narrowing: with an order of 8, 7 passes while 8 and -1 raise.
  return static_cast<int32_t>(element);
}

std::vector<uint8_t> bytesArg(py::handle value, const std::string& what) {
  const std::string expected = what + " must be bytes, bytearray, memoryview or a uint8 NumPy array";
  if (!PyObject_CheckBuffer(value.ptr()) || PyUnicode_Check(value.ptr())) {
    raiseTypeError(expected + ", not " + std::string(Py_TYPE(value.ptr())->tp_name));
  }
  Py_buffer view;
  // Requests strides and the item format but not write access, so read-only objects such as bytes
  // are accepted.
  if (PyObject_GetBuffer(value.ptr(), &view, PyBUF_RECORDS_RO) != 0) {
    PyErr_Clear();
    raiseTypeError(expected + "; its buffer could not be read");
  }
  // In the buffer protocol a null format means unsigned bytes. The text is copied because the
  // message below uses it after the view is released.
  const std::string format = view.format == nullptr ? "B" : view.format;
  const bool bytesFormat = view.itemsize == 1 && (format == "B" || format == "c" || format == "<B" ||
                                                  format == "=B" || format == ">B" || format == "|B");
  if (!bytesFormat) {
    PyBuffer_Release(&view);
    raiseTypeError(expected + ", not a buffer of items of format '" + format + "'");
  }
  if (view.ndim != 1) {
    std::string shape;
    for (int i = 0; i < view.ndim; ++i) {
      if (i > 0) shape += ", ";
      shape += std::to_string(view.shape[i]);
    }
    // Saved, like the shape text, before the release, since the view must not be read afterwards.
    const int dimensions = view.ndim;
    PyBuffer_Release(&view);
    raiseStatus(StatusBadArgument, what + " has " + std::to_string(dimensions) + " dimensions (shape (" +
                                       shape + ")); it must have one (the batch calls take rows)");
  }
  std::vector<uint8_t> bytes(static_cast<std::size_t>(view.shape[0]));
  const char* source = static_cast<const char*>(view.buf);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Stepping by the stride handles sliced arrays: for a[::2] over six bytes the shape is 3 and
    // the stride 2, so offsets 0, 2 and 4 are read. The index is signed because a reversed slice
    // has a negative stride.
    bytes[i] = static_cast<uint8_t>(source[static_cast<Py_ssize_t>(i) * view.strides[0]]);
  }
  PyBuffer_Release(&view);
  return bytes;
}

py::object bytesLike(py::handle model, const uint8_t* data, std::size_t size) {
  // Only a NumPy model yields an array; a bytearray or memoryview gets bytes back.
  if (py::isinstance<py::array>(model)) {
    py::array_t<uint8_t> result(static_cast<py::ssize_t>(size));
    if (size > 0) std::memcpy(result.mutable_data(), data, size);
    return result;
  }
  return py::bytes(reinterpret_cast<const char*>(data), size);
}

void bindErrors(py::module_& module) {
  baseError = PyErr_NewExceptionWithDoc(
      "rukot.RukotError", "Base of every error the library reports; .status is its status code.",
      PyExc_Exception, nullptr);
  // Borrowing adds a reference for the module, so the static pointer keeps its own even if the
  // attribute is deleted.
  module.attr("RukotError") = py::reinterpret_borrow<py::object>(baseError);
  for (ErrorType& type : errorTypes) {
    // The library's base comes first in every tuple, so catching RukotError catches each type,
    // while the extra base also lets handlers for the built-in error match.
    py::tuple bases = type.extraBase == nullptr
                          ? py::make_tuple(py::handle(baseError))
                          : py::make_tuple(py::handle(baseError), py::handle(type.extraBase));
    const std::string name = std::string("rukot.") + type.name;
    const std::string doc = std::string("Status ") + std::to_string(type.status) + ": " + type.meaning + ".";
    type.type = PyErr_NewExceptionWithDoc(name.c_str(), doc.c_str(), bases.ptr(), nullptr);
    module.attr(type.name) = py::reinterpret_borrow<py::object>(type.type);
    if (type.status == StatusDecodeFailure) decodeError = type.type;
  }
}

}  // namespace rukot_python

PYBIND11_MODULE(_rukot, module) {
  module.doc() = "GF(2^m) arithmetic, polynomials and Reed-Solomon codecs over the rukot C library.";
  // Runs first because the raise functions read the types it creates.
  rukot_python::bindErrors(module);
  const LibVersion* version = rukotGetLibVersion();
  module.attr("library_version") = pybind11::make_tuple(version->versionMajor, version->versionMinor,
                                                        version->versionBuild, version->versionRevision);
  module.attr("library_version_text") = version->versionText;
  rukot_python::bindFields(module);
  rukot_python::bindCodecs(module);
}
