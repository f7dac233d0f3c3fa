#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Smoothness of the game in its window, under Xvfb.

  xvfb-run -a tools/measure-play.py [build-dir] [seconds] [game options...]

Starts a new game, walks left and right with short key presses (xdotool) for
the given seconds (default 30) and reports, from the window's trace:
  - CPU use of the process during play;
  - frame pacing: the mean frame period against 1/18.2065 s, and the 99th
    percentile of how far a frame period is from it;
  - input: for each key press, whether the first frame whose wait ended after
    the press saw it (the frame line's "ms" is stamped right after its wait);
  - start-up: "ms" of the title (program start to the title drawn; it is shown
    at the first wait, right after), over 10 starts.
"""
import json, os, subprocess, sys, tempfile, threading, time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 30.0
extra = sys.argv[3:]  # e.g. --fullscreen, --scale 5
exe = os.path.join(build, "tamrik")
ideal = 1000.0 * 65536 / 1193180  # ms per tick
clk = os.sysconf("SC_CLK_TCK")


def lines(path):
    try:
        with open(path) as f:
            return [json.loads(l) for l in f if l.strip()]
    except (OSError, ValueError):
        return []


def wait_for(path, event, timeout=20):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if any(l.get("event") == event for l in lines(path)):
            return True
        time.sleep(0.01)
    return False


def cpu(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / clk


def xdo(*args):
    subprocess.run(["xdotool", *args], check=True)


def start(trace, saves):
    # A trace file is put in place when the program ends; followed live, it is
    # written into a pipe whose reader copies it to the file line by line.
    fifo = trace + ".fifo"
    os.mkfifo(fifo)
    p = subprocess.Popen([exe, "--save-dir", saves, "--trace", fifo, *extra])

    def copy():
        with open(fifo, "rb", buffering=0) as src, open(trace, "wb", buffering=0) as dst:
            while chunk := src.read(65536):
                dst.write(chunk)

    threading.Thread(target=copy, daemon=True).start()
    return p


tmp = tempfile.mkdtemp()
trace = os.path.join(tmp, "trace.jsonl")
saves = os.path.join(tmp, "saves")

# --- start-up ---
starts = []
for i in range(10):
    t = os.path.join(tmp, f"start{i}.jsonl")
    p = start(t, saves)
    wait_for(t, "title")
    starts.append(next(l["ms"] for l in lines(t) if l.get("event") == "title"))
    p.terminate()
    p.wait()

# --- play ---
p = start(trace, saves)
wid = ""
while not wid:
    wid = subprocess.run(["xdotool", "search", "--name", "^Tamrik$"], capture_output=True, text=True).stdout.split()
    wid = wid[0] if wid else ""
    time.sleep(0.05)
xdo("windowfocus", "--sync", wid)
xdo("mousemove", "--window", wid, "50", "50")
wait_for(trace, "title")
xdo("key", "space")  # past the title
wait_for(trace, "menu")
xdo("key", "1")
wait_for(trace, "roomStart")
time.sleep(1)

# The trace's clock against ours: a line can only be read after it was written.
def offset_now():
    best = None
    seen = len(lines(trace))
    end = time.monotonic() + 1.0
    while time.monotonic() < end:
        ls = lines(trace)
        now = time.monotonic() * 1000
        for l in ls[seen:]:
            d = now - l["ms"]
            best = d if best is None else min(best, d)
        seen = len(ls)
        time.sleep(0.0005)
    return best

offset = offset_now()
cpu0, t0 = cpu(p.pid), time.monotonic()
presses = []
key = "Right"
while time.monotonic() - t0 < seconds:
    xdo("keydown", key)
    presses.append((key, time.monotonic() * 1000 - offset))  # after xdotool returned: pressed by then
    time.sleep(0.25)
    xdo("keyup", key)
    time.sleep(0.35)
    key = "Left" if key == "Right" else "Right"
cpu1, t1 = cpu(p.pid), time.monotonic()
p.terminate()
p.wait()

frames = [l for l in lines(trace) if "frame" in l and "event" not in l]
play = [f for f in frames if presses[0][1] - 2000 <= f["ms"] <= presses[-1][1] + 600]
periods = [(b["ms"] - a["ms"]) / (b["tick"] - a["tick"]) for a, b in zip(play, play[1:]) if b["tick"] > a["tick"]]
span = (play[-1]["ms"] - play[0]["ms"]) / (play[-1]["tick"] - play[0]["tick"])
dev = sorted(abs(p - ideal) for p in periods)
p99 = dev[int(0.99 * (len(dev) - 1))]

late = 0
for name, at in presses:
    want = name.lower()
    after = [f for f in frames if f["ms"] >= at + 1]  # the first frame whose wait ended after the press
    if not after or after[0]["moveCommand"] != want:
        late += 1

print(f"start-up to the title drawn: median {sorted(starts)[len(starts)//2]} ms, max {max(starts)} ms (10 starts)")
print(f"CPU during play: {100 * (cpu1 - cpu0) / (t1 - t0):.2f} % of one core over {t1 - t0:.0f} s")
print(f"frame period: mean {span:.3f} ms over {len(play)} frames (ideal {ideal:.3f} ms, {100 * (span - ideal) / ideal:+.3f} %)")
print(f"frame period deviation: 99th percentile {p99:.2f} ms, max {dev[-1]:.2f} ms (1 ms steps of the trace)")
print(f"input: {len(presses) - late} of {len(presses)} presses seen by the first frame whose wait ended after them")
