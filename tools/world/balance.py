"""Meet the exact character counts without touching anything the route uses.

Cells that any explored state of route.py or side.py probes (ground, ceiling,
walls, item, animation cell, ";" target, cell under "U") are the "used" cells;
one cell of margin around them is kept too. Only the remaining cells of rooms
of play are rewritten, so every explored frame stays exactly as it was. Bricks
"#" may also become another solid of the same class anywhere (ledge, bar,
pillar, stone), which no probe can tell apart.

Usage: run route.py (from the first leg) and side.py first, they record the
explored positions; then python3 balance.py reports what is missing and
python3 balance.py --apply rewrites rooms.txt.
"""
import os
import pickle
import sys
import tempfile
from collections import Counter
from worldlib import CLASS, COUNTS, PLAY, W, H, read_source, room_kind, blank_room, ROOMS_SRC

CACHE = os.path.join(tempfile.gettempdir(), 'tamrik_route')


def R(v):
    return round(v)


def probed(positions):
    cells = set()
    for x, y in positions:
        g = R((y + 7) / 10 + 1)
        for k in range(-4, 5):
            c = R((x + k) / 10 + 1)
            cells |= {(g, c), (g + 1, c), (R((y + 10) / 10 + 1), c), (R((y + 2) / 10), c)}
        for k in range(5):
            cells.add((R((y + k) / 10 + 1), R((x + 6) / 10 + 1)))
        cells.add((R((y + 1) / 10 + 1), R((x - 6) / 10 + 1)))
        cells.add((R(y / 10 + 1), R((x + 4) / 10 + 1)))
        cells.add((R(y / 10 + 1), R(x / 10 + 1)))
        for yy in (y, y + 9):
            for xx in (x, x + 9):
                cells.add((yy // 10 + 1, xx // 10 + 1))
    return cells


def used_cells():
    pos = {}
    for name in ('positions.pkl', 'side_positions.pkl'):
        with open(os.path.join(CACHE, name), 'rb') as f:
            for k, v in pickle.load(f).items():
                pos.setdefault(k, set()).update(v)
    used = {}
    for k, p in pos.items():
        cells = probed(p)
        used[k] = {(r + dr, c + dc) for r, c in cells for dr in (-1, 0, 1) for dc in (-1, 0, 1)}
    return used


def free_cells(rooms, used):
    """Unused '.' cells of the rooms of play, not on the border, not special.
    Rooms with blinking blocks are searched for one run only, not exhaustively,
    so their empty cells are all kept."""
    free = {}
    for k, rows in rooms.items():
        if room_kind(*k) != 'play' or k == (1, 1) or any(ch in '12' for row in rows for ch in row):
            continue
        u = used.get(k, set())
        special = {rc for cells in PLAY[k].get('special', {}).values() for rc in cells}
        free[k] = [(r, c) for r in range(2, H) for c in range(2, W)
                   if rows[r - 1][c - 1] == '.' and (r, c) not in u and (r, c) not in special]
    return free


def totals(rooms):
    full = dict(rooms)
    for k in [(x, y) for y in range(1, 6) for x in range(1, 11)]:
        if room_kind(*k) == 'blank':
            full[k] = blank_room()
    return Counter(ch for rows in full.values() for row in rows for ch in row)


def main(argv):
    rooms = read_source()
    used = used_cells()
    free = free_cells(rooms, used)
    t = totals(rooms)
    delta = {ch: COUNTS[ch] - t[ch] for ch in COUNTS if COUNTS[ch] != t[ch]}
    print('needed:', delta)
    for k in sorted(free, key=lambda k: -len(free[k])):
        print(k, len(free[k]), 'free cells')
    print('total free', sum(len(v) for v in free.values()))


if __name__ == '__main__' and '--apply' not in sys.argv:
    main(sys.argv)


def neighbours_solid(rows, r, c, dr):
    rr = r + dr
    if rr < 1 or rr > H:
        return True
    return CLASS.get(rows[rr - 1][c - 1], 0) != 0


def rewrite(rooms, used, margin_free, fill_free, delta):
    """Apply the changes; returns the remaining delta."""
    rooms = {k: [list(r) for r in v] for k, v in rooms.items()}
    need = dict(delta)

    def take(ch, n=1):
        need[ch] = need.get(ch, 0) - n

    # 1. coins: some become energy items, the rest of the surplus goes
    for k in sorted(rooms):
        if room_kind(*k) != 'play' or k == (1, 1):
            continue
        rows = rooms[k]
        for r in range(H):
            for c in range(W):
                if rows[r][c] == 'O' and need.get('O', 0) < 0:
                    if need.get('+', 0) > 0:
                        rows[r][c] = '+'
                        take('+')
                    else:
                        rows[r][c] = '.'
                        take('.')
                    take('O', -1)
    # 2. bricks into other solids of the same class, by shape
    def shape(rows, r, c):
        up = rows[r - 1][c] == '#' if r > 0 else False
        dn = rows[r + 1][c] == '#' if r < H - 1 else False
        lf = rows[r][c - 1] == '#' if c > 0 else False
        rt = rows[r][c + 1] == '#' if c < W - 1 else False
        if (lf or rt) and not (up or dn):
            return 'h'
        if (up or dn) and not (lf or rt):
            return 'v'
        return 'm'
    bricks = [(k, r, c) for k in sorted(rooms) if room_kind(*k) == 'play' and k != (1, 1)
              for r in range(H) for c in range(W) if rooms[k][r][c] == '#']
    shapes = {b: shape(rooms[b[0]], b[1], b[2]) for b in bricks}
    order = [('I', 'v'), ('-', 'h'), ('=', 'h'), ('G', 'h'), ('I', 'm'), ('M', 'm'), ('-', 'm'), ('=', 'm'),
             ('M', 'v'), ('M', 'h'), ('I', 'h'), ('-', 'v'), ('=', 'v')]
    for ch, sh in order:
        for b in bricks:
            if need.get('#', 0) >= 0 or need.get(ch, 0) <= 0:
                break
            k, r, c = b
            if shapes[b] == sh and rooms[k][r][c] == '#':
                rooms[k][r][c] = ch
                take(ch)
                take('#', -1)
    # 3. unused empty cells, filled in horizontal runs so they read as layers of rock,
    #    spike beds on the floors of closed pits and spikes under overhangs
    floor_prefs = ['S', 'X', '>', '<', 'M', ';', 'I', 'U', '1', '*', '2', 'V']
    ceil_prefs = ['V', 'M', ';', 'I', '*', 'U', '1', '2', '<', '>', 'S', 'X']
    rock_prefs = ['M', ';', 'I', '*', 'U', '1', '2', '<', '>', 'S', 'X', 'V']
    for cells in (margin_free, fill_free):
        for k in sorted(cells):
            rows = rooms[k]
            todo = sorted(set(cells[k]))
            runs, cur = [], []
            for rc in todo:
                if cur and rc == (cur[-1][0], cur[-1][1] + 1):
                    cur.append(rc)
                else:
                    if cur:
                        runs.append(cur)
                    cur = [rc]
            if cur:
                runs.append(cur)
            for run in runs:
                run = [rc for rc in run if rows[rc[0] - 1][rc[1] - 1] == '.']
                while run and need.get('.', 0) < 0:
                    r = run[0][0]
                    floor = all(neighbours_solid(rows, r, c, 1) for _, c in run)
                    ceil = all(neighbours_solid(rows, r, c, -1) for _, c in run)
                    prefs = floor_prefs if floor else ceil_prefs if ceil else rock_prefs
                    ch = next((p for p in prefs if need.get(p, 0) > 0), None)
                    if ch is None:
                        break
                    n = min(len(run), need[ch], -need['.'])
                    for (rr, cc) in run[:n]:
                        rows[rr - 1][cc - 1] = ch
                    take(ch, n)
                    take('.', -n)
                    run = run[n:]
    return {k: [''.join(r) for r in v] for k, v in rooms.items()}, {k: v for k, v in need.items() if v}


def write_source(rooms, path=ROOMS_SRC):
    lines = open(path).read().split('\n')
    out, i = [], 0
    while i < len(lines):
        l = lines[i]
        out.append(l)
        if l.startswith('room '):
            x, y = (int(v) for v in l[5:].split(','))
            out += rooms[(x, y)]
            i += 19
            continue
        i += 1
    open(path, 'w').write('\n'.join(out))


def apply():
    rooms = read_source()
    used = used_cells()
    t = totals(rooms)
    delta = {ch: COUNTS[ch] - t[ch] for ch in COUNTS if COUNTS[ch] != t[ch]}
    margin_free = free_cells(rooms, used)
    tight = {k: {(r - dr, c - dc) for r, c in v for dr in (-1, 0, 1) for dc in (-1, 0, 1)} for k, v in used.items()}
    # cells next to a used cell are only taken once the others are spent
    raw_used = {k: {rc for rc in v if all((rc[0] + a, rc[1] + b) in v for a in (-1, 0, 1) for b in (-1, 0, 1))}
                for k, v in used.items()}
    fill_free = free_cells(rooms, raw_used)
    new, left = rewrite(rooms, used, margin_free, fill_free, delta)
    print('left over:', left)
    if not left:
        write_source(new)
        print('rooms.txt rewritten')
    return not left


if __name__ == '__main__' and '--apply' in sys.argv:
    sys.exit(0 if apply() else 1)
