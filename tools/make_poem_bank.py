#!/usr/bin/env python3
"""Writes a large bank of short poem questions (GBK, CR LF lines) for benchmarks.

Every line asks for the next line of a poem: «"…"的下一句是?【…】», the
quoted verses and the answer made of five- or seven-character verses joined
by commas, in normal form (nothing left to normalise). The characters are
drawn with the frequencies they have in the built-in main bank, so searches
hit about as often as in real text. The output depends only on the
arguments: the same seed gives the same file.

    tools/make_poem_bank.py OUT [--lines 1000000] [--seed 1]
"""
import argparse
import collections
import pathlib
import random

ROOT = pathlib.Path(__file__).resolve().parent.parent


def chinese_characters():
    """The GB2312 Chinese characters of the main bank and how often each occurs."""
    text = (ROOT / "data" / "main_bank.txt").read_bytes().decode("gbk")
    counts = collections.Counter(c for c in text if "\u4e00" <= c <= "\u9fff")
    chars = [c for c in counts if 0xB0 <= c.encode("gbk")[0] <= 0xF7]
    return chars, [counts[c] for c in chars]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--lines", type=int, default=1_000_000)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    chars, weights = chinese_characters()

    def verses(count, length):
        drawn = rng.choices(chars, weights, k=count * length)
        return ",".join("".join(drawn[i:i + length]) for i in range(0, len(drawn), length))

    with open(args.out, "wb") as out:
        for _ in range(args.lines):
            length = rng.choice((5, 7))
            line = f"\"{verses(rng.choice((2, 3)), length)}\"的下一句是?【{verses(rng.choice((2, 3)), length)}】"
            out.write(line.encode("gbk") + b"\r\n")


if __name__ == "__main__":
    main()
