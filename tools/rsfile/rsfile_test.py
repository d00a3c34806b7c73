#!/usr/bin/env python3
"""Drives rsfile through damage and checks each outcome exactly.

  rsfile_test.py damage RSFILE WORKDIR   the damage matrix and the command line
  rsfile_test.py large RSFILE WORKDIR    200 MiB: round trip and the 1 MiB losses

Every damage case states the exit status, the byte ranges of the original
that must be reported lost, and checks that the output has the original's
length and equals it everywhere outside those ranges. Where the damage keeps
the file's alignment, the lost ranges come from a model of the two codes
written here from the format: a codeword of a block is lost when
2 * errors + erasures > 24, a block with a lost codeword is lost, and a
column of the code across blocks gets back all its lost blocks when they
are no more than its parity rows. Cuts and insertions have their outcomes
worked out by hand. Frames are made here with an RS encoder of our own, to
forge hostile headers.
"""
import json
import os
import random
import re
import resource
import shutil
import signal
import subprocess
import sys
import time

FRAME = 80
N, K = 255, 231
PARITY = N - K
CHECKSUM = 8
SEED = 20261224
ZERO_RUN = 64
START, END = 2**64 - 1, 2**64 - 2
COLUMNS = 16

# GF(2^8) from x^8+x^4+x^3+x^2+1 and a systematic RS encoder whose
# generator has the roots alpha^1 .. alpha^(n-k), as rsfile's codes.
EXP, LOG = [0] * 512, [0] * 256
_x = 1
for _i in range(255):
    EXP[_i], LOG[_x] = _x, _i
    _x = (_x << 1) ^ (0x11D if _x & 0x80 else 0)
for _i in range(255, 512):
    EXP[_i] = EXP[_i - 255]


def gf_mul(a, b):
    return EXP[LOG[a] + LOG[b]] if a and b else 0


def generator(parity):
    g = [1]
    for i in range(parity):
        root = EXP[1 + i]
        g = [a ^ gf_mul(b, root) for a, b in zip(g + [0], [0] + g)]
    return g


GENERATORS = {}


def rs_encode(message, parity):
    g = GENERATORS.setdefault(parity, generator(parity))
    rem = [0] * parity
    for m in message:
        f = m ^ rem[0]
        rem = rem[1:] + [0]
        if f:
            for j in range(parity):
                rem[j] ^= gf_mul(f, g[j + 1])
    return bytes(message) + bytes(rem)


def frame(length, depth, index, ident=0x1234, version=3, redundancy=35):
    fields = b"RSFILE\x1a" + bytes([version]) + ident.to_bytes(8, "little") + length.to_bytes(8, "little")
    fields += depth.to_bytes(4, "little") + index.to_bytes(8, "little")
    if version == 3:
        fields += redundancy.to_bytes(2, "little")
    return rs_encode(fields.ljust(48, b"\0"), 32)


def read_frame(data, at):
    """The header fields of an undamaged frame at at."""
    f = data[at:at + FRAME]
    return (f[7], int.from_bytes(f[8:16], "little"), int.from_bytes(f[16:24], "little"),
            int.from_bytes(f[24:28], "little"), int.from_bytes(f[28:36], "little"), int.from_bytes(f[36:38], "little"))


class Geometry:
    """Where everything lies, from the format's description."""

    def __init__(self, length, depth=256, redundancy=35, k=K):
        self.length, self.depth, self.redundancy, self.k = length, depth, redundancy, k
        self.parity = N - k
        self.payload = depth * k - CHECKSUM
        limit = max(1, min(N, (32 << 20) // self.payload))
        g = limit
        while g > 1 and g + g * redundancy // 1000 > limit:
            g -= 1
        self.group = g
        self.data_blocks = -(-length // self.payload)
        last = length - (self.data_blocks - 1) * self.payload if self.data_blocks else 0
        self.last_rows = -(-(last + CHECKSUM) // depth) if self.data_blocks else k
        # Every block: (segment, offset, is data, data index).
        self.segments, self.roles = [], []
        first = 0
        while first < self.data_blocks:
            d = min(COLUMNS * g, self.data_blocks - first)
            columns = -(-d // g)
            rows = -(-d // columns)
            p = rows * redundancy // 1000
            seg = dict(first_block=len(self.roles), first_data=first, data=d, columns=columns, rows=rows, parity=p)
            self.segments.append(seg)
            for o in range(d + columns * p):
                self.roles.append((len(self.segments) - 1, o, o < d, first + o))
            first += d
        self.blocks = len(self.roles)
        self.last_data = max((b for b, r in enumerate(self.roles) if r[2]), default=-1)

    def rows(self, b):
        return self.last_rows if b == self.last_data else self.k

    def body(self, b):
        return (self.rows(b) + self.parity) * self.depth

    def payload_size(self, b):
        _, _, data, i = self.roles[b]
        if data and i == self.data_blocks - 1:
            return self.length - i * self.payload
        return self.payload

    def start(self, b):
        """Where block b starts; b = blocks is the end frame."""
        at = FRAME
        for v in range(b):
            at += FRAME + self.body(v)
        return at

    def size(self):
        return self.start(self.blocks) + FRAME

    def column_members(self, s):
        """Per column of segment s: its blocks by row, None for rows past the data."""
        seg = self.segments[s]
        out = []
        for c in range(seg["columns"]):
            rows = []
            for r in range(seg["rows"]):
                o = c + r * seg["columns"]
                rows.append(seg["first_block"] + o if o < seg["data"] else None)
            rows += [seg["first_block"] + seg["data"] + c + j * seg["columns"] for j in range(seg["parity"])]
            out.append(rows)
        return out


def merge_ranges(ranges):
    out = []
    for first, last in sorted(ranges):
        if out and out[-1][1] + 1 >= first:
            out[-1] = (out[-1][0], max(out[-1][1], last))
        else:
            out.append((first, last))
    return out


def merge(positions):
    return merge_ranges((p, p) for p in positions)


def block_ranges(g, b):
    i = g.roles[b][3]
    return [(i * g.payload, i * g.payload + g.payload_size(b) - 1)]


def data_block(g, i):
    """The index among all blocks of data block i."""
    return next(b for b, r in enumerate(g.roles) if r[2] and r[3] == i)


def inner_lost(g, pristine, damaged, b):
    """None if block b comes back through its own code, else per codeword
    whether it is lost. A block is read twice: as it is, and with runs of 64
    or more zeros taken as erasures. A block is restored when one reading
    loses no codeword, or when its data rows are intact (its checksum
    vouches for them). Otherwise the reading that loses fewer codewords
    counts, with the codewords that needed more than 12 erasures lost too:
    they had too little redundancy left to check themselves."""
    s = g.start(b) + FRAME
    size = g.body(b)
    if pristine[s:s + size] == damaged[s:s + size]:
        return None
    present = max(0, min(size, len(damaged) - s))
    read = damaged[s:s + present] + bytes(size - present)
    data = g.rows(b) * g.depth
    if present >= data and read[:data] == pristine[s:s + data]:
        return None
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
        bad = [2 * e + x > g.parity for e, x in zip(errors, erasures)]
        if not any(bad):
            return None
        readings.append([f or x > g.parity // 2 for f, x in zip(bad, erasures)])
    return min(readings, key=sum)


def model_lost(g, pristine, damaged):
    """Lost ranges for damage that keeps every byte in its place (a shorter
    file lacks its tail): the inner code first, then each column of the code
    across blocks restores its lost blocks if they are at most its parity."""
    lost_blocks = {}
    for b in range(g.blocks):
        bad = inner_lost(g, pristine, damaged, b)
        if bad is not None:
            lost_blocks[b] = bad
    ranges = []
    for s in range(len(g.segments)):
        for rows in g.column_members(s):
            gone = [b for b in rows if b is not None and b in lost_blocks]
            if len(gone) <= g.segments[s]["parity"]:
                continue
            for b in gone:
                if not g.roles[b][2]:
                    continue
                bad = lost_blocks[b]
                base = g.roles[b][3] * g.payload
                if all(bad) or not any(bad):
                    ranges += block_ranges(g, b)
                else:
                    ranges += merge(base + q for q in range(g.payload_size(b)) if bad[q % g.depth])
    return merge_ranges(ranges)


class Failure(Exception):
    pass


def run(*args, stdin=None, limit=None):
    def limited():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    done = subprocess.run([RSFILE, *args], capture_output=True, input=stdin, preexec_fn=limited if limit else None)
    return done.returncode, done.stdout, done.stderr.decode()


def reported(stderr):
    ranges = []
    for line in stderr.splitlines():
        if line.startswith("lost "):
            first, last = line[5:].split(" ")[0].split("..")
            ranges.append((int(first), int(last)))
    return merge_ranges(ranges)


def check(name, condition, detail=""):
    if not condition:
        raise Failure(f"{name}: {detail}")


def check_run(name, args, status, stderr_has=None, stdin=None, limit=None):
    code, out, err = run(*args, stdin=stdin, limit=limit)
    check(name, code == status, f"rsfile {' '.join(args)} exited {code}, expected {status}\n{err}")
    if stderr_has is not None:
        check(name, stderr_has in err, f"no '{stderr_has}' in\n{err}")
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
    out_path = os.path.join(work, "case.out")
    with open(path, "wb") as f:
        f.write(damaged)
    for command in ("verify", "decode"):
        args = ["--list-all", command, path] + (["--force", out_path] if command == "decode" else [])
        _, err = check_run(f"{name} ({command})", args, status)
        check(f"{name} ({command})", reported(err) == lost,
              f"reported lost {reported(err)[:8]}..., expected {lost[:8]}... ({len(reported(err))} / {len(lost)} ranges)")
    with open(out_path, "rb") as f:
        check_output(name, original, f.read(), lost)
    print(f"ok  {name}: exit {status}, {len(lost)} lost ranges, {sum(b - a + 1 for a, b in lost)} bytes lost")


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


def tar_like(rng, length):
    """Data with the zero runs of a tar: 512-byte headers mostly zeros,
    members padded to 512 with zeros, and now and then many KiB of zeros."""
    out = bytearray()
    while len(out) < length:
        header = bytearray(512)
        header[:100] = rng.randbytes(100)
        out += header
        member = rng.randrange(1, 20000)
        out += rng.randbytes(member) + bytes(-member % 512)
        if rng.random() < 0.2:
            out += bytes(rng.randrange(1, 40) * 512)
    return bytes(out[:length])


def protect(work, name, data, *options):
    source = os.path.join(work, name)
    with open(source, "wb") as f:
        f.write(data)
    check_run(f"encode {name}", ["encode", "--force", *options, source, source + ".rs"], 0)
    with open(source + ".rs", "rb") as f:
        return f.read()


def check_layout(name, g, original, pristine, rng):
    """Frames, data rows and, at sampled bytes, the parity blocks' payloads
    as the code across blocks makes them."""
    check(name, len(pristine) == g.size(), f"protected file is {len(pristine)} bytes, expected {g.size()}")
    for b in range(g.blocks):
        at = g.start(b)
        version, _, length, depth, index, redundancy = read_frame(pristine, at)
        check(name, (version, length, depth, index, redundancy) == (3, g.length, g.depth, b, g.redundancy),
              f"frame of block {b}")
        if g.roles[b][2]:
            i = g.roles[b][3]
            data = pristine[at + FRAME:at + FRAME + g.payload_size(b)]
            check(name, data == original[i * g.payload:i * g.payload + g.payload_size(b)], f"block {b} data")
    for s in range(len(g.segments)):
        parity = g.segments[s]["parity"]
        for rows in g.column_members(s) if parity else []:
            for q in rng.sample(range(g.payload), 24):
                message = [0 if b is None else original[g.roles[b][3] * g.payload + q]
                           if g.roles[b][3] * g.payload + q < g.length else 0 for b in rows[:-parity]]
                stored = bytes(pristine[g.start(b) + FRAME + q] for b in rows[-parity:])
                check(name, rs_encode(message, parity)[-parity:] == stored, f"outer parity at byte {q}")
    print(f"ok  layout of {name}: {g.blocks} blocks, {g.blocks - g.data_blocks} of them parity")


def inner_matrix(work, rng):
    """One segment too small for parity across blocks: the blocks' own code."""
    g = Geometry(20 * 59128 + 12345)
    check("inner", g.blocks == g.data_blocks == 21, "21 blocks and no parity blocks expected")
    original = rng.randbytes(g.length)
    pristine = protect(work, "original", original)
    check_layout("original", g, original, pristine, rng)

    def aligned(name, damaged, status=None):
        lost = model_lost(g, pristine, damaged)
        expect(name, damaged, status if status is not None else (2 if lost else 1), lost, original, work)
        return lost

    body = lambda b: g.start(b) + FRAME  # noqa: E731
    expect("intact", pristine, 0, [], original, work)
    flipped = bytearray(pristine)
    for _ in range(20000):
        flipped[rng.randrange(len(flipped))] ^= rng.randrange(1, 256)
    check("flips", not aligned("20000 scattered flips", bytes(flipped)), "the flips were meant to be correctable")
    aligned("3 KiB burst inside a body", xor_at(pristine, body(3) + 1000, garbage(rng, 3072)), 1)
    aligned("3 KiB burst across a frame", xor_at(pristine, g.start(6) - 1500, garbage(rng, 3072)), 1)
    aligned("3 KiB burst in the last block", xor_at(pristine, body(20) + 500, garbage(rng, 3072)), 1)
    beyond = aligned("3172-byte burst, beyond the depth", xor_at(pristine, body(7) + 5000, garbage(rng, 3172)))
    check("beyond the depth", beyond and beyond != block_ranges(g, 7), "should lose part of block 7")
    one = bytearray(pristine)
    for row in rng.sample(range(N), 13):
        one[body(2) + row * g.depth + 5] ^= rng.randrange(1, 256)
    lost = aligned("13 errors in one codeword", bytes(one))
    check("one codeword", len(lost) in (K - 1, K), f"{len(lost)} ranges")
    check("zeroed block", aligned("block 9 zeroed", zero_at(pristine, g.start(9), FRAME + g.body(9))) ==
          block_ranges(g, 9), "block 9 as a whole")
    aligned("6 KiB zeroed inside a body: erasures", zero_at(pristine, body(5) + 3000, 6144), 1)
    aligned("truncated by 1000 bytes", pristine[:-1000], 1)
    aligned("truncated to 60 %", pristine[:len(pristine) * 6 // 10])
    aligned("start frame destroyed", xor_at(pristine, 0, garbage(rng, FRAME)), 1)
    aligned("end frame destroyed", xor_at(pristine, len(pristine) - FRAME, garbage(rng, FRAME)), 1)
    aligned("frame markers damaged", xor_at(xor_at(pristine, g.start(5) + 2, b"\x01"), g.start(6), b"\x40"), 1)
    but_one = pristine
    for at in [0, len(pristine) - FRAME] + [g.start(b) for b in range(g.blocks) if b != 13]:
        but_one = xor_at(but_one, at, garbage(rng, FRAME))
    aligned("every header copy destroyed but block 13's", but_one, 1)
    path, none_out = os.path.join(work, "case.rs"), os.path.join(work, "none.out")
    with open(path, "wb") as f:
        f.write(xor_at(but_one, g.start(13), garbage(rng, FRAME)))
    check_run("every header copy destroyed", ["decode", path, none_out], 3)
    check("every header copy destroyed", not os.path.exists(none_out), "output written")

    def cut(at, length):
        return pristine[:at] + pristine[at + length:]

    expect("3 KiB cut from block 10's body", cut(body(10) + 20000, 3072), 1, [], original, work)
    expect("1 byte cut", cut(body(3) + 777, 1), 1, [], original, work)
    expect("5000 bytes cut from the start", cut(0, 5000), 1, [], original, work)
    expect("block 7 deleted", pristine[:g.start(7)] + pristine[g.start(8):], 2, block_ranges(g, 7), original, work)
    expect("block 7 duplicated", pristine[:g.start(8)] + pristine[g.start(7):], 1, [], original, work)
    expect("1000 bytes inserted", pristine[:body(8) + 3000] + garbage(rng, 1000) + pristine[body(8) + 3000:], 1, [],
           original, work)
    expect("garbage before and after", garbage(rng, 5000) + pristine + garbage(rng, 5000), 1, [], original, work)

    # repair: a correctable file comes back byte for byte, through a link
    # to it; one beyond repair keeps showing the same losses afterwards.
    damaged = xor_at(cut(body(5) + 3000, 3072), body(15), garbage(rng, 3072))[:-3000]
    with open(path, "wb") as f:
        f.write(damaged)
    os.chmod(path, 0o640)
    link = os.path.join(work, "link.rs")
    os.symlink("case.rs", link)
    check_run("repair", ["repair", link], 1, "the file is repaired")
    check("repair", os.path.islink(link), "the link was replaced")
    check("repair", os.stat(path).st_mode & 0o777 == 0o640, "the repaired file lost its permissions")
    with open(path, "rb") as f:
        check("repair", f.read() == pristine, "the repaired file differs from the one written")
    inode = os.stat(path).st_ino
    check_run("repair", ["repair", path], 0, "nothing to repair")
    check("repair", os.stat(path).st_ino == inode, "an intact file was rewritten")
    check("repair", not [n for n in os.listdir(work) if "rsfile-" in n], "a temporary file was left behind")
    with open(path, "wb") as f:
        f.write(zero_at(xor_at(pristine, body(3), garbage(rng, 3072)), g.start(9), FRAME + g.body(9)))
    for command in ("repair", "verify"):
        _, err = check_run(f"{command} beyond", [command, path], 2)
        check(f"{command} beyond", reported(err) == block_ranges(g, 9), err)
    with open(path, "rb") as f:
        repaired = f.read()
    check("repair beyond", repaired[:g.start(9)] == pristine[:g.start(9)], "blocks before 9 not restored")
    check("repair beyond", repaired[g.start(10):] == pristine[g.start(10):], "blocks after 9 not restored")
    os.remove(link)
    print("ok  repair, through a link too")
    return pristine, original


def outer_matrix(work, rng, name, original):
    """Enough blocks of depth 16 for two columns of parity across blocks."""
    g = Geometry(len(original), 16)
    pristine = protect(work, name, original, "-d", "16")
    check_layout(name, g, original, pristine, rng)
    seg = g.segments[0]
    check(name, (seg["columns"], seg["parity"]) == (2, 7), f"expected 2 columns of 7 parity rows, got {seg}")

    def aligned(case, damaged, status=None):
        lost = model_lost(g, pristine, damaged)
        expect(f"{name}: {case}", damaged, status if status is not None else (2 if lost else 1), lost, original, work)
        return lost

    span = lambda first, count: (g.start(first), g.start(first + count) - g.start(first))  # noqa: E731
    # 14 parity blocks in two columns: 14 blocks lost in one stretch come
    # back, 15 cost a column 8 of its 7.
    aligned("14 blocks zeroed", zero_at(pristine, *span(100, 14)), 1)
    lost = aligned("16 blocks zeroed", zero_at(pristine, *span(100, 16)), 2)
    check(name, lost, "16 blocks are beyond the parity")
    at, length = span(200, 13)
    aligned("13 blocks of random bytes", pristine[:at] + rng.randbytes(length) + pristine[at + length:], 1)
    aligned("random bytes over the last data and first parity blocks",
            xor_at(pristine, g.start(g.last_data - 3), garbage(rng, 8 * 4160)), 1)
    aligned("truncated by 13 blocks", pristine[:g.start(g.blocks - 13)], 1)
    aligned("truncated into the data, all parity gone", pristine[:g.start(g.last_data - 2)], 2)
    flipped = bytearray(pristine)
    for _ in range(len(pristine) * 8 // 1000):
        q = rng.randrange(len(pristine) * 8)
        flipped[q >> 3] ^= 1 << (q & 7)
    aligned("bit flips at a rate of 1e-3", bytes(flipped), 1)
    both = xor_at(zero_at(pristine, *span(50, 6)), g.start(300) + 1000, garbage(rng, 600))
    aligned("6 blocks zeroed and a burst that costs one more", both, 1)

    # repair rebuilds what the code across blocks restores byte for byte,
    # parity blocks too.
    path = os.path.join(work, "case.rs")
    first_parity = g.start(g.last_data + 1)
    with open(path, "wb") as f:
        f.write(xor_at(zero_at(pristine, *span(30, 7)), first_parity, garbage(rng, 6 * 4160)))
    check_run(f"{name}: repair", ["repair", path], 1, "rebuilt from the others")
    with open(path, "rb") as f:
        check(f"{name}: repair", f.read() == pristine, "the repaired file differs from the one written")

    for at in rng.sample(range(len(pristine) - 8192), 20):
        zeroed = zero_at(pristine, at, 8192)
        check(name, not model_lost(g, pristine, zeroed), f"8 KiB zeroed at {at} is meant to be restored")
        expect(f"{name}: 8 KiB zeroed at {at}", zeroed, 1, [], original, work)

    # Cuts keep the later blocks where their frames say; the blocks the cut
    # touched are lost to their code and rebuilt across blocks.
    at, length = span(120, 12)
    expect(f"{name}: 12 blocks cut out", pristine[:at + 500] + pristine[at + length + 500:], 1, [], original, work)
    expect(f"{name}: 20000 bytes inserted", pristine[:at] + rng.randbytes(20000) + pristine[at:], 1, [], original, work)
    return g, pristine


def hostile(work, rng, pristine, original):
    """Frames that claim what the file cannot hold, or disagree."""
    out = os.path.join(work, "hostile.out")
    g = Geometry(len(original))
    path = os.path.join(work, "hostile.rs")
    claims = [(10**9, 256, 35), (2**40, 256, 35), (2**56, 1, 1000), (len(original), 256, 35)]
    for length, depth, redundancy in claims:
        with open(path, "wb") as f:
            f.write(frame(length, depth, START, redundancy=redundancy) + frame(length, depth, END, redundancy=redundancy))
        for args in (["decode", path, out], ["verify", path]):
            check_run(f"160 bytes claiming {length}", args, 3, "claims an original")
            check(f"160 bytes claiming {length}", not os.path.exists(out), "output written")
    for length, depth in ((2**56 + 1, 256), (1000, 0), (1000, 4097)):
        with open(path, "wb") as f:
            f.write(frame(length, depth, START) + frame(length, depth, END))
        check_run(f"a frame of length {length}, depth {depth}", ["decode", path, out], 3, "not a file protected")
    with open(path, "wb") as f:
        f.write(frame(1000, 256, 5) + frame(1000, 256, 2**63))
    check_run("block indices past the end", ["decode", path, out], 3, "not a file protected")
    print("ok  hostile headers refused, nothing written")

    # Both end frames, or the start frame with the end one gone, made again
    # with another length: the blocks check only under the true header.
    ident = read_frame(pristine, 0)[1]
    for delta in (1, -1, 4096):
        forged = frame(g.length + delta, 256, START, ident) + pristine[FRAME:-FRAME] + frame(g.length + delta, 256, END, ident)
        expect(f"both end frames claim length {delta:+}", forged, 1, [], original, work)
    forged = frame(g.length + 1, 256, START, ident) + pristine[FRAME:-FRAME]
    expect("the end frame gone, the start frame claims length +1", forged, 1, [], original, work)
    inconsistent = bytearray(pristine)
    for b in range(0, g.blocks, 2):
        inconsistent[g.start(b):g.start(b) + FRAME] = frame(g.length - 1, 256, b, ident)
    expect("every other block's frame claims length -1", bytes(inconsistent), 1, [], original, work)
    for b in range(1, g.blocks, 2):
        inconsistent[g.start(b):g.start(b) + FRAME] = frame(g.length, 128, b, ident)
    expect("the others claim depth 128", bytes(inconsistent), 1, [], original, work)


def several_files(work, rng, first, first_original, second, second_original):
    out = os.path.join(work, "two.out")
    path = os.path.join(work, "two.rs")
    for name, data in (("two protected files", first + second), ("and garbage between", first + rng.randbytes(999) + second)):
        with open(path, "wb") as f:
            f.write(data)
        for args in (["decode", path, out], ["verify", path]):
            check_run(name, args, 3, "holds 2 protected files")
        check(name, not os.path.exists(out), "output written")
        for select, original in ((1, first_original), (2, second_original)):
            check_run(f"{name}, --select {select}", ["--select", str(select), "decode", "-f", path, out], 1)
            with open(out, "rb") as f:
                check(f"{name}, --select {select}", f.read() == original, "not the file selected")
        check_run(f"{name}, --select 3", ["--select", "3", "verify", path], 3, "no file 3")
        os.remove(out)
    with open(path, "wb") as f:
        f.write(first + first)
    check_run("one file twice", ["decode", path, out], 1, "2 copies of one protected file")
    os.remove(out)
    for args in (["--select", "1", "repair", path], ["--select", "0", "verify", path]):
        check_run(f"usage {args}", args, 5)
    print("ok  several protected files in one input refused unless one is selected, one twice decoded")


def format2(work):
    """A sample written by format 2 (depth 16): still read and repaired."""
    sample = os.path.join(os.path.dirname(os.path.abspath(__file__)), "testdata", "format2-depth16.rs")
    with open(sample, "rb") as f:
        pristine = f.read()
    import hashlib
    original = b"".join(hashlib.sha256(b"rsfile format 2 sample" + i.to_bytes(8, "little")).digest()
                        for i in range(375))[:12000]
    g = Geometry(12000, 16, 0, 223)
    check("format 2", read_frame(pristine, 0)[0] == 2 and len(pristine) == g.size(), "not the sample expected")
    expect("format 2 sample", pristine, 0, [], original, work)
    rng = random.Random(SEED)
    damaged = xor_at(pristine, g.start(1) + FRAME + 100, garbage(rng, 256))
    expect("format 2, a burst of 256 bytes", damaged, 1, [], original, work)
    beyond = xor_at(pristine, g.start(2) + FRAME + 100, garbage(rng, 300))
    expect("format 2, a burst of 300 bytes", beyond, 2, model_lost(g, pristine, beyond), original, work)
    path = os.path.join(work, "f2.rs")
    with open(path, "wb") as f:
        f.write(damaged)
    check_run("format 2 repair", ["repair", path], 1)
    with open(path, "rb") as f:
        check("format 2 repair", f.read() == pristine, "not repaired to the sample")


def streams(work, original):
    source = os.path.join(work, "original")
    code, protected, err = run("encode", "-", "-", stdin=original)
    check("encode from a pipe", code == 0 and "protected" in err, err)
    with open(source + ".rs", "rb") as f:
        check("encode from a pipe", protected == f.read(), "differs from encoding the file")
    code, decoded, err = run("decode", "-", "-", stdin=protected)
    check("decode to a pipe", code == 0 and decoded == original and "intact" in err, err)
    code, decoded, err = run("-q", "decode", source + ".rs", "-")
    check("quiet", code == 0 and decoded == original and err == "", err)
    damaged = zero_at(protected, 100000, 3000)
    code, report, err = run("--json", "verify", "-", stdin=damaged)
    summary = json.loads(err.strip().splitlines()[-1])
    check("json", code == 1 and report == b"" and summary["status"] == 1 and summary["lost"] == [] and
          summary["corrected_symbols"] >= 2900 and summary["length"] == len(original), err)
    code, _, err = run("--json", "verify", "-", stdin=damaged[:1000])
    check("json", code == 3 and json.loads(err.strip().splitlines()[-1]) == {"command": "verify", "status": 3}, err)
    check_run("repair from a pipe", ["repair", "-"], 5)
    print("ok  standard streams, --quiet and --json")


def outputs(work, original):
    source = os.path.join(work, "original")
    target = os.path.join(work, "target")
    with open(target, "wb") as f:
        f.write(b"keep me")
    check_run("existing output", ["decode", source + ".rs", target], 4, "--force")
    check_run("existing output", ["encode", source, target], 4, "--force")
    with open(target, "rb") as f:
        check("existing output", f.read() == b"keep me", "overwritten")
    check_run("--force", ["decode", "--force", source + ".rs", target], 0)
    with open(target, "rb") as f:
        check("--force", f.read() == original, "not replaced")
    os.remove(target)
    # A write that fails part-way leaves no output, unless asked to.
    for args, kept in ((["decode"], False), (["--keep-partial", "decode"], True)):
        check_run("file size limit", [*args, source + ".rs", target], 4, "File too large", limit=100000)
        check("file size limit", os.path.exists(target) == kept, "output kept" if not kept else "output not kept")
        check("file size limit", not [n for n in os.listdir(work) if "rsfile-" in n], "temporary file left")
        if kept:
            check("file size limit", os.path.getsize(target) == 100000, "the partial output")
            os.remove(target)
    # A run ended by a signal leaves no temporary file behind.
    big = os.path.join(work, "big")
    with open(big, "wb") as f:
        f.write(bytes(64 << 20))
    started = subprocess.Popen([RSFILE, "encode", big, target], stderr=subprocess.DEVNULL)
    while not [n for n in os.listdir(work) if "rsfile-" in n] and started.poll() is None:
        time.sleep(0.001)
    started.terminate()
    check("signal", started.wait() == -signal.SIGTERM, "not ended by the signal")
    check("signal", not [n for n in os.listdir(work) if "rsfile-" in n], "temporary file left")
    if os.path.exists(target):
        os.remove(target)
    os.remove(big)
    if os.path.exists("/dev/full"):
        check_run("a full device", ["decode", source + ".rs", "/dev/full"], 4, "No space left on device")
    _, err = check_run("progress", ["--progress", "verify", source + ".rs"], 0, "100%")
    check("progress", "MiB/s" in err and "s left" in err, err)
    print("ok  outputs: no overwrite without --force, nothing half-written, errno text, progress")


def loss_report(work, g, pristine, original):
    """Heavy damage (bit flips at 6e-3, about half the codewords lost)
    keeps the report to 20 lines with a total."""
    flipped = bytearray(pristine)
    rng = random.Random(SEED)
    for _ in range(len(pristine) * 8 * 6 // 1000):
        q = rng.randrange(len(pristine) * 8)
        flipped[q >> 3] ^= 1 << (q & 7)
    path = os.path.join(work, "heavy.rs")
    with open(path, "wb") as f:
        f.write(flipped)
    _, err = check_run("report", ["verify", path], 2, "--list-all")
    lines = [line for line in err.splitlines() if line.startswith("lost ")]
    check("report", len(lines) == 20, f"{len(lines)} lines")
    lost = model_lost(g, pristine, bytes(flipped))
    total = sum(b - a + 1 for a, b in lost)
    check("report", f"{total} bytes of the original" in err, err[-300:])
    _, err = check_run("report", ["--list-all", "verify", path], 2)
    check("report", reported(err) == lost, "the full list")
    print(f"ok  loss report: 20 of {len(lost)} ranges shown with the total")


def random_damage(work, rng):
    """Mixed damage at random places, forged frames among it: exit 0 or 1
    only with the exact original, exit 2 only with the output exact outside
    the listed ranges, exit 3 with nothing written, never anything else."""
    data = rng.randbytes(60000)
    pristine = protect(work, "mixed", data, "-d", "4", "-r", "20")
    ident = read_frame(pristine, 0)[1]
    path, out = os.path.join(work, "mixed.case"), os.path.join(work, "mixed.out")
    outcomes = {}
    for case in range(40):
        d = bytearray(pristine)
        for _ in range(rng.randrange(1, 6)):
            kind, at = rng.randrange(6), rng.randrange(len(d))
            length = rng.randrange(1, 3000)
            if kind == 0:
                d[at:at + length] = bytes(length) if rng.random() < 0.5 else rng.randbytes(length)
            elif kind == 1:
                d = d[:at]
            elif kind == 2:
                d = d[:at] + d[at + length:]
            elif kind == 3:
                d[at:at + FRAME] = frame(rng.choice([0, 1, 59999, 60001, 2**40, 2**56]), rng.choice([1, 4, 16, 4096]),
                                         rng.choice([START, END, 0, 5, 100, 2**32]), rng.choice([ident, 0x1234]),
                                         redundancy=rng.choice([0, 200, 1000]))
            elif kind == 4:
                d = d[:at] + rng.randbytes(length) + d[at:]
            else:
                for _ in range(length // 6):
                    d[rng.randrange(len(d))] ^= rng.randrange(1, 256)
        with open(path, "wb") as f:
            f.write(d)
        if os.path.exists(out):
            os.remove(out)
        code, _, err = run("--list-all", "decode", path, out)
        name = f"mixed damage {case}"
        check(name, code in (0, 1, 2, 3), f"exit {code}\n{err}")
        if code == 3:
            check(name, not os.path.exists(out), "output written")
        else:
            with open(out, "rb") as f:
                check_output(name, data, f.read(), reported(err) if code == 2 else [])
        outcomes[code] = outcomes.get(code, 0) + 1
    print(f"ok  40 cases of mixed damage: exits {dict(sorted(outcomes.items()))}")


def round_trips(work, rng):
    small = os.path.join(work, "small")
    for length, depth, redundancy in ((0, 256, "3.5"), (1, 256, "3.5"), (59128, 256, "3.5"), (59129, 256, "0"),
                                      (5000, 1, "100"), (100000, 16, "10"), (300000, 4096, "3.5"), (500000, 8, "50.5")):
        data = rng.randbytes(length)
        with open(small, "wb") as f:
            f.write(data)
        name = f"round trip {length}, depth {depth}, -r {redundancy}"
        check_run(name, ["encode", "-f", "--depth", str(depth), "-r", redundancy, small, small + ".rs"], 0)
        g = Geometry(length, depth, round(float(redundancy) * 10))
        check(name, os.path.getsize(small + ".rs") == g.size(), "size")
        check_run(name, ["decode", "-f", small + ".rs", small + ".out"], 0)
        with open(small + ".out", "rb") as f:
            check(name, f.read() == data, "output differs")
    print("ok  round trips of sizes, depths and redundancies")


def command_line(work):
    out, _ = check_run("--help", ["--help"], 0)
    for word in (b"encode", b"decode", b"verify", b"repair", b"--depth", b"--redundancy", b"--force", b"--json",
                 b"--list-all", b"--keep-partial", b"lost FIRST..LAST", b"Exit status"):
        check("--help", word in out, f"no {word}")
    out, _ = check_run("--version", ["--version"], 0)
    check("--version", b"format version 3" in out, out)
    source = os.path.join(work, "original")
    check_run("not protected", ["decode", source, os.path.join(work, "x")], 3)
    check_run("missing", ["decode", os.path.join(work, "missing"), os.path.join(work, "x")], 4)
    check_run("directory", ["verify", work], 4)
    for args in ([], ["scramble", source], ["encode", source], ["verify"], ["decode", "a", "b", "c"],
                 ["--frobnicate", "verify", source], ["encode", "--depth", "0", source, "x"],
                 ["encode", "--depth", "4097", source, "x"], ["encode", "-d", "12x", source, "x"],
                 ["encode", "-r", "100.1", source, "x"], ["encode", "-r", "3.55", source, "x"],
                 ["encode", "-r", "-1", source, "x"], ["encode", "-r", "3.", source, "x"],
                 ["verify", "--depth", "16", source], ["verify", "-r", "5", source], ["encode", source, source]):
        check_run(f"usage {args}", args, 5)
    print("ok  command line")


def damage(work):
    rng = random.Random(SEED)
    print(f"seed {SEED}")
    pristine, original = inner_matrix(work, rng)
    random_data = rng.randbytes(420 * 3688 + 1000)
    g, outer = outer_matrix(work, rng, "random data", random_data)
    outer_matrix(work, rng, "tar-like data", tar_like(rng, len(random_data)))
    hostile(work, rng, pristine, original)
    several_files(work, rng, pristine, original, outer, random_data)
    format2(work)
    streams(work, original)
    outputs(work, original)
    loss_report(work, g, outer, random_data)
    random_damage(work, rng)
    round_trips(work, rng)
    command_line(work)
    nested = protect(work, "original.rs", pristine)
    check_run("nested", ["decode", "-f", os.path.join(work, "original.rs.rs"), os.path.join(work, "nested.out")], 0)
    with open(os.path.join(work, "nested.out"), "rb") as f:
        check("nested", f.read() == pristine, "output differs")
    print("ok  a protected file protected again")


def large(work):
    """200 MiB at the default settings: a round trip, then 1 MiB zeroed, of
    random bytes, truncated and cut out, and bit flips at 1e-3, each
    restored exactly. The times are printed, not checked."""
    size = 200 << 20
    rng = random.Random(SEED)
    data = rng.randbytes(size)
    source = os.path.join(work, "large")
    with open(source, "wb") as f:
        f.write(data)
    times = {}
    for name, args in (("encode", ["encode", source, source + ".rs"]), ("verify", ["verify", source + ".rs"]),
                       ("decode", ["decode", source + ".rs", source + ".out"])):
        started = time.monotonic()
        check_run(f"large {name}", args, 0)
        times[name] = time.monotonic() - started
    with open(source + ".out", "rb") as f:
        check("large", f.read() == data, "output differs")
    with open(source + ".rs", "rb") as f:
        pristine = f.read()
    mib, at = 1 << 20, 100_000_000
    flipped = bytearray(pristine)
    for _ in range(len(pristine) * 8 // 1000):
        q = rng.randrange(len(pristine) * 8)
        flipped[q >> 3] ^= 1 << (q & 7)
    cases = (("1 MiB zeroed", pristine[:at] + bytes(mib) + pristine[at + mib:]),
             ("1 MiB of random bytes", pristine[:at] + rng.randbytes(mib) + pristine[at + mib:]),
             ("1 MiB truncated", pristine[:-mib]), ("1 MiB cut out", pristine[:at] + pristine[at + mib:]),
             ("bit flips at 1e-3", bytes(flipped)))
    damaged = source + ".damaged"
    for name, content in cases:
        with open(damaged, "wb") as f:
            f.write(content)
        started = time.monotonic()
        check_run(f"large, {name}", ["decode", "-f", damaged, source + ".out"], 1)
        times[name] = time.monotonic() - started
        with open(source + ".out", "rb") as f:
            check(f"large, {name}", f.read() == data, "output differs")
    print("200 MiB: " + ", ".join(f"{name} {seconds:.2f} s" for name, seconds in times.items()))
    for name in ("large", "large.rs", "large.out", "large.damaged"):
        os.remove(os.path.join(work, name))


if __name__ == "__main__":
    mode, RSFILE, workdir = sys.argv[1:4]
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    try:
        damage(workdir) if mode == "damage" else large(workdir)
    except Failure as failure:
        print(f"FAIL {failure}", file=sys.stderr)
        sys.exit(1)
    print("rsfile: all checks passed")
