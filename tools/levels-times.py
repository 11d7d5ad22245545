#!/usr/bin/env python3
# Chooses the time limits of the story boards from a calibration run of the fairness check and writes them
# into the level author's plans (content/generator/level_author.cpp).
#
#   cd build/levels-fair
#   LEVELS_CALIBRATE=1 ./levels_fair --chapters=1,2,3,4,5,6 > calibration.txt
#   LEVELS_CALIBRATE=1 ./levels_fair --steps=17,23 > again.txt      (boards changed since)
#   tools/levels-times.py build/levels-fair/calibration.txt build/levels-fair/again.txt [--dry-run]
#   for L in 120 125 130; do echo "$L $(LEVELS_LIMIT=$L ./levels_fair --board=24 | grep ^ROW)"; done >> trials
#   tools/levels-times.py --trials=build/levels-fair/trials [--dry-run]     (the limits as the table plays them)
#
# Each calibration line "TOOK <step> <pace> <seconds> <moves> <played>" says, for one seed at one pace (0 the
# casual player, 1 the slow one), the seconds the board's clock lost until it was won with 25 minutes on it
# (-1: not won in them) and the seconds it was played. A limit's outcome on each seed is forecast from these
# lines: won when the clock lost less than the limit. It is a forecast, not a replay: the effects and what
# appears in play draw on one random sequence, and the limit changes the effects (the low-time warning, the
# time bar), so on a board with spawns a seed that ends in the last 30 s need not go as the calibration's
# did. So each board is then tried at the limits near its forecast as the table plays them (LEVELS_LIMIT,
# one trial line per board and limit, every board of a chapter in the file), and --trials chooses from what
# they found.
#
# A board's limit, a whole multiple of 5 s, lies in a window: the casual player wins 9 of 10 seeds (before
# the low-time warning where that fits) with at least a tenth of it left, the slow player 6 of 10, and it is
# at most 420 s and at most the larger of twice the casual player's median seconds played and the least limit
# the slow player wins those seeds in (in chapter 1 every seed it wins at that limit), rounded up. Within
# the window the limits of a chapter are chosen together, from the last chapter back, for its curve of the
# share of the time left at the casual player's median: a share that falls over the chapter (its least
# squares line down, its last board under its first), one hardest board (not the first, nor the last), an
# easier board after it, the finale at or under the chapter's median, each chapter's median at or under the
# one before, chapter 1's first board at 60-75 % and 95 % of chapter 1's seeds won by the slow player; then
# the lowest median. A falling chapter takes its early boards' limits near the top of their windows and its
# late ones' near the bottom. A board whose window is empty is reported: its plan must change.
import math
import random
import re
import sys
from collections import defaultdict

STEP, MOST_OVER_NEED, MOST_TIME = 5, 2.0, 420
WARNING = 30  # the seconds before the end the low-time warning sounds
CASUAL_WINS, SLOW_WINS, LEAST_SHARE = 9, 6, 0.10
SLOW_FIRST_CHAPTER = 0.95  # of chapter 1's seeds the slow player wins
FIRST_SHARE = (0.60, 0.75)  # chapter 1's first board, where the game's first tips are read
FALL_LEAST, FALL_WEIGHT = 0.002, 10  # the least fall of the share from board to board, and its weight
RANDOM_STARTS = 60  # the chapter's choices started from limits drawn at random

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
    return sum(t < limit for t in lost[step][pace])


def took(step, limit):
    """The median seconds the casual player plays the board: a lost seed plays to the end of its limit."""
    return median([p if t < limit else limit for t, p in zip(lost[step][0], played[step])])


def slow_need(step, k):
    """The seconds the slow player's k-th fastest won seed took; inf when fewer won."""
    s = sorted(lost[step][1])
    return s[k - 1] if k <= len(s) else float('inf')


def up(seconds):
    return math.ceil(seconds / STEP - 1e-9) * STEP


def window(step):
    """The limits a board may have, and what limited it when there are none. A limit is won by the casual
    player on 9 seeds (before the low-time warning where any limit allows that) and by the slow one on 6,
    and is no longer than the larger of twice the casual need and the least limit for the slow player's
    wins: in chapter 1 every seed it wins, elsewhere its sixth."""
    def fits(L, sure):
        casual = sum(t + (WARNING if sure else 0) < L for t in lost[step][0])
        slow = [t for t in lost[step][1] if t < L]
        if casual < CASUAL_WINS or len(slow) < SLOW_WINS or share(step, L) < LEAST_SHARE:
            return False
        need = max(slow) if step < 14 else sorted(slow)[SLOW_WINS - 1]
        return L <= up(max(MOST_OVER_NEED * took(step, L), need))
    grid = range(STEP, MOST_TIME + 1, STEP)
    pool = [L for L in grid if fits(L, True)] or [L for L in grid if fits(L, False)]
    why = ''
    if not pool:
        casual = sorted(lost[step][0])[CASUAL_WINS - 1]
        why = (f'the casual player needs {casual:.0f} s for 9 wins, the slow player {slow_need(step, 6):.0f} s '
               f'for 6, twice the casual median is {2 * median(lost[step][0]):.0f} s')
    return pool, why


def slope(values):
    n = len(values)
    mx, my = (n - 1) / 2, sum(values) / n
    return sum((i - mx) * (v - my) for i, v in enumerate(values)) / max(1e-9, sum((i - mx)**2 for i in range(n)))


def faults(chapter, shares, after, slow_wins):
    """How far a chapter's shares are from its bars (0 when it meets them all, with a little to spare)."""
    n, m = len(shares), median(shares)
    low = min(range(n), key=lambda i: shares[i])
    rest = sorted(shares)
    out = max(0, after - 0.005 - m)
    out += max(0, shares[-1] - m + 0.01) + max(0, rest[0] + 0.015 - rest[1])
    out += 1 if low == 0 or low == n - 1 else max(0, shares[low] + 0.025 - shares[low + 1])
    # The share falls over the chapter: its trend down, and its last board under its first.
    out += FALL_WEIGHT * max(0, slope(shares) + FALL_LEAST) + max(0, shares[-1] - shares[0] + 0.01)
    if chapter == 0:
        out += max(0, FIRST_SHARE[0] + 0.01 - shares[0]) + max(0, shares[0] - FIRST_SHARE[1] + 0.01)
        out += max(0, math.ceil(SLOW_FIRST_CHAPTER * 10 * n) - slow_wins) * 0.1
    return out


def trial_options(path):
    """Each trial line "<limit> <row>", the row a board's as levels_fair --board prints it after "ROW " with
    LEVELS_LIMIT at that limit: the limits that meet a board's bars as the table plays them, each with its
    share, the slow player's wins and whether the casual seeds' moves spread within three times."""
    found = defaultdict(dict)
    for line in open(path):
        f = line.split()
        if len(f) < 21 or f[1] != 'ROW':
            continue
        step, limit = int(f[2]), float(f[6])
        casual, slow = [float(x) for x in f[7:13]], [float(x) for x in f[13:19]]
        sixth, last = float(f[19]), float(f[20])
        most = up(max(MOST_OVER_NEED * casual[2], last if step < 14 else sixth))
        if (casual[0] >= CASUAL_WINS and casual[1] >= LEAST_SHARE * limit and slow[0] >= SLOW_WINS and
                limit <= most and limit <= MOST_TIME):
            found[step][int(limit)] = (casual[1] / limit, int(slow[0]), casual[4] and casual[5] <= 3 * casual[4])
    return found


def forecast_options(step):
    pool, why = window(step)
    if not pool:
        print(f'step {step}: NO LIMIT FITS: {why}')
    return {L: (share(step, L), wins(step, 1, L), True) for L in pool}


trials = [a for a in sys.argv[1:] if a.startswith('--trials=')]
if trials:
    found = trial_options(trials[0][len('--trials='):])
    boards = sorted(found)
    options = lambda step: found[step]
else:
    boards = sorted(lost)
    options = forecast_options

times, missed = {}, []
chapters = defaultdict(list)
for step in boards:
    if step < 84:
        chapters[step // 14].append(step)
# From the last chapter back, so that each chapter's median can stay as low as its boards let it while the
# chapter after it stays at or under it.
after = 0.0
for chapter, steps in sorted(chapters.items(), reverse=True):
    pools = {s: options(s) for s in steps}
    missed += [s for s in steps if not pools[s]]
    steps = [s for s in steps if pools[s]]
    n = len(steps)
    if n < 3:
        continue
    # The bars first, then the seeds' spread, then the lowest median: each board in turn takes the limit of
    # its window that does best, until none changes.
    def cost(choice):
        shares = [pools[s][L][0] for s, L in zip(steps, choice)]
        wins_slow = sum(pools[s][L][1] for s, L in zip(steps, choice))
        spread = sum(not pools[s][L][2] for s, L in zip(steps, choice))
        return 100 * faults(chapter, shares, after, wins_slow) + 0.2 * spread + median(shares) + 0.001 * sum(shares)
    best = None
    # The starts: every board at its least limit, at its most, in the middle, falling from the most on the
    # first board to the least on the last, then limits drawn at random (the same draws on every run), since
    # one board's change alone seldom mends a chapter's fall and its slow wins together.
    draw = random.Random(chapter)
    def start_at(start, i, pool):
        k = len(pool)
        at = [0, k - 1, k // 2, round((k - 1) * (1 - i / max(1, n - 1)))][start] if start < 4 else draw.randrange(k)
        return sorted(pool)[at]
    for start in range(4 + RANDOM_STARTS):
        choice = [start_at(start, i, pools[s]) for i, s in enumerate(steps)]
        for _ in range(30):
            changed = False
            for i, s in enumerate(steps):
                here = cost(choice)
                for L in sorted(pools[s]):
                    trial = choice[:i] + [L] + choice[i + 1:]
                    if cost(trial) < here - 1e-9:
                        choice, here, changed = trial, cost(trial), True
            if not changed:
                break
        if best is None or cost(choice) < cost(best):
            best = choice
    for s, L in zip(steps, best):
        times[s] = L
    shares = [pools[s][times[s]][0] for s in steps]
    wins_slow = sum(pools[s][times[s]][1] for s in steps)
    left = faults(chapter, shares, after, wins_slow)
    after = median(shares)
    low = min(range(n), key=lambda i: shares[i])
    for s in steps:
        L = times[s]
        print(f'step {s}: window {min(pools[s])}-{max(pools[s])} s, time {L} (share {pools[s][L][0]:.2f}), slow '
              f'wins {pools[s][L][1]}{"" if pools[s][L][2] else ", the seeds spread"}')
    print(f'chapter {chapter + 1}: median {median(shares):.2f}, from {shares[0]:.2f} to {shares[-1]:.2f}, '
          f'{100 * slope(shares):+.1f} points a board, hardest {steps[low]} at {shares[low]:.2f}, slow wins '
          f'{wins_slow} of {10 * n}{"" if left == 0 else f"; OFF ITS BARS BY {left:.3f}"}')
if 84 in boards and options(84):
    times[84] = max(options(84))
if missed:
    print('boards outside the window: ' + ' '.join(map(str, missed)))
if '--dry-run' in sys.argv:
    sys.exit(0)

path = 'content/generator/level_author.cpp'
text = open(path).read()
for step, time in times.items():
    # A later chapter's row ends in its goals and time (and whether its item comes a row up); a first
    # chapter's plan has its time on the line after its goals.
    text, n = re.subn(r'(\n    \{%d,\n(?:     "[^\n]*\n)+     [^\n]*, "[^"]*", "[^"]*", )\d+((?:, true)?\},)' % step,
                      r'\g<1>%d\2' % time, text, count=1)
    if n == 0:
        text, n = re.subn(r'(\n    \{%d,\n(?:.*\n)*?\s+\{[\d, ]+\},\n\s+)\d+' % step, r'\g<1>%d' % time, text,
                          count=1)
    if n != 1:
        print(f'step {step}: no row in the table', file=sys.stderr)
        sys.exit(1)
open(path, 'w').write(text)
