#!/usr/bin/env python3
"""Compares lumvora-xm with reference XM players (openmpt123, xmp).

Each module is rendered to 16-bit stereo WAV at one rate by lumvora-xm and
by each reference, then compared on:
  length      seconds of one pass of the song
  envelope    RMS per 100 ms of the mono mix: Pearson correlation, and the
              level offset in dB (mixers scale differently)
  onsets      times where the envelope jumps (row changes where the music
              has a note on every row): share of our onsets the reference
              matches within 25 ms and the mean time difference
  stereo      correlation of the balance (left RMS minus right RMS per
              100 ms): +1 for the same placement, -1 for mirrored sides
  segments    with --segment S: each S seconds of the render as one step
              (a volume ladder, a run of tuned notes): the level of each
              step in dB against the loudest one, and its pitch from the
              zero crossings; the largest difference of each from ours
  jumps       sample-to-sample steps above 8000 (clicks), ours and theirs
  tail        the peak of the last half second (a slide to silence)
openmpt123's length is the duration it reports (its rendering carries a
short tail); xmp's is that of its rendering.

usage: compare_xm.py --lumvora PATH [--reference openmpt123|xmp|all]
                     [--rate 44000] [--segment S] [--json] [--check] FILE.xm...
--check fails (exit 1) when a length differs by more than 0.1 s or an
envelope correlation is below 0.9.
"""
import argparse
import array
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import wave

WINDOW_S = 0.1
ONSET_WINDOW_S = 0.005
ONSET_MATCH_S = 0.025


def read_wav(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 2:
            raise ValueError(f"{path}: expected 16-bit stereo")
        rate = w.getframerate()
        data = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        data.byteswap()
    return rate, data[0::2], data[1::2]


def render(player, lumvora, xm, out, rate):
    if player == "lumvora-xm":
        cmd = [lumvora, "render", xm, out, "--rate", str(rate)]
    elif player == "openmpt123":
        cmd = ["openmpt123", "--quiet", "--render", "--force", "--no-float", "--samplerate", str(rate),
               "--output-type", "wav", xm]
    else:
        cmd = ["xmp", "--quiet", "-i", "linear", "-f", str(rate), "-o", out, xm]
    result = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"{player} failed on {xm}: {result.stderr.strip()}")
    if player == "openmpt123":
        shutil.move(xm + ".wav", out)


def envelope(left, right, rate, window_s, balance=False):
    n = max(1, int(rate * window_s))
    env = []
    for start in range(0, len(left) - n + 1, n):
        if balance:
            l = sum(v * v for v in left[start:start + n])
            r = sum(v * v for v in right[start:start + n])
            env.append(math.sqrt(l / n) - math.sqrt(r / n))
        else:
            acc = sum((a + b) ** 2 for a, b in zip(left[start:start + n], right[start:start + n]))
            env.append(math.sqrt(acc / (4.0 * n)))
    return env


def reported_length(player, xm):
    """openmpt123 --info's duration in seconds, or None."""
    if player != "openmpt123":
        return None
    out = subprocess.run(["openmpt123", "--info", xm], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         text=True).stdout
    for line in out.splitlines():
        if line.startswith("Duration"):
            minutes, seconds = line.split(":", 1)[1].strip().split(":")
            return int(minutes) * 60 + float(seconds)
    return None


def correlation(a, b):
    n = min(len(a), len(b))
    if n < 2:
        return float("nan")
    a, b = a[:n], b[:n]
    ma, mb = sum(a) / n, sum(b) / n
    sab = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    saa = sum((x - ma) ** 2 for x in a)
    sbb = sum((y - mb) ** 2 for y in b)
    return sab / math.sqrt(saa * sbb) if saa > 0 and sbb > 0 else float("nan")


def onsets(env, window_s):
    times, quiet = [], 1e-9
    for i in range(1, len(env)):
        before = max(env[max(0, i - 4):i])
        if env[i] > 2.0 * before + 30.0 and env[i] > quiet:
            if not times or (i * window_s - times[-1]) > 0.03:
                times.append(i * window_s)
    return times


def match_onsets(ours, theirs):
    if not ours:
        return float("nan"), float("nan")
    matched, diffs, j = 0, [], 0
    for t in ours:
        while j + 1 < len(theirs) and abs(theirs[j + 1] - t) <= abs(theirs[j] - t):
            j += 1
        if theirs and abs(theirs[j] - t) <= ONSET_MATCH_S:
            matched += 1
            diffs.append(theirs[j] - t)
    mean = sum(diffs) / len(diffs) if diffs else float("nan")
    return matched / len(ours), mean


JUMP = 8000
TAIL_S = 0.5
SILENT_DB = -70.0


def jumps(left, right):
    return sum(1 for ch in (left, right) for a, b in zip(ch, ch[1:]) if abs(b - a) > JUMP)


def tail_peak(left, right, rate):
    n = int(rate * TAIL_S)
    return max([abs(v) for v in left[-n:]] + [abs(v) for v in right[-n:]] + [0])


def segments(left, right, rate, seconds):
    """(level dB, frequency Hz) of the middle half of each segment."""
    n = int(rate * seconds)
    out = []
    for start in range(0, len(left) - n + 1, n):
        mono = [(a + b) / 2.0 for a, b in zip(left[start + n // 4:start + 3 * n // 4],
                                               right[start + n // 4:start + 3 * n // 4])]
        rms = math.sqrt(sum(v * v for v in mono) / len(mono)) if mono else 0.0
        level = 20 * math.log10(rms / 32768.0) if rms > 0 else float("-inf")
        crossings = sum(1 for a, b in zip(mono, mono[1:]) if (a < 0) != (b < 0))
        out.append((level, crossings / 2.0 / (len(mono) / rate) if mono else 0.0))
    return out


def compare_segments(ours, theirs):
    """Largest level difference (dB, both against their loudest segment) and
    pitch difference (cents) over the segments that sound in both."""
    if not ours or not theirs:
        return float("nan"), float("nan")
    top_ours, top_theirs = max(l for l, _ in ours), max(l for l, _ in theirs)
    db, cents = 0.0, 0.0
    for (lo, fo), (lt, ft) in zip(ours, theirs):
        if lo - top_ours < SILENT_DB and lt - top_theirs < SILENT_DB:
            continue
        if lo == float("-inf") or lt == float("-inf"):
            return float("inf"), float("inf")
        db = max(db, abs((lt - top_theirs) - (lo - top_ours)))
        if fo > 0 and ft > 0:
            cents = max(cents, abs(1200 * math.log2(ft / fo)))
    return db, cents


def mean_db(env):
    m = sum(env) / len(env) if env else 0
    return 20 * math.log10(m / 32768.0) if m > 0 else float("-inf")


def compare(xm, lumvora, references, rate, tmp, segment=0.0):
    results = {"file": xm}
    ours_path = os.path.join(tmp, "ours.wav")
    render("lumvora-xm", lumvora, xm, ours_path, rate)
    r, ol, orr = read_wav(ours_path)
    ours_env = envelope(ol, orr, r, WINDOW_S)
    ours_side = envelope(ol, orr, r, WINDOW_S, balance=True)
    ours_onsets = onsets(envelope(ol, orr, r, ONSET_WINDOW_S), ONSET_WINDOW_S)
    results["length"] = len(ol) / r
    results["onsets"] = len(ours_onsets)
    results["jumps"] = jumps(ol, orr)
    results["tail_peak"] = tail_peak(ol, orr, r)
    ours_segments = segments(ol, orr, r, segment) if segment > 0 else []
    results["references"] = {}
    for ref in references:
        path = os.path.join(tmp, ref + ".wav")
        render(ref, lumvora, xm, path, rate)
        rr, tl, tr = read_wav(path)
        env = envelope(tl, tr, rr, WINDOW_S)
        share, mean_dt = match_onsets(ours_onsets, onsets(envelope(tl, tr, rr, ONSET_WINDOW_S), ONSET_WINDOW_S))
        length = reported_length(ref, xm) or len(tl) / rr
        segment_db, segment_cents = compare_segments(ours_segments, segments(tl, tr, rr, segment)) \
            if segment > 0 else (float("nan"), float("nan"))
        results["references"][ref] = {
            "length": length,
            "rendered_length": len(tl) / rr,
            "length_difference": length - len(ol) / r,
            "envelope_correlation": correlation(ours_env, env),
            "level_offset_db": mean_db(env) - mean_db(ours_env),
            "onsets_matched": share,
            "onset_mean_difference_ms": mean_dt * 1000.0,
            "stereo_correlation": correlation(ours_side, envelope(tl, tr, rr, WINDOW_S, balance=True)),
            "jumps": jumps(tl, tr),
            "tail_peak": tail_peak(tl, tr, rr),
            "segment_db_max_difference": segment_db,
            "segment_cents_max_difference": segment_cents,
        }
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--lumvora", required=True, help="path of lumvora-xm")
    parser.add_argument("--reference", default="all", choices=["openmpt123", "xmp", "all"])
    parser.add_argument("--rate", type=int, default=44000)
    parser.add_argument("--segment", type=float, default=0.0, help="seconds of each step")
    parser.add_argument("--json", action="store_true")
    parser.add_argument("--check", action="store_true")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()

    references = ["openmpt123", "xmp"] if args.reference == "all" else [args.reference]
    references = [r for r in references if shutil.which(r)]
    if not references:
        print("compare_xm: no reference player installed", file=sys.stderr)
        return 2
    failed, report = False, []
    for xm in args.files:
        with tempfile.TemporaryDirectory(prefix="compare-xm-") as tmp:
            # The references write next to their input: work on a copy.
            copy = os.path.join(tmp, os.path.basename(xm))
            shutil.copyfile(xm, copy)
            res = compare(copy, args.lumvora, references, args.rate, tmp, args.segment)
            res["file"] = xm
        report.append(res)
        for ref, m in res["references"].items():
            if abs(m["length_difference"]) > 0.1 or not m["envelope_correlation"] >= 0.9:
                failed = True
    if args.json:
        print(json.dumps(report, indent=1))
    else:
        for res in report:
            print(f"{res['file']}: lumvora-xm {res['length']:.3f} s, {res['onsets']} onsets")
            for ref, m in res["references"].items():
                print(f"  {ref:10s} length {m['length']:.3f} s ({m['length_difference']:+.3f})"
                      f"  envelope r {m['envelope_correlation']:.3f}  level {m['level_offset_db']:+.1f} dB"
                      f"  onsets {100 * m['onsets_matched']:.0f}% matched, mean {m['onset_mean_difference_ms']:+.1f} ms"
                      f"  stereo r {m['stereo_correlation']:+.2f}")
    return 1 if args.check and failed else 0


if __name__ == "__main__":
    sys.exit(main())
