#!/usr/bin/env python3
"""Times VARNOXEL.EXE under DOSBox beside the Linux program, on the boards
of bench/run.py.

    python3 bench/dos.py [--build DIR] [--dos-build DIR] [--runs N] [--boards small,large]
                         [--cycles max|"fixed N"]

Each DOS figure is the median wall time of a headless DOSBox session
(core=dynamic, and cycles=max unless --cycles says otherwise) that runs the
program once, less the median of an empty session; each Linux figure is the median of the Linux program's
runs. The two bulletins must be the same bytes.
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
from run import BOARDS  # noqa: E402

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
[autoexec]
mount c {root}
c:
{command}
exit
"""


def session(root, command, cycles):
    """The wall time of one DOSBox session that runs command on C:."""
    conf = os.path.join(root, "..", "dosbox.conf")
    with open(conf, "w") as f:
        f.write(CONF.format(root=root, command=command, cycles=cycles))
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=os.path.dirname(root))
    t = time.monotonic()
    subprocess.run(["dosbox", "-conf", conf], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - t


def main():
    ap = argparse.ArgumentParser()
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap.add_argument("--build", default=os.path.join(top, "build"))
    ap.add_argument("--dos-build", default=os.path.join(top, "build-dos"))
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--boards", default="small,large")
    ap.add_argument("--cycles", default="max")
    args = ap.parse_args()
    exe = os.path.join(args.dos_build, "VARNOXEL.EXE")
    linux = os.path.join(args.build, "varnoxel")
    host = os.path.join(args.build, "varnoxel-host")
    for f in (exe, linux, host):
        if not os.path.exists(f):
            sys.exit(f"dos bench: {f} is not built")
    if shutil.which("dosbox") is None:
        sys.exit("dos bench: no dosbox (apt-get install dosbox)")
    work = tempfile.mkdtemp(prefix="varnoxel-dos-bench-")
    root = os.path.join(work, "c")
    os.mkdir(root)
    try:
        shutil.copy(exe, os.path.join(root, "VARNOXEL.EXE"))
        empty = statistics.median(session(root, "rem", args.cycles) for _ in range(args.runs))
        print(f"cycles={args.cycles}; DOSBox session without the program: {empty:.2f} s;"
              f" runs per figure: {args.runs} (median)")
        print(f"{'board':<8} {'downloads':>9} {'files':>6} {'DOSBox':>9} {'Linux':>9}")
        for name, downloads, files, dist, seed in BOARDS:
            if name not in args.boards.split(","):
                continue
            log = os.path.join(root, "BOARD.DAT")
            subprocess.run([host, "generate", log, str(downloads), str(files), dist, str(seed)], check=True)
            dos = [session(root, r"VARNOXEL 1 C:\OUT.BBS C:\BOARD.DAT", args.cycles) - empty
                   for _ in range(args.runs)]
            ours = []
            for _ in range(args.runs):
                t = time.monotonic()
                subprocess.run([linux, "1", os.path.join(work, "out.bbs"), log], cwd=work, check=True,
                               stderr=subprocess.DEVNULL)
                ours.append(time.monotonic() - t)
            with open(os.path.join(root, "OUT.BBS"), "rb") as a, open(os.path.join(work, "out.bbs"), "rb") as b:
                same = a.read() == b.read()
            print(f"{name:<8} {downloads:>9} {files:>6} {statistics.median(dos):>8.2f}s"
                  f" {statistics.median(ours):>8.3f}s" + ("" if same else "  the bulletins DIFFER"))
            if not same:
                sys.exit(1)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
