#!/usr/bin/env python3
"""CPU time of lumvora-xm render against openmpt123 (--filter 2, linear
interpolation) and xmp (-i linear), module by module, side by side on one
pinned core: each player renders each module to a WAV file REPEAT times in
turn, and the CPU seconds (user + system) of each run are reported as the
minimum and the median.

usage: speed_xm.py --lumvora PATH [--core N] [--repeat 5] [--rate 44000] FILE.xm...
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile


def command(player, lumvora, xm, out, rate):
    if player == "lumvora-xm":
        return [lumvora, "render", xm, out, "--force", "--rate", str(rate)]
    if player == "openmpt123":
        return ["openmpt123", "--quiet", "--render", "--force", "--no-float", "--filter", "2",
                "--samplerate", str(rate), "--output-type", "wav", xm]
    return ["xmp", "--quiet", "-i", "linear", "-f", str(rate), "-o", out, xm]


def cpu_seconds(cmd, core):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(["taskset", "-c", str(core)] + cmd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--lumvora", required=True)
    parser.add_argument("--core", type=int, default=0)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--rate", type=int, default=44000)
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    players = ["lumvora-xm"] + [p for p in ("openmpt123", "xmp") if shutil.which(p)]
    print("module       " + "".join(f"{p + ' min/median s':>28}" for p in players))
    for xm in args.files:
        times = {p: [] for p in players}
        with tempfile.TemporaryDirectory(prefix="speed-xm-") as tmp:
            copy = os.path.join(tmp, os.path.basename(xm))  # openmpt123 writes beside its input
            shutil.copyfile(xm, copy)
            out = os.path.join(tmp, "out.wav")
            for _ in range(args.repeat):
                for p in players:  # in turn, so that the machine's load falls on all alike
                    times[p].append(cpu_seconds(command(p, args.lumvora, copy, out, args.rate), args.core))
        name = os.path.splitext(os.path.basename(xm))[0]
        print(f"{name:12s} " + "".join(f"{min(times[p]):>19.3f} /{statistics.median(times[p]):>7.3f}" for p in players))
    return 0


if __name__ == "__main__":
    sys.exit(main())
