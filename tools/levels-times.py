#!/usr/bin/env python3
# Chooses the time limits of the story boards from a calibration run of the fairness check and writes them
# into the level author's plans (content/generator/level_author.cpp).
#
#   cd build/levels-fair
#   LEVELS_CALIBRATE=1 ./levels_fair --steps=... > cal0.txt
#   LEVELS_CALIBRATE=1 LEVELS_FIRST_SEED=10 ./levels_fair --steps=... > cal10.txt
#   tools/levels-times.py cal0.txt cal10.txt
#
# Each calibration line "TOOK <step> 0 <seconds> <moves>" says how long the casual player took to win a board on one
# seed with 25 minutes on its clock (-1: not won in them). A board's time is chosen so that the share of the
# time left at the median of the table's ten seeds (0-9) follows the chapter's falling line, but never so
# short that any of the seeds played would run out. The limit itself changes how a seed plays out, so the
# table plays each seed anew and the time keeps a margin over the slowest.
import re
import sys
from collections import defaultdict

# The share of the time left at the median, on a chapter's first board and its last.
CHAPTER_SHARES = {0: (0.85, 0.55), 1: (0.82, 0.50), 2: (0.80, 0.48), 3: (0.80, 0.46), 4: (0.78, 0.44), 5: (0.76, 0.42),
                  6: (0.50, 0.50)}
TABLE_SEEDS = 10
TABLE_MARGIN = 1.15  # the time over the table's slowest seed but one
ALL_MARGIN = 1.10    # and over the slowest of all the seeds played: a change of the limit plays each seed anew
LEAST_SHARE = 0.16  # the bar is a tenth

taken = defaultdict(list)  # step -> [(seed order, seconds)]
for path in sys.argv[1:]:
    first = 10 if 'cal10' in path else 0
    n = defaultdict(int)
    for line in open(path):
        m = re.match(r'TOOK (\d+) 0 (-?[\d.]+)', line)
        if not m:
            continue
        step, seconds = int(m.group(1)), float(m.group(2))
        taken[step].append((first + n[step], seconds if seconds >= 0 else float('inf')))
        n[step] += 1

chapters = defaultdict(list)
for step in sorted(taken):
    chapters[step // 14].append(step)

times = {}
for chapter, steps in sorted(chapters.items()):
    start, end = CHAPTER_SHARES[chapter]
    least = {}
    for i, step in enumerate(steps):
        seeds = sorted(s for _, s in taken[step])
        table = sorted(s for order, s in taken[step] if order < TABLE_SEEDS)
        median = (table[len(table) // 2 - 1] + table[len(table) // 2]) / 2
        slow = max(TABLE_MARGIN * table[len(table) - 2], ALL_MARGIN * seeds[len(seeds) - 1])
        if slow == float('inf') or median == float('inf'):
            print(f'step {step}: not won on enough seeds in the calibration time', file=sys.stderr)
            sys.exit(1)
        line = start + (end - start) * (i / max(1, len(steps) - 1))
        need = max(LEAST_SHARE, 1 - median / slow)
        least[step] = (median, max(line, need))
    shares = [least[s][1] for s in steps]
    # A board whose seeds spread widely stands above the line; the chapter's trend still falls with it.
    if len(shares) > 1 and shares[0] <= shares[-1]:
        shares[0] = shares[-1] + 0.05
    for step, share in zip(steps, shares):
        median = least[step][0]
        times[step] = 5 * int((median / (1 - share)) / 5 + 0.999)
        print(f'step {step}: median {median:.1f} s, share {share:.2f}, time {times[step]}')

path = 'content/generator/level_author.cpp'
text = open(path).read()
for step, time in times.items():
    # A later chapter's row on one line, its time last; a first chapter's plan over several, its time on the
    # line after its goals.
    text, n = re.subn(r'(\n    \{%d, [^\n]*, )\d+(\},)' % step, r'\g<1>%d\2' % time, text, count=1)
    if n == 0:
        text, n = re.subn(r'(\n    \{%d,\n(?:.*\n)*?\s+\{[\d, ]+\},\n\s+)\d+' % step, r'\g<1>%d' % time, text,
                          count=1)
    if n != 1:
        print(f'step {step}: no row in the table', file=sys.stderr)
        sys.exit(1)
open(path, 'w').write(text)
