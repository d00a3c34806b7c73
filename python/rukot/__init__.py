"""GF(2^m) arithmetic, polynomials over those fields and Reed-Solomon codecs.

Every failure of the library is raised as an exception: argument faults as
subclasses of ValueError (BadArgumentError, OutOfRangeError, ...), division
by zero as DivisionByZeroError (a ZeroDivisionError), and a word that cannot
be corrected as DecodeError, whose .word is the word as it was passed.
"""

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

__all__ = [
    "BadArgumentError",
    "ByteCodec",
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
    if view.itemsize != 1 or view.format not in ("B", "c") or view.ndim != 1:
        raise TypeError(f"{what} must be a one-dimensional buffer of unsigned bytes, not format {view.format!r}")
    return _np.frombuffer(view.tobytes(), dtype=_np.uint8)


def _raise_for(status, what, data):
    if status == _STATUS_DECODE_FAILURE:
        error = DecodeError(what)
        error.status = status
        error.word = data
        raise error
    error = _STATUS_ERRORS.get(status, RukotError)(what)
    error.status = status
    raise error


class ByteCodec:
    """Reed-Solomon coding of byte strings of any length.

    The data is cut into chunks of n - parity bytes, each followed by its
    parity bytes; the last chunk may be shorter (a shortened code). The
    defaults are those most Python Reed-Solomon packages use: GF(2^8) on
    0x11D, alpha = 2, first root alpha^0 = 1, so the parity bytes are theirs.
    """

    def __init__(self, parity, n=255, *, first_root_exponent=0, method="bm", threads=1):
        if not isinstance(parity, int) or not isinstance(n, int):
            raise TypeError("parity and n must be integers")
        if not 0 < parity < n:
            raise BadArgumentError(f"ByteCodec: parity = {parity} must lie in 1 .. n - 1 = {n - 1}")
        self._codec = Codec(n, n - parity, first_root_exponent=first_root_exponent)
        if method not in ("bm", "ee"):
            raise BadArgumentError(f'method must be "bm" or "ee", not {method!r}')
        self._method = method
        self._threads = threads

    @property
    def codec(self):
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

    def __repr__(self):
        return f"ByteCodec({self.parity}, n={self.n})"

    def encode(self, data):
        """The data with parity bytes after every chunk of k bytes."""
        message = _byte_array(data, "ByteCodec.encode: data")
        k = self.k
        full = len(message) // k
        rest = len(message) - full * k
        pieces = []
        if full:
            batch = self._codec.encode_many(message[: full * k].reshape(full, k), threads=self._threads)
            pieces.append(batch.codewords.reshape(-1))
        if rest:
            padded = _np.zeros(k, dtype=_np.uint8)
            padded[k - rest :] = message[full * k :]
            pieces.append(self._codec.encode(padded)[k - rest :])
        return b"".join(piece.tobytes() for piece in pieces)

    def decode(self, data, erasures=None):
        """Corrects the chunks of data; returns a DecodeResult whose error
        and erasure positions count from the start of data. Raises
        DecodeError (with .word the data as passed) when a chunk cannot be
        corrected."""
        received = _byte_array(data, "ByteCodec.decode: data")
        n, parity = self.n, self.parity
        length = len(received)
        chunks = -(-length // n)
        last = length - (chunks - 1) * n if chunks else 0
        if chunks and last <= parity:
            raise BadArgumentError(
                f"ByteCodec.decode: the last chunk has {last} bytes, no more than the {parity} parity bytes"
            )
        # The short last chunk is decoded as a full word led by zeros; the
        # stream position p of that chunk sits at row position p + pad.
        pad = n - last if chunks else 0
        rows = _np.zeros((chunks, n), dtype=_np.uint8)
        flat = rows.reshape(-1)
        flat[: length - last] = received[: length - last]
        if chunks:
            rows[-1, pad:] = received[length - last :]
        mask = _np.zeros((chunks, n), dtype=bool)
        if erasures is not None:
            for position in erasures:
                if isinstance(position, bool) or not isinstance(position, (int, _np.integer)):
                    raise TypeError(f"ByteCodec.decode: erasure positions must be integers, not {position!r}")
                if not 0 <= position < length:
                    raise BadArgumentError(
                        f"ByteCodec.decode: erasure position {position} is not in 0 .. {length - 1}"
                    )
                row, column = divmod(int(position), n)
                mask[row, column + (pad if row == chunks - 1 else 0)] = True
        batch = self._codec.decode_many(rows, mask, method=self._method, threads=self._threads)
        corrected = batch.codewords
        for row in range(chunks):
            status = int(batch.status[row])
            if status == _STATUS_OK and row == chunks - 1 and corrected[row, :pad].any():
                status = _STATUS_DECODE_FAILURE
            if status == _STATUS_DECODE_FAILURE:
                _raise_for(status, f"ByteCodec.decode: chunk {row} (from byte {row * n}) could not be corrected", data)
            if status != _STATUS_OK:
                _raise_for(
                    status,
                    f"ByteCodec.decode: chunk {row} (from byte {row * n}): more erasures than its {parity} parity"
                    f" bytes fill, or another bad argument (status {status})",
                    data,
                )
        changed = corrected != rows
        errors = self._stream_positions(changed & ~mask, pad)
        erased = self._stream_positions(changed & mask, pad)
        codeword = b""
        if chunks:
            codeword = corrected.reshape(-1)[: length - last].tobytes() + corrected[-1, pad:].tobytes()
        message = b"".join(
            codeword[start : start + min(n, length - start) - parity] for start in range(0, length, n)
        )
        return DecodeResult(message, codeword, errors, erased)

    def _stream_positions(self, changed, pad):
        rows, columns = _np.nonzero(changed)
        last = changed.shape[0] - 1
        positions = rows * self.n + columns - _np.where(rows == last, pad, 0)
        return tuple(int(p) for p in positions)
