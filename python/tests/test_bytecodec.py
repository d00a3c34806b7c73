import ctypes
import ctypes.util

import numpy as np
import pytest

import rukot
from reference import rs_parity


def test_published_vector():
    # The example most Python Reed-Solomon packages document for 10 parity bytes.
    codec = rukot.ByteCodec(10)
    assert codec.encode(b"hello world") == b"hello world\xed%T\xc4\xfd\xfd\x89\xf3\xa8\xaa"
    result = codec.decode(b"hXllo worXd\xed%T\xc4\xfdX\x89\xf3\xa8\xaa")
    assert result.message == b"hello world" and result.errors == (1, 9, 16)


@pytest.mark.parametrize("parity,n", [(10, 255), (32, 255), (4, 20), (1, 2)])
def test_chunks_against_reference(rng, parity, n):
    codec = rukot.ByteCodec(parity, n)
    k = n - parity
    for length in [0, 1, k - 1, k, k + 1, 3 * k + 5]:
        data = bytes(rng.randrange(256) for _ in range(length))
        expected = b"".join(
            data[start : start + k] + rs_parity(data[start : start + k], parity) for start in range(0, length, k)
        )
        assert codec.encode(data) == expected
        assert codec.encode(bytearray(data)) == codec.encode(np.frombuffer(data, dtype=np.uint8)) == expected
        assert codec.decode(expected) == (data, expected, (), ())


def test_errors_and_erasures_across_chunks(rng):
    codec = rukot.ByteCodec(16)
    data = bytes(rng.randrange(256) for _ in range(1000))
    encoded = codec.encode(data)
    assert len(encoded) == 1000 + 5 * 16
    received = bytearray(encoded)
    errors = sorted(rng.sample(range(len(encoded)), 12))
    for p in errors:
        received[p] ^= 0xA5
    erased = [p for p in range(len(encoded)) if p not in errors][::97]
    for p in erased:
        received[p] ^= 0x0F
    result = codec.decode(bytes(received), erased + erased[:2])
    assert result.message == data and result.codeword == encoded
    assert result.errors == tuple(errors) and result.erasures == tuple(erased)
    threaded = rukot.ByteCodec(16, threads=3)
    assert threaded.encode(data) == encoded and threaded.decode(bytes(received), erased) == result


def test_decode_failures():
    codec = rukot.ByteCodec(4, 20)
    encoded = bytearray(codec.encode(bytes(range(30))))
    damaged = bytearray(encoded)
    damaged[21:24] = b"\x00\x00\x00"
    with pytest.raises(rukot.DecodeError, match="chunk 1") as info:
        codec.decode(damaged)
    assert info.value.word == damaged
    with pytest.raises(rukot.BadArgumentError, match="last chunk"):
        codec.decode(encoded[:24])
    with pytest.raises(rukot.BadArgumentError, match="erasure position"):
        codec.decode(encoded, [len(encoded)])
    with pytest.raises(rukot.BadArgumentError, match="chunk 0 .* more erasures"):
        codec.decode(encoded, [0, 1, 2, 3, 4])  # five erasures in a chunk of four parity bytes
    with pytest.raises(TypeError):
        codec.encode("text")
    with pytest.raises(rukot.BadArgumentError):
        rukot.ByteCodec(0)


def test_shortened_chunk_never_corrects_into_its_padding():
    # A correction that lands in the zeros the short chunk stands on would
    # be another message; it is reported as a failure.
    codec = rukot.ByteCodec(8, 255)
    rng = np.random.default_rng(4)
    silent = 0
    for _ in range(300):
        data = rng.integers(0, 256, size=10, dtype=np.uint8).tobytes()
        received = bytearray(codec.encode(data))
        for p in rng.choice(len(received), size=6, replace=False):
            received[p] ^= int(rng.integers(1, 256))
        try:
            result = codec.decode(bytes(received))
        except rukot.DecodeError:
            continue
        silent += result.message != data
        assert len(result.errors) <= 4
    assert silent < 5


def libfec():
    name = ctypes.util.find_library("fec")
    if name is None:
        return None
    lib = ctypes.CDLL(name)
    lib.init_rs_char.restype = ctypes.c_void_p
    lib.init_rs_char.argtypes = [ctypes.c_int] * 6
    lib.encode_rs_char.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p]
    lib.free_rs_char.argtypes = [ctypes.c_void_p]
    return lib


@pytest.mark.skipif(libfec() is None, reason="libfec (Debian libfec0) not installed")
@pytest.mark.parametrize("parity", [2, 10, 16, 32])
def test_parity_matches_the_classic_c_library(rng, parity):
    lib = libfec()
    codec = rukot.ByteCodec(parity)
    for length in [1, 50, 255 - parity]:
        rs = lib.init_rs_char(8, 0x11D, 0, 1, parity, 255 - parity - length)
        assert rs
        try:
            data = bytes(rng.randrange(256) for _ in range(length))
            out = ctypes.create_string_buffer(parity)
            lib.encode_rs_char(rs, data, out)
            assert codec.encode(data) == data + out.raw
        finally:
            lib.free_rs_char(rs)
