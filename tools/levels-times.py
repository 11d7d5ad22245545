#!/usr/bin/env python3
# Chooses the time limits of the story boards from a calibration run of the fairness check and writes them
# into the level author's plans (content/generator/level_author.cpp).
#
#   cd build/levels-fair
#   LEVELS_CALIBRATE=1 ./levels_fair --chapters=1,2,3,4,5,6 > calibration.txt
#   LEVELS_CALIBRATE=1 ./levels_fair --steps=17,23 > again.txt      (boards changed since)
#   tools/levels-times.py build/levels-fair/calibration.txt build/levels-fair/again.txt [--dry-run]
#
# Each calibration line "TOOK <step> <pace> <seconds> <moves> <played>" says, for one seed at one pace (0 the
# casual player, 1 the slow one), the seconds the board's clock lost until it was won with 25 minutes on it
# (-1: not won in them) and the seconds it was played. The play does not depend on the limit, so a limit's
# outcome on each seed is known from these lines: won when the clock lost less than the limit.
#
# A board's limit lies in a window: long enough that the casual player wins 9 of 10 seeds and the slow one 6
# (in chapter 1 all ten), each with a margin; at most twice the casual player's median seconds played and
# never over 420 s. Within the window the limit follows the chapter's line of the share of the time left at
# the casual player's median: falling through the chapter to its hardest board (the third from last), up
# again on the board after it, and the finale at the chapter's median; each chapter a little below the one
# before. A board whose window is empty is reported: its goals or its shape must change.
import re
import sys
from collections import defaultdict

MOST_OVER_NEED, MOST_TIME = 2.0, 420
KEEP_FIRST = 90
MARGIN = 1.04           # over the seed that must still be won
CASUAL_WINS, SLOW_WINS, SLOW_WINS_FIRST = 9, 6, 10
# The line of the share left at the casual median through a chapter: its first board, the board before its
# hardest, the hardest, the relief after it; the finale is set to the chapter's median.
CHAPTER_LINE = {0: (0.52, 0.44, 0.38, 0.46), 1: (0.50, 0.42, 0.36, 0.44), 2: (0.48, 0.40, 0.34, 0.42),
                3: (0.47, 0.39, 0.32, 0.41), 4: (0.46, 0.38, 0.30, 0.40), 5: (0.45, 0.37, 0.28, 0.39)}

lost = defaultdict(lambda: ([], []))    # step -> (casual, slow) seconds the clock lost
played = defaultdict(list)              # step -> casual seconds played
# A board calibrated again in a later file takes that file's lines alone.
for path in [a for a in sys.argv[1:] if not a.startswith('--')]:
    seen = set()
    for line in open(path):
        m = re.match(r'TOOK (\d+) (\d) (-?[\d.]+) (\d+) ([\d.]+)', line)
        if not m:
            continue
        step, pace, seconds = int(m.group(1)), int(m.group(2)), float(m.group(3))
        if step not in seen:
            seen.add(step)
            lost[step], played[step] = ([], []), []
        lost[step][pace].append(seconds if seconds >= 0 else float('inf'))
        if pace == 0:
            played[step].append(float(m.group(5)))


def median(values):
    v = sorted(values)
    return (v[(len(v) - 1) // 2] + v[len(v) // 2]) / 2


def limits(step):
    """The least time the casual player's bar allows, the least the slow player's wants, and the most."""
    casual, slow = sorted(lost[step][0]), sorted(lost[step][1])
    need = SLOW_WINS_FIRST if step < 14 else SLOW_WINS
    return (MARGIN * casual[CASUAL_WINS - 1], MARGIN * slow[min(need, len(slow)) - 1],
            min(MOST_OVER_NEED * median(played[step]), MOST_TIME))


def share(step, limit):
    return 1 - median(lost[step][0]) / limit


def slope(values):
    n = len(values)
    mx, my = (n - 1) / 2, sum(values) / n
    return sum((i - mx) * (v - my) for i, v in enumerate(values)) / max(1e-9, sum((i - mx) ** 2 for i in range(n)))


times = {}
chapters = defaultdict(list)
for step in sorted(lost):
    if step < 84:
        chapters[step // 14].append(step)
for chapter, steps in sorted(chapters.items()):
    first, before, hard, relief = CHAPTER_LINE[chapter]
    n = len(steps)
    line = [first + (before - first) * i / max(1, n - 4) for i in range(n - 3)] + [hard, relief, 0]
    line[-1] = sorted(line[:-1])[(n - 1) // 2]
    for i, (step, target) in enumerate(zip(steps, line)):
        casual, slow, most = limits(step)
        # The casual player's bar holds whatever the rest; the slow player's as far as the most allows; the
        # chapter's line within what is left. The first board takes the most, so that the chapter falls from it.
        least = max(casual, min(slow, most))
        want = median(lost[step][0]) / (1 - target)
        limit = max(least, most if i == 0 else min(most, want))
        times[step] = 5 * int(limit / 5 + 0.999)
        notes = []
        if casual > most:
            notes.append('THE CASUAL PLAYER NEEDS MORE THAN THE MOST')
        if slow > most:
            notes.append('the slow player needs %.0f s' % slow)
        wins = [sum(t < times[step] for t in lost[step][pace]) for pace in (0, 1)]
        notes.append('wins %d and %d' % tuple(wins))
        print(f'step {step}: casual median {median(lost[step][0]):.0f} s (played {median(played[step]):.0f}), '
              f'least {casual:.0f}/{slow:.0f} s, most {most:.0f} s, share wanted {target:.2f}, time {times[step]} '
              f'(share {share(step, times[step]):.2f}) {"; ".join(notes)}')
    # A chapter whose share does not fall from its first board to its last: the board of its later half that
    # leaves the most is given less time, down to what the casual player's bar allows, until it falls.
    for _ in range(400):
        shares = [share(s, times[s]) for s in steps]
        # With a margin, since the table plays each seed anew.
        if slope(shares) < -0.005 and shares[-1] < shares[0] - 0.02:
            break
        later = sorted(range(n // 2, n), key=lambda i: -shares[i])
        for i in later:
            casual = limits(steps[i])[0]
            if times[steps[i]] - 5 >= casual:
                times[steps[i]] -= 5
                break
        else:
            # Nothing of the later half can give more: the first board is given more time, past the most if
            # it must.
            times[steps[0]] += 5
    shares = [share(s, times[s]) for s in steps]
    print(f'chapter {chapter + 1}: share from {shares[0]:.2f} to {shares[-1]:.2f}, {100 * slope(shares):+.1f} points a '
          f'board{"" if slope(shares) < 0 and shares[-1] < shares[0] else ": DOES NOT FALL"}')
if 84 in lost:
    casual, slow, most = limits(84)
    times[84] = 5 * int(max(casual, min(slow, most)) / 5 + 0.999)
# The first board keeps its minute and a half: the game's first tips are read on it.
times[1] = KEEP_FIRST
if '--dry-run' in sys.argv:
    sys.exit(0)

path = 'content/generator/level_author.cpp'
text = open(path).read()
for step, time in times.items():
    # A later chapter's row ends in its goals and time; a first chapter's plan has its time on the line after
    # its goals.
    text, n = re.subn(r'(\n    \{%d,\n(?:     "[^\n]*\n)+     [^\n]*, "[^"]*", "[^"]*", )\d+(\},)' % step,
                      r'\g<1>%d\2' % time, text, count=1)
    if n == 0:
        text, n = re.subn(r'(\n    \{%d,\n(?:.*\n)*?\s+\{[\d, ]+\},\n\s+)\d+' % step, r'\g<1>%d' % time, text,
                          count=1)
    if n != 1:
        print(f'step {step}: no row in the table', file=sys.stderr)
        sys.exit(1)
open(path, 'w').write(text)
