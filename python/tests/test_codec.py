import numpy as np
import pytest

import rukot
from reference import rs_parity

WORKED = [
    (0xB, 7, 3, 2, [1, 2, 3], [0, 0, 1, 3]),
    (0x11D, 7, 3, 1, [0x11, 0x22, 0x33], [0xD3, 0x78, 0x86, 0x2D]),
    (0x11D, 10, 6, 2, [1, 2, 3, 4, 5, 6], [0xA9, 0x39, 0x65, 0x4F]),
    (0x13, 15, 11, 2, list(range(1, 12)), [0x0B, 0x0A, 0x0E, 0x06]),
]


@pytest.mark.parametrize("poly,n,k,root,message,parity", WORKED)
def test_worked_codewords(poly, n, k, root, message, parity):
    codec = rukot.Codec(n, k, rukot.Field(poly), root)
    assert codec.encode(bytes(message)) == bytes(message + parity)
    assert (codec.n, codec.k, codec.parity, codec.first_root) == (n, k, n - k, root)


def damage(rng, word, count, order=256, avoid=()):
    positions = rng.sample([p for p in range(len(word)) if p not in avoid], count)
    damaged = bytearray(word)
    for p in positions:
        damaged[p] ^= rng.randrange(1, order)
    return bytes(damaged), sorted(positions)


@pytest.mark.parametrize("method", ["bm", "ee"])
def test_rs_255_223_corrects_16_errors(rng, method):
    codec = rukot.Codec(255, 223)
    for _ in range(20):
        message = bytes(rng.randrange(256) for _ in range(223))
        codeword = codec.encode(message)
        assert codeword[223:] == rs_parity(message, 32)
        received, positions = damage(rng, codeword, 16)
        result = codec.decode(received, method=method)
        assert result == (message, codeword, tuple(positions), ())
        message_out, codeword_out, errors, erasures = result
        assert codeword_out == codeword


@pytest.mark.parametrize("method", ["bm", "ee"])
def test_errors_and_erasures(rng, method):
    codec = rukot.Codec(255, 223, first_root=2)
    for errors in range(0, 17):
        erasures = 32 - 2 * errors
        message = bytes(rng.randrange(256) for _ in range(223))
        codeword = codec.encode(message)
        received, error_positions = damage(rng, codeword, errors)
        erased = rng.sample([p for p in range(255) if p not in error_positions], erasures)
        received = bytearray(received)
        for p in erased[: erasures // 2]:
            received[p] ^= 0x5A
        result = codec.decode(bytes(received), erased, method=method)
        assert result.codeword == codeword
        assert result.errors == tuple(error_positions)
        assert result.erasures == tuple(sorted(erased[: erasures // 2]))


def test_repeated_erasure_positions_are_passed_once():
    codec = rukot.Codec(15, 9, rukot.Field(0x13), 2)
    codeword = codec.encode(bytes(range(1, 10)))
    received = bytearray(codeword)
    received[3] ^= 5
    received[11] ^= 1
    # The library alone fails a list that names a position twice; a Python
    # list is taken as a set of positions.
    result = codec.decode(bytes(received), [3, 11, 3, 11, 11, 3])
    assert result.codeword == codeword and result.erasures == (3, 11)
    assert codec.decode(bytes(received), np.array([11, 3, 3])).codeword == codeword


def test_beyond_capability_raises_decode_error_with_the_word(rng):
    codec = rukot.Codec(255, 223)
    failures = 0
    for _ in range(20):
        codeword = codec.encode(bytes(rng.randrange(256) for _ in range(223)))
        received, _ = damage(rng, codeword, 17)
        try:
            result = codec.decode(received)
        except rukot.DecodeError as error:
            failures += 1
            assert error.word == received and error.status == -6
            assert isinstance(error, rukot.RukotError) and not isinstance(error, ValueError)
        else:
            # Another codeword within 16 symbols: still a codeword, never garbage.
            assert len(result.errors) <= 16 and codec.decode(result.codeword).errors == ()
    assert failures >= 18


def test_decode_error_word_keeps_the_callers_type():
    codec = rukot.Codec(15, 11, rukot.Field(0x13), 2)
    word = np.array([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 0, 0, 0], dtype=np.uint8)
    word[:5] ^= 1
    with pytest.raises(rukot.DecodeError) as info:
        codec.decode(word)
    assert isinstance(info.value.word, np.ndarray) and np.array_equal(info.value.word, word)


def test_buffer_kinds_and_result_types():
    codec = rukot.Codec(10, 6, first_root=2)
    message = bytes([1, 2, 3, 4, 5, 6])
    expected = bytes([1, 2, 3, 4, 5, 6, 0xA9, 0x39, 0x65, 0x4F])
    for kind in (bytes, bytearray, memoryview):
        assert codec.encode(kind(message)) == expected
    array = codec.encode(np.frombuffer(message, dtype=np.uint8))
    assert isinstance(array, np.ndarray) and array.dtype == np.uint8 and array.tobytes() == expected
    strided = np.zeros(12, dtype=np.uint8)
    strided[::2] = list(message)
    assert codec.encode(strided[::2]).tobytes() == expected
    assert codec.encode(memoryview(bytearray(b"xx" + message))[2:]) == expected
    received = bytearray(expected)
    received[0] ^= 0xFF
    before = bytes(received)
    result = codec.decode(received)
    assert result.message == message and bytes(received) == before  # the argument is not written
    numpy_word = np.frombuffer(before, dtype=np.uint8).copy()
    result = codec.decode(numpy_word)
    assert isinstance(result.message, np.ndarray) and numpy_word.tobytes() == before


@pytest.mark.parametrize(
    "call,error,text",
    [
        (lambda c: c.encode(b"12345"), rukot.BadArgumentError, "has 5 bytes, the code takes k = 6"),
        (lambda c: c.decode(b"123456789"), rukot.BadArgumentError, "has 9 bytes, the code takes n = 10"),
        (lambda c: c.encode("123456"), TypeError, "not str"),
        (lambda c: c.encode([1, 2, 3, 4, 5, 6]), TypeError, "not list"),
        (lambda c: c.encode(np.arange(6, dtype=np.int16)), TypeError, "format 'h'"),
        (lambda c: c.encode(np.zeros((2, 3), dtype=np.uint8)), rukot.BadArgumentError, r"2 dimensions \(shape \(2, 3\)\)"),
        (lambda c: c.decode(bytes(10), [10]), rukot.BadArgumentError, "position 10"),
        (lambda c: c.decode(bytes(10), [-1]), rukot.BadArgumentError, "position -1"),
        (lambda c: c.decode(bytes(10), [0, 1, 2, 3, 4]), rukot.BadArgumentError, "5 distinct positions"),
        (lambda c: c.decode(bytes(10), ["a"]), TypeError, "integer"),
        (lambda c: c.decode(bytes(10), 3), TypeError, "sequence"),
        (lambda c: c.decode(bytes(10), method="xx"), rukot.BadArgumentError, "method"),
    ],
)
def test_argument_errors(call, error, text):
    with pytest.raises(error, match=text):
        call(rukot.Codec(10, 6))


def test_bytes_outside_a_small_field():
    codec = rukot.Codec(15, 11, rukot.Field(0x13), 2)
    with pytest.raises(rukot.OutOfRangeError):
        codec.encode(bytes([16] + [0] * 10))
    with pytest.raises(rukot.OutOfRangeError):
        codec.decode(bytes([0] * 14 + [16]))


def test_first_root_by_element_or_exponent():
    field = rukot.Field(0x11D)
    message = bytes(range(223))
    for exponent in [0, 1, 112, 254, 255, -1]:
        by_exponent = rukot.Codec(255, 223, field, first_root_exponent=exponent)
        by_element = rukot.Codec(255, 223, field, field.exp(exponent))
        assert by_exponent.first_root == field.exp(exponent)
        assert by_exponent.first_root_exponent == exponent % 255
        assert by_exponent.encode(message) == by_element.encode(message)
        root = field.exp(exponent)
        assert by_element.encode(message)[223:] == rs_parity(message, 32, first_root=root)
    assert rukot.Codec(255, 223).first_root == 1
    with pytest.raises(rukot.BadArgumentError):
        rukot.Codec(255, 223, field, 2, first_root_exponent=1)
    for root in (0, 256, 0x102):
        with pytest.raises(rukot.BadArgumentError):
            rukot.Codec(255, 223, field, root)


@pytest.mark.parametrize(
    "n,k,field,error",
    [
        (256, 223, None, rukot.OutOfRangeError),
        (255, 255, None, rukot.OutOfRangeError),
        (255, 0, None, rukot.OutOfRangeError),
        (16, 10, rukot.Field(0x13), rukot.OutOfRangeError),
        (1 << 40, 10, None, rukot.OutOfRangeError),
    ],
)
def test_bad_codes(n, k, field, error):
    with pytest.raises(error):
        rukot.Codec(n, k, field)
    with pytest.raises(TypeError):
        rukot.Codec(255, 223, field="GF256")


@pytest.mark.parametrize("poly,n,k,exponent", [(0x11D, 255, 223, 0), (0x11D, 40, 30, 1), (0x13, 15, 11, 3)])
def test_code_properties_against_the_generator(rng, poly, n, k, exponent):
    field = rukot.Field(poly)
    codec = rukot.Codec(n, k, field, first_root_exponent=exponent)
    assert (codec.t, codec.d) == ((n - k) // 2, n - k + 1)
    assert codec.roots == [field.exp(exponent + i) for i in range(n - k)]
    g = codec.generator
    assert g.degree == n - k and g[n - k] == 1
    assert all(g(root) == 0 for root in codec.roots)
    # A codeword, read with byte j the coefficient of x^(n-1-j), is a
    # multiple of the generator.
    message = bytes(rng.randrange(field.order) for _ in range(k))
    word = codec.encode(message)
    assert divmod(rukot.Polynomial(field, list(word)[::-1]), g)[1] == rukot.Polynomial(field, [0])
    assert codec.encode(message, parity_only=True) == word[k:]
    assert codec.check(word) and not codec.check(word[:-1] + bytes([word[-1] ^ 1]))
    rows = np.frombuffer(word, np.uint8)[None].repeat(3, axis=0).copy()
    rows[1, 0] ^= 1
    assert codec.check(rows).tolist() == [True, False, True]
    batch = codec.encode_many(rows[:, :k], parity_only=True)
    assert batch.codewords.shape == (3, n - k) and bytes(batch.codewords[0]) == word[k:]


def test_maxerrata_like_the_pure_python_peer():
    codec = rukot.Codec(255, 223)
    assert codec.maxerrata() == (16, 32)
    assert [codec.maxerrata(erasures=e) for e in (0, 1, 31, 32)] == [(16, 0), (15, 1), (0, 31), (0, 32)]
    assert [codec.maxerrata(errors=e) for e in (0, 1, 16)] == [(0, 32), (1, 30), (16, 0)]
    for bad in (dict(erasures=33), dict(errors=17), dict(errors=-1), dict(errors=1, erasures=1)):
        with pytest.raises(rukot.BadArgumentError):
            codec.maxerrata(**bad)


def test_only_erasures_refuses_corrections_elsewhere(rng):
    codec = rukot.Codec(255, 223)
    word = codec.encode(bytes(rng.randrange(256) for _ in range(223)))
    received = bytearray(word)
    for p in range(10, 40):
        received[p] = 0
    result = codec.decode(bytes(received), range(10, 40), only_erasures=True)
    assert result.codeword == word and result.errors == ()
    received[100] ^= 1  # one error beside 30 erasures: 2 + 30 <= 32, so the plain decoder fixes it
    assert codec.decode(bytes(received), range(10, 40)).errors == (100,)
    with pytest.raises(rukot.DecodeError, match="only_erasures"):
        codec.decode(bytes(received), range(10, 40), only_erasures=True)
    rows = np.frombuffer(bytes(received), np.uint8)[None].repeat(2, axis=0).copy()
    rows[0, 100] ^= 1
    batch = codec.decode_many(rows, list(range(10, 40)), only_erasures=True)
    assert batch.status.tolist() == [0, -6] and bytes(batch.codewords[1]) == bytes(received)
    assert batch.errors.tolist() == [0, 0] and batch.erasures.tolist()[1] == 0


def test_pickling_equality_and_hashing():
    import pickle

    field = rukot.Field(0x13)
    objects = [
        field,
        rukot.Polynomial(field, [1, 2, 3]),
        rukot.Codec(15, 11, field, first_root_exponent=2),
        rukot.Codec(255, 223),
    ]
    for value in objects:
        copy = pickle.loads(pickle.dumps(value))
        assert copy == value and hash(copy) == hash(value) and type(copy) is type(value)
    assert rukot.Codec(255, 223) != rukot.Codec(255, 223, first_root=2)
    assert rukot.Codec(255, 223) != rukot.Codec(255, 225 - 2, rukot.Field(0x187))
    assert len({rukot.Codec(255, 223), rukot.Codec(255, 223), rukot.Codec(255, 225)}) == 2
    codec = pickle.loads(pickle.dumps(objects[2]))
    assert codec.encode(bytes(11)) == objects[2].encode(bytes(11))


def test_version_and_help():
    assert rukot.__version__ == ".".join(map(str, rukot.library_version[:3]))
    for method, words in [
        (rukot.Codec.encode, "parity_only"),
        (rukot.Codec.decode, "only_erasures"),
        (rukot.Codec.check, "codeword"),
        (rukot.Field.mul, "array"),
        (rukot.ByteCodec.decode, "raise_on_failure"),
    ]:
        assert words in method.__doc__, method
