#!/usr/bin/env python3
"""Times VARNOXEL.EXE under DOSBox beside the Linux program, on the boards
of bench/run.py.

    python3 bench/dos.py [--build DIR] [--dos-build DIR]... [--runs N] [--boards small,large]
                         [--cycles max|"fixed N"] [--xms on|off] [--timeout S]

Each DOS figure is the median wall time of a headless DOSBox session
(core=dynamic, and cycles=max unless --cycles says otherwise; an XMS driver
with 15 MB of extended memory unless --xms off) that runs the program once,
less the median of an empty session; each Linux figure is the median of the
Linux program's runs. Each --dos-build given (build-dos by default) is a
column of its own, its sessions taken in turn with the others', so that
builds compared in one run share the machine's state. Every bulletin must
be the Linux program's bytes, and a run must leave no file behind. The boards are bench/run.py's own and those
of its grid (u1M/300k, say). A session that has not ended after --timeout
seconds is stopped, and the board's figure says so.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run import BOARDS, grid  # noqa: E402

CONF = """[dosbox]
memsize=16
[cpu]
core=dynamic
cycles={cycles}
[mixer]
nosound=true
[midi]
mpu401=none
mididevice=none
[dos]
xms={xms}
[autoexec]
mount c {root}
c:
{command}
exit
"""


def session(root, command, cycles, xms, timeout=None):
    """The wall time of one DOSBox session that runs command on C:, or None
    when it had not ended after timeout seconds."""
    conf = os.path.join(root, "..", "dosbox.conf")
    with open(conf, "w") as f:
        f.write(CONF.format(root=root, command=command, cycles=cycles, xms="true" if xms else "false"))
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=os.path.dirname(root))
    t = time.monotonic()
    try:
        subprocess.run(["dosbox", "-conf", conf], env=env, check=True, timeout=timeout,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return None
    return time.monotonic() - t


def main():
    ap = argparse.ArgumentParser()
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap.add_argument("--build", default=os.path.join(top, "build"))
    ap.add_argument("--dos-build", action="append")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--boards", default="small,large")
    ap.add_argument("--cycles", default="max")
    ap.add_argument("--xms", choices=("on", "off"), default="on")
    ap.add_argument("--timeout", type=float)
    args = ap.parse_args()
    # The programs run in the boards' directory.
    args.build = os.path.abspath(args.build)
    builds = [os.path.abspath(b) for b in args.dos_build or [os.path.join(top, "build-dos")]]
    xms = args.xms == "on"
    exes = [os.path.join(b, "VARNOXEL.EXE") for b in builds]
    linux = os.path.join(args.build, "varnoxel")
    host = os.path.join(args.build, "varnoxel-host")
    for f in exes + [linux, host]:
        if not os.path.exists(f):
            sys.exit(f"dos bench: {f} is not built")
    if shutil.which("dosbox") is None:
        sys.exit("dos bench: no dosbox (apt-get install dosbox)")
    work = tempfile.mkdtemp(prefix="varnoxel-dos-bench-")
    root = os.path.join(work, "c")
    os.mkdir(root)
    try:
        names = []
        for k, exe in enumerate(exes):
            names.append(f"V{k}.EXE")
            shutil.copy(exe, os.path.join(root, names[-1]))
        empty = statistics.median(session(root, "rem", args.cycles, xms) for _ in range(args.runs))
        print(f"cycles={args.cycles}; XMS {args.xms}; DOSBox session without the program: {empty:.2f} s;"
              f" runs per figure: {args.runs} (median)")
        for k, b in enumerate(builds):
            print(f"DOSBox {k}: {b}")
        print(f"{'board':<8} {'downloads':>9} {'files':>6} " +
              " ".join(f"{'DOSBox ' + str(k):>9}" for k in range(len(exes))) + f" {'Linux':>9}")
        for name, downloads, files, dist, seed in BOARDS + grid(False):
            if name not in args.boards.split(","):
                continue
            log = os.path.join(root, "BOARD.DAT")
            subprocess.run([host, "generate", log, str(downloads), str(files), dist, str(seed)], check=True)
            ours = []
            for _ in range(args.runs):
                t = time.monotonic()
                subprocess.run([linux, "1", os.path.join(work, "out.bbs"), log], cwd=work, check=True,
                               stderr=subprocess.DEVNULL)
                ours.append(time.monotonic() - t)
            with open(os.path.join(work, "out.bbs"), "rb") as f:
                want = f.read()
            dos = [[] for _ in exes]
            same = True
            for _ in range(args.runs):
                for k, exe in enumerate(names):
                    t = session(root, exe[:-4] + r" 1 C:\OUT.BBS C:\BOARD.DAT", args.cycles, xms,
                                args.timeout)
                    dos[k].append(t - empty if t is not None else float("inf"))
                    if t is None:
                        continue
                    with open(os.path.join(root, "OUT.BBS"), "rb") as f:
                        same = same and f.read() == want
                    os.remove(os.path.join(root, "OUT.BBS"))
                    left = set(os.listdir(root)) - set(names) - {"BOARD.DAT"}
                    if left:
                        sys.exit(f"dos bench: {name}: the run left {sorted(left)}")
            print(f"{name:<8} {downloads:>9} {files:>6} " +
                  " ".join(f"{statistics.median(d):>8.2f}s" if statistics.median(d) != float("inf")
                           else f" >{args.timeout:.0f}s" for d in dos) +
                  f" {statistics.median(ours):>8.3f}s" + ("" if same else "  the bulletins DIFFER"))
            if not same:
                sys.exit(1)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
