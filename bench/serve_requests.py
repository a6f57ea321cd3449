#!/usr/bin/env python3
"""A long serve session, by hand: the player's memory before and after N requests, and the
time a request takes against the same commands in a script.

    python3 bench/serve_requests.py build/default/player/vellumire [--requests 10000]

The session first steps enough frames to fill the lists the queries look back over (they are
bounded), then answers N requests in turns of the same few commands and queries; the child's
VmRSS is read from /proc before and after. The script run is `vellumire run` of the commands
alone, its start (a script of one line) taken off; the pipelined run writes all N requests
before reading an answer, so it shows the player's own cost without the round trips.
"""

import argparse
import json
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "python"))

from vellumire import Game  # noqa: E402

# One turn: commands (as script lines, so the script run does the same) and queries between.
COMMANDS = [
    "frames 1",
    "expect-count Level-?.png 3",
    "expect Level-3.png opacity < 255",
    "wait-for Level-3.png",
    "expect-scene level_screen",
]
QUERIES = [
    {"query": "nodes", "selector": "Level-?.png"},
    {"query": "scene"},
    {"query": "log", "since": 0},  # in the session: since the mark of the last log answer
]


def rss_kib(pid: int) -> int:
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    raise RuntimeError("no VmRSS")


def script_seconds(program: str, lines: list, folder: Path) -> float:
    path = folder / f"script-{len(lines)}.txt"
    # As the session: the same screen after the same time.
    path.write_text("goto level_screen\nframes 36000\n" + "\n".join(lines) + "\n")
    started = time.perf_counter()
    subprocess.run([program, "run", str(path), "--out", str(folder / "run")], check=True,
                   stdout=subprocess.DEVNULL)
    return time.perf_counter() - started


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--requests", type=int, default=10000)
    args = parser.parse_args()
    folder = Path(tempfile.mkdtemp(prefix="serve-bench-"))
    n = args.requests
    turn = [("line", c) for c in COMMANDS] + [("query", q) for q in QUERIES]

    with Game(args.program, out=folder / "serve") as game:
        game.goto("level_screen")
        # The bounded lists of log lines and host calls fill, and the game settles (its memory
        # stops growing within some 30000 frames, as in a script run of that length).
        game.frames(36000)
        # A first round of every request: what the allocator keeps from then on is no growth.
        for kind, what in turn * 20:
            game.request({"line": what} if kind == "line" else dict(what))
        before = rss_kib(game.pid)
        times = {"line": [], "query": []}
        each = {}  # the times of each request of the turn
        last_mark = game.mark()
        for i in range(n):
            kind, what = turn[i % len(turn)]
            request = {"line": what} if kind == "line" else dict(what)
            name = json.dumps(request)
            if request.get("query") == "log":
                request["since"] = last_mark
            started = time.perf_counter()
            answer = game.request(request)
            took = time.perf_counter() - started
            times[kind].append(took)
            each.setdefault(name, []).append(took)
            last_mark = answer.get("mark", last_mark)
            if not answer.get("ok"):
                raise SystemExit(f"request {i} failed: {answer}")
            if i + 1 == n // 2:
                half = rss_kib(game.pid)
        after = rss_kib(game.pid)
        pid = game.pid
    # The same requests written at once, the answers read after: the player's own cost.
    requests = folder / "requests.jsonl"
    with requests.open("w") as f:
        f.write(json.dumps({"line": "goto level_screen"}) + "\n")
        for i in range(n):
            kind, what = turn[i % len(turn)]
            f.write(json.dumps({"line": what} if kind == "line" else what) + "\n")
    with requests.open() as f:
        started = time.perf_counter()
        subprocess.run([args.program, "serve", "--out", str(folder / "pipelined")], stdin=f,
                       stdout=subprocess.DEVNULL, check=True)
        pipelined = time.perf_counter() - started
    all_times = times["line"] + times["query"]
    commands = [COMMANDS[i % len(COMMANDS)] for i in range(len(times["line"]))]
    whole = script_seconds(args.program, commands, folder)
    start = script_seconds(args.program, commands[:1], folder)
    per_line = (whole - start) / max(1, len(commands) - 1)
    print(f"player pid {pid}: VmRSS {before} KiB before {n} requests, {half} KiB after "
          f"{n // 2}, {after} KiB after all ({after - before:+d} KiB)")
    print(f"median per request: {statistics.median(all_times) * 1e6:.0f} us "
          f"(commands {statistics.median(times['line']) * 1e6:.0f} us, "
          f"queries {statistics.median(times['query']) * 1e6:.0f} us)")
    for request, spent in each.items():
        print(f"  {statistics.median(spent) * 1e6:7.0f} us  {request}")
    print(f"the same {len(commands)} commands in a script: {per_line * 1e6:.0f} us a line "
          f"({whole:.3f} s, start {start:.3f} s)")
    print(f"the {n} requests pipelined (written at once, each log query the whole kept log): "
          f"{pipelined * 1e6 / n:.1f} us a request ({pipelined:.3f} s with the start)")
    print(f"outputs in {folder}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
