#!/usr/bin/env python3
"""Times varnoxel against three peers on boards made by the host simulator.

    python3 bench/run.py [--build DIR] [--runs N] [--boards small,large,...]
                         [--against DIR] [--emulator CMD]
    python3 bench/run.py --grid [--largest] [--build DIR] [--runs N]
                         [--against DIR]

For each board it first checks the program: the bulletin must hold the
ranking worked out here, and the bulletin and the final tally file (kept by
the build's varnoxel-variant just before the run deletes it) must be the
same bytes whichever form of the lookup runs and whatever the
shapes of the cache and of the lookup's index. Then it prints the median
wall time of varnoxel, and of its start and reading phase (the log read
and every lookup, up to the console's "done" for it) with its share, of
`LC_ALL=C sort | uniq -c | sort -rn | head -20` over the extracted names
(prepared beforehand, not timed), of a Python script that counts the
names of the binary log with collections.Counter, and of varnoxel-minimal
(bench/minimal.cpp), the least a program does for the same bulletin: the log
mapped, the names counted in a table in memory and ranked by a counting
sort, no work file; its bulletin must be varnoxel's, byte for byte. Then the
ratios of varnoxel to each; varnoxel's share of its processor time spent in the kernel; and its
peak resident memory (from wait4, in the small launcher bench/peak, since a
child of this large process would start with its high-water mark).

--against names the build directory of another version of the program (an
earlier commit, say): its varnoxel is timed in the same loop, its bulletin
must be the same bytes, and its median and the ratio of varnoxel to it are
printed too, so that a change is held to what it replaces in one run.

A build for another processor (cmake --preset linux-arm64) runs in its
emulator: the one given, or else the build's CMAKE_CROSSCOMPILING_EMULATOR.
Its checks hold as anywhere, but its figures are the emulator's (the peers
run natively), and are marked as emulated: they say nothing of the speed
on that processor.

--grid times the grid of boards instead: 10,000 to 1,000,000 downloads
(4,000,000 with --largest) by 10 to 1,000,000 distinct names, Zipf and
uniform; and with --largest boards of 300,000 names whose counts arrive in
the orders that cost the ranking most (each name met once in order, then
again, in a random order, as its count says: counts falling from first-met
to last, a sawtooth, rising but for the last name, and at random). Each board's bulletin must
hold the ranking worked out here, and varnoxel-minimal's bulletin must be
varnoxel's bytes; after one untimed run of each program on the board, the
table gives varnoxel's median, the pipeline's and varnoxel-minimal's, the
ratios to each and varnoxel's peak resident memory, so that the cost is
seen to stay linear in the log, and memory within its cap.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BOARDS = [
    # name, downloads, files, distribution, seed
    ("small", 20_000, 2_000, "zipf", 1),
    ("large", 200_000, 10_000, "zipf", 2),
    ("uniform", 100_000, 5_000, "uniform", 3),
    ("huge", 1_000_000, 20_000, "zipf", 4),
    ("wide", 200_000, 100_000, "uniform", 5),
    ("cdrom", 1_000_000, 300_000, "zipf", 6),
]

# The grid: downloads by distinct names, each Zipf and uniform. Names past
# the downloads are no board.
GRID_DOWNLOADS = [10_000, 100_000, 1_000_000]
GRID_LARGEST = [4_000_000]
GRID_NAMES = [10, 1_000, 10_000, 100_000, 300_000, 1_000_000]

# The orders of counts for boards of 300,000 names (--largest): the count
# of the name met i-th of n.
ORDER_NAMES = 300_000
ORDERS = [
    ("falling", lambda i, n, r: 1 + (n - 1 - i) * 25 // n),
    ("sawtooth", lambda i, n, r: 1 + i % 25),
    ("risinglast", lambda i, n, r: 2 + i * 24 // n if i + 1 < n else 1),
    ("random", lambda i, n, r: r.randint(1, 25)),
]


def short(n):
    return "%dM" % (n // 1_000_000) if n % 1_000_000 == 0 else \
        "%dk" % (n // 1000) if n % 1000 == 0 else str(n)


def grid(largest):
    """The grid's boards: (name, downloads, files, distribution, seed)."""
    boards, seed = [], 100
    for d in GRID_DOWNLOADS + (GRID_LARGEST if largest else []):
        for f in GRID_NAMES:
            if f > d:
                continue
            for dist in ("zipf", "uniform"):
                seed += 1
                boards.append(("%s%s/%s" % (dist[0], short(d), short(f)), d, f, dist, seed))
    if largest:
        for name, _ in ORDERS:
            boards.append(("o-" + name, 0, ORDER_NAMES, name, 7))
    return boards


def order_log(path, order, n):
    """A log of n names whose counts arrive in the order given: every name
    once, in order, then the downloads past each name's first in a random
    order; returns the downloads."""
    import random
    rng = random.Random(7)
    count = dict(ORDERS)[order]
    recs, again = [], []
    for i in range(n):
        p = b"C:\\FILES\\F%07d.ZIP" % i
        recs.append(bytes([len(p)]) + p + bytes(150 - len(p)))
        again.extend([i] * (count(i, n, rng) - 1))
    rng.shuffle(again)
    with open(path, "wb") as f:
        f.write(b"".join(recs))
        for k in range(0, len(again), 100_000):
            f.write(b"".join(recs[i] for i in again[k:k + 100_000]))
    return n + len(again)


COUNTER = r'''
import collections, sys
data = open(sys.argv[1], "rb").read()
c = collections.Counter()
for i in range(0, len(data) - 150, 151):
    n = min(data[i], 150)
    p = data[i + 1:i + 1 + n]
    c[p[p.rfind(b"\\") + 1:][:12]] += 1
for name, k in c.most_common(20):
    print(k, name.decode("latin-1"))
'''

PEAK = None  # the build's peak launcher
EMULATOR = []  # the command that runs the build's programs, if any


READ_DONE = b"*** reading datafile .. done"


def timed(argv, cwd, stdin=None, env=None):
    """Runs argv through peak; returns (seconds, peak KiB, user, system,
    status, reading), reading the seconds until the program's console
    showed its reading phase done, or None when it did not."""
    start = time.monotonic()
    p = subprocess.Popen(EMULATOR + [PEAK] + argv, cwd=cwd, stdin=stdin, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, env=env)
    err, reading = b"", None
    while True:
        chunk = os.read(p.stderr.fileno(), 65536)
        if not chunk:
            break
        err += chunk
        if reading is None and READ_DONE in err:
            reading = time.monotonic() - start
    p.stderr.close()
    status = p.wait()
    secs, kib, user, system = err.split()[-4:]
    return float(secs), int(kib), float(user), float(system), status, reading


def expected_rows(log):
    """The ten ranking rows the bulletin must hold, worked out here, and
    the number of distinct names."""
    counts, order = {}, []
    for i in range(0, len(log) - len(log) % 151, 151):
        n = min(log[i], 150)
        path = log[i + 1:i + 1 + n]
        name = path[path.rfind(b"\\") + 1:][:12]
        if name not in counts:
            counts[name] = 0
            order.append(name)
        counts[name] = min(counts[name] + 1, 65535)
    ranked = sorted(order, key=lambda k: counts[k])  # stable: ties keep first-met order
    ranked.reverse()

    def cell(r):
        if r > len(ranked):
            return b" " * 12, 0
        name = ranked[r - 1]
        # A cell shows a name's controls, DEL and "@" as "?".
        shown = bytes(0x3F if c < 0x20 or c in (0x40, 0x7F) else c for c in name)
        return b"@X07" + shown.ljust(12) + b"@X03", counts[name]

    rows = []
    for i in range(1, 11):
        a, ca = cell(i)
        b, cb = cell(i + 10)
        rows.append(b"   @X05%2d@X02.@X03 -  %s   -@X05%5d@X03 gets.@X05     %2d@X02.@X03 -  %s   -@X05%5d@X03 gets."
                    % (i, a, ca, i + 10, b, cb))
    return rows, len(order)


def machine(program):
    """The ELF machine of a program: e_machine, two bytes at offset 18."""
    with open(program, "rb") as f:
        head = f.read(20)
    return int.from_bytes(head[18:20], "little") if head[:4] == b"\x7fELF" else 0


EM_X86_64 = 62


def build_emulator(build):
    """The build's CMAKE_CROSSCOMPILING_EMULATOR, as a command; [] if none."""
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith("CMAKE_CROSSCOMPILING_EMULATOR:"):
                    return [w for w in line.split("=", 1)[1].strip().split(";") if w]
    except FileNotFoundError:
        pass
    return []


def variants(files, names, x86):
    """The forms, cache shapes and index sizes whose tallies must agree:
    every form as built, then each other shape with the forms chosen, and a
    small cache with an index that fills. A small cache costs a read per
    block past it on every scan, and the records past a full index are
    scanned on every lookup, so the board's size decides how small a cache
    is tried and how many names are left past the index: an index that
    fills with all but a few thousand names, an index of one slot, which
    takes none, and none at all, where a board is small enough to scan."""
    forms = ["", "portable"] + (["sse2"] if x86 else [])
    small = "%d,%d" % (8, max(15, files * 15 // 24))
    caches = [small] + (["3,4096"] if files <= 10_000 else [])
    # An index of s slots takes s - ceil(s / 4) names.
    fills = str(max(names - min(names // 2, 2000), 1) * 4 // 3)
    indexes = [fills] + (["1", "0"] if names <= 20_000 else [])
    return ([(f, "", "") for f in forms] + [("", c, "") for c in caches] +
            [("", "", i) for i in indexes] + [("", small, fills)])


def check(variant, board, log, work, want, names):
    """Runs every variant on the log; None when all agree with the ranking
    and with each other, or what went wrong."""
    seen = None
    for forms, cache, index in variants(board[2], names, machine(variant) == EM_X86_64):
        env = dict(os.environ, VARNOXEL_BENCH_FORMS=forms, VARNOXEL_BENCH_CACHE=cache,
                   VARNOXEL_BENCH_INDEX=index)
        bull = os.path.join(work, "check.bbs")
        kept = os.path.join(work, "varnoxel.1.kept")
        for f in (bull, kept):
            if os.path.exists(f):
                os.remove(f)
        p = subprocess.run(EMULATOR + [variant, "1", bull, log], cwd=work, env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        what = "forms %s, cache %s, index %s" % (forms or "chosen", cache or "as built",
                                                  index or "as built")
        if p.returncode != 0 or not os.path.exists(kept):
            return "%s: status %d" % (what, p.returncode)
        with open(bull, "rb") as f:
            b = f.read()
        with open(kept, "rb") as f:
            t = f.read()
        if b.split(b"\r\n")[6:16] != want:
            return "%s: the bulletin is WRONG" % what
        if seen is not None and (b, t) != seen:
            return "%s: the bulletin or the tally differs" % what
        seen = (b, t)
    return None


def same_bulletin(minimal, log, work, bull):
    """Runs varnoxel-minimal on the log; None when its bulletin is the same
    bytes as varnoxel's at bull, or what went wrong."""
    theirs = os.path.join(work, "minimal.bbs")
    p = subprocess.run(EMULATOR + [minimal, "1", theirs, log], cwd=work, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    if p.returncode != 0:
        return "varnoxel-minimal: status %d" % p.returncode
    with open(bull, "rb") as f, open(theirs, "rb") as g:
        if f.read() != g.read():
            return "varnoxel-minimal's bulletin differs from varnoxel's"
    return None


def run_grid(args, varnoxel, host, other, minimal):
    """Times the grid (see --grid above)."""
    work = tempfile.mkdtemp(prefix="varnoxel-grid-")
    c_locale = dict(os.environ, LC_ALL="C")
    print(f"cores: {os.cpu_count()}, runs per figure: {args.runs} (median)")
    print(f"{'board':<12} {'downloads':>9} {'names':>8} {'varnoxel':>9} {'sort|uniq':>9} {'minimal':>9}"
          f" {'x sort':>7} {'x min':>7} {'kernel':>7} {'peak RSS':>9}"
          + (f" {'against':>9} {'x against':>9}" if other else ""))
    failed = False
    try:
        for name, downloads, files, dist, seed in grid(args.largest):
            log = os.path.join(work, "board.dat")
            if downloads == 0:
                downloads = order_log(log, dist, files)
            else:
                subprocess.run(EMULATOR + [host, "generate", log, str(downloads), str(files), dist,
                                           str(seed)], check=True)
            names = os.path.join(work, "board.txt")
            with open(names, "wb") as f:
                subprocess.run(EMULATOR + [host, "names", log], stdout=f, check=True)
            with open(log, "rb") as f:
                want, distinct = expected_rows(f.read())
            bull = os.path.join(work, "board.bbs")
            # One run of each, untimed, first: every timed run then finds
            # the programs and the board's files in the system's caches
            # alike, the first board's too.
            timed(EMULATOR + [varnoxel, "1", bull, log], work)
            with open(names, "rb") as f:
                timed(["sh", "-c", "sort | uniq -c | sort -rn | head -20"], work, stdin=f, env=c_locale)
            wrong = same_bulletin(minimal, log, work, bull)
            if wrong:
                print(f"{name}: {wrong}")
                failed = True
                continue
            least = os.path.join(work, "board.minimal.bbs")
            ours, pipe, mins, rss, kernel, before = [], [], [], [], [], []
            for _ in range(args.runs):
                t, m, user, system, status, _ = timed(EMULATOR + [varnoxel, "1", bull, log], work)
                if status != 0:
                    break
                ours.append(t)
                rss.append(m)
                kernel.append(system / max(user + system, 1e-9))
                with open(names, "rb") as f:
                    pipe.append(timed(["sh", "-c", "sort | uniq -c | sort -rn | head -20"], work,
                                      stdin=f, env=c_locale)[0])
                mins.append(timed(EMULATOR + [minimal, "1", least, log], work)[0])
                if other:
                    theirs = os.path.join(work, "board.against.bbs")
                    before.append(timed(EMULATOR + [other, "1", theirs, log], work)[0])
            if not ours:
                print(f"{name}: status {status}")
                failed = True
                continue
            with open(bull, "rb") as f:
                if f.read().split(b"\r\n")[6:16] != want:
                    print(f"{name}: the bulletin is WRONG")
                    failed = True
                    continue
            o, p, m, k = (statistics.median(x) for x in (ours, pipe, mins, kernel))
            extra = ""
            if other:
                a = statistics.median(before)
                extra = f" {a:>8.3f}s {o / a:>8.2f}x"
            print(f"{name:<12} {downloads:>9} {distinct:>8} {o:>8.3f}s {p:>8.3f}s {m:>8.3f}s {o / p:>6.2f}x"
                  f" {o / m:>6.2f}x {100 * k:>6.1f}% {max(rss) / 1024:>7.2f}MiB" + extra, flush=True)
    finally:
        shutil.rmtree(work)
    sys.exit(1 if failed else 0)


def main():
    ap = argparse.ArgumentParser()
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap.add_argument("--build", default=os.path.join(top, "build"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--boards", default=",".join(b[0] for b in BOARDS))
    ap.add_argument("--against")
    ap.add_argument("--emulator", help="the command that runs the build's programs"
                    " (default: the build's CMAKE_CROSSCOMPILING_EMULATOR)")
    ap.add_argument("--grid", action="store_true", help="time the grid of boards")
    ap.add_argument("--largest", action="store_true",
                    help="with --grid: the boards of 4,000,000 downloads and of costly orders too")
    args = ap.parse_args()
    # The programs run in the boards' directory.
    args.build = os.path.abspath(args.build)
    varnoxel = os.path.join(args.build, "varnoxel")
    variant = os.path.join(args.build, "varnoxel-variant")
    host = os.path.join(args.build, "varnoxel-host")
    minimal = os.path.join(args.build, "varnoxel-minimal")
    global PEAK, EMULATOR
    PEAK = os.path.join(args.build, "peak")
    EMULATOR = args.emulator.split() if args.emulator is not None else build_emulator(args.build)
    other = os.path.join(os.path.abspath(args.against), "varnoxel") if args.against else None
    for exe in (varnoxel, variant, host, minimal, PEAK) + ((other,) if other else ()):
        if not os.access(exe, os.X_OK):
            sys.exit(f"bench: {exe} is not built (cmake -S . -B build && cmake --build build)")
    wanted = args.boards.split(",")
    if args.grid:
        run_grid(args, varnoxel, host, other, minimal)
        return
    work = tempfile.mkdtemp(prefix="varnoxel-bench-")
    c_locale = dict(os.environ, LC_ALL="C")
    print(f"cores: {os.cpu_count()}, runs per figure: {args.runs} (median)")
    if EMULATOR:
        print(f"EMULATED: the build's programs run in {' '.join(EMULATOR)}, the peers natively;"
              " varnoxel's times and peak RSS are the emulator's, and neither they nor the ratios"
              " say how fast it is on that processor")
    print(f"{'board':<8} {'downloads':>9} {'files':>6} {'varnoxel':>9} {'reading':>9} {'share':>6}"
          f" {'sort|uniq':>9} {'Counter':>9} {'minimal':>9} {'x sort':>7} {'x Counter':>9} {'x min':>7}"
          f" {'kernel':>7} {'peak RSS':>9}"
          + (f" {'against':>9} {'x against':>9}" if other else ""))
    failed = False
    try:
        counter = os.path.join(work, "counter.py")
        with open(counter, "w") as f:
            f.write(COUNTER)
        for board in BOARDS:
            name, downloads, files, dist, seed = board
            if name not in wanted:
                continue
            log = os.path.join(work, name + ".dat")
            subprocess.run(EMULATOR + [host, "generate", log, str(downloads), str(files), dist, str(seed)],
                           check=True)
            names = os.path.join(work, name + ".txt")
            with open(names, "wb") as f:
                subprocess.run(EMULATOR + [host, "names", log], stdout=f, check=True)
            with open(log, "rb") as f:
                want, distinct = expected_rows(f.read())
            wrong = check(variant, board, log, work, want, distinct)
            if wrong:
                print(f"{name}: {wrong}")
                failed = True
                continue
            bull = os.path.join(work, name + ".bbs")
            timed(EMULATOR + [varnoxel, "1", bull, log], work)
            wrong = same_bulletin(minimal, log, work, bull)
            if wrong:
                print(f"{name}: {wrong}")
                failed = True
                continue
            least = os.path.join(work, name + ".minimal.bbs")
            ours, reading, pipe, py, mins, rss, kernel, before = [], [], [], [], [], [], [], []
            for _ in range(args.runs):
                t, m, user, system, _, r = timed(EMULATOR + [varnoxel, "1", bull, log], work)
                ours.append(t)
                reading.append(r)
                rss.append(m)
                kernel.append(system / max(user + system, 1e-9))
                with open(names, "rb") as f:
                    t = timed(["sh", "-c", "sort | uniq -c | sort -rn | head -20"], work,
                              stdin=f, env=c_locale)[0]
                pipe.append(t)
                t = timed([sys.executable, counter, log], work)[0]
                py.append(t)
                mins.append(timed(EMULATOR + [minimal, "1", least, log], work)[0])
                if other:
                    theirs = os.path.join(work, name + ".against.bbs")
                    before.append(timed(EMULATOR + [other, "1", theirs, log], work)[0])
            o, r, p, c, m, k = (statistics.median(x) for x in (ours, reading, pipe, py, mins, kernel))
            extra = ""
            if other:
                with open(bull, "rb") as f, open(theirs, "rb") as g:
                    if f.read() != g.read():
                        print(f"{name}: the bulletin differs from the one of {args.against}")
                        failed = True
                a = statistics.median(before)
                extra = f" {a:>8.3f}s {o / a:>8.2f}x"
            print(f"{name:<8} {downloads:>9} {files:>6} {o:>8.3f}s {r:>8.3f}s {100 * r / o:>5.1f}%"
                  f" {p:>8.3f}s {c:>8.3f}s {m:>8.3f}s {o / p:>6.2f}x {o / c:>8.2f}x {o / m:>6.2f}x {100 * k:>6.1f}%"
                  f" {max(rss) / 1024:>7.2f}MiB" + extra)
    finally:
        shutil.rmtree(work)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
