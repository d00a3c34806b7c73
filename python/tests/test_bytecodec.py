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
        result = codec.decode(expected)
        assert result[:4] == (data, expected, (), ())
        assert result.ok and result.status == result.corrections == (0,) * (-(-length // k))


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
        codec.decode(damaged, raise_on_failure=True)
    assert info.value.word == damaged
    assert info.value.result == codec.decode(damaged)
    with pytest.raises(rukot.BadArgumentError, match="last chunk"):
        codec.decode(encoded[:24])
    with pytest.raises(rukot.BadArgumentError, match="erasure position"):
        codec.decode(encoded, [len(encoded)])
    with pytest.raises(rukot.BadArgumentError, match="chunk 0 .* more erasures"):
        codec.decode(encoded, [0, 1, 2, 3, 4], raise_on_failure=True)  # five erasures, four parity bytes
    assert codec.decode(encoded, [0, 1, 2, 3, 4]).status == (-5, 0)  # the bad argument status, per chunk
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
        result = codec.decode(bytes(received))
        if not result.ok:
            assert result.message == bytes(received[:10]) and result.errors == ()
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


def test_one_bad_chunk_leaves_the_others_corrected(rng):
    # Every chunk but one correctable: the result says which failed, and its
    # message is exact everywhere else and the received bytes there.
    codec = rukot.ByteCodec(8, 40)
    k = codec.k
    data = bytes(rng.randrange(256) for _ in range(20 * k + 7))
    received = bytearray(codec.encode(data))
    for chunk in range(21):
        start = chunk * 40
        for p in rng.sample(range(start, min(start + 40, len(received))), 4 if chunk != 13 else 9):
            received[p] ^= rng.randrange(1, 256)
    result = codec.decode(bytes(received))
    assert result.failed == (13,) and not result.ok
    assert result.status == tuple(-6 if chunk == 13 else 0 for chunk in range(21))
    assert result.corrections == tuple(0 if chunk == 13 else 4 for chunk in range(21))
    expected = bytearray(data)
    expected[13 * k : 14 * k] = received[13 * 40 : 13 * 40 + k]
    assert result.message == bytes(expected)
    assert result.codeword[13 * 40 : 14 * 40] == bytes(received[13 * 40 : 14 * 40])
    assert len(result.errors) == 20 * 4 and all(not 13 * 40 <= p < 14 * 40 for p in result.errors)


def interleave(words, depth):
    """The interleaved stream built by hand: for each group of depth
    codewords, byte j of each in turn, skipping words already exhausted."""
    stream = bytearray()
    for group in range(0, len(words), depth):
        members = words[group : group + depth]
        for j in range(max(map(len, members))):
            stream.extend(word[j] for word in members if j < len(word))
    return bytes(stream)


@pytest.mark.parametrize("depth", [1, 2, 5])
def test_interleaving_spreads_a_burst_over_depth_codewords(rng, depth):
    parity, n = 6, 30
    codec = rukot.ByteCodec(parity, n, depth=depth)
    k = n - parity
    for length in [k - 3, 3 * k, 7 * k + 5, 11 * k]:
        data = bytes(rng.randrange(256) for _ in range(length))
        words = [data[s : s + k] + rs_parity(data[s : s + k], parity) for s in range(0, length, k)]
        encoded = codec.encode(data)
        assert encoded == interleave(words, depth)
        assert codec.decode(encoded)[:4] == (data, encoded, (), ())
        burst = depth * (parity // 2)
        # Bursts within the groups of depth full-length codewords; a group
        # with a shortened one is interleaved only as far as that one goes.
        full = sum(len(word) == n for word in words) // depth * depth * n
        for start in range(0, full - burst + 1, 7):
            received = bytearray(encoded)
            for p in range(start, start + burst):
                received[p] ^= 0xFF
            result = codec.decode(bytes(received))
            assert result.ok and result.message == data, (length, start)
            assert result.errors == tuple(range(start, start + burst))
        if depth > 1 and full:
            # One byte more puts t + 1 errors into one codeword of the group.
            received = bytearray(encoded)
            for p in range(0, burst + 1):
                received[p] ^= 0xFF
            assert not codec.decode(bytes(received)).ok


def test_interleaved_erasures_count_per_codeword(rng):
    codec = rukot.ByteCodec(4, 20, depth=3)
    data = bytes(rng.randrange(256) for _ in range(16 * 7))
    encoded = codec.encode(data)
    received = bytearray(encoded)
    lost = list(range(10, 22))  # 12 bytes: four erasures in each of three codewords
    for p in lost:
        received[p] = 0
    result = codec.decode(bytes(received), lost)
    assert result.ok and result.message == data
    assert set(result.erasures) <= set(lost) and result.errors == ()


@pytest.mark.parametrize("prim,alpha", [(0x187, 2), (0x12B, 2), (0x11B, 3)])
def test_prim_chooses_the_field(rng, prim, alpha):
    # 0x11B is irreducible but not primitive: alpha is then 3.
    codec = rukot.ByteCodec(10, prim=prim)
    assert codec.field.poly == prim and codec.field.alpha == alpha
    data = bytes(rng.randrange(256) for _ in range(60))
    assert codec.encode(data) == data + rs_parity(data, 10, poly=prim, alpha=alpha)
    with pytest.raises(rukot.BadArgumentError):
        rukot.ByteCodec(10, prim=0x101)  # reducible
    with pytest.raises(rukot.BadArgumentError, match="degree 8"):
        rukot.ByteCodec(10, prim=0x13)


def test_parity_only_check_and_maxerrata(rng):
    codec = rukot.ByteCodec(10, 40)
    data = bytes(rng.randrange(256) for _ in range(100))
    encoded = codec.encode(data)
    parity = codec.encode(data, parity_only=True)
    assert parity == b"".join(encoded[s : s + 40][-10:] for s in range(0, len(encoded), 40))
    assert codec.check(encoded).tolist() == [True] * 4
    damaged = bytearray(encoded)
    damaged[45] ^= 1
    assert codec.check(bytes(damaged)).tolist() == [True, False, True, True]
    assert codec.maxerrata() == (5, 10)
    assert codec.maxerrata(erasures=4) == (3, 4)
    assert codec.maxerrata(errors=2) == (2, 6)
    with pytest.raises(rukot.BadArgumentError):
        codec.maxerrata(errors=6)


def test_byte_codec_pickles_and_compares():
    import pickle

    codec = rukot.ByteCodec(12, 100, prim=0x187, depth=4, first_root_exponent=3)
    copy = pickle.loads(pickle.dumps(codec))
    assert copy == codec and hash(copy) == hash(codec) and copy != rukot.ByteCodec(12, 100)
    assert copy.encode(b"abc" * 50) == codec.encode(b"abc" * 50)


def test_messages_name_the_real_fault():
    codec = rukot.ByteCodec(10)
    with pytest.raises(rukot.BadArgumentError, match=r"2 dimensions \(shape \(4, 10\)\)"):
        codec.encode(np.zeros((4, 10), dtype=np.uint8))
    with pytest.raises(TypeError, match="format 'd'"):
        codec.encode(np.zeros(10))
    with pytest.raises(rukot.BadArgumentError, match=r"2 dimensions \(shape \(2, 255\)\)"):
        rukot.Codec(255, 223).decode(np.zeros((2, 255), dtype=np.uint8))
