#!/usr/bin/env python3
"""Times varnoxel against two peers on boards made by the host simulator.

    python3 bench/run.py [--build DIR] [--runs N] [--boards small,large,...]

For each board it first checks the program: the bulletin must hold the
ranking worked out here, and the bulletin and the final tally file (kept by
the build's varnoxel-variant just before the run deletes it) must be the
same bytes whichever form of the lookup runs and whatever the cache's
shape. Then it prints the median wall time of varnoxel, of
`LC_ALL=C sort | uniq -c | sort -rn | head -20` over the extracted names
(prepared beforehand, not timed), and of a Python script that counts the
names of the binary log with collections.Counter; the ratios of varnoxel to
each; varnoxel's share of its processor time spent in the kernel; and its
peak resident memory (from wait4, in the small launcher bench/peak, since a
child of this large process would start with its high-water mark).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

BOARDS = [
    # name, downloads, files, distribution, seed
    ("small", 20_000, 2_000, "zipf", 1),
    ("large", 200_000, 10_000, "zipf", 2),
    ("uniform", 100_000, 5_000, "uniform", 3),
    ("huge", 1_000_000, 20_000, "zipf", 4),
    ("wide", 200_000, 100_000, "uniform", 5),
]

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


def timed(argv, cwd, stdin=None, env=None):
    """Runs argv through peak; returns (seconds, peak KiB, user, system, status)."""
    p = subprocess.run([PEAK] + argv, cwd=cwd, stdin=stdin, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, env=env)
    secs, kib, user, system = p.stderr.split()[-4:]
    return float(secs), int(kib), float(user), float(system), p.returncode


def expected_rows(log):
    """The ten ranking rows the bulletin must hold, worked out here."""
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
        return b"@X07" + name.ljust(12) + b"@X03", counts[name]

    rows = []
    for i in range(1, 11):
        a, ca = cell(i)
        b, cb = cell(i + 10)
        rows.append(b"   @X05%2d@X02.@X03 -  %s   -@X05%5d@X03 gets.@X05     %2d@X02.@X03 -  %s   -@X05%5d@X03 gets."
                    % (i, a, ca, i + 10, b, cb))
    return rows


def variants(files):
    """The lookup's forms and the cache shapes whose tallies must agree. A
    small cache costs a read per block past it on every lookup, so the
    board's size decides how small a cache is tried."""
    forms = ["", "portable"] + (["sse2"] if os.uname().machine == "x86_64" else [])
    shapes = ["", "%d,%d" % (8, max(15, files * 15 // 24))]
    if files <= 10_000:
        shapes.append("3,4096")
    return [(f, c) for f in forms for c in shapes]


def check(variant, board, log, work, want):
    """Runs every variant on the log; None when all agree with the ranking
    and with each other, or what went wrong."""
    seen = None
    for forms, cache in variants(board[2]):
        env = dict(os.environ, VARNOXEL_BENCH_FORMS=forms, VARNOXEL_BENCH_CACHE=cache)
        bull = os.path.join(work, "check.bbs")
        kept = os.path.join(work, "varnoxel.1.kept")
        for f in (bull, kept):
            if os.path.exists(f):
                os.remove(f)
        p = subprocess.run([variant, "1", bull, log], cwd=work, env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        what = "forms %s, cache %s" % (forms or "chosen", cache or "as built")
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


def main():
    ap = argparse.ArgumentParser()
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap.add_argument("--build", default=os.path.join(top, "build"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--boards", default=",".join(b[0] for b in BOARDS))
    args = ap.parse_args()
    varnoxel = os.path.join(args.build, "varnoxel")
    variant = os.path.join(args.build, "varnoxel-variant")
    host = os.path.join(args.build, "varnoxel-host")
    global PEAK
    PEAK = os.path.join(args.build, "peak")
    for exe in (varnoxel, variant, host, PEAK):
        if not os.access(exe, os.X_OK):
            sys.exit(f"bench: {exe} is not built (cmake -S . -B build && cmake --build build)")
    wanted = args.boards.split(",")
    work = tempfile.mkdtemp(prefix="varnoxel-bench-")
    c_locale = dict(os.environ, LC_ALL="C")
    print(f"cores: {os.cpu_count()}, runs per figure: {args.runs} (median)")
    print(f"{'board':<8} {'downloads':>9} {'files':>6} {'varnoxel':>9} {'sort|uniq':>9} {'Counter':>9}"
          f" {'x sort':>7} {'x Counter':>9} {'kernel':>7} {'peak RSS':>9}")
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
            subprocess.run([host, "generate", log, str(downloads), str(files), dist, str(seed)], check=True)
            names = os.path.join(work, name + ".txt")
            with open(names, "wb") as f:
                subprocess.run([host, "names", log], stdout=f, check=True)
            with open(log, "rb") as f:
                want = expected_rows(f.read())
            wrong = check(variant, board, log, work, want)
            if wrong:
                print(f"{name}: {wrong}")
                failed = True
                continue
            bull = os.path.join(work, name + ".bbs")
            ours, pipe, py, rss, kernel = [], [], [], [], []
            for _ in range(args.runs):
                t, m, user, system, _ = timed([varnoxel, "1", bull, log], work)
                ours.append(t)
                rss.append(m)
                kernel.append(system / max(user + system, 1e-9))
                with open(names, "rb") as f:
                    t, _, _, _, _ = timed(["sh", "-c", "sort | uniq -c | sort -rn | head -20"], work,
                                          stdin=f, env=c_locale)
                pipe.append(t)
                t, _, _, _, _ = timed([sys.executable, counter, log], work)
                py.append(t)
            o, p, c, k = (statistics.median(x) for x in (ours, pipe, py, kernel))
            print(f"{name:<8} {downloads:>9} {files:>6} {o:>8.3f}s {p:>8.3f}s {c:>8.3f}s"
                  f" {o / p:>6.2f}x {o / c:>8.2f}x {100 * k:>6.1f}% {max(rss) / 1024:>7.2f}MiB")
    finally:
        shutil.rmtree(work)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
