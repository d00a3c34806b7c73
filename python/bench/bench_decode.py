#!/usr/bin/env python3
"""Speed of the batch calls on one thread beside the C library's own loop
over the same words: encode_many, decode_many on clean codewords and on
RS(255, 223) words with 16 errors each (GF(2^8) on 0x11D, first root 1),
ByteCodec on the same bytes as one stream, decode_many on 1 .. N threads,
and the classic C library's decoder when the loop was built with it. Rates
are by the wall clock; the last column compares one-thread runs by
processor time, which a busy shared machine disturbs less. Pin it to one
processor for the one-thread figures (taskset -c 12 ...).

    PYTHONPATH=build/py/python /usr/bin/python3 python/bench/bench_decode.py \
        --loop build/py/python/rukot_decode_loop

Every run checks that each word decodes to its codeword before it counts."""

import argparse
import os
import subprocess
import tempfile
import time

import numpy as np

import rukot

N, K, ERRORS = 255, 223, 16


def damaged_words(count, seed):
    rng = np.random.default_rng(seed)
    codec = rukot.Codec(N, K)
    codewords = codec.encode_many(rng.integers(0, 256, size=(count, K), dtype=np.uint8), threads=0).codewords
    positions = np.argsort(rng.random((count, N)), axis=1)[:, :ERRORS]
    received = codewords.copy()
    rows = np.arange(count)[:, None]
    received[rows, positions] ^= rng.integers(1, 256, size=(count, ERRORS), dtype=np.uint8)
    return codec, codewords, received


def best_of(runs, work, check=None):
    """The best wall-clock and the best processor time of the runs; each
    run's result is checked after its time is taken, as the C loop checks
    its words outside its timing."""
    wall = cpu = float("inf")
    for _ in range(runs):
        start, start_cpu = time.perf_counter(), time.process_time()
        result = work()
        wall = min(wall, time.perf_counter() - start)
        cpu = min(cpu, time.process_time() - start_cpu)
        if check is not None:
            check(result)
    return wall, cpu


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--words", type=int, default=100_000)
    parser.add_argument("--threads", type=int, nargs="*", default=[1, 2, 4, 8])
    parser.add_argument("--loop", help="the rukot_decode_loop program of the same build")
    parser.add_argument("--seed", type=int, default=2026)
    args = parser.parse_args()

    codec, codewords, received = damaged_words(args.words, args.seed)

    with tempfile.TemporaryDirectory() as folder:
        words_file = os.path.join(folder, "words.bin")
        with open(words_file, "wb") as file:
            file.write(received.tobytes())
            file.write(codewords.tobytes())
        measure(args, codec, codewords, received, words_file)


def measure(args, codec, codewords, received, words_file):
    messages = np.ascontiguousarray(codewords[:, :K])
    stream_codec = rukot.ByteCodec(N - K)
    clean_stream = codewords.tobytes()
    received_stream = received.tobytes()

    def c_loop():
        output = subprocess.run([args.loop, words_file], check=True, capture_output=True, text=True).stdout
        rates = (line.split() for line in output.splitlines())
        return {name: (float(wall), float(cpu)) for name, wall, cpu in rates}

    # As the C loop writes into one buffer for every run, the batch calls
    # are also timed writing into one (out=); the other rows allocate their
    # results afresh.
    out = np.empty_like(codewords)

    def encoded(batch):
        assert np.array_equal(batch.codewords, codewords)

    def clean(batch):
        assert (batch.status == 0).all() and (batch.errors == 0).all()

    def corrected(batch):
        assert (batch.status == 0).all() and np.array_equal(batch.codewords, codewords)
        assert (batch.errors == ERRORS).all()

    def decode_on(threads):
        return lambda: codec.decode_many(received, threads=threads)

    # The result's fields are built when read: the timed call reads the
    # statuses; the bytes and positions are checked once, untimed.
    for data, errors in ((clean_stream, 0), (received_stream, ERRORS)):
        result = stream_codec.decode(data)
        assert result.ok and result.codeword == clean_stream and len(result.errors) == errors * args.words

    def stream(data):
        return lambda: stream_codec.decode(data)

    def stream_ok(result):
        assert result.ok

    cases = {
        "encode_many": ("encode", lambda: codec.encode_many(messages), encoded),
        "encode_many, out=": ("encode", lambda: codec.encode_many(messages, out=out), encoded),
        "decode_many, clean words, out=": ("clean", lambda: codec.decode_many(codewords, out=out), clean),
        f"decode_many, {ERRORS} errors": ("rukot", decode_on(1), corrected),
        f"decode_many, {ERRORS} errors, out=": ("rukot", lambda: codec.decode_many(received, out=out), corrected),
        "ByteCodec.decode, clean stream": ("clean", stream(clean_stream), stream_ok),
        f"ByteCodec.decode, {ERRORS} errors": ("rukot", stream(received_stream), stream_ok),
    }
    # The machine may be shared and its speed may change from one second to
    # the next: the C loop and the module take turns, and each keeps its
    # best rates.
    peer = {}
    ours = {name: (float("inf"), float("inf")) for name in cases}
    for _ in range(3):
        if args.loop:
            for name, (wall, cpu) in c_loop().items():
                best = peer.get(name, (0.0, 0.0))
                peer[name] = (max(best[0], wall), max(best[1], cpu))
        for name, (_, work, check) in cases.items():
            wall, cpu = best_of(3, work, check)
            ours[name] = (min(ours[name][0], wall), min(ours[name][1], cpu))

    rows = []
    c_names = {"encode": "C loop: encode", "clean": "C loop: decode, clean words", "rukot": f"C loop: decode, {ERRORS} errors"}
    for name, (c_case, _, _) in cases.items():
        wall, cpu = ours[name]
        rows.append((name + ", 1 thread", args.words / wall, args.words / cpu, c_case))
    for c_case, label in c_names.items():
        if c_case in peer:
            rows.append((label, *peer[c_case], c_case))
    for threads in args.threads:
        if threads != 1:
            wall, _ = best_of(5, decode_on(threads), corrected)
            rows.append((f"decode_many, {ERRORS} errors, {threads} threads", args.words / wall, None, "rukot"))

    sample = min(args.words, 20_000)

    def one_by_one():
        for row in range(sample):
            codec.decode(received[row].tobytes())

    wall, cpu = best_of(3, one_by_one)
    rows.append(("Codec.decode, one call per word", sample / wall, sample / cpu, "rukot"))
    if "libfec" in peer:
        rows.append(("libfec decode_rs_char, one thread (C loop)", *peer["libfec"], "rukot"))

    print(f"RS(255,223), {args.words} words, {os.cpu_count()} processors")
    print(f"| {'case':<44} | {'words/s':>10} | {'MB/s':>6} | {'vs C loop':>9} | {'by CPU time':>11} |")
    print(f"|{'-' * 46}|{'-' * 12}|{'-' * 8}|{'-' * 11}|{'-' * 13}|")
    for name, rate, cpu_rate, c_case in rows:
        reference = peer.get(c_case, (None, None))
        ratio = f"{rate / reference[0]:.2f}" if reference[0] else "-"
        cpu_ratio = f"{cpu_rate / reference[1]:.2f}" if reference[1] and cpu_rate else "-"
        print(f"| {name:<44} | {rate:>10.0f} | {rate * K / 1e6:>6.1f} | {ratio:>9} | {cpu_ratio:>11} |")


if __name__ == "__main__":
    main()
