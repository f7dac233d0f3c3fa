"""Replay the planned route through the world with the frame-exact motion model.

For every leg the room is searched exhaustively from the states in which the
figure entered it (all of them, as left by the previous leg); the leg is good
when the planned exit is reached with the keys/spring/gem the plan needs.
The states at that exit become the start states of the next leg.

Points: an item counts for a leg when some state taking it is reachable from
the entry and can still reach the leg's exit, i.e. the item lies on a winning
path through the room (each counted item can be taken on the way; the tally
of a room is not claimed to be collectable in one single pass).
"""
import os
import pickle
import sys
import tempfile
import time
from worldlib import read_world
from sim import Room, entry_state, cross, explore, search, replay, trace, INPUTS, step

POINTS = {'O': 50, '3': 50, '+': 100, '!': 20000, '4': 25, '6': 25, '8': 25, 'A': 25, 'D': 30, 'F': 125, 'E': 0}
NEXT = {'right': (1, 0), 'left': (-1, 0), 'bottom': (0, 1), 'top': (0, -1)}

# (room, exit edge, what must have been taken when leaving)
ROUTE = [
    ((1, 1), 'right', ''),
    ((2, 1), 'right', 'A'),
    ((3, 1), 'right', 'A'),
    ((4, 1), 'right', 'A'),
    ((5, 1), 'bottom', 'A4'),
    ((5, 2), 'right', 'A4'),
    ((6, 2), 'right', 'A46'),
    ((7, 2), 'right', 'A46'),
    ((8, 2), 'right', 'A46'),
    ((9, 2), 'right', 'A46'),
    ((10, 2), 'bottom', 'A468'),
    ((10, 3), 'left', 'A468'),
    ((9, 3), 'bottom', 'A468'),
    ((9, 4), 'left', 'A468'),
    ((8, 4), 'bottom', 'A468'),
    ((8, 5), 'top', 'A468F'),
    ((8, 4), 'left', 'A468F'),
    ((7, 4), 'left', 'A468F'),
    ((6, 4), 'left', 'A468F'),
    ((5, 4), 'left', 'A468F'),
    ((4, 4), 'left', 'A468F'),
    ((3, 4), 'bottom', 'A468F'),
    ((3, 5), 'right', 'A468F'),
    ((4, 5), 'right', 'A468F'),
    ((5, 5), 'left', 'A468F!'),
    ((4, 5), 'left', 'A468F!'),
    ((3, 5), 'left', 'A468F!'),
    ((2, 5), 'left', 'A468F!'),
    ((1, 5), 'won', 'A468F!'),
]


def has(s, need):
    keys, jh = s[12], s[13]
    return all((c == 'F' and jh == 20) or c in keys for c in need)


def on_path(rev, goal_states):
    """States of the search from which one of goal_states can be reached."""
    good, todo = set(goal_states), list(goal_states)
    while todo:
        s = todo.pop()
        for p in rev.get(s, ()):
            if p not in good:
                good.add(p)
                todo.append(p)
    return good


def leg_items(rev, items, goal_states):
    good = on_path(rev, goal_states)
    got = {}
    for (r, c, ch), states in items.items():
        if any(s in good for s in states):
            got[(r, c)] = ch
    return got


POSITIONS = {}   # room -> (x, y) of every explored state
CACHE = os.path.join(tempfile.gettempdir(), 'tamrik_route')


def run_items(room, parents, s, items):
    """Items taken along the single run that ends in state s."""
    start = s
    while parents[start] is not None:
        start = parents[start][0]
    seq = trace(parents, s)
    cur = start
    for i in seq:
        ev = []
        cur, _ = step(room, cur, INPUTS[i], ev)
        for e in ev:
            items.setdefault(e, []).append(cur)


def run(route=ROUTE, verbose=True, start_leg=1):
    """start_leg > 1 resumes from the entry states saved by an earlier run (development aid)."""
    _, _, recs = read_world()
    maps = {k: rows for k, (_, rows) in recs.items()}
    score, taken = 0, set()
    first = Room(maps[(1, 1)])
    starts = [entry_state(first, 10, 10)]
    os.makedirs(CACHE, exist_ok=True)
    if start_leg > 1:
        with open(os.path.join(CACHE, f'leg{start_leg}.pkl'), 'rb') as f:
            starts, score, taken = pickle.load(f)
    for n, (key, edge, need) in enumerate(route):
        if n + 1 < start_leg:
            continue
        with open(os.path.join(CACHE, f'leg{n + 1}.pkl'), 'wb') as f:
            pickle.dump(([s[:14] for s in starts], score, taken), f)
        room = Room(maps[key], p_open=score >= 23000)
        if key == (3, 5) and edge == 'left':
            print(f'at the barrier with {score} points: it is {"open" if room.p_open else "CLOSED"}')
        starts = [s[:14] + (room.rows0,) for s in starts]
        t = time.time()
        rev = {}
        if room.blinks:
            # Blinking blocks multiply the states by the animation phase and by the cells
            # the figure's own cell keeps out of phase: search for one run instead.
            parents, goal = search(room, starts, edge, need=lambda s: has(s, need))
            items, exits = {}, {}
            if goal:
                run_items(room, parents, goal[0], items)
                rev = None
        else:
            parents, exits, items = explore(room, starts, rev=rev)
            goal = [s for s in exits.get(edge, []) if has(s, need)]
        if not goal:
            print(f'leg {n + 1}: room {key}: no way out by the {edge} edge holding {need or "nothing"}'
                  f' ({len(parents)} states; exits {sorted(exits)})')
            return False
        got = leg_items(rev, items, goal) if rev is not None else {k[:2]: k[2] for k in items}
        POSITIONS.setdefault(key, set()).update((s[0], s[1]) for s in parents)
        gain = 0
        for (r, c), ch in sorted(got.items()):
            if (key, r, c) not in taken:
                taken.add((key, r, c))
                gain += POINTS[ch]
        score += gain
        if verbose:
            print(f'leg {n + 1:2}: room {key[0]:2},{key[1]} -> {edge:6} {len(parents):7} states {time.time() - t:5.1f}s'
                  f'  +{gain:5}  score {score:5}  ({len(goal)} exit states)')
        if edge == 'won':
            break
        dx, dy = NEXT[edge]
        nxt = (key[0] + dx, key[1] + dy)
        nroom = Room(maps[nxt])
        seen = set()
        starts = []
        for s in goal:
            ns = cross(s, edge, nroom)
            if ns not in seen:
                seen.add(ns)
                starts.append(ns)
    print(f'route complete: score {score} when the chest is taken')
    with open(os.path.join(CACHE, 'positions.pkl'), 'wb') as f:
        pickle.dump(POSITIONS, f)
    return True


if __name__ == '__main__':
    leg = int(sys.argv[sys.argv.index('--from') + 1]) if '--from' in sys.argv else 1
    sys.exit(0 if run(start_leg=leg) else 1)
