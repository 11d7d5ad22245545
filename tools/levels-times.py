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
# (-1: not won in them) and the seconds it was played. A limit's outcome on each seed is forecast from these
# lines: won when the clock lost less than the limit. It is a forecast, not a replay: the effects and what
# appears in play draw on one random sequence, and the limit changes the effects (the low-time warning, the
# time bar), so on a board with spawns the table's seeds need not go as the calibration's did. The casual
# player's wins are counted with a margin for it, and a board the table then finds under its bar is given
# more time by hand and played again.
#
# A board's limit lies in a window: long enough that the casual player wins 9 of 10 seeds with at least a
# tenth of it left, at most twice the casual player's median seconds played and never over 420 s, and long
# enough for the slow player to win 6 of 10. Within the window the limit follows its chapter's line of the
# share of the time left at the casual player's median, and near the line it takes the limit the slow player
# wins most seeds at. The line falls through the chapter to its hardest board (the third from last), rises on
# the board after it and ends at the finale under the chapter's median, each chapter a little below the one
# before. The first board, where the game's first tips are read, starts chapter 1 with 70 % of its time left,
# over twice what the casual player needs. A board whose window is empty is reported: its plan must change.
import re
import sys
from collections import defaultdict

MOST_OVER_NEED, MOST_TIME = 2.0, 420
MARGIN, MARGIN_SECONDS = 1.02, 1.0  # over the seed that must still be won: the table plays each seed anew
WARNING = 30  # the seconds before the end the low-time warning sounds
CASUAL_WINS, SLOW_WINS, LEAST_SHARE = 9, 6, 0.12
FIRST_SHARE = 0.70
# The chapters' medians of the share left at the casual median, and the line through a chapter around its
# median: its first board, the board before its hardest, the hardest, the relief after it, the finale.
CHAPTER_MEDIAN = [0.50, 0.49, 0.48, 0.47, 0.46, 0.45]
FIRST, BEFORE, HARD, RELIEF, FINALE = 0.05, -0.01, -0.08, 0.01, -0.02
NEAR_LINE = 0.025  # how far from the line a limit may lie to give the slow player more wins

lost = defaultdict(lambda: ([], []))  # step -> (casual, slow) seconds the clock lost
played = defaultdict(list)  # step -> casual seconds played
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


def share(step, limit):
    """The median share of the limit left at the casual pace (a lost seed leaves nothing)."""
    return median([max(0.0, limit - t) for t in lost[step][0]]) / limit


def wins(step, pace, limit):
    return sum(t * MARGIN + MARGIN_SECONDS < limit for t in lost[step][pace])


def sure_wins(step, limit):
    """The casual seeds won before the low-time warning starts, 30 s before the end: from the warning on a
    seed's play need not follow the calibration's, where the clock never runs low."""
    return sum(t + WARNING + MARGIN_SECONDS < limit for t in lost[step][0])


def took(step, limit):
    """The median seconds the casual player plays the board: a lost seed plays to the end of its limit."""
    return median([p if t < limit else limit for t, p in zip(lost[step][0], played[step])])


def windows(step):
    """The limits the casual player's bar allows; of them those under the caps; of those the ones the slow
    player wins often enough at."""
    casual = [L for L in range(5, 1500) if sure_wins(step, L) >= CASUAL_WINS and share(step, L) >= LEAST_SHARE]
    capped = [L for L in casual if L <= MOST_TIME and L <= MOST_OVER_NEED * took(step, L)]
    slow = [L for L in capped if wins(step, 1, L) >= SLOW_WINS]
    return casual, capped, slow


def slope(values):
    n = len(values)
    mx, my = (n - 1) / 2, sum(values) / n
    return sum((i - mx) * (v - my) for i, v in enumerate(values)) / max(1e-9, sum((i - mx)**2 for i in range(n)))


times, missed = {}, []
chapters = defaultdict(list)
for step in sorted(lost):
    if step < 84:
        chapters[step // 14].append(step)
for chapter, steps in sorted(chapters.items()):
    n, m = len(steps), CHAPTER_MEDIAN[chapter]
    line = [m + FIRST + (BEFORE - FIRST) * i / max(1, n - 4) for i in range(n - 3)] + [m + HARD, m + RELIEF, m + FINALE]
    for i, (step, target) in enumerate(zip(steps, line)):
        casual, capped, slow = windows(step)
        if step == 1:
            want = median(lost[1][0]) / (1 - FIRST_SHARE)
            times[1] = max(casual[0], round(want))
            print(f'step 1: {times[1]} s (share {share(1, times[1]):.2f}), the first tips\' board')
            continue
        pool = slow or capped or casual[:1]
        if not pool:
            print(f'step {step}: THE CASUAL PLAYER DOES NOT WIN 9 OF 10 IN 25 MINUTES')
            missed.append(step)
            continue
        best = min(abs(share(step, L) - target) for L in pool)
        near = [L for L in pool if abs(share(step, L) - target) <= best + NEAR_LINE]
        times[step] = max(near, key=lambda L: (wins(step, 1, L), -abs(share(step, L) - target)))
        L = times[step]
        notes = []
        if not capped:
            notes.append('THE CASUAL PLAYER NEEDS MORE THAN THE CAPS')
        elif not slow:
            notes.append('the slow player needs more than the caps')
        if notes:
            missed.append(step)
        print(f'step {step}: casual median {median(lost[step][0]):.0f} s (played {took(step, L):.0f}), window '
              f'{pool[0]}-{pool[-1]} s, share wanted {target:.2f}, time {L} (share {share(step, L):.2f}), wins '
              f'{wins(step, 0, L)} and {wins(step, 1, L)} {"; ".join(notes)}')
    # A chapter whose share does not fall from its first board to its last (the finale bound to a luck-heavy
    # deal, say) gives its first board more time, past the caps if it must.
    for _ in range(600):
        shares = [share(s, times[s]) for s in steps if s in times]
        if slope(shares) < -0.008 and shares[-1] < shares[0] - 0.05:
            break
        times[steps[0]] += 1
    if steps[0] != 1 and times[steps[0]] > max(windows(steps[0])[1] or [0]):
        print(f'step {steps[0]}: {times[steps[0]]} s, past the caps for its chapter to fall')
        missed.append(steps[0])
    shares = [share(s, times[s]) for s in steps if s in times]
    low = min(range(len(shares)), key=lambda i: shares[i])
    print(f'chapter {chapter + 1}: median {median(shares):.2f}, from {shares[0]:.2f} to {shares[-1]:.2f}, '
          f'{100 * slope(shares):+.1f} points a board, hardest {steps[low]} at {shares[low]:.2f}, slow wins '
          f'{sum(wins(s, 1, times[s]) for s in steps if s in times)} of {10 * len(shares)}')
if 84 in lost:
    casual, capped, slow = windows(84)
    pool = slow or capped or casual[:1]
    times[84] = pool[-1] if pool else 0
if missed:
    print('boards outside the window: ' + ' '.join(map(str, missed)))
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
