from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

import rukot


def random_rows(seed, rows, width, order=256):
    return np.random.default_rng(seed).integers(0, order, size=(rows, width), dtype=np.uint8)


def damaged_batch(codec, seed, rows, order=256):
    """Codewords with 0 .. beyond-capability errors and random erasure
    masks, some rows with more erasures than the code fills."""
    rng = np.random.default_rng(seed)
    codewords = codec.encode_many(random_rows(seed, rows, codec.k, order)).codewords
    received = codewords.copy()
    mask = np.zeros(received.shape, dtype=bool)
    for row in range(rows):
        erasures = int(rng.integers(0, codec.parity + 2))
        errors = int(rng.integers(0, codec.parity // 2 + 3))
        positions = rng.permutation(codec.n)
        mask[row, positions[:erasures]] = True
        hit = positions[: erasures + errors]
        received[row, hit] ^= rng.integers(1, order, size=hit.size, dtype=np.uint8)
    return codewords, received, mask


@pytest.mark.parametrize("poly,n,k", [(0x11D, 255, 223), (0x13, 15, 9), (0x11D, 40, 30)])
def test_encode_many_matches_encode(poly, n, k):
    field = rukot.Field(poly)
    codec = rukot.Codec(n, k, field, 2)
    messages = random_rows(7, 300, k, field.order)
    batch = codec.encode_many(messages)
    assert batch.codewords.shape == (300, n) and batch.codewords.dtype == np.uint8
    assert (batch.status == 0).all()
    for row in range(300):
        assert batch.codewords[row].tobytes() == codec.encode(messages[row].tobytes())


@pytest.mark.parametrize("method", ["bm", "ee"])
@pytest.mark.parametrize("poly,n,k", [(0x11D, 255, 223), (0x13, 15, 9)])
def test_decode_many_matches_decode_row_by_row(method, poly, n, k):
    field = rukot.Field(poly)
    codec = rukot.Codec(n, k, field, 2)
    _, received, mask = damaged_batch(codec, 11, 400, field.order)
    batch = codec.decode_many(received, mask, method=method)
    outcomes = set()
    for row in range(400):
        erased = np.flatnonzero(mask[row])
        try:
            result = codec.decode(received[row].tobytes(), erased, method=method)
        except rukot.DecodeError:
            outcome = -6
            assert batch.codewords[row].tobytes() == received[row].tobytes()
        except rukot.BadArgumentError:
            outcome = -5
            assert batch.codewords[row].tobytes() == received[row].tobytes()
        else:
            outcome = 0
            assert batch.codewords[row].tobytes() == result.codeword
            assert (batch.errors[row], batch.erasures[row]) == (len(result.errors), len(result.erasures))
        assert batch.status[row] == outcome
        outcomes.add(outcome)
    assert outcomes == {0, -5, -6}
    assert np.array_equal(batch.messages, batch.codewords[:, :k])


def test_threads_give_the_same_result():
    codec = rukot.Codec(255, 223)
    _, received, mask = damaged_batch(codec, 5, 2000)
    one = codec.decode_many(received, mask)
    for threads in (2, 3, 8, 0):
        other = codec.decode_many(received, mask, threads=threads)
        for a, b in zip(one, other):
            assert np.array_equal(a, b)
    messages = random_rows(3, 1001, 223)
    assert np.array_equal(
        codec.encode_many(messages).codewords, codec.encode_many(messages, threads=7).codewords
    )


def test_python_threads_share_one_codec():
    codec = rukot.Codec(255, 223)
    batches = [damaged_batch(codec, seed, 300) for seed in range(8)]
    expected = [codec.decode_many(received, mask) for _, received, mask in batches]
    with ThreadPoolExecutor(max_workers=8) as pool:
        results = list(pool.map(lambda b: codec.decode_many(b[1], b[2], threads=2), batches * 3))
    for index, result in enumerate(results):
        for a, b in zip(expected[index % 8], result):
            assert np.array_equal(a, b)


def test_shared_erasure_list_and_bad_rows():
    field = rukot.Field(0x13)
    codec = rukot.Codec(15, 9, field, 2)
    codewords = codec.encode_many(random_rows(1, 4, 9, 16)).codewords
    received = codewords.copy()
    received[:, [2, 5, 5]] ^= 3
    received[3, 0] = 16  # not an element of GF(16): that row alone fails
    batch = codec.decode_many(received, [5, 2, 2])
    assert list(batch.status) == [0, 0, 0, -7]
    assert np.array_equal(batch.codewords[:3], codewords[:3])
    assert list(batch.erasures) == [2, 2, 2, 0] and list(batch.errors) == [0, 0, 0, 0]
    assert np.array_equal(batch.codewords[3], received[3])
    encoded = codec.encode_many(np.array([[0] * 9, [17] + [0] * 8], dtype=np.uint8))
    assert list(encoded.status) == [0, -7] and not encoded.codewords[1].any()


def test_non_contiguous_and_empty_inputs():
    codec = rukot.Codec(255, 223)
    messages = random_rows(2, 20, 446)[:, ::2]
    assert np.array_equal(
        codec.encode_many(messages).codewords, codec.encode_many(np.ascontiguousarray(messages)).codewords
    )
    empty = codec.decode_many(np.zeros((0, 255), dtype=np.uint8), threads=4)
    assert empty.codewords.shape == (0, 255) and empty.status.shape == (0,)


@pytest.mark.parametrize(
    "call,error,text",
    [
        (lambda c: c.decode_many(np.zeros((3, 255), dtype=np.int64)), TypeError, "dtype uint8"),
        (lambda c: c.decode_many(np.zeros((3, 254), dtype=np.uint8)), rukot.BadArgumentError, "n = 255"),
        (lambda c: c.decode_many(np.zeros(255, dtype=np.uint8)), rukot.BadArgumentError, "2 dimensions"),
        (lambda c: c.decode_many([[0] * 255]), TypeError, "NumPy array"),
        (lambda c: c.encode_many(np.zeros((3, 255), dtype=np.uint8)), rukot.BadArgumentError, "k = 223"),
        (lambda c: c.decode_many(np.zeros((3, 255), dtype=np.uint8), [255]), rukot.BadArgumentError, "255"),
        (
            lambda c: c.decode_many(np.zeros((3, 255), dtype=np.uint8), np.zeros((2, 255), dtype=bool)),
            rukot.BadArgumentError,
            "shape",
        ),
        (
            lambda c: c.decode_many(np.zeros((3, 255), dtype=np.uint8), np.zeros((3, 255), dtype=float)),
            TypeError,
            "bool or uint8",
        ),
        (lambda c: c.decode_many(np.zeros((3, 255), dtype=np.uint8), threads=-1), rukot.BadArgumentError, "threads"),
        (lambda c: c.decode_many(np.zeros((3, 255), dtype=np.uint8), np.zeros(255, dtype=bool)), TypeError, "mask"),
        (lambda c: c.decode(bytes(255), [True, 5]), TypeError, "booleans"),
    ],
)
def test_batch_argument_errors(call, error, text):
    with pytest.raises(error, match=text):
        call(rukot.Codec(255, 223))


def test_out_receives_the_rows_and_is_checked():
    codec = rukot.Codec(15, 11, rukot.Field(0x13))
    rng = np.random.default_rng(7)
    messages = rng.integers(0, 16, size=(6, 11), dtype=np.uint8)
    out = np.full((6, 15), 0xAA, dtype=np.uint8)
    batch = codec.encode_many(messages, out=out)
    assert batch.codewords is out or np.shares_memory(batch.codewords, out)
    assert np.array_equal(out, codec.encode_many(messages).codewords)
    words = out.copy()
    words[2, 4] ^= 3
    fixed = np.zeros_like(words)
    result = codec.decode_many(words, out=fixed)
    assert np.array_equal(fixed, out) and result.errors.tolist() == [0, 0, 1, 0, 0, 0]
    for bad, error in [
        (np.zeros((6, 14), np.uint8), rukot.BadArgumentError),  # wrong shape
        (np.zeros((6, 15), np.int16), TypeError),
        (np.zeros((15, 6), np.uint8).T, rukot.BadArgumentError),  # not C-contiguous
        (words, rukot.BadArgumentError),  # the input itself
    ]:
        with pytest.raises(error):
            codec.decode_many(words, out=bad)
    read_only = np.zeros((6, 15), np.uint8)
    read_only.flags.writeable = False
    with pytest.raises(rukot.BadArgumentError, match="writeable"):
        codec.encode_many(messages, out=read_only)


def test_check_calls_a_word_with_bytes_outside_the_field_no_codeword():
    codec = rukot.Codec(15, 11, rukot.Field(0x13))
    word = codec.encode(bytes(range(11)))
    assert codec.check(word)
    assert not codec.check(bytes([16]) + word[1:])
    rows = np.frombuffer(word, np.uint8)[None].repeat(2, axis=0).copy()
    rows[1, 14] = 200
    assert codec.check(rows).tolist() == [True, False]
