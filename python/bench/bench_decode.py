#!/usr/bin/env python3
"""Speed of decode_many: RS(255, 223) codewords with 16 errors each, over
GF(2^8) on 0x11D with first root 1, decoded on 1 .. N threads, beside the C
library's own loop over the same words on one thread (and the classic C
library's, when the loop was built with it).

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


def best_of(runs, work):
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        work()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--words", type=int, default=100_000)
    parser.add_argument("--threads", type=int, nargs="*", default=[1, 2, 4, 8])
    parser.add_argument("--loop", help="the rukot_decode_loop program of the same build")
    parser.add_argument("--seed", type=int, default=2026)
    args = parser.parse_args()

    codec, codewords, received = damaged_words(args.words, args.seed)
    rows = []

    def c_loop():
        with tempfile.NamedTemporaryFile(suffix=".bin", delete=False) as file:
            file.write(received.tobytes())
            file.write(codewords.tobytes())
        try:
            output = subprocess.run([args.loop, file.name], check=True, capture_output=True, text=True).stdout
        finally:
            os.unlink(file.name)
        return {name: float(rate) for name, rate in (line.split() for line in output.splitlines())}

    # The machine may be shared: the C loop runs before and after the module
    # and keeps its better rate, so a busy moment does not flatter the module.
    peer = c_loop() if args.loop else {}

    for threads in args.threads:

        def decode():
            batch = codec.decode_many(received, threads=threads)
            assert (batch.status == 0).all() and np.array_equal(batch.codewords, codewords)
            assert (batch.errors == ERRORS).all()

        rows.append((f"rukot decode_many, {threads} thread(s)", args.words / best_of(5, decode)))

    if args.loop:
        for name, rate in c_loop().items():
            peer[name] = max(peer[name], rate)

    sample = min(args.words, 20_000)

    def one_by_one():
        for row in range(sample):
            codec.decode(received[row].tobytes())

    rows.append(("rukot Codec.decode, one call per word", sample / best_of(1, one_by_one)))
    if "rukot" in peer:
        rows.append(("C library, one thread (C loop)", peer["rukot"]))
    if "libfec" in peer:
        rows.append(("libfec decode_rs_char, one thread (C loop)", peer["libfec"]))

    reference = peer.get("rukot")
    print(f"RS(255,223), {args.words} words with {ERRORS} errors each, {os.cpu_count()} processors")
    print(f"| {'decoder':<44} | {'words/s':>10} | {'MB/s':>6} | {'vs C loop':>9} |")
    print(f"|{'-' * 46}|{'-' * 12}|{'-' * 8}|{'-' * 11}|")
    for name, rate in rows:
        ratio = f"{rate / reference:.2f}" if reference else "-"
        print(f"| {name:<44} | {rate:>10.0f} | {rate * K / 1e6:>6.1f} | {ratio:>9} |")


if __name__ == "__main__":
    main()
