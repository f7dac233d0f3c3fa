"""One complete winning game, frame by frame, found with the motion model.

Follows the route of route.py, but keeps a single state: in each room it takes
one run from the state the figure entered with to the planned exit (holding
what the plan needs), and continues from exactly where that run left the room.
Rooms entered a second time start from the map stored when they were left
(blinking phase, sunk blocks), as the game's room store keeps them; the score
counts each item once and opens the barrier only at 23000.
Writes winning_run.txt: for every room the held keys of every frame, run-length
encoded (N none, R right, L left, J jump, JR / JL jump with right / left).
"""
import os
import sys
from worldlib import read_world, HERE
from route import ROUTE, NEXT, POINTS, has
from sim import Room, animate, entry_state, cross, search, trace, replay, INPUTS, step

NAMES = ['N', 'R', 'L', 'J', 'JR', 'JL', 'S7', 'S9']


def rle(seq):
    out, prev, n = [], None, 0
    for i in seq + [None]:
        if i == prev:
            n += 1
            continue
        if prev is not None:
            out.append(f'{NAMES[prev]}{n}' if n > 1 else NAMES[prev])
        prev, n = i, 1
    return ' '.join(out)


def main():
    _, _, recs = read_world()
    maps = {k: rows for k, (_, rows) in recs.items()}
    room = Room(maps[(1, 1)])
    s = entry_state(room, 10, 10)
    taken, score, stored = set(), 0, {}
    lines, frames = [], 0
    for n, (key, edge, need) in enumerate(ROUTE):
        room = Room(maps[key], p_open=score >= 23000)
        # A room entered again comes back as it was stored when the figure left it:
        # blinking blocks in the phase they had, sunk blocks where they sank.
        s = s[:14] + (stored.get(key, room.rows0),)
        parents, goal = search(room, [s], edge, need=lambda t: has(t, need))
        if not goal:
            print(f'leg {n + 1}: room {key}: no single run found')
            return 1
        seq = trace(parents, goal[0])
        states, _ = replay(room, s, seq)
        ev = []
        cur = s
        for i in seq:
            cur, _ = step(room, cur, INPUTS[i], ev)
        assert cur == goal[0]
        out, outcome = step(room, cur, INPUTS[0])
        assert outcome == edge, (outcome, edge)
        got = sorted(set(ch for (_, _, ch) in ev))
        for (r, c, ch) in ev:
            if (key, r, c) not in taken:
                taken.add((key, r, c))
                score += POINTS[ch]
        frames += len(seq) + 1
        lines.append(f'room {key[0]}, {key[1]} -> {edge} ({len(seq) + 1} frames; takes {"".join(got) or "-"};'
                     f' score {score}): {rle(seq + [0])}')
        print(lines[-1][:110])
        if edge == 'won':
            break
        # the crossing frame still runs the tile animation before the room is stored
        last = goal[0]
        stored[key] = animate(last[14], last[0], last[1]) if room.blinks and last[11] == 50 else last[14]
        dx, dy = NEXT[edge]
        s = cross(goal[0], edge, Room(maps[(key[0] + dx, key[1] + dy)]))
    with open(os.path.join(HERE, 'winning_run.txt'), 'w') as f:
        f.write('% One winning game of the built-in world, made by winrun.py.\n')
        f.write('% Per room: the held keys of each frame from the room start to the frame that leaves it.\n')
        f.write(f'% {frames} frames in all.\n')
        f.write('\n'.join(lines) + '\n')
    print(f'{frames} frames')
    return 0


if __name__ == '__main__':
    sys.exit(main())
