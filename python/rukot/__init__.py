"""GF(2^m) arithmetic, polynomials over those fields and Reed-Solomon codecs.

Every failure of the library is raised as an exception: argument faults as
subclasses of ValueError (BadArgumentError, OutOfRangeError, ...), division
by zero as DivisionByZeroError (a ZeroDivisionError), and a word that cannot
be corrected as DecodeError, whose .word is the word as it was passed.
ByteCodec.decode is the exception: it reports each chunk's status in its
result and raises only when asked to (raise_on_failure=True).
"""

from typing import NamedTuple as _NamedTuple

import numpy as _np

from ._rukot import (
    BadArgumentError,
    Codec,
    ContextMismatchError,
    DecodeBatch,
    DecodeError,
    DecodeResult,
    DivisionByZeroError,
    EncodeBatch,
    Field,
    NegativeShiftError,
    NoMemoryError,
    NoRoomError,
    NullPointerError,
    OutOfRangeError,
    Polynomial,
    RukotError,
    library_version,
    library_version_text,
)

# The package's version is the library's: major, minor and build.
__version__ = ".".join(str(part) for part in library_version[:3])

__all__ = [
    "BadArgumentError",
    "ByteCodec",
    "ByteDecodeResult",
    "Codec",
    "ContextMismatchError",
    "DecodeBatch",
    "DecodeError",
    "DecodeResult",
    "DivisionByZeroError",
    "EncodeBatch",
    "Field",
    "NegativeShiftError",
    "NoMemoryError",
    "NoRoomError",
    "NullPointerError",
    "OutOfRangeError",
    "Polynomial",
    "RukotError",
    "library_version",
    "library_version_text",
]

_STATUS_OK = 0
_STATUS_DECODE_FAILURE = -6
_STATUS_ERRORS = {
    -4: NoMemoryError,
    -5: BadArgumentError,
    -7: OutOfRangeError,
    -8: NullPointerError,
    -10: DivisionByZeroError,
    -11: NoRoomError,
    -17: ContextMismatchError,
    -32: NegativeShiftError,
}


def _byte_array(data, what):
    if isinstance(data, str):
        raise TypeError(f"{what} must be bytes, bytearray, memoryview or a uint8 NumPy array, not str")
    try:
        view = memoryview(data)
    except TypeError:
        raise TypeError(
            f"{what} must be bytes, bytearray, memoryview or a uint8 NumPy array, not {type(data).__name__}"
        ) from None
    if view.itemsize != 1 or view.format not in ("B", "c", "b"):
        raise TypeError(f"{what} must hold bytes, not items of format {view.format!r} ({view.itemsize} bytes each)")
    if view.ndim != 1:
        raise BadArgumentError(
            f"{what} has {view.ndim} dimensions (shape {tuple(view.shape)}); it must have one:"
            " pass data.reshape(-1), or use Codec.encode_many/decode_many for rows"
        )
    return _np.frombuffer(view, dtype=_np.uint8)


def _raise_for(status, what, data):
    if status == _STATUS_DECODE_FAILURE:
        error = DecodeError(what)
        error.status = status
        error.word = data
        raise error
    error = _STATUS_ERRORS.get(status, RukotError)(what)
    error.status = status
    raise error


class ByteDecodeResult:
    """What ByteCodec.decode made of the data, a sequence of six fields:

    message: the data bytes, corrected wherever their chunk could be, as
    received in the chunks that could not; codeword: the whole stream the
    same way; errors and erasures: tuples of the stream positions changed,
    split by whether they were listed as erased; status: a tuple with one
    int per chunk, 0 or the library's negative status (-6 when the chunk
    could not be corrected); corrections: per chunk the number of symbols
    changed.

    The fields are computed from the corrected rows when first read, so a
    caller that needs only the statuses or the message pays for no more."""

    _fields = ("message", "codeword", "errors", "erasures", "status", "corrections")
    __slots__ = ("_stream", "_message", "_received", "_erased", "_status", "_corrections", "_cache")

    def __init__(self, stream, message, received, erased, status, corrections):
        # stream() and message() build the bytes; erased marks the stream
        # positions listed as erased, or is None.
        self._stream, self._message = stream, message
        self._received, self._erased = received, erased
        self._status, self._corrections = status, corrections
        self._cache = {}

    def _cached(self, name, make):
        if name not in self._cache:
            self._cache[name] = make()
        return self._cache[name]

    @property
    def message(self):
        return self._cached("message", lambda: self._message().tobytes())

    @property
    def codeword(self):
        return self._cached("codeword", lambda: self._stream().tobytes())

    def _changes(self):
        if not self._corrections.any():
            return (), ()
        changed = self._stream() != self._received
        if self._erased is None:
            return tuple(_np.flatnonzero(changed).tolist()), ()
        return (
            tuple(_np.flatnonzero(changed & ~self._erased).tolist()),
            tuple(_np.flatnonzero(changed & self._erased).tolist()),
        )

    @property
    def errors(self):
        return self._cached("changes", self._changes)[0]

    @property
    def erasures(self):
        return self._cached("changes", self._changes)[1]

    @property
    def status(self):
        return self._cached("status", lambda: tuple(self._status.tolist()))

    @property
    def corrections(self):
        return self._cached("corrections", lambda: tuple(self._corrections.tolist()))

    @property
    def ok(self):
        """Whether every chunk was corrected (or needed nothing)."""
        return not self._status.any()

    @property
    def failed(self):
        """The numbers of the chunks that could not be corrected."""
        return tuple(_np.flatnonzero(self._status).tolist())

    def __iter__(self):
        return iter(tuple(getattr(self, name) for name in self._fields))

    def __len__(self):
        return len(self._fields)

    def __getitem__(self, index):
        return tuple(self)[index]

    def __eq__(self, other):
        if isinstance(other, (ByteDecodeResult, tuple)):
            return tuple(self) == tuple(other)
        return NotImplemented

    __hash__ = None

    def __repr__(self):
        fields = ", ".join(f"{name}={getattr(self, name)!r}" for name in self._fields)
        return f"ByteDecodeResult({fields})"


class ByteCodec:
    """Reed-Solomon coding of byte strings of any length.

    ByteCodec(parity, n=255, *, prim=0x11D, first_root_exponent=0,
    depth=1, method="bm", threads=1)

    The data is cut into chunks of k = n - parity bytes, each followed by its
    parity bytes; the last chunk may be shorter (a shortened code). The
    defaults are those most Python Reed-Solomon packages use: GF(2^8) on
    0x11D, alpha = 2, first root alpha^0 = 1, so the parity bytes are theirs.
    prim is the field's generating polynomial, any irreducible polynomial of
    degree 8 (alpha is x when it is primitive, else the smallest primitive
    element).

    depth > 1 interleaves: each run of depth consecutive codewords is stored
    symbol by symbol (byte j of the group's codeword c at j * depth + c), so
    a burst of up to depth * (parity // 2) bad bytes puts at most
    parity // 2 errors into each codeword and is corrected. The last group
    may hold fewer codewords, the last of them shortened.
    """

    def __init__(self, parity, n=255, *, prim=0x11D, first_root_exponent=0, depth=1, method="bm", threads=1):
        for name, value in (("parity", parity), ("n", n), ("depth", depth)):
            if isinstance(value, bool) or not isinstance(value, int):
                raise TypeError(f"ByteCodec: {name} must be an integer, not {type(value).__name__}")
        if not 0 < parity < n:
            raise BadArgumentError(f"ByteCodec: parity = {parity} must lie in 1 .. n - 1 = {n - 1}")
        if depth < 1:
            raise BadArgumentError(f"ByteCodec: depth = {depth} must be 1 or more")
        field = prim if isinstance(prim, Field) else Field(prim)
        if field.m != 8:
            raise BadArgumentError(f"ByteCodec: prim must have degree 8 for byte symbols, not {field.m}")
        self._codec = Codec(n, n - parity, field, first_root_exponent=first_root_exponent)
        if method not in ("bm", "ee"):
            raise BadArgumentError(f'ByteCodec: method must be "bm" or "ee", not {method!r}')
        self._method = method
        self._threads = threads
        self._depth = depth

    @property
    def codec(self):
        """The Codec of one chunk."""
        return self._codec

    @property
    def parity(self):
        return self._codec.parity

    @property
    def n(self):
        return self._codec.n

    @property
    def k(self):
        return self._codec.k

    @property
    def t(self):
        return self._codec.t

    @property
    def depth(self):
        return self._depth

    @property
    def field(self):
        return self._codec.field

    def maxerrata(self, errors=None, erasures=None):
        """(errors, erasures) one chunk corrects together; see Codec.maxerrata."""
        return self._codec.maxerrata(errors, erasures)

    def __repr__(self):
        extra = "" if self._depth == 1 else f", depth={self._depth}"
        if self.field.poly != 0x11D:
            extra += f", prim={self.field.poly:#x}"
        if self._codec.first_root_exponent != 0:
            extra += f", first_root_exponent={self._codec.first_root_exponent}"
        return f"ByteCodec({self.parity}, n={self.n}{extra})"

    def __eq__(self, other):
        return isinstance(other, ByteCodec) and (self._codec, self._depth) == (other._codec, other._depth)

    def __hash__(self):
        return hash((self._codec, self._depth))

    def __reduce__(self):
        return (
            _rebuild_byte_codec,
            (self.parity, self.n, self.field.poly, self._codec.first_root_exponent, self._depth, self._method,
             self._threads),
        )

    # The stream is a sequence of shortened or full codewords; row r of the
    # rows matrix (chunks x n) holds chunk r's word right-aligned, a short
    # last chunk behind pad zeros, as the decoder takes it.
    def _shape(self, length, width):
        chunks = -(-length // width)
        last = length - (chunks - 1) * width if chunks else 0
        return chunks, last

    def _stream_cells(self, length, last):
        """For an interleaved stream of length bytes, the flat index in the
        rows matrix of each stream byte."""
        n, depth = self.n, self._depth
        chunks = -(-length // n)
        groups = (chunks - 1) // depth
        columns = _np.arange(n)
        pattern = (_np.arange(depth)[None, :] * n + columns[:, None]).reshape(-1)
        full = (_np.arange(groups)[:, None] * (depth * n) + pattern[None, :]).reshape(-1)
        rows_left = chunks - groups * depth
        lengths = _np.full(rows_left, n)
        lengths[-1] = last
        cells = (groups * depth + _np.arange(rows_left))[None, :] * n + columns[:, None] + (n - lengths)[None, :]
        tail = cells[columns[:, None] < lengths[None, :]]
        return _np.concatenate((full, tail))

    def encode(self, data, *, parity_only=False):
        """The data with parity bytes after every chunk of k bytes (or, with
        parity_only, the parity bytes alone, chunk after chunk), interleaved
        when depth > 1."""
        message = _byte_array(data, "ByteCodec.encode: data")
        n, k = self.n, self.k
        length = len(message)
        if length == 0:
            return b""
        chunks, last = self._shape(length, k)
        pad = k - last
        rows = _np.empty((chunks, k), dtype=_np.uint8)
        rows.reshape(-1)[: (chunks - 1) * k] = message[: (chunks - 1) * k]
        rows[-1, :pad] = 0
        rows[-1, pad:] = message[(chunks - 1) * k :]
        batch = self._codec.encode_many(rows, threads=self._threads, parity_only=parity_only)
        words = batch.codewords
        if parity_only:
            return words.tobytes()
        if self._depth == 1:
            return words.reshape(-1)[pad:].tobytes() if chunks == 1 else b"".join(
                (words[:-1].tobytes(), words[-1, pad:].tobytes())
            )
        stream_length = (chunks - 1) * n + (n - pad)
        return words.reshape(-1)[self._stream_cells(stream_length, n - pad)].tobytes()

    def check(self, data):
        """Per chunk, whether it is a codeword, without decoding: a bool array."""
        received, pad, rows = self._received(data, "ByteCodec.check: data")
        return _np.concatenate([self._codec.check(part) for part, _ in rows]) if rows else _np.zeros(0, bool)

    def _received(self, data, what):
        """The data as bytes, the zeros its short last chunk stands on, and
        its rows: the (rows, first chunk) of each batch to decode. Without
        interleaving the full chunks are one view of the data, decoded in
        place of a copy, and a short last chunk is a row of its own."""
        received = _byte_array(data, what)
        n, parity = self.n, self.parity
        length = len(received)
        chunks, last = self._shape(length, n)
        if chunks and last <= parity:
            raise BadArgumentError(
                f"{what.split(':')[0]}: the last chunk has {last} bytes, no more than the {parity} parity bytes"
            )
        pad = n - last if chunks else 0
        if self._depth > 1 and chunks:
            rows = _np.empty((chunks, n), dtype=_np.uint8)
            rows[-1, :pad] = 0
            rows.reshape(-1)[self._stream_cells(length, last)] = received
            return received, pad, [(rows, 0)]
        full = chunks - (1 if pad else 0)
        parts = [(received[: full * n].reshape(full, n), 0)] if full else []
        if pad:
            tail = _np.zeros((1, n), dtype=_np.uint8)
            tail[0, pad:] = received[full * n :]
            parts.append((tail, full))
        return received, pad, parts

    def decode(self, data, erasures=None, *, raise_on_failure=False):
        """Corrects the chunks of data and returns a ByteDecodeResult: the
        message, the codeword, the stream positions changed as errors and as
        erasures, and per chunk the status and the number of corrections.
        A chunk that cannot be corrected stays as received and gets status
        -6; with raise_on_failure=True the first such chunk raises DecodeError
        (with .word the data as passed and .result the whole result)."""
        received, pad, parts = self._received(data, "ByteCodec.decode: data")
        n, k, parity = self.n, self.k, self.parity
        length = len(received)
        chunks = -(-length // n)
        interleaved = self._depth > 1 and chunks > 0
        cells = self._stream_cells(length, n - pad) if interleaved else None
        mask = erased_stream = None
        if erasures is not None:
            positions = _np.asarray(erasures)
            if positions.dtype.kind not in "iu" or positions.ndim > 1:
                raise TypeError(f"ByteCodec.decode: erasures must be a sequence of integer positions, not {erasures!r}")
            positions = positions.reshape(-1).astype(_np.int64)
            if positions.size and (positions.min() < 0 or positions.max() >= length):
                bad = positions[(positions < 0) | (positions >= length)][0]
                raise BadArgumentError(f"ByteCodec.decode: erasure position {bad} is not in 0 .. {length - 1}")
            erased_stream = _np.zeros(length, dtype=bool)
            erased_stream[positions] = True
            mask = _np.zeros((chunks, n), dtype=bool)
            if interleaved:
                mask.reshape(-1)[cells[positions]] = True
            else:
                mask.reshape(-1)[positions + _np.where(positions >= (chunks - 1) * n, pad, 0)] = True
        corrected, statuses, corrections = [], [], []
        for rows, first in parts:
            part_mask = None if mask is None else mask[first : first + rows.shape[0]]
            batch = self._codec.decode_many(rows, part_mask, method=self._method, threads=self._threads)
            corrected.append(batch.codewords)
            statuses.append(batch.status)
            corrections.append(batch.errors + batch.erasures)
        status = _np.concatenate(statuses) if statuses else _np.zeros(0, _np.int32)
        changes = _np.concatenate(corrections) if corrections else _np.zeros(0, _np.int32)
        # A correction into the zeros a shortened chunk stands on is no
        # codeword of the shortened code: that chunk goes back as received.
        if pad and corrected[-1][-1, :pad].any():
            status[-1] = _STATUS_DECODE_FAILURE
            changes[-1] = 0
            corrected[-1][-1] = parts[-1][0][-1]

        def stream():
            if interleaved:
                return corrected[0].reshape(-1)[cells]
            if not corrected:
                return received
            pieces = [part.reshape(-1) for part in corrected[:-1]]
            return _np.concatenate(pieces + [corrected[-1].reshape(-1)[pad:]])

        def message():
            if not corrected:
                return received
            last = corrected[-1]
            pieces = [part[:, :k].reshape(-1) for part in corrected[:-1]]
            return _np.concatenate(pieces + [last[:-1, :k].reshape(-1), last[-1, pad:k]])

        result = ByteDecodeResult(stream, message, received, erased_stream, status, changes)
        if raise_on_failure and status.any():
            row = int(_np.flatnonzero(status)[0])
            code = int(status[row])
            if code == _STATUS_DECODE_FAILURE:
                what = (
                    f"ByteCodec.decode: chunk {row} (from byte {row * n}) could not be corrected"
                    f" ({len(result.failed)} of {chunks} chunks failed)"
                )
            else:
                what = (
                    f"ByteCodec.decode: chunk {row} (from byte {row * n}): more erasures than its {parity} parity"
                    f" bytes fill (status {code})"
                )
            try:
                _raise_for(code, what, data)
            except RukotError as error:
                error.result = result
                raise
        return result


def _rebuild_byte_codec(parity, n, prim, first_root_exponent, depth, method, threads):
    return ByteCodec(
        parity, n, prim=prim, first_root_exponent=first_root_exponent, depth=depth, method=method, threads=threads
    )
