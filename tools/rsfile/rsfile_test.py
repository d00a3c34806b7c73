#!/usr/bin/env python3
"""Drives rsfile through damage and checks each outcome exactly.

  rsfile_test.py damage RSFILE WORKDIR   the damage matrix and the command line
  rsfile_test.py large RSFILE WORKDIR    a 200 MiB round trip, timed

Every damage case states the exit status, the byte ranges of the original
that must be reported lost, and checks that the output has the original's
length and equals it everywhere outside those ranges. Where the damage keeps
the file's alignment, the lost ranges come from a model of the code written
here from the format (a codeword is lost when 2 * errors + erasures > 32);
cuts and insertions have their outcomes worked out by hand.
"""
import os
import random
import re
import shutil
import subprocess
import sys
import time

FRAME = 80
N, K = 255, 223
PARITY = N - K
CHECKSUM = 8
SEED = 20261224
ZERO_RUN = 64


class Geometry:
    def __init__(self, length, depth=256):
        self.length, self.depth = length, depth
        self.payload = depth * K - CHECKSUM
        self.blocks = 0 if length == 0 else -(-length // self.payload)
        last = length - (self.blocks - 1) * self.payload if self.blocks else 0
        self.last_rows = -(-(last + CHECKSUM) // depth) if self.blocks else K

    def rows(self, b):
        return self.last_rows if b == self.blocks - 1 else K

    def body(self, b):
        return (self.rows(b) + PARITY) * self.depth

    def payload_size(self, b):
        return self.length - b * self.payload if b == self.blocks - 1 else self.payload

    def start(self, v):
        """Where block v starts; v = blocks is the end frame."""
        full = FRAME + N * self.depth
        if v < self.blocks:
            return FRAME + v * full
        if self.blocks == 0:
            return FRAME
        return FRAME + (self.blocks - 1) * full + FRAME + self.body(self.blocks - 1)

    def size(self):
        return self.start(self.blocks) + FRAME


def merge(positions):
    ranges = []
    for p in sorted(positions):
        if ranges and ranges[-1][1] + 1 == p:
            ranges[-1][1] = p
        else:
            ranges.append([p, p])
    return [tuple(r) for r in ranges]


def block_ranges(g, b):
    return [(b * g.payload, b * g.payload + g.payload_size(b) - 1)]


def model_lost(g, pristine, damaged):
    """Lost ranges for damage that keeps every byte in its place (a shorter
    file lacks its tail). A block is read twice: as it is, and with runs of
    64 or more zeros taken as erasures. A codeword is lost when 2e + E > 32.
    A block is restored when one reading loses no codeword, or when its data
    rows are intact (its checksum vouches for them). Otherwise the reading
    that loses fewer codewords is reported, counting as lost, too, the
    codewords that needed more than 16 erasures: they had too little
    redundancy left to check themselves."""
    lost = []
    for b in range(g.blocks):
        s = g.start(b) + FRAME
        size = g.body(b)
        if pristine[s:s + size] == damaged[s:s + size]:
            continue
        present = max(0, min(size, len(damaged) - s))
        read = damaged[s:s + present] + bytes(size - present)
        data = g.rows(b) * g.depth
        if present >= data and read[:data] == pristine[s:s + data]:
            continue
        zero_runs = [False] * size
        for run in re.finditer(rb"\x00{%d,}" % ZERO_RUN, read):
            zero_runs[run.start():run.end()] = [True] * (run.end() - run.start())
        readings = []
        for zeros_missing in (False, True):
            errors = [0] * g.depth
            erasures = [0] * g.depth
            for q in range(size):
                if q >= present or (zeros_missing and zero_runs[q]):
                    erasures[q % g.depth] += 1
                elif read[q] != pristine[s + q]:
                    errors[q % g.depth] += 1
            bad = [2 * e + x > PARITY for e, x in zip(errors, erasures)]
            if not any(bad):
                break
            readings.append([f or x > PARITY // 2 for f, x in zip(bad, erasures)])
        else:
            bad = min(readings, key=sum)
            base = b * g.payload
            lost += merge(base + q for q in range(g.payload_size(b)) if bad[q % g.depth])
    return merge_ranges(lost)


def merge_ranges(ranges):
    out = []
    for first, last in sorted(ranges):
        if out and out[-1][1] + 1 >= first:
            out[-1] = (out[-1][0], max(out[-1][1], last))
        else:
            out.append((first, last))
    return out


class Failure(Exception):
    pass


def run(*args):
    done = subprocess.run([RSFILE, *args], capture_output=True)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def reported(stdout):
    ranges = []
    for line in stdout.splitlines():
        if line.startswith("lost "):
            first, last = line[5:].split("..")
            ranges.append((int(first), int(last)))
    return merge_ranges(ranges)


def check(name, condition, detail=""):
    if not condition:
        raise Failure(f"{name}: {detail}")


def check_run(name, args, status, stdout_has=None):
    code, out, err = run(*args)
    check(name, code == status, f"rsfile {' '.join(args)} exited {code}, expected {status}\n{out}{err}")
    if stdout_has is not None:
        check(name, stdout_has in out, f"no '{stdout_has}' in\n{out}")
    return out, err


def check_output(name, original, output, lost):
    check(name, len(output) == len(original), f"output is {len(output)} bytes, the original {len(original)}")
    kept = 0
    for first, last in lost:
        check(name, output[kept:first] == original[kept:first], f"output differs in {kept}..{first - 1}")
        kept = last + 1
    check(name, output[kept:] == original[kept:], f"output differs after {kept}")


def expect(name, damaged, status, lost, original, work):
    path = os.path.join(work, "case.rs")
    with open(path, "wb") as f:
        f.write(damaged)
    for command in ("verify", "decode"):
        args = [command, path] + ([os.path.join(work, "case.out")] if command == "decode" else [])
        out, _ = check_run(f"{name} ({command})", args, status)
        check(f"{name} ({command})", reported(out) == lost,
              f"reported lost {reported(out)[:8]}..., expected {lost[:8]}... ({len(reported(out))} / {len(lost)} ranges)")
    with open(os.path.join(work, "case.out"), "rb") as f:
        check_output(name, original, f.read(), lost)
    print(f"ok  {name}: exit {status}, {len(lost)} lost ranges, "
          f"{sum(b - a + 1 for a, b in lost)} bytes lost")


def garbage(rng, length):
    """Bytes to xor in: never zero, so every byte hit really changes."""
    return bytes(rng.randrange(1, 256) for _ in range(length))


def xor_at(data, offset, mask):
    data = bytearray(data)
    for i, m in enumerate(mask):
        if offset + i < len(data):
            data[offset + i] ^= m
    return bytes(data)


def zero_at(data, offset, length):
    data = bytearray(data)
    data[offset:offset + length] = bytes(len(data[offset:offset + length]))
    return bytes(data)


def damage_matrix(work):
    rng = random.Random(SEED)
    print(f"seed {SEED}")
    g = Geometry(20 * 57080 + 12345)
    original = rng.randbytes(g.length)
    source = os.path.join(work, "original")
    protected = os.path.join(work, "original.rs")
    with open(source, "wb") as f:
        f.write(original)
    check_run("encode", ["encode", source, protected], 0)
    with open(protected, "rb") as f:
        pristine = f.read()
    check("layout", len(pristine) == g.size(), f"protected file is {len(pristine)} bytes, expected {g.size()}")
    for b in range(g.blocks):
        check("layout", pristine[g.start(b):g.start(b) + 8] == b"RSFILE\x1a\x02", f"no frame before block {b}")
        data = pristine[g.start(b) + FRAME:g.start(b) + FRAME + g.payload_size(b)]
        check("layout", data == original[b * g.payload:b * g.payload + g.payload_size(b)], f"block {b} data")

    def aligned(name, damaged, status=None):
        lost = model_lost(g, pristine, damaged)
        wanted = status if status is not None else (2 if lost else 1)
        expect(name, damaged, wanted, lost, original, work)
        return lost

    body = lambda b: g.start(b) + FRAME  # noqa: E731
    expect("intact", pristine, 0, [], original, work)

    flipped = bytearray(pristine)
    for _ in range(20000):
        flipped[rng.randrange(len(flipped))] ^= rng.randrange(1, 256)
    check("flips", not aligned("20000 scattered flips", bytes(flipped)), "the flips were meant to be correctable")

    aligned("4 KiB burst inside a body", xor_at(pristine, body(3) + 1000, garbage(rng, 4096)), 1)
    aligned("4 KiB burst across a frame", xor_at(pristine, g.start(6) - 2000, garbage(rng, 4096)), 1)
    aligned("4 KiB burst in the last block", xor_at(pristine, body(20) + 500, garbage(rng, 4096)), 1)
    beyond = aligned("4196-byte burst, beyond the depth", xor_at(pristine, body(7) + 5000, garbage(rng, 4196)))
    check("beyond the depth", beyond and beyond != block_ranges(g, 7), "should lose part of block 7")
    aligned("burst of 64 rows (16 KiB) at a parity's start", xor_at(pristine, body(2) + K * 256, garbage(rng, 16384)))

    one = bytearray(pristine)
    for row in rng.sample(range(N), 17):
        one[body(2) + row * g.depth + 5] ^= rng.randrange(1, 256)
    lost = aligned("17 errors in one codeword", bytes(one))
    check("one codeword", len(lost) == K - 1 or len(lost) == K, f"{len(lost)} ranges")

    check("zeroed block",
          aligned("block 9 zeroed, frame and body", zero_at(pristine, g.start(9), FRAME + g.body(9))) ==
          block_ranges(g, 9), "block 9 as a whole")
    aligned("1 MiB zeroed", zero_at(pristine, 300000, 1 << 20))
    aligned("8 KiB zeroed inside a body: erasures", zero_at(pristine, body(5) + 3000, 8192), 1)
    aligned("4 KiB zeroed and a 1 KiB burst beside it", xor_at(zero_at(pristine, body(5) + 3000, 4096),
                                                              body(5) + 20000, garbage(rng, 1024)), 1)
    check("zeroed beyond", aligned("12 KiB zeroed inside a body", zero_at(pristine, body(5) + 3000, 12288)) ==
          block_ranges(g, 5), "block 5 as a whole")
    aligned("last block zeroed", zero_at(pristine, g.start(20), len(pristine)))

    aligned("truncated by 1000 bytes", pristine[:-1000], 1)
    aligned("truncated by 8000 bytes", pristine[:-8000], 1)
    check("deep truncation",
          aligned("truncated inside the last block's data", pristine[:body(20) + 30 * 256]) == block_ranges(g, 20),
          "the last block as a whole")
    aligned("truncated to 60 %", pristine[:len(pristine) * 6 // 10])
    # 20 or 21 erasures in every codeword of the last block and one codeword
    # beyond repair: none of them is checked well enough to be trusted.
    tail = bytearray(pristine[:-(FRAME + 20 * 256 + 100)])
    for row in rng.sample(range(g.rows(20) + PARITY - 21), 17):
        tail[body(20) + row * g.depth + 3] ^= rng.randrange(1, 256)
    check("few checks left",
          aligned("truncated by 21 rows, one codeword beyond repair", bytes(tail)) == block_ranges(g, 20),
          "the last block as a whole")
    aligned("truncated to one frame", pristine[:FRAME])

    aligned("start frame destroyed", xor_at(pristine, 0, garbage(rng, FRAME)), 1)
    aligned("end frame destroyed", xor_at(pristine, len(pristine) - FRAME, garbage(rng, FRAME)), 1)
    aligned("block 4's frame destroyed", xor_at(pristine, g.start(4), garbage(rng, FRAME)), 1)
    aligned("first 255 bytes zeroed", zero_at(pristine, 0, 255), 1)
    aligned("frame markers damaged", xor_at(xor_at(pristine, g.start(5) + 2, b"\x01"), g.start(6), b"\x40"), 1)
    frames = [0, len(pristine) - FRAME] + [g.start(b) for b in range(g.blocks)]
    but_one = pristine
    for at in frames:
        if at != g.start(13):
            but_one = xor_at(but_one, at, garbage(rng, FRAME))
    aligned("every header copy destroyed but block 13's", but_one, 1)
    none_left = xor_at(but_one, g.start(13), garbage(rng, FRAME))
    path = os.path.join(work, "case.rs")
    with open(path, "wb") as f:
        f.write(none_left)
    check_run("every header copy destroyed", ["decode", path, os.path.join(work, "none.out")], 3)
    check("every header copy destroyed", not os.path.exists(os.path.join(work, "none.out")), "output written")
    print("ok  every header copy destroyed: exit 3, nothing written")

    def cut(at, length):
        return pristine[:at] + pristine[at + length:]

    expect("4 KiB cut from block 10's body", cut(body(10) + 20000, 4096), 1, [], original, work)
    expect("1 byte cut", cut(body(3) + 777, 1), 1, [], original, work)
    expect("8 KiB cut across a frame", cut(g.start(12) - 4000, 8192), 1, [], original, work)
    expect("5000 bytes cut from the start", cut(0, 5000), 1, [], original, work)
    # Block 10 keeps 1000 body bytes, block 11 loses its frame and 22 rows
    # (erasures the code restores), later blocks are found moved.
    expect("70000 bytes cut", cut(body(10) + 1000, 70000), 2, block_ranges(g, 10), original, work)
    expect("200000 bytes cut", cut(body(4), 200000), 2, merge_ranges(sum((block_ranges(g, b) for b in (4, 5, 6)), [])),
           original, work)
    expect("1000 bytes inserted", pristine[:body(8) + 3000] + garbage(rng, 1000) + pristine[body(8) + 3000:], 1, [],
           original, work)
    s7, s8, s9 = g.start(7), g.start(8), g.start(9)
    expect("block 7 deleted", pristine[:s7] + pristine[s8:], 2, block_ranges(g, 7), original, work)
    expect("block 7 duplicated", pristine[:s8] + pristine[s7:], 1, [], original, work)
    expect("blocks 7 and 8 swapped", pristine[:s7] + pristine[s8:s9] + pristine[s7:s8] + pristine[s9:], 1, [],
           original, work)
    expect("garbage before and after", garbage(rng, 5000) + pristine + garbage(rng, 5000), 1, [], original, work)
    expect("cut, burst and truncation together",
           xor_at(cut(body(5) + 3000, 4096), body(15), garbage(rng, 4096))[:-3000], 1, [], original, work)

    # repair: a correctable file comes back byte for byte; one beyond repair
    # keeps showing the same losses afterwards.
    with open(path, "wb") as f:
        f.write(xor_at(cut(body(5) + 3000, 4096), body(15), garbage(rng, 4096))[:-3000])
    os.chmod(path, 0o640)
    check_run("repair", ["repair", path], 1, "the file is repaired")
    check("repair", os.stat(path).st_mode & 0o777 == 0o640, "the repaired file lost its permissions")
    with open(path, "rb") as f:
        check("repair", f.read() == pristine, "the repaired file differs from the one written")
    check_run("repair", ["verify", path], 0, "intact")
    inode = os.stat(path).st_ino
    check_run("repair", ["repair", path], 0, "nothing to repair")
    check("repair", os.stat(path).st_ino == inode, "an intact file was rewritten")
    check("repair", not [n for n in os.listdir(work) if "rsfile-" in n], "a temporary file was left behind")
    damaged = zero_at(xor_at(pristine, body(3), garbage(rng, 4096)), g.start(9), FRAME + g.body(9))
    with open(path, "wb") as f:
        f.write(damaged)
    out, _ = check_run("repair beyond", ["repair", path], 2)
    check("repair beyond", reported(out) == block_ranges(g, 9), out)
    out, _ = check_run("repair beyond", ["verify", path], 2)
    check("repair beyond", reported(out) == block_ranges(g, 9), out)
    with open(path, "rb") as f:
        repaired = f.read()
    check("repair beyond", repaired[:g.start(9)] == pristine[:g.start(9)], "blocks before 9 not restored")
    check("repair beyond", repaired[g.start(10):] == pristine[g.start(10):], "blocks after 9 not restored")
    print("ok  repair")

    # Sizes around the block boundaries and other depths.
    for length, depth in ((0, 256), (1, 256), (57080, 256), (57081, 256), (5000, 1), (100000, 16), (300000, 4096)):
        data = rng.randbytes(length)
        small = os.path.join(work, "small")
        with open(small, "wb") as f:
            f.write(data)
        check_run(f"round trip {length}", ["encode", "--depth", str(depth), small, small + ".rs"], 0)
        check(f"round trip {length}", os.path.getsize(small + ".rs") == Geometry(length, depth).size(), "size")
        check_run(f"round trip {length}", ["decode", small + ".rs", small + ".out"], 0)
        with open(small + ".out", "rb") as f:
            check(f"round trip {length}", f.read() == data, "output differs")
    print("ok  round trips of 0, 1, 57080, 57081 bytes and depths 1, 16, 4096")
    g16 = Geometry(100000, 16)
    with open(small, "wb") as f:
        f.write(original[:100000])
    check_run("depth 16", ["encode", "-d", "16", small, small + ".rs"], 0)
    with open(small + ".rs", "rb") as f:
        p16 = f.read()
    for length, status in ((256, 1), (300, 2)):
        with open(small + ".rs", "wb") as f:
            f.write(xor_at(p16, g16.start(2) + FRAME + 100, garbage(rng, length)))
        check_run(f"depth 16, burst {length}", ["decode", small + ".rs", small + ".out"], status)
    print("ok  depth 16 survives a 256-byte burst and not a 300-byte one")

    # A file of zeros: its codewords are all zero, and still only the ones
    # beyond repair are reported.
    zeros = os.path.join(work, "zeros")
    with open(zeros, "wb") as f:
        f.write(bytes(300000))
    check_run("zeros", ["encode", zeros, zeros + ".rs"], 0)
    with open(zeros + ".rs", "rb") as f:
        pz = f.read()
    gz = Geometry(300000)
    damaged = xor_at(pz, gz.start(2) + FRAME + 7000, garbage(rng, 4196))
    lost = model_lost(gz, pz, damaged)
    check("zeros", lost and lost != block_ranges(gz, 2), "should lose part of block 2")
    expect("file of zeros, burst beyond the depth", damaged, 2, lost, bytes(300000), work)

    # A protected file protected again: the frames inside it are another file's.
    check_run("nested", ["encode", protected, protected + ".rs"], 0)
    check_run("nested", ["decode", protected + ".rs", protected + ".out"], 0)
    with open(protected + ".out", "rb") as f:
        check("nested", f.read() == pristine, "output differs")
    print("ok  nested")


def command_line(work):
    out, _ = check_run("--help", ["--help"], 0, "Exit status")
    for word in ("encode", "decode", "verify", "repair", "--depth", "--version", "lost FIRST..LAST"):
        check("--help", word in out, f"no {word}")
    check_run("--version", ["--version"], 0, "format version 2")
    source = os.path.join(work, "original")
    check_run("not protected", ["decode", source, os.path.join(work, "x")], 3)
    check_run("missing", ["decode", os.path.join(work, "missing"), os.path.join(work, "x")], 4)
    check_run("directory", ["verify", work], 4)
    for args in ([], ["scramble", source], ["encode", source], ["verify"], ["decode", "a", "b", "c"],
                 ["--frobnicate", "verify", source], ["encode", "--depth", "0", source, "x"],
                 ["encode", "--depth", "4097", source, "x"], ["encode", "-d", "12x", source, "x"],
                 ["verify", "--depth", "16", source], ["encode", source, source]):
        check_run(f"usage {args}", args, 5)
    _, err = check_run("progress", ["--progress", "encode", source, os.path.join(work, "p.rs")], 0)
    check("progress", "100%" in err, f"no progress in {err!r}")
    _, err = check_run("progress", ["--progress", "-q", "verify", os.path.join(work, "p.rs")], 0)
    check("progress", "100%" in err, f"no progress in {err!r}")
    print("ok  command line")


def large(work):
    size = 200 << 20
    rng = random.Random(SEED)
    start = time.monotonic()
    data = rng.randbytes(size)
    source = os.path.join(work, "large")
    with open(source, "wb") as f:
        f.write(data)
    made = time.monotonic()
    check_run("large encode", ["encode", source, source + ".rs"], 0)
    encoded = time.monotonic()
    check_run("large decode", ["decode", source + ".rs", source + ".out"], 0)
    decoded = time.monotonic()
    with open(source + ".out", "rb") as f:
        check("large", f.read() == data, "output differs")
    checked = time.monotonic()
    check_run("large verify", ["verify", source + ".rs"], 0)
    verified = time.monotonic()
    print(f"200 MiB: data {made - start:.2f} s, encode {encoded - made:.2f} s, decode {decoded - encoded:.2f} s, "
          f"verify {verified - checked:.2f} s")
    for name in ("large", "large.rs", "large.out"):
        os.remove(os.path.join(work, name))


if __name__ == "__main__":
    mode, RSFILE, workdir = sys.argv[1:4]
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    try:
        if mode == "damage":
            damage_matrix(workdir)
            command_line(workdir)
        else:
            large(workdir)
    except Failure as failure:
        print(f"FAIL {failure}", file=sys.stderr)
        sys.exit(1)
    print("rsfile: all checks passed")
