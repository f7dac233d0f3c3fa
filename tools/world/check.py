"""Check src/world/world.txt (or a given file) against every fixed fact of the world.

Format, sprites, size line, headers; the start room, the blank rooms, the
title and closing lettering; the openings and special tiles of every room
of play; the exact character counts; rules 1-5 (closed outer border,
matching vertical openings, facing side openings, nothing opens into a
blank/title/closing room, one connected world with the chest wing behind
the barrier). Prints one line per fault; exit status 1 if any.
"""
import sys
from collections import Counter, deque
from worldlib import (CLASS, COUNTS, GX, GY, H, PLAY, SIDE_DIFFERENCES, SPECIAL_CHARS, SPRITES,
                      START_ROOM, W, WORLD_TXT, TITLE_CELLS, SUPER_CELLS, ENDE_CELLS, all_rooms, blank_room, read_world, room_kind)

def cls(ch, open_chars=()):
    return 0 if ch in open_chars else CLASS.get(ch, 0)


def border_openings(rows, open_chars=()):
    o = dict(top=set(), bottom=set(), left=set(), right=set())
    for c in range(1, W + 1):
        if cls(rows[0][c - 1], open_chars) == 0:
            o['top'].add(c)
        if cls(rows[H - 1][c - 1], open_chars) == 0:
            o['bottom'].add(c)
    for r in range(1, H + 1):
        if cls(rows[r - 1][0], open_chars) == 0:
            o['left'].add(r)
        if cls(rows[r - 1][W - 1], open_chars) == 0:
            o['right'].add(r)
    return o


def fmt(s):
    s = sorted(s)
    if not s:
        return 'none'
    out, a = [], s[0]
    prev = a
    for v in s[1:] + [None]:
        if v is not None and v == prev + 1:
            prev = v
            continue
        out.append(str(a) if a == prev else f'{a}-{prev}')
        if v is not None:
            a = prev = v
    return ','.join(out)


def check_format(path, faults):
    data = open(path, 'rb').read()
    if not data.endswith(b'\r\x1a'):
        faults.append('format: text must end with CR then 0x1A')
    if b'\n' in data:
        faults.append('format: line feed found')
    if data.count(b'\x1a') != 1:
        faults.append('format: 0x1A must occur once, at the end')
    lines = data.rstrip(b'\x1a').decode('cp437').split('\r')
    if lines and lines[-1] == '':
        lines.pop()
    if len(lines) != 981:
        faults.append(f'format: {len(lines)} lines, expected 981')
        return False
    for b in range(3):
        for r in range(10):
            want = ', '.join(SPRITES[b][r])
            if lines[b * 10 + r] != want:
                faults.append(f'line {b * 10 + r + 1}: sprite {b + 1} row {r + 1} is {lines[b * 10 + r]!r}, expected {want!r}')
    if lines[30] != '10, 5':
        faults.append(f'line 31: size line {lines[30]!r}, expected "10, 5"')
    for n, (x, y) in enumerate(all_rooms()):
        base = 31 + n * 19
        if lines[base] != f'{x}, {y}':
            faults.append(f'line {base + 1}: header {lines[base]!r}, expected "{x}, {y}"')
        for r in range(H):
            l = lines[base + 1 + r]
            if len(l) != W:
                faults.append(f'room {x},{y} row {r + 1}: {len(l)} characters, expected 30')
            for c, ch in enumerate(l, 1):
                if ch not in CLASS:
                    faults.append(f'room {x},{y} row {r + 1} col {c}: character {ch!r} is not a map character')
    return True


def room_graph(rooms, open_chars=()):
    """Rooms of the grid joined by openings on both sides of an edge."""
    op = {k: border_openings(v, open_chars) for k, v in rooms.items()}
    adj = {k: set() for k in rooms}
    for (x, y) in rooms:
        if x < GX and op[(x, y)]['right'] & op[(x + 1, y)]['left']:
            adj[(x, y)].add((x + 1, y))
            adj[(x + 1, y)].add((x, y))
        if y < GY and op[(x, y)]['bottom'] & op[(x, y + 1)]['top']:
            adj[(x, y)].add((x, y + 1))
            adj[(x, y + 1)].add((x, y))
    return adj


def reach(adj, start):
    seen, todo = {start}, deque([start])
    while todo:
        k = todo.popleft()
        for n in adj[k]:
            if n not in seen:
                seen.add(n)
                todo.append(n)
    return seen


def check_rules(rooms, faults):
    op = {k: border_openings(v) for k, v in rooms.items()}
    # Rule 1: closed outer border.
    for (x, y), o in op.items():
        if y == 1 and o['top']:
            faults.append(f'room {x},{y} row 1 col {fmt(o["top"])}: opening in the outer border (rule 1)')
        if y == GY and o['bottom']:
            faults.append(f'room {x},{y} row 18 col {fmt(o["bottom"])}: opening in the outer border (rule 1)')
        if x == 1 and o['left']:
            faults.append(f'room {x},{y} col 1 row {fmt(o["left"])}: opening in the outer border (rule 1)')
        if x == GX and o['right']:
            faults.append(f'room {x},{y} col 30 row {fmt(o["right"])}: opening in the outer border (rule 1)')
    for (x, y) in rooms:
        # Rule 2: vertical openings match exactly.
        if y < GY:
            a, b = op[(x, y)]['bottom'], op[(x, y + 1)]['top']
            if a != b:
                faults.append(f'room {x},{y} row 18 cols {fmt(a)} do not match room {x},{y + 1} row 1 cols {fmt(b)} (rule 2)')
        # Rule 3: side openings face each other, except the listed differences.
        if x < GX:
            a, b = op[(x, y)]['right'], op[(x + 1, y)]['left']
            for r in sorted(a ^ b):
                want = SIDE_DIFFERENCES.get(((x, y), (x + 1, y), r))
                closed = rooms[(x + 1, y)][r - 1][0] if r in a else rooms[(x, y)][r - 1][W - 1]
                if want is None or want != closed:
                    side = f'room {x},{y} col 30' if r in a else f'room {x + 1},{y} col 1'
                    faults.append(f'{side} row {r}: opening not faced by the neighbour (rule 3)')
    # Rule 4: blank, title and closing rooms neither have nor receive openings.
    for (x, y), rows in rooms.items():
        if room_kind(x, y) != 'play':
            for edge, s in op[(x, y)].items():
                if s:
                    faults.append(f'room {x},{y} ({room_kind(x, y)}) {edge} edge {fmt(s)}: opening (rule 4)')
    # Rule 5: one connected world from (1, 1); the chest wing only through "P".
    play = {k for k in rooms if room_kind(*k) == 'play'}
    with_p = reach(room_graph(rooms, open_chars='P'), (1, 1))
    without_p = reach(room_graph(rooms), (1, 1))
    for k in sorted(play - with_p, key=lambda k: (k[1], k[0])):
        faults.append(f'room {k[0]},{k[1]}: not connected to the start room (rule 5)')
    for k in sorted(with_p - play, key=lambda k: (k[1], k[0])):
        faults.append(f'room {k[0]},{k[1]}: {room_kind(*k)} room reached by openings (rule 5)')
    wing = {(1, 5), (2, 5)}
    for k in sorted(wing & without_p):
        faults.append(f'room {k[0]},{k[1]}: reachable without passing the barrier (rule 5)')
    if play - wing - without_p:
        for k in sorted(play - wing - without_p):
            faults.append(f'room {k[0]},{k[1]}: reachable only through the barrier (rule 5)')


def check_facts(rooms, faults):
    # Start room.
    for r in range(H):
        if rooms[(1, 1)][r] != START_ROOM[r]:
            faults.append(f'room 1,1 row {r + 1}: differs from the start room')
    if rooms[(1, 1)][1][1] != '.':
        faults.append('room 1,1 row 2 col 2: start cell must be "."')
    # Blank rooms.
    for k, rows in rooms.items():
        if room_kind(*k) == 'blank':
            for r, (got, want) in enumerate(zip(rows, blank_room()), 1):
                if got != want:
                    faults.append(f'room {k[0]},{k[1]} row {r}: blank room broken')
    # Lettering.
    def lettering(room, cells, on, name):
        rows = rooms[room]
        r0 = min(r for r, c in cells)
        for r in range(r0, r0 + 5):
            for c in range(1, W + 1):
                ch = rows[r - 1][c - 1]
                if (r, c) in cells and ch not in on:
                    faults.append(f'room {room[0]},{room[1]} row {r} col {c}: {name} letter cell holds {ch!r}')
                if (r, c) not in cells and ch in on:
                    faults.append(f'room {room[0]},{room[1]} row {r} col {c}: {ch!r} outside the {name} letters')
    lettering((10, 1), TITLE_CELLS, '#', 'Tamrik')
    lettering((9, 1), SUPER_CELLS, 'O3', 'SUPER')
    lettering((9, 1), ENDE_CELLS, '#', 'ENDE')
    sup = [rooms[(9, 1)][r - 1][c - 1] for (r, c) in SUPER_CELLS]
    if 'O' not in sup or '3' not in sup:
        faults.append('room 9,1: SUPER must mix "O" and "3" tiles')
    # Rooms of play: openings and special tiles.
    for k, rows in rooms.items():
        if room_kind(*k) != 'play':
            continue
        want = PLAY[k]
        got = border_openings(rows)
        for edge in ('top', 'bottom', 'left', 'right'):
            w = want.get(edge, set())
            line = {'top': 'row 1 col', 'bottom': 'row 18 col', 'left': 'col 1 row', 'right': 'col 30 row'}[edge]
            for v in sorted(got[edge] - w):
                faults.append(f'room {k[0]},{k[1]} {line} {v}: opening not in the room table')
            for v in sorted(w - got[edge]):
                faults.append(f'room {k[0]},{k[1]} {line} {v}: opening of the room table is closed')
        specials = want.get('special', {})
        for ch, cells in specials.items():
            for (r, c) in cells:
                if rows[r - 1][c - 1] != ch:
                    faults.append(f'room {k[0]},{k[1]} row {r} col {c}: expected {ch!r}, found {rows[r - 1][c - 1]!r}')
    allowed = {(k, r, c) for k, v in PLAY.items() for ch, cells in v.get('special', {}).items() for (r, c) in cells}
    for k, rows in rooms.items():
        for r in range(1, H + 1):
            for c in range(1, W + 1):
                ch = rows[r - 1][c - 1]
                if ch in SPECIAL_CHARS and (k, r, c) not in allowed:
                    faults.append(f'room {k[0]},{k[1]} row {r} col {c}: special tile {ch!r} not in the room table')
    # Counts.
    total = Counter(ch for rows in rooms.values() for row in rows for ch in row)
    for ch in sorted(set(COUNTS) | set(total)):
        if total[ch] != COUNTS.get(ch, 0):
            faults.append(f'count of {ch!r}: {total[ch]}, expected {COUNTS.get(ch, 0)} ({total[ch] - COUNTS.get(ch, 0):+d})')


def main(argv):
    path = argv[1] if len(argv) > 1 else WORLD_TXT
    faults = []
    if check_format(path, faults):
        try:
            _, _, recs = read_world(path)
        except ValueError as e:
            faults.append(f'format: {e}')
        else:
            rooms = {k: rows for k, (hdr, rows) in recs.items()}
            if all(len(r) == W for rows in rooms.values() for r in rows):
                check_facts(rooms, faults)
                check_rules(rooms, faults)
    for f in faults:
        print(f)
    print(f'{len(faults)} fault(s)' if faults else 'world OK')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
