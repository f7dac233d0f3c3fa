"""Side rooms and side ways off the route: each is entered as a player can enter it
and must let the figure leave again (or, for the one-way drops, reach where it leads).

Every check is an exhaustive search of the motion model from the entry states named
here, with the keys and jump height the player holds by then on the planned route.
"""
import os
import pickle
import sys
from worldlib import read_world
from sim import Room, entry_state, explore, search, cross

F = frozenset
FALL = (0, 1, 0, 0, 0, 0, 0)
# (room, entry states [(x, y, motion)], keys, jump height, edges that must be reachable)
CHECKS = [
    ((6, 1), [(10, 20, None), (10, 10, None)], 'A4', 10, ['left']),
    ((1, 1), [(280, y, None) for y in (150, 160)], 'A', 10, ['bottom']),      # back from (2,1) with the white key
    ((1, 2), [(240, 10, FALL)], 'A', 10, ['top']),
    ((7, 2), [(10, 20, None)], 'A46', 10, ['bottom']),
    ((7, 3), [(60, 10, FALL)], 'A46', 10, ['right']),
    ((8, 3), [(10, 140, None)], 'A46', 10, ['right', 'top']),
    ((8, 3), [(x, 10, FALL) for x in range(270, 282, 2)], 'A46', 10, ['right']),
    ((8, 2), [(10, 20, None)], 'A468', 10, ['bottom']),
    ((9, 3), [(280, 10, None)], 'A468', 10, ['left']),
    ((6, 5), [(x, 10, FALL) for x in range(20, 280, 10)], 'A468', 20, ['right']),
    ((7, 5), [(10, 160, None)], 'A468', 20, ['top', 'left']),
    ((5, 1), [(10, 160, None)], 'A4', 10, ['left']),                          # the red door way back
]


# (room, entries, keys, jump height, exit edge or item that must not be reachable)
LOCKS = [
    ((8, 4), [(280, 30), (280, 10)], 'A46', 10, 'bottom'),   # the doors need the green key too
    ((8, 4), [(280, 30), (280, 10)], '468', 10, 'bottom'),   # ... and the white one
    ((5, 5), [(10, 20), (10, 10)], 'A468', 10, '!'),         # the gem needs the spring
    ((3, 5), [(10, 160)], 'A468', 20, 'left'),               # the barrier holds below 23000
]


def main():
    _, _, recs = read_world()
    maps = {k: rows for k, (_, rows) in recs.items()}
    positions = {}
    bad = 0
    for key, entries, keys, jh, edges in CHECKS:
        room = Room(maps[key])
        starts = [entry_state(room, x, y, motion=m or (0, 0, 0, 0, 0, 0, 0), keys=F(keys), jh=jh)
                  for x, y, m in entries]
        if room.blinks:
            found = []
            for e in edges:
                parents, goal = search(room, starts, e)
                positions.setdefault(key, set()).update((s[0], s[1]) for s in parents)
                if goal:
                    found.append(e)
            exits = {e: True for e in found}
        else:
            parents, exits, items = explore(room, starts)
            positions.setdefault(key, set()).update((s[0], s[1]) for s in parents)
        missing = [e for e in edges if e not in exits]
        status = 'ok' if not missing else f'CANNOT LEAVE BY {missing}'
        bad += bool(missing)
        print(f'room {key[0]:2},{key[1]}: entered {len(entries)} ways, keys {keys or "-"}, jump {jh}: {status}')
    # Out of the well (1, 2) and on into (1, 1): the rise ends in the shaft under the grass,
    # so the figure must step onto column 26 before it falls back.
    well, start = Room(maps[(1, 2)]), Room(maps[(1, 1)])
    _, exits, _ = explore(well, [entry_state(well, 240, 10, motion=FALL, keys=F('A'))])
    back = list({cross(s, 'top', start) for s in exits.get('top', [])})
    parents, exits, _ = explore(start, back)
    positions.setdefault((1, 1), set()).update((s[0], s[1]) for s in parents)
    ok = 'right' in exits
    bad += not ok
    print(f'room  1,2 up into 1,1 ({len(back)} ways): {"ok, on to (2, 1)" if ok else "FALLS BACK"}')
    # The locks of the route: what must stay out of reach.
    for key, entries, keys, jh, what in LOCKS:
        room = Room(maps[key])
        starts = [entry_state(room, x, y, keys=F(keys), jh=jh) for x, y in entries]
        _, exits, items = explore(room, starts)
        got = set(exits) | {ch for (_, _, ch) in items}
        ok = what not in got
        bad += not ok
        print(f'room {key[0]:2},{key[1]}: keys {keys or "-"}, jump {jh}: {what!r} {"out of reach, ok" if ok else "REACHABLE"}')
    with open(os.path.join(__import__('tempfile').gettempdir(), 'tamrik_route', 'side_positions.pkl'), 'wb') as f:
        pickle.dump(positions, f)
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
