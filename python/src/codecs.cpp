// Codec: one encoder and one decoder record for an (n, k) code, shared
// read-only by every call and by the worker threads of the batch calls, each
// of which brings its own scratch buffer.
#include <pybind11/stl.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "binding.hpp"

namespace rukot_python {

namespace {

// Checks Python arguments, hands them to the C encoder and decoders, and returns the results as
// bytes, arrays or named tuples. The Codec constructor validates its arguments, builds one
// CodecRecords and from then on only reads it. Single-word calls copy their argument and raise
// when the library reports a failure. The batch calls work directly on NumPy memory, split the
// rows over threads with the interpreter lock released, and record a failing row in a status array
// instead of raising. The argument helpers use the Python API and may raise, so they run before
// the lock is released. bindCodecs has to run first, because it creates the result types that the
// methods construct.
enum class Method { BerlekampMassey, Euclid };

// Matches the two names exactly, so "BM" or an empty name raises. raiseStatus does not return,
// which is why no value follows it.
Method methodArg(const std::string& name) {
  if (name == "bm") return Method::BerlekampMassey;
  if (name == "ee") return Method::Euclid;
  raiseStatus(StatusBadArgument,
              "method must be \"bm\" (Berlekamp-Massey) or \"ee\" (Euclid), not \"" + name + "\"");
}

// Narrows in two steps, because intArg accepts the whole 64-bit range. Without the check
// 4294967551, which is 2^32 + 255, would become 255 and pass as a valid length.
int32_t int32Arg(py::handle value, const std::string& what) {
  const long long number = intArg(value, what);
  if (number < INT32_MIN || number > INT32_MAX) raiseStatus(StatusOutOfRange, what + " is out of range");
  return static_cast<int32_t>(number);
}

// The codec's records, created and owned by the C++ layer's objects (one
// decoder per algorithm, for its scratch size). The per-word calls go to the
// C functions directly with the erasure lists the binding has already made
// distinct, so batches pay for no report they do not use. field comes first,
// so it outlives the objects that refer to it.
struct CodecRecords {
  FieldPtr field;
  int32_t n = 0;
  int32_t k = 0;
  // The first root as a field element, not as an exponent; rootOf converts an exponent before it
  // is stored here.
  int32_t root = 0;
  rukot::Encoder encoder;
  rukot::Decoder bm;
  rukot::Decoder ee;
  // Read once from the encoder during construction, so that each call and each worker thread can
  // size its own scratch buffer from it.
  int32_t encodeBufferSize = 0;

  const RSEncodeContext_8u* encodeContext() const { return encoder.get(); }
  const RSDecodeContext_8u* decodeContext() const { return bm.get(); }
  // The two algorithms have separate scratch sizes, so a buffer must be sized with the same method
  // that is later passed to decode.
  std::size_t decodeBufferSize(Method method) const {
    return static_cast<std::size_t>(method == Method::BerlekampMassey ? bm.scratchSize() : ee.scratchSize());
  }
  int32_t encode(const uint8_t* message, uint8_t* codeword, uint8_t* buffer) const {
    return ruksRSEncode_8u(message, codeword, encodeContext(), buffer);
  }
  // Corrects codeword in place. count is passed separately from the vector because decodeMany
  // reuses one list of n entries and fills only its first count entries; erasures.size() would be
  // wrong there. The positions in use must be distinct and within 0 .. n - 1.
  int32_t decode(Method method, const std::vector<int32_t>& erasures, int32_t count, uint8_t* codeword,
                 uint8_t* buffer) const {
    // With no erasures the library gets a null list and a zero count, whatever data() of the
    // vector would return.
    const int32_t* list = count == 0 ? nullptr : erasures.data();
    return method == Method::BerlekampMassey ? ruksRSDecodeBM_8u(list, count, codeword, bm.get(), buffer)
                                             : ruksRSDecodeEE_8u(list, count, codeword, ee.get(), buffer);
  }
};

// The library fails a word whose erasure list names a position twice; a
// Python caller's list is a set of positions, so each is passed once.
std::vector<int32_t> erasureList(py::handle erasures, const CodecRecords& codec, const std::string& what) {
  // The result is sorted and free of duplicates, for example 7, 3, 7 becomes 3, 7. Codec::decode
  // depends on the order for its binary search. None gives an empty list.
  std::vector<int32_t> positions;
  if (erasures.is_none()) return positions;
  // Text and bytes are iterable too, and iterating over bytes yields integers, so b"\x01\x02"
  // would otherwise be taken for positions 1 and 2.
  if (!py::isinstance<py::iterable>(erasures) || PyUnicode_Check(erasures.ptr()) ||
      PyBytes_Check(erasures.ptr())) {
    raiseTypeError(what + " must be a sequence of positions or None");
  }
  // A boolean mask read as positions would erase positions 0 and 1.
  const bool boolArray = py::isinstance<py::array>(erasures) &&
                         py::reinterpret_borrow<py::array>(erasures).dtype().kind() == 'b';
  for (py::handle item : py::reinterpret_borrow<py::iterable>(erasures)) {
    if (boolArray || PyBool_Check(item.ptr())) {
      raiseTypeError(what + " must be positions, not booleans (decode_many takes a 2-D mask)");
    }
    const long long position = intArg(item, what + " position");
    // The range is checked on the 64-bit value, before the cast below. Negative positions do not
    // count from the end as Python indices do.
    if (position < 0 || position >= codec.n) {
      raiseStatus(StatusBadArgument, what + ": position " + std::to_string(position) +
                                         " is not in 0 .. n - 1 = " + std::to_string(codec.n - 1));
    }
    positions.push_back(static_cast<int32_t>(position));
  }
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  // The limit applies to distinct positions, so it has to follow the removal of duplicates. With n
  // - k = 2 the list 5, 5, 9 is accepted, while 5, 6, 9 raises.
  if (static_cast<int32_t>(positions.size()) > codec.n - codec.k) {
    raiseStatus(StatusBadArgument, what + ": " + std::to_string(positions.size()) +
                                       " distinct positions, but the code fills at most n - k = " +
                                       std::to_string(codec.n - codec.k));
  }
  return positions;
}

// Each caller runs this before giving the bytes to the library, which receives only a pointer and
// so has no way to see how long the data is.
void checkLength(std::size_t length, int32_t expected, const std::string& what, const char* name) {
  if (length != static_cast<std::size_t>(expected)) {
    raiseStatus(StatusBadArgument, what + " has " + std::to_string(length) + " bytes, the code takes " +
                                       name + " = " + std::to_string(expected));
  }
}

// A two-dimensional uint8 array of rows of the given width, C-contiguous
// (copied only when it is not already).
py::array_t<uint8_t, py::array::c_style> rowsArg(py::handle value, int32_t width, const std::string& what,
                                                 const char* name) {
  if (!py::isinstance<py::array>(value)) {
    raiseTypeError(what + " must be a 2-D uint8 NumPy array, not " +
                   std::string(Py_TYPE(value.ptr())->tp_name));
  }
  py::array array = py::reinterpret_borrow<py::array>(value);
  // Kind and item size together admit only one-byte unsigned integers. int8 (kind i), bool (kind
  // b) and uint16 (two bytes) all raise instead of being converted.
  if (array.dtype().kind() != 'u' || array.dtype().itemsize() != 1) {
    raiseTypeError(what + " must have dtype uint8, not " + py::str(array.dtype()).cast<std::string>());
  }
  if (array.ndim() != 2) {
    raiseStatus(StatusBadArgument, what + " must have 2 dimensions, not " + std::to_string(array.ndim()));
  }
  if (array.shape(1) != width) {
    raiseStatus(StatusBadArgument, what + " rows have " + std::to_string(array.shape(1)) +
                                       " bytes, the code takes " + name + " = " + std::to_string(width));
  }
  // The batch loops find a row at data() + row * width, which holds only for C-contiguous memory.
  // A transposed or strided array is therefore copied into that layout here.
  return py::array_t<uint8_t, py::array::c_style>::ensure(array);
}

// The array the rows are written to: a new one, or the caller's out, which
// must be a writeable C-contiguous uint8 array of rows x width that shares no
// memory with the input.
py::array_t<uint8_t> outputArg(py::handle out, py::ssize_t rows, int32_t width, const py::array& input,
                               const std::string& what) {
  if (out.is_none()) return py::array_t<uint8_t>({rows, static_cast<py::ssize_t>(width)});
  // This tests the type without converting. A conversion could produce a temporary array, and the
  // rows would then be written there and not into the caller's out.
  if (!py::isinstance<py::array_t<uint8_t>>(out)) raiseTypeError(what + ": out must be a uint8 NumPy array");
  py::array_t<uint8_t> array = py::reinterpret_borrow<py::array_t<uint8_t>>(out);
  if (array.ndim() != 2 || array.shape(0) != rows || array.shape(1) != width) {
    raiseStatus(StatusBadArgument, what + ": out must have the shape (" + std::to_string(rows) + ", " +
                                       std::to_string(width) + ")");
  }
  if (!(array.flags() & py::array::c_style) || !array.writeable()) {
    raiseStatus(StatusBadArgument, what + ": out must be C-contiguous and writeable");
  }
  // input is the array rowsArg returned, so when that was a copy, the copy's memory is what gets
  // compared. Both arrays are contiguous, which lets a start and a byte count describe each of
  // them fully.
  const auto* begin = static_cast<const uint8_t*>(array.data());
  const auto* inputBegin = static_cast<const uint8_t*>(input.data());
  // Two half-open ranges overlap when each begins before the other ends. If the input covers bytes
  // 0 to 509 and out begins at 510, the first comparison is false and the two merely touch.
  const bool overlaps = begin < inputBegin + input.nbytes() && inputBegin < begin + array.nbytes();
  if (overlaps && array.nbytes() > 0)
    raiseStatus(StatusBadArgument, what + ": out shares memory with the input");
  return array;
}

// Zero asks for one thread per processor. hardware_concurrency may return 0 when it cannot tell,
// hence the floor of 1. Requests above 1024 are lowered to 1024 without an error.
int threadsArg(py::handle value) {
  const long long threads = intArg(value, "threads");
  if (threads < 0) raiseStatus(StatusBadArgument, "threads must be 0 (one per processor) or more");
  if (threads == 0) return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return static_cast<int>(std::min<long long>(threads, 1024));
}

// Runs work(first, last) over contiguous slices of the rows, one per thread.
template <typename Work>
void forRowSlices(py::ssize_t rows, int threads, const Work& work) {
  // No more threads than rows are used, and zero rows still give a count of 1, so work is called
  // once with an empty range on the calling thread.
  const py::ssize_t count = std::min<py::ssize_t>(threads, std::max<py::ssize_t>(rows, 1));
  if (count <= 1) {
    work(0, rows);
    return;
  }
  // Rounds up so that the slices cover the remainder. 10 rows on 4 threads give 3 per slice: 0-3,
  // 3-6, 6-9 and 9-10. 5 rows on 4 threads give 2 per slice and only three threads.
  const py::ssize_t perThread = (rows + count - 1) / count;
  std::vector<std::thread> pool;
  for (py::ssize_t first = 0; first < rows; first += perThread) {
    // first and last are captured by value because the loop goes on changing first while the
    // thread runs. work is captured by reference, which holds because every thread is joined
    // before this function returns.
    pool.emplace_back([&work, first, last = std::min(rows, first + perThread)] { work(first, last); });
  }
  for (std::thread& thread : pool) thread.join();
}

// The positions of the nonzero bytes of mask, written to positions.
int32_t positionsOf(const uint8_t* mask, int32_t n, int32_t* positions) {
  // positions needs room for n entries, since a mask may mark every one. They come out in
  // ascending order without duplicates, and the entries beyond the returned count keep their old
  // values.
  int32_t count = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (mask[i] != 0) positions[count++] = i;
  }
  return count;
}

// The symbols a decoder changed, as errors and as erasures. Written without
// branches so that it costs little beside the decoding itself.
void countChanges(const uint8_t* received, const uint8_t* word, const uint8_t* erased, int32_t n,
                  int32_t& errors, int32_t& erasures) {
  // An erased position counts only if its symbol really changed. With changes at 2, 7 and 9 and
  // erasures at 7 and 8, changed is 3 and changedErased is 1, so errors becomes 2 and erasures 1.
  int32_t changed = 0, changedErased = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t change = word[i] != received[i];
    changed += change;
    changedErased += change & (erased[i] != 0);
  }
  errors = changed - changedErased;
  erasures = changedErased;
}

py::object namedTuple(const char* name, const char* fields, const char* doc) {
  py::object type = py::module_::import("collections").attr("namedtuple")(name, fields);
  // pickle finds a class by its module and name, so the result types can be pickled only if they
  // are reachable under rukot by the names given here.
  type.attr("__module__") = "rukot";
  type.attr("__doc__") = doc;
  return type;
}

// These three are set by bindCodecs and never deleted. No destructor therefore drops a Python
// reference at process exit, when the interpreter may already be gone. Methods dereference them
// without a null check.
py::object* decodeResultType = nullptr;
py::object* encodeBatchType = nullptr;
py::object* decodeBatchType = nullptr;

class Codec {
 public:
  Codec(py::handle n, py::handle k, py::handle field, py::handle firstRoot, py::handle firstRootExponent) {
    auto records = std::make_shared<CodecRecords>();
    // The field comes first because rootOf needs its order and its tables. The records stay local
    // until the last line of the constructor, so a failing step throws without leaving a partly
    // built codec behind.
    records->field = fieldRecordOf(field);
    records->n = int32Arg(n, "n");
    records->k = int32Arg(k, "k");
    records->root = rootOf(*records->field, firstRoot, firstRootExponent);
    const std::string code = "Codec(" + std::to_string(records->n) + ", " + std::to_string(records->k) + ")";
    // The C++ layer reports both length faults as outOfRange; the size
    // query tells the code's own range from the field's.
    int32_t size = 0;
    // This query depends on n and k alone, and its size result is not used. Once it has passed,
    // the create calls below can report a failure with the message about the field's order.
    check(ruksRSEncodeGetSize_8u(records->n, records->k, &size),
          code + ": n must be in 2 .. 255 and k in 1 .. n - 1");
    const std::string order =
        code + ": n must be below the field's order " + std::to_string(records->field->order());
    const rukot::FirstRoot root = rukot::FirstRoot::element(records->root);
    auto encoder = rukot::Encoder::create(records->field->field, records->n, records->k, root);
    check(encoder.status, order);
    auto bm = rukot::Decoder::create(records->field->field, records->n, records->k, root);
    check(bm.status, order);
    auto ee = rukot::Decoder::create(records->field->field, records->n, records->k, root,
                                     rukot::Algorithm::euclidean);
    check(ee.status, order);
    records->encoder = std::move(encoder.value);
    records->bm = std::move(bm.value);
    records->ee = std::move(ee.value);
    records->encodeBufferSize = records->encoder.scratchSize();
    // From here on the records are reachable only through a pointer to const. Copies of a Codec
    // share them, and concurrent calls need no locking to read them.
    records_ = std::move(records);
  }

  int32_t n() const { return records_->n; }
  int32_t k() const { return records_->k; }
  int32_t firstRoot() const { return records_->root; }
  int32_t firstRootExponent() const {
    uint8_t exponent = 0;
    // The logarithm exists because rootOf never lets a zero element through.
    check(ruksGFLogAlpha_8u(records_->root, &exponent, records_->field->get()), "Codec.first_root_exponent");
    return exponent;
  }
  py::object field() const { return fieldObject(records_->field); }
  std::string repr() const {
    return "Codec(" + std::to_string(n()) + ", " + std::to_string(k()) + ", " +
           py::repr(field()).cast<std::string>() + ", first_root=" + std::to_string(firstRoot()) + ")";
  }

  py::object encode(py::handle message, bool parityOnly) const {
    std::vector<uint8_t> bytes = bytesArg(message, "Codec.encode: message");
    checkLength(bytes.size(), k(), "Codec.encode: message", "k");
    // The encoder writes the whole codeword even when only the parity is wanted; the unwanted part
    // is skipped afterwards.
    std::vector<uint8_t> codeword(static_cast<std::size_t>(n()));
    std::vector<uint8_t> buffer(static_cast<std::size_t>(records_->encodeBufferSize));
    check(
        records_->encode(bytes.data(), codeword.data(), buffer.data()),
        "Codec.encode: a message byte is not an element of GF(2^" + std::to_string(records_->field->m) + ")");
    // The code is systematic, so the parity starts at offset k. For n = 255 and k = 223 the result
    // is the 32 bytes from offset 223.
    const std::size_t skip = parityOnly ? static_cast<std::size_t>(k()) : 0;
    return bytesLike(message, codeword.data() + skip, codeword.size() - skip);
  }

  // A word is a codeword exactly when encoding its first k bytes gives it
  // back, the code being systematic; a byte outside the field makes it none.
  bool isCodeword(const uint8_t* word, uint8_t* codeword, uint8_t* buffer) const {
    // codeword needs n bytes and is overwritten. The status is tested first, so the comparison
    // never reads the output of an encoding that failed.
    return records_->encode(word, codeword, buffer) == StatusOk &&
           std::memcmp(word, codeword, static_cast<std::size_t>(n())) == 0;
  }

  py::object checkWords(py::handle words) const {
    std::vector<uint8_t> codeword(static_cast<std::size_t>(n()));
    std::vector<uint8_t> buffer(static_cast<std::size_t>(records_->encodeBufferSize));
    // Only a two-dimensional array is taken as rows. Everything else, a one-dimensional array
    // included, is treated as one word and gives a single bool.
    if (py::isinstance<py::array>(words) && py::reinterpret_borrow<py::array>(words).ndim() == 2) {
      auto input = rowsArg(words, n(), "Codec.check: words", "n");
      py::array_t<bool> result(input.shape(0));
      bool* out = result.mutable_data();
      const uint8_t* in = input.data();
      {
        // The rows are checked in turn on this one thread, which is why a single codeword and
        // scratch buffer serve them all. Only raw pointers and the array's shape are used while
        // the lock is released.
        py::gil_scoped_release release;
        for (py::ssize_t row = 0; row < input.shape(0); ++row) {
          out[row] = isCodeword(in + row * n(), codeword.data(), buffer.data());
        }
      }
      return result;
    }
    const std::vector<uint8_t> word = bytesArg(words, "Codec.check: word");
    checkLength(word.size(), n(), "Codec.check: word", "n");
    return py::bool_(isCodeword(word.data(), codeword.data(), buffer.data()));
  }

  // What the code can still correct, as (errors, erasures): with no
  // argument t errors or n - k erasures; given one count, the most of the
  // other kind beside it (2 * errors + erasures <= n - k).
  py::tuple maxErrata(py::handle errors, py::handle erasures) const {
    // Each error costs two parity symbols and each erasure one.
    const int32_t parity = n() - k();
    if (!errors.is_none() && !erasures.is_none()) {
      raiseStatus(StatusBadArgument, "Codec.maxerrata: give errors or erasures, not both");
    }
    if (!erasures.is_none()) {
      const long long count = intArg(erasures, "erasures");
      if (count < 0 || count > parity) {
        raiseStatus(StatusBadArgument,
                    "Codec.maxerrata: " + std::to_string(count) +
                        " erasures; the code fills 0 .. n - k = " + std::to_string(parity));
      }
      // Integer division drops an odd remainder. With n - k = 32 and 5 erasures the result is (13,
      // 5), which uses 31 of the 32 parity symbols.
      return py::make_tuple((parity - count) / 2, count);
    }
    if (!errors.is_none()) {
      const long long count = intArg(errors, "errors");
      if (count < 0 || 2 * count > parity) {
        raiseStatus(StatusBadArgument,
                    "Codec.maxerrata: " + std::to_string(count) +
                        " errors; the code corrects 0 .. t = " + std::to_string(parity / 2));
      }
      // Here nothing is lost to rounding: with n - k = 32, 10 errors leave room for exactly 12
      // erasures.
      return py::make_tuple(count, parity - 2 * count);
    }
    return py::make_tuple(parity / 2, parity);
  }

  // The roots r * alpha^i, i = 0 .. n - k - 1, of the generator polynomial.
  std::vector<uint8_t> rootElements() const {
    const GFContext_8u* gf = records_->field->get();
    uint8_t alpha = 0;
    check(ruksGFExpAlpha_8u(1, &alpha, gf), "Codec.roots");
    std::vector<uint8_t> roots;
    uint8_t root = static_cast<uint8_t>(records_->root);
    for (int32_t i = 0; i < n() - k(); ++i) {
      roots.push_back(root);
      // The next root is the previous one times alpha, written back into the same variable. The
      // multiplication after the last root is harmless, as its result is never stored.
      check(ruksGFMul_8u(root, alpha, &root, gf), "Codec.roots");
    }
    return roots;
  }
  std::vector<int32_t> roots() const {
    const std::vector<uint8_t> elements = rootElements();
    return std::vector<int32_t>(elements.begin(), elements.end());
  }
  // g(x) = (x + r)(x + r alpha) ... , lowest coefficient first.
  py::object generator() const {
    const GFContext_8u* gf = records_->field->get();
    // Starts from the constant 1 and multiplies in one root at a time, so the result has n - k + 1
    // coefficients and the highest stays 1.
    std::vector<uint8_t> coeffs{1};
    for (const uint8_t root : rootElements()) {
      std::vector<uint8_t> next(coeffs.size() + 1, 0);
      for (std::size_t i = 0; i < coeffs.size(); ++i) {
        uint8_t product = 0;
        check(ruksGFMul_8u(coeffs[i], root, &product, gf), "Codec.generator");
        // Multiplying by (x + root) adds root times each coefficient in place and the coefficient
        // itself one degree up; addition is XOR. For roots 1 and 2 the list 1 becomes 1, 1 and
        // then 2, 3, 1, which is x^2 + 3x + 2.
        next[i] ^= product;
        next[i + 1] ^= coeffs[i];
      }
      coeffs = std::move(next);
    }
    return polynomialObject(records_->field, std::move(coeffs));
  }

  // Pickling and hashing both use this tuple, and unpickling passes its entries to the constructor
  // by position. Its order must therefore stay that of the constructor's first four parameters.
  py::tuple state() const { return py::make_tuple(n(), k(), field(), firstRoot()); }
  // Fields are compared by degree and polynomial, not by record, so codecs on separately built but
  // identical fields are equal. The root is compared as an element, so a codec given exponent 0
  // equals one given first_root 1.
  bool equals(const Codec& other) const {
    return n() == other.n() && k() == other.k() && firstRoot() == other.firstRoot() &&
           records_->field->m == other.records_->field->m &&
           records_->field->polyBits == other.records_->field->polyBits;
  }

  py::object decode(py::handle word, py::handle erasures, const std::string& methodName,
                    bool onlyErasures) const {
    const Method method = methodArg(methodName);
    const std::vector<uint8_t> received = bytesArg(word, "Codec.decode: word");
    checkLength(received.size(), n(), "Codec.decode: word", "n");
    const std::vector<int32_t> erased = erasureList(erasures, *records_, "Codec.decode: erasures");
    // The decoder overwrites its input, so received is kept untouched for finding the changed
    // positions and for the exception to carry.
    std::vector<uint8_t> corrected = received;
    std::vector<uint8_t> buffer(records_->decodeBufferSize(method));
    int32_t status = StatusOk;
    {
      // The block touches only C++ memory. The status is examined after it, when the lock is held
      // again, because raising an exception needs the interpreter.
      py::gil_scoped_release release;
      status = records_->decode(method, erased, static_cast<int32_t>(erased.size()), corrected.data(),
                                buffer.data());
    }
    // Handled ahead of the general check so that an uncorrectable word raises DecodeError with the
    // word attached, in the kind the caller passed.
    if (status == StatusDecodeFailure) {
      raiseDecodeError("Codec.decode: the word has more errors than the code corrects",
                       bytesLike(word, received.data(), received.size()));
    }
    check(status, "Codec.decode: a received byte is not an element of GF(2^" +
                      std::to_string(records_->field->m) + ")");
    py::list errorPositions, erasurePositions;
    for (int32_t i = 0; i < n(); ++i) {
      // An erased position whose symbol was already right is in neither list, so the reported
      // erasures can be fewer than the ones passed in.
      if (corrected[i] == received[i]) continue;
      (std::binary_search(erased.begin(), erased.end(), i) ? erasurePositions : errorPositions).append(i);
    }
    // The decoder is free to correct errors beside the erasures, so this restriction can only be
    // applied to the finished result.
    if (onlyErasures && !errorPositions.empty()) {
      raiseDecodeError(
          "Codec.decode: only_erasures, but the word differs from the nearest codeword outside "
          "the erasures (at " +
              std::to_string(errorPositions.size()) + " positions)",
          bytesLike(word, received.data(), received.size()));
    }
    return (*decodeResultType)(bytesLike(word, corrected.data(), static_cast<std::size_t>(k())),
                               bytesLike(word, corrected.data(), corrected.size()), py::tuple(errorPositions),
                               py::tuple(erasurePositions));
  }

  py::object encodeMany(py::handle messages, py::handle threadCount, bool parityOnly,
                        py::handle outArray) const {
    auto input = rowsArg(messages, k(), "Codec.encode_many: messages", "k");
    const int threads = threadsArg(threadCount);
    const py::ssize_t rows = input.shape(0);
    // The output is n bytes wide even when only the parity is asked for, because the encoder
    // writes complete codewords. A caller's out must have that width too.
    py::array_t<uint8_t> output = outputArg(outArray, rows, n(), input, "Codec.encode_many");
    py::array_t<int32_t> status(rows);
    // The raw pointers are taken while the lock is held, and the arrays that own them stay alive
    // in this function until the threads have been joined.
    const uint8_t* in = input.data();
    uint8_t* out = output.mutable_data();
    int32_t* statusOut = status.mutable_data();
    const CodecRecords& codec = *records_;
    {
      py::gil_scoped_release release;
      forRowSlices(rows, threads, [&](py::ssize_t first, py::ssize_t last) {
        // Each slice has its own scratch buffer, and the slices write to separate rows of output
        // and status, so the threads need no locking between them.
        std::vector<uint8_t> buffer(static_cast<std::size_t>(codec.encodeBufferSize));
        for (py::ssize_t row = first; row < last; ++row) {
          uint8_t* codeword = out + row * codec.n;
          statusOut[row] = codec.encode(in + row * codec.k, codeword, buffer.data());
          // A failed row is zeroed, so it holds neither a partial result nor, in a caller's out,
          // old contents. Its status tells it apart from the codeword of an all-zero message.
          if (statusOut[row] != StatusOk) std::memset(codeword, 0, static_cast<std::size_t>(codec.n));
        }
      });
    }
    if (parityOnly) {
      // Basic slicing yields a view of columns k to n - 1. The parity result shares memory with
      // the full output and is not contiguous from row to row.
      py::object parity = output[py::make_tuple(py::slice(py::none(), py::none(), py::none()),
                                                py::slice(py::int_(codec.k), py::none(), py::none()))];
      return (*encodeBatchType)(parity, status);
    }
    return (*encodeBatchType)(output, status);
  }

  py::object decodeMany(py::handle words, py::handle erasures, const std::string& methodName,
                        py::handle threadCount, bool onlyErasures, py::handle outArray) const {
    const Method method = methodArg(methodName);
    auto input = rowsArg(words, n(), "Codec.decode_many: words", "n");
    const py::ssize_t rows = input.shape(0);
    const int threads = threadsArg(threadCount);
    const CodecRecords& codec = *records_;

    // Erasures are either one list for every row or a mask of erased
    // positions per row; a row whose mask names more than n - k positions
    // gets the library's status for it.
    std::vector<uint8_t> sharedMask(static_cast<std::size_t>(codec.n), 0);
    py::array_t<uint8_t, py::array::c_style> mask;
    const uint8_t* rowMasks = nullptr;
    if (py::isinstance<py::array>(erasures) && py::reinterpret_borrow<py::array>(erasures).ndim() == 2) {
      py::array array = py::reinterpret_borrow<py::array>(erasures);
      const char kind = array.dtype().kind();
      if (!(kind == 'b' || (kind == 'u' && array.dtype().itemsize() == 1))) {
        raiseTypeError("Codec.decode_many: a 2-D erasures mask must have dtype bool or uint8");
      }
      if (array.shape(0) != rows || array.shape(1) != codec.n) {
        raiseStatus(StatusBadArgument, "Codec.decode_many: the erasures mask must have the words' shape");
      }
      // Gives bool and uint8 masks one contiguous byte layout. mask is declared outside this block
      // because rowMasks points into it until the workers have finished.
      mask = py::array_t<uint8_t, py::array::c_style | py::array::forcecast>::ensure(array);
      rowMasks = mask.data();
    } else {
      // A one-dimensional array also ends up here and is read as a list of positions; erasureList
      // rejects it if it is boolean.
      for (int32_t position : erasureList(erasures, codec, "Codec.decode_many: erasures")) {
        sharedMask[static_cast<std::size_t>(position)] = 1;
      }
    }

    py::array_t<uint8_t> output = outputArg(outArray, rows, codec.n, input, "Codec.decode_many");
    py::array_t<int32_t> status(rows), errors(rows), erasureCounts(rows);
    const uint8_t* in = input.data();
    uint8_t* out = output.mutable_data();
    int32_t* statusOut = status.mutable_data();
    int32_t* errorsOut = errors.mutable_data();
    int32_t* erasuresOut = erasureCounts.mutable_data();
    {
      py::gil_scoped_release release;
      forRowSlices(rows, threads, [&](py::ssize_t first, py::ssize_t last) {
        std::vector<uint8_t> buffer(codec.decodeBufferSize(method));
        std::vector<int32_t> list(static_cast<std::size_t>(codec.n));
        // The shared positions are worked out once per slice and stay valid for all its rows,
        // because decode only reads the list. With row masks this count is 0, and the list is
        // refilled for each row.
        const int32_t sharedCount = positionsOf(sharedMask.data(), codec.n, list.data());
        for (py::ssize_t row = first; row < last; ++row) {
          const uint8_t* received = in + row * codec.n;
          uint8_t* word = out + row * codec.n;
          const uint8_t* erased = rowMasks != nullptr ? rowMasks + row * codec.n : sharedMask.data();
          const int32_t count = rowMasks != nullptr ? positionsOf(erased, codec.n, list.data()) : sharedCount;
          // Decoding happens in place in the output, so the input row stays as received for the
          // comparison and for a possible restore.
          std::memcpy(word, received, static_cast<std::size_t>(codec.n));
          statusOut[row] = codec.decode(method, list, count, word, buffer.data());
          // Most words of a healthy stream come back unchanged, which one
          // library comparison tells faster than counting symbol by symbol.
          if (std::memcmp(received, word, static_cast<std::size_t>(codec.n)) == 0) {
            errorsOut[row] = erasuresOut[row] = 0;
          } else {
            countChanges(received, word, erased, codec.n, errorsOut[row], erasuresOut[row]);
          }
          // Only erasures expected: a correction elsewhere fails the row,
          // which goes back as it was received.
          if (onlyErasures && errorsOut[row] != 0) {
            std::memcpy(word, received, static_cast<std::size_t>(codec.n));
            statusOut[row] = StatusDecodeFailure;
            errorsOut[row] = erasuresOut[row] = 0;
          }
        }
      });
    }
    // A view of the first k columns, not a copy: changing messages changes codewords, and also the
    // caller's out when one was given.
    py::object messages = output[py::make_tuple(py::slice(py::none(), py::none(), py::none()),
                                                py::slice(py::none(), py::int_(codec.k), py::none()))];
    return (*decodeBatchType)(output, messages, status, errors, erasureCounts);
  }

 private:
  static int32_t rootOf(const FieldRecord& field, py::handle element, py::handle exponent) {
    if (!element.is_none() && !exponent.is_none()) {
      raiseStatus(StatusBadArgument, "Codec: give first_root or first_root_exponent, not both");
    }
    if (!exponent.is_none()) {
      const py::int_ e(intArg(exponent, "first_root_exponent"));
      // Python's remainder takes the sign of the divisor, so negative exponents work: in GF(2^8)
      // an exponent of -1 becomes 254, where the C++ operator would give -1. Powers of alpha
      // repeat after order - 1 steps, so the element stays the same.
      const py::int_ reduced =
          py::reinterpret_steal<py::int_>(PyNumber_Remainder(e.ptr(), py::int_(field.order() - 1).ptr()));
      uint8_t root = 0;
      check(ruksGFExpAlpha_8u(reduced.cast<int32_t>(), &root, field.get()), "Codec: first_root_exponent");
      return root;
    }
    // Reached only when neither form was given; the element 1 is alpha^0.
    if (element.is_none()) return 1;
    const long long root = intArg(element, "first_root");
    // Zero is refused along with values outside the field, since it is no power of alpha and
    // multiplying it by alpha would give the same root again and again.
    if (root <= 0 || root >= field.order()) {
      raiseStatus(StatusBadArgument, "Codec: first_root = " + std::to_string(root) +
                                         " is not a nonzero element (1 .. " +
                                         std::to_string(field.order() - 1) + ")");
    }
    return static_cast<int32_t>(root);
  }

  std::shared_ptr<const CodecRecords> records_;
};

}  // namespace

// Called once while the module is being set up. The result types are created before the class is
// registered, so no Codec method can run while their pointers are still null.
void bindCodecs(py::module_& module) {
  decodeResultType = new py::object(namedTuple("DecodeResult", "message codeword errors erasures",
                                               "A corrected word: the message, the whole codeword, and the "
                                               "positions changed as errors and as erasures."));
  encodeBatchType = new py::object(namedTuple("EncodeBatch", "codewords status",
                                              "Codewords, one row per message, and each row's status."));
  decodeBatchType =
      new py::object(namedTuple("DecodeBatch", "codewords messages status errors erasures",
                                "Corrected rows, their messages, and per row the status and the "
                                "numbers of symbols changed as errors and as erasures."));
  module.attr("DecodeResult") = *decodeResultType;
  module.attr("EncodeBatch") = *encodeBatchType;
  module.attr("DecodeBatch") = *decodeBatchType;

  py::class_<Codec>(module, "Codec",
                    "A Reed-Solomon (n, k) code: systematic encoder and two decoders.\n\n"
                    "Codec(n, k, field=None, first_root=None, *, first_root_exponent=None): over field "
                    "(default GF(2^8) on 0x11D), first root given as an element or as the exponent b of "
                    "alpha^b; by default the element 1 (exponent 0).")
      .def(py::init<py::handle, py::handle, py::handle, py::handle, py::handle>(), py::arg("n"), py::arg("k"),
           py::arg("field") = py::none(), py::arg("first_root") = py::none(), py::kw_only(),
           py::arg("first_root_exponent") = py::none())
      .def_property_readonly("n", &Codec::n, "Codeword length.")
      .def_property_readonly("k", &Codec::k, "Message length.")
      .def_property_readonly(
          "parity", [](const Codec& c) { return c.n() - c.k(); }, "Parity symbols, n - k.")
      .def_property_readonly(
          "t", [](const Codec& c) { return (c.n() - c.k()) / 2; }, "Errors it corrects, (n - k) // 2.")
      .def_property_readonly(
          "d", [](const Codec& c) { return c.n() - c.k() + 1; }, "Minimum distance, n - k + 1.")
      .def_property_readonly("field", &Codec::field, "The rukot.Field of its symbols.")
      .def_property_readonly("first_root", &Codec::firstRoot,
                             "The first root of the generator, as an element.")
      .def_property_readonly("first_root_exponent", &Codec::firstRootExponent,
                             "The first root as the exponent b of alpha^b.")
      .def_property_readonly("roots", &Codec::roots,
                             "The n - k roots of the generator, first_root * alpha^i, as elements.")
      .def_property_readonly("generator", &Codec::generator,
                             "The generator polynomial, the product of (x + root) over the roots.")
      .def("encode", &Codec::encode, py::arg("message"), py::kw_only(), py::arg("parity_only") = false,
           "The codeword of k message bytes (the message, then n - k parity bytes), or only the parity "
           "bytes; the same kind as message (bytes, or an array for an array).")
      .def("check", &Codec::checkWords, py::arg("word"),
           "Whether word (n bytes) is a codeword, without decoding it; for a 2-D uint8 array of rows, a "
           "bool array, one per row.")
      .def("maxerrata", &Codec::maxErrata, py::arg("errors") = py::none(), py::arg("erasures") = py::none(),
           "(errors, erasures) the code can correct together: (t, n - k) with no argument; given a number "
           "of erasures, the errors it still corrects beside them, and the other way round.")
      .def("decode", &Codec::decode, py::arg("word"), py::arg("erasures") = py::none(), py::kw_only(),
           py::arg("method") = "bm", py::arg("only_erasures") = false,
           "Corrects word (n bytes) and returns DecodeResult(message, codeword, errors, erasures); "
           "erasures lists positions known to be bad. Raises DecodeError when it cannot correct the word, "
           "and with only_erasures=True also when the correction changes a position outside the erasures.")
      .def("encode_many", &Codec::encodeMany, py::arg("messages"), py::kw_only(), py::arg("threads") = 1,
           py::arg("parity_only") = false, py::arg("out") = py::none(),
           "Encodes the rows of a 2-D uint8 array off the interpreter lock on threads threads (0: one per "
           "processor); EncodeBatch(codewords, status), the codewords only their parity with parity_only. "
           "out, "
           "a C-contiguous uint8 array of rows x n, receives the codewords instead of a new array.")
      .def(
          "decode_many", &Codec::decodeMany, py::arg("words"), py::arg("erasures") = py::none(),
          py::kw_only(), py::arg("method") = "bm", py::arg("threads") = 1, py::arg("only_erasures") = false,
          py::arg("out") = py::none(),
          "Decodes the rows of a 2-D uint8 array; erasures is one list for every row or a 2-D boolean mask. "
          "DecodeBatch(codewords, messages, status, errors, erasures), per row; never raises for a row. out, "
          "a C-contiguous uint8 array of the words' shape, receives the corrected rows instead of a new "
          "array.")
      .def(
          "__eq__",
          [](const Codec& a, py::object b) {
            // The type test comes first because the cast throws for an object that is not a Codec.
            // Comparison with an unrelated object therefore gives False.
            return py::isinstance<Codec>(b) && a.equals(b.cast<const Codec&>());
          },
          py::is_operator())
      .def("__hash__", [](const Codec& c) { return py::hash(c.state()); })
      .def(py::pickle(
          [](const Codec& c) { return c.state(); },
          [](py::tuple state) { return Codec(state[0], state[1], state[2], state[3], py::none()); }))
      .def("__repr__", &Codec::repr);
}

}  // namespace rukot_python
