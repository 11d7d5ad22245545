#!/usr/bin/env python3
# Chooses the time limits of the story boards from a calibration run of the fairness check and writes them
# into the level author's plans (content/generator/level_author.cpp).
#
#   cd build/levels-fair
#   LEVELS_SEEDS=60 LEVELS_CALIBRATE=1 ./levels_fair --chapters=1,2,3,4,5,6 > calibration.txt
#   LEVELS_SEEDS=60 LEVELS_CALIBRATE=1 ./levels_fair --steps=17,23 > again.txt      (boards changed since)
#   tools/levels-times.py build/levels-fair/calibration.txt build/levels-fair/again.txt [--dry-run]
#   tools/levels-times.py --set=17:170,20:150        (limits set by hand, after the table; with a
#                                                     calibration, over the limits it chooses)
#   tools/levels-times.py calibration.txt --windows  (each board's window alone, with what sets it)
#
# Each calibration line "TOOK <step> <pace> <seconds> <moves> <played> <seed>" says, for one seed at one pace
# (0 the casual player, 1 the slow one), the seconds the board's clock lost until it was won with 25 minutes
# on it (-1: not won in them), the moves and the seconds it was played. A limit's chances are forecast from
# these lines: the share of the seeds whose clock lost less than it.
#
# It forecasts chances, not seeds. A seed's game depends on the games played before it in the same run,
# which leave the clock and what runs on it where they ended, and a limit changes how those games end. So
# the table's seeds at a limit are a fresh sample of the board, as good as any other seeds, and the table's
# wins come within a binomial spread of the forecast's (at 40 seeds about 3 wins either way). Trying limits
# until the table passes would fit that one sample, not the board: on other seeds a third of the boards then
# fell under a bar. So the limits are chosen here over margins, to clear the table's bars on any sample of
# its size nine times in ten:
# - the casual player wins 95 % of the calibration's seeds, with a tenth of the time left at the median; the
#   table asks 90 %;
# - the slow player wins 70 %, where the table asks 60 %, and 96.5 % over chapter 1, where it asks 95 %;
# - no limit over 420 s, nor over the larger of twice the casual player's median seconds played and the
#   least limit a player wins a share of the seeds in (the slow player 76 %, the casual player 95 %), rounded
#   up: past twice the casual need it is a player's bar that sets a limit, with the margin that bar needs,
#   and under what the table allows (the slow player's 90 % or the casual player's every won seed), which a
#   sample's short tail may bring down; in chapter 1 none over 3.8 times the casual median, under the
#   table's four times.
# Within that window the limits of a chapter are chosen together, from the last chapter back, for its curve
# of the share of the time left at the casual player's median, each bar with a little to spare: a share
# that falls over the chapter (its least squares line down, its last board under its first), one hardest
# board (not the first, nor the last), an easier board after it, the finale under the chapter's median,
# each chapter's median at or under the one before, chapter 1's first board at 60-75 %; then the boards'
# spread of moves and the lowest median. A falling chapter takes its early boards' limits near the top of
# their windows and its late ones' near the bottom. A board whose window is empty is reported: its plan
# must change.
import math
import random
import re
import sys
from collections import defaultdict

STEP, MOST_OVER_NEED, MOST_TIME = 5, 2.0, 420
CASUAL_WINS, SLOW_WINS, LEAST_SHARE = 0.95, 0.70, 0.10  # the shares of the seeds won, with the margins
# Each player's share of the seeds the longest limit of a window gives: under what the table allows (the slow
# player 90 %, the casual player every seed), since its sample's tail may come short; and in chapter 1 the
# longest limit over the casual median seconds, under the table's 4
SLOW_MOST, CASUAL_MOST, FIRST_CHAPTER_MOST = 0.76, 0.95, 3.8
SLOW_FIRST_CHAPTER = 0.965  # of chapter 1's seeds the slow player wins
FIRST_SHARE = (0.60, 0.75)  # chapter 1's first board, where the game's first tips are read
FALL_LEAST, FALL_WEIGHT = 0.002, 10  # the least fall of the share from board to board, and its weight
SPARE = 0.015  # the least a share keeps to its bar, against the table's own sample
RANDOM_STARTS = 60  # the chapter's choices started from limits drawn at random

lost = defaultdict(lambda: ([], []))  # step -> (casual, slow) seconds the clock lost
played = defaultdict(list)  # step -> casual seconds played
moves = defaultdict(list)  # step -> casual moves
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
            lost[step], played[step], moves[step] = ([], []), [], []
        lost[step][pace].append(seconds if seconds >= 0 else float('inf'))
        if pace == 0:
            played[step].append(float(m.group(5)))
            moves[step].append(int(m.group(4)))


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


def needed(share_won, step):
    return math.ceil(share_won * len(lost[step][0]) - 1e-9)


def need(step, pace, share_won):
    """The least limit that wins the player at that pace that share of the seeds; inf when fewer won."""
    return sorted(lost[step][pace])[needed(share_won, step) - 1]


def spread_holds(step, limit):
    """Whether the casual player's won seeds' moves spread within three times, as ten seeds show them (the
    fastest and slowest eleventh passed over)."""
    won = sorted(m for m, t in zip(moves[step], lost[step][0]) if t < limit)
    if not won:
        return False
    past = (len(won) + 10) // 11 - 1
    return won[len(won) - 1 - past] <= 3 * won[past]


def up(seconds):
    return math.ceil(seconds / STEP - 1e-9) * STEP


def window(step):
    """The limits a board may have, and what limited it when there are none (the header says which)."""
    def fits(L):
        casual = sum(t < L for t in lost[step][0])
        slow = sorted(t for t in lost[step][1] if t < L)
        if casual < needed(CASUAL_WINS, step) or len(slow) < needed(SLOW_WINS, step) or \
                share(step, L) < LEAST_SHARE:
            return False
        if step < 14:
            return L <= up(FIRST_CHAPTER_MOST * took(step, L))
        return L <= up(max(MOST_OVER_NEED * took(step, L), need(step, 1, SLOW_MOST), need(step, 0, CASUAL_MOST)))
    grid = range(STEP, MOST_TIME + 1, STEP)
    pool = [L for L in grid if fits(L)]
    why = ''
    if not pool:
        why = (f'the casual player needs {need(step, 0, CASUAL_WINS):.0f} s for {CASUAL_WINS:.0%}, the slow '
               f'player {need(step, 1, SLOW_WINS):.0f} s for {SLOW_WINS:.0%}, twice the casual median is '
               f'{2 * median(lost[step][0]):.0f} s')
    return pool, why


def slope(values):
    n = len(values)
    mx, my = (n - 1) / 2, sum(values) / n
    return sum((i - mx) * (v - my) for i, v in enumerate(values)) / max(1e-9, sum((i - mx)**2 for i in range(n)))


def faults(chapter, shares, after, slow_wins, seeds):
    """How far a chapter's shares are from its bars (0 when it meets them all, with a little to spare)."""
    n, m = len(shares), median(shares)
    low = min(range(n), key=lambda i: shares[i])
    rest = sorted(shares)
    out = max(0, after - SPARE / 4 - m)
    out += max(0, shares[-1] - m + SPARE) + max(0, rest[0] + SPARE - rest[1])
    out += 1 if low == 0 or low == n - 1 else max(0, shares[low] + 1.5 * SPARE - shares[low + 1])
    # The share falls over the chapter: its trend down, and its last board under its first.
    out += FALL_WEIGHT * max(0, slope(shares) + FALL_LEAST) + max(0, shares[-1] - shares[0] + SPARE)
    if chapter == 0:
        out += max(0, FIRST_SHARE[0] + SPARE - shares[0]) + max(0, shares[0] - FIRST_SHARE[1] + SPARE)
        out += max(0, math.ceil(SLOW_FIRST_CHAPTER * seeds) - slow_wins) * 0.1
    return out


def options(step):
    """Each limit of the board's window, with its share, the slow player's wins and whether the casual
    seeds' moves spread within three times."""
    pool, why = window(step)
    if not pool:
        print(f'step {step}: NO LIMIT FITS: {why}')
    return {L: (share(step, L), wins(step, 1, L), spread_holds(step, L)) for L in pool}


if '--windows' in sys.argv:
    # Each board's window alone, with what sets it: the casual player's median seconds and its need for its
    # wins, the slow player's need for its wins, and the share the least limit of the window leaves.
    for step in sorted(lost):
        pool, why = window(step)
        print(f'step {step}: casual median {median(lost[step][0]):.0f} s, {CASUAL_WINS:.0%} '
              f'{need(step, 0, CASUAL_WINS):.0f} s, slow {SLOW_WINS:.0%} {need(step, 1, SLOW_WINS):.0f} s; ' +
              (f'window {min(pool)}-{max(pool)} s, share {share(step, min(pool)):.2f}-{share(step, max(pool)):.2f}, '
               f'spread {"holds" if spread_holds(step, min(pool)) else "OVER 3x"}' if pool else f'NO WINDOW: {why}'))
    sys.exit(0)

times, missed = {}, []
chapters = defaultdict(list)
for step in sorted(lost):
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
    seeds = sum(len(lost[s][1]) for s in steps)
    # The bars first, then the seeds' spread, then the lowest median: each board in turn takes the limit of
    # its window that does best, until none changes.
    def cost(choice):
        shares = [pools[s][L][0] for s, L in zip(steps, choice)]
        wins_slow = sum(pools[s][L][1] for s, L in zip(steps, choice))
        spread = sum(not pools[s][L][2] for s, L in zip(steps, choice))
        return 100 * faults(chapter, shares, after, wins_slow, seeds) + 0.2 * spread + median(shares) + \
            0.001 * sum(shares)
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
    left = faults(chapter, shares, after, wins_slow, seeds)
    after = median(shares)
    low = min(range(n), key=lambda i: shares[i])
    for s in steps:
        L = times[s]
        print(f'step {s}: window {min(pools[s])}-{max(pools[s])} s, time {L} (share {pools[s][L][0]:.2f}), slow '
              f'wins {pools[s][L][1]} of {len(lost[s][1])}{"" if pools[s][L][2] else ", the seeds spread"}')
    print(f'chapter {chapter + 1}: median {median(shares):.2f}, from {shares[0]:.2f} to {shares[-1]:.2f}, '
          f'{100 * slope(shares):+.1f} points a board, hardest {steps[low]} at {shares[low]:.2f}, slow wins '
          f'{wins_slow} of {seeds}{"" if left == 0 else f"; OFF ITS BARS BY {left:.3f}"}')
if 84 in lost and options(84):
    times[84] = max(options(84))
if missed:
    print('boards outside the window: ' + ' '.join(map(str, missed)))
for a in sys.argv[1:]:
    if a.startswith('--set='):
        times.update({int(s): int(L) for s, L in (x.split(':') for x in a[len('--set='):].split(','))})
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
