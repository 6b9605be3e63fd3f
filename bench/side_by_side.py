#!/usr/bin/env python3
"""Times `wenyuan-cli search` of two or more builds against grep, in turn.

    bench/side_by_side.py BANK TEXT CLI [CLI...]

Each command runs RUNS times, every command once per round and in the same
order, so that a busy moment of the shared machine hits all alike; prints the
fastest and the mean time of each (ms) and each build's fastest against
grep's. Output goes to a file: GNU grep stops at the first match when its
output is /dev/null. TEXT is UTF-8; grep gets its GBK bytes.
"""
import os
import subprocess
import sys
import tempfile
import time

RUNS = int(os.environ.get("RUNS", "15"))
SINK = tempfile.TemporaryFile()


def timed(cmd, env):
    SINK.seek(0)
    SINK.truncate()
    start = time.perf_counter()
    subprocess.run(cmd, stdout=SINK, stderr=subprocess.DEVNULL, env=env)
    return time.perf_counter() - start


def main():
    bank, text, clis = sys.argv[1], sys.argv[2], sys.argv[3:]
    env = dict(os.environ, LC_ALL="C")
    cmds = [[cli, "search", "--bank", bank, text] for cli in clis]
    cmds.append(["grep", "-F", "-c", text.encode("gbk"), bank])
    for cmd in cmds:  # warm the page cache and the binaries
        timed(cmd, env)
    best, total = [float("inf")] * len(cmds), [0.0] * len(cmds)
    for _ in range(RUNS):
        for i, cmd in enumerate(cmds):
            t = timed(cmd, env)
            best[i] = min(best[i], t)
            total[i] += t
    names = [f"build {i + 1}" for i in range(len(clis))] + ["grep -F -c"]
    print(f"{os.path.basename(bank)} {text}: " +
          ", ".join(f"{n} {b * 1000:.1f} ms (mean {t * 1000 / RUNS:.1f})" for n, b, t in zip(names, best, total)) +
          "; per grep: " + ", ".join(f"{b / best[-1]:.2f}" for b in best[:-1]))


if __name__ == "__main__":
    main()
