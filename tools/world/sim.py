"""Frame-exact model of the figure's motion in one room, and an exhaustive search over it.

The frame follows the game's session loop: barrier rule, tile animation tick,
held keys, room edges, ground probe (falls, ";" shown, "U" sinking, conveyors,
harm), ceiling probe, item probe, conveyor keys, safe-jump steering and start,
jump state, sideways move, jump start. All probe positions use the
round-half-to-even rule on (value)/10 + 1 exactly as the game computes them.

A search state is the whole motion state plus the room's mutable map and the
keys taken; the search tries every held-key combination in every frame.
By default any frame with a harmful tile under the feet or "V" at the head is
treated as a failure, so every route found costs no energy at all.
"""
from collections import deque
from worldlib import CLASS, DOOR_OF_KEY

ITEMS = set('+O3!468ADFE')
KEYS = set('468A!')   # taken keys open doors; the gem is carried along to prove it was taken
NONE, RIGHT, LEFT, SAFEL, SAFER = 0, 1, 2, 3, 4
# Held-key combinations: (right, left, keypad7, keypad9, jump)
INPUTS = [(0, 0, 0, 0, 0), (1, 0, 0, 0, 0), (0, 1, 0, 0, 0), (0, 0, 0, 0, 1),
          (1, 0, 0, 0, 1), (0, 1, 0, 0, 1), (0, 0, 1, 0, 0), (0, 0, 0, 1, 0)]
# The arrow keys can steer every jump the keypad's safe jump makes, so the
# search leaves the safe jump out unless asked (it multiplies the states).
ARROWS = INPUTS[:6]
BLINK = str.maketrans('12', '21')


def R(v):
    return round(v)            # Python rounds halves to even, like the game


def col(x):
    return R(x / 10 + 1)


class Room:
    """A room map with the classes of its tiles under a given set of taken keys."""

    def __init__(self, rows, p_open=False):
        self.rows0 = tuple(rows)
        self.p_open = p_open
        self.blinks = any(ch in '12' for row in rows for ch in row)

    def cls(self, ch, keys):
        if ch == 'P':
            return 0 if self.p_open else 1
        if ch in '579B':
            return 0 if {'5': '4', '7': '6', '9': '8', 'B': 'A'}[ch] in keys else 1
        return CLASS.get(ch, 0)


def animate(rows, x, y):
    pc, pr = R(x / 10 + 1), R(y / 10 + 1)
    out = [row.translate(BLINK) for row in rows]
    if 1 <= pr <= 18 and 1 <= pc <= 30:
        keep = rows[pr - 1][pc - 1]
        r = out[pr - 1]
        out[pr - 1] = r[:pc - 1] + keep + r[pc:]
    return tuple(out)


def setcell(rows, r, c, ch):
    row = rows[r - 1]
    return rows[:r - 1] + (row[:c - 1] + ch + row[c:],) + rows[r:]


# State: (x, y, jumping, falling, rise, windup, safe, sdir, conv, cmd, grounded, tick, keys, jh, rows)
def step(room, s, inp, events=None):
    """One frame. Returns (new state, outcome) with outcome None, 'dead', or an edge name."""
    x, y, jumping, falling, rise, windup, safe, sdir, conv, cmd, grounded, tick, keys, jh, rows = s
    cls = room.cls
    # 7: tile animation
    if room.blinks:
        if tick == 50:
            tick = 1
            rows = animate(rows, x, y)
        tick += 1
    # 8, 9: held keys
    jreq = 0
    if conv == 0:
        right, left, k7, k9, jump = inp
        cmd = NONE
        if right:
            cmd = RIGHT
        if left:
            cmd = LEFT
        if k7:
            cmd, jreq = SAFEL, 1
        if k9:
            cmd, jreq = SAFER, 1
        if jump:
            jreq = 1
    # 10: room edges
    if x >= 285:
        return s, 'right'
    if x <= 5:
        return s, 'left'
    if y >= 165:
        return s, 'bottom'
    if y <= 5:
        return s, 'top'
    harm = False
    falling = 0
    # 14: ground probe
    if rise == 0:
        count = 0
        gr = R((y + 7) / 10 + 1)
        for k in range(-4, 5):
            c = col(x + k)
            ch = rows[gr - 1][c - 1]
            k_cls = cls(ch, keys)
            if k_cls == 0:
                count += 1
            if ch == 'X':
                return s, 'dead'
            if k_cls == 2:
                harm = True
                break
            if ch == ';':
                tr = R((y + 10) / 10 + 1)
                if rows[tr - 1][c - 1] not in ';M':   # a shown ";" acts exactly as before
                    rows = setcell(rows, tr, c, 'M')
            if ch == 'U' and gr < 18 and cls(rows[gr][c - 1], keys) == 0:
                rows = setcell(setcell(rows, gr, c, '.'), gr + 1, c, 'U')
            conv = 0
            if ch == '>':
                cmd, conv = RIGHT, 1
                break
            if ch == '<':
                cmd, conv = LEFT, 1
                break
        if count == 9:
            y += 5
            falling = 1
    # 15: ceiling probe
    if jumping == 1:
        cr = R((y + 2) / 10)
        for k in range(-4, 5):
            ch = rows[cr - 1][col(x + k) - 1]
            if cls(ch, keys) != 0:
                jumping = 0
            if ch == 'V':
                harm = True
                break
    if harm:
        return s, 'dead'
    # 16: item probe
    ir, ic = R(y / 10 + 1), col(x + 4)
    ch = rows[ir - 1][ic - 1]
    if ch in ITEMS and cls(ch, keys) == 0:
        if events is not None:
            events.append((ir, ic, ch))
        # The map keeps the item: taking it again changes nothing for the motion,
        # and leaving it keeps the number of distinct maps small.
        if ch in KEYS:
            keys = keys | frozenset(ch)
        elif ch == 'F':
            jh = 20
        elif ch == 'E':
            return (x, y, jumping, falling, rise, windup, safe, sdir, conv, cmd, grounded, tick, keys, jh, rows), 'won'
    # 17: conveyor keys
    if conv == 1 and inp[4]:
        jreq = 1
    # 18: safe-jump steering
    if jumping == 0 and falling == 0 and grounded == 1 and safe > 10:
        safe, sdir = 0, 0
    grounded = 1 if jumping == 0 and falling == 0 else 0
    if safe == 1:
        jreq = 1
    if safe > 5 and conv == 0:
        cmd = LEFT if sdir == -1 else RIGHT
    if safe != 0:
        safe = min(safe + 1, 11)
    # 19: safe-jump start
    if cmd == SAFEL and safe == 0:
        safe, sdir = 1, -1
    if cmd == SAFER and safe == 0:
        safe, sdir = 1, 1
    # 22: jump state
    if falling == 1:
        jumping, rise, windup = 0, 0, 0
    if jumping == 0 and rise != 0:
        rise = jh
    if rise == jh:
        rise, jumping = 0, 0
    if rise != 0:
        rise += 1
        y -= 5
    if windup == 5:
        windup, rise = 0, 1
    if windup != 0:
        windup += 1
        jumping = 1
    # 23: sideways move
    if cmd == RIGHT:
        c = col(x + 6)
        if all(cls(rows[R((y + k) / 10 + 1) - 1][c - 1], keys) == 0 for k in range(5)):
            x += 2
    elif cmd == LEFT:
        if cls(rows[R((y + 1) / 10 + 1) - 1][col(x - 6) - 1], keys) == 0:
            x -= 2
    # 24: jump start
    if jreq == 1 and falling == 0 and jumping == 0:
        windup = 1
    # values that can no longer matter are normalised so equal futures share a state
    if conv == 0:
        cmd = NONE
    if safe == 0:
        sdir, grounded = 0, 0
    return (x, y, jumping, falling, rise, windup, safe, sdir, conv, cmd, grounded, tick, keys, jh, rows), None


def entry_state(room, x, y, motion=(0, 0, 0, 0, 0, 0, 0), keys=frozenset(), jh=10, cmd=NONE):
    """State at a room start: onConveyor, tick and wasGrounded start afresh."""
    jumping, falling, rise, windup, safe, sdir, _ = motion
    return (x, y, jumping, falling, rise, windup, safe, sdir, 0, cmd, 0, 0, keys, jh, room.rows0)


ENTER = {'right': lambda s: (10, s[1]), 'left': lambda s: (280, s[1]),
         'bottom': lambda s: (s[0], 10), 'top': lambda s: (s[0], 160)}


def cross(s, edge, next_room):
    """The state in the neighbouring room after leaving by `edge`."""
    x, y = ENTER[edge](s)
    _, _, jumping, falling, rise, windup, safe, sdir, conv, cmd, grounded, tick, keys, jh, rows = s
    return (x, y, jumping, falling, rise, windup, safe, sdir, 0, cmd, 0, 0, keys, jh, next_room.rows0)


def explore(room, starts, limit=4_000_000, inputs=ARROWS, rev=None):
    """Every state reachable from `starts`. Returns (parents, exits, items).

    parents: state -> (previous state, input index) for replaying a route;
    exits: edge -> list of states that leave the room there;
    items: (row, col, char) -> list of states in which the item was taken;
    rev (optional dict): filled with state -> list of predecessor states.
    """
    parents = {s: None for s in starts}
    todo = deque(starts)
    exits, items = {}, {}
    while todo:
        s = todo.popleft()
        seen_here = set()
        for i, inp in enumerate(inputs):
            if s[8] == 1 and inp != INPUTS[0] and inp != INPUTS[3]:
                continue       # on a conveyor only the jump key is read
            ev = []
            n, out = step(room, s, inp, ev)
            if out == 'dead':
                continue
            if out is not None:
                exits.setdefault(out, []).append(s)
                break          # the edge is tested before the keys act: all inputs equal
            for e in ev:
                items.setdefault(e, []).append(n)
            if n in seen_here:
                continue
            seen_here.add(n)
            if rev is not None:
                rev.setdefault(n, []).append(s)
            if n not in parents:
                parents[n] = (s, i)
                todo.append(n)
                if len(parents) > limit:
                    raise RuntimeError('state limit reached')
    return parents, exits, items


def trace(parents, s):
    """The inputs (indices into INPUTS) that lead from a start state to s."""
    seq = []
    while parents[s] is not None:
        s, i = parents[s]
        seq.append(i)
    return seq[::-1]


def replay(room, start, seq):
    """Run the inputs from `start` frame by frame; returns the states and the outcome."""
    s, out, states = start, None, [start]
    for i in seq:
        s, out = step(room, s, INPUTS[i])
        states.append(s)
        if out is not None:
            break
    return states, out


def search(room, starts, edge, need=lambda s: True, limit=3_000_000, inputs=ARROWS, width=1):
    """Best-first search for a way out by `edge` (used where the exhaustive search is too
    large, e.g. rooms with blinking blocks). Returns (parents, exit states) with up to
    `width` exit states; every state on the way is an exact frame of the model."""
    import heapq

    goal_cell = next(((r, c) for r, row in enumerate(room.rows0, 1) for c, ch in enumerate(row, 1) if ch == 'E'), (1, 1))

    def h(s):
        x, y = s[0], s[1]
        if edge == 'won':
            return abs(x - 10 * (goal_cell[1] - 1)) / 2 + abs(y - 10 * (goal_cell[0] - 1)) / 5
        return {'right': (285 - x) / 2, 'left': (x - 5) / 2,
                'bottom': (165 - y) / 5, 'top': (y - 5) / 5}[edge]

    parents = {s: None for s in starts}
    g = {s: 0 for s in starts}
    heap = [(h(s), i, s) for i, s in enumerate(starts)]
    heapq.heapify(heap)
    count = len(heap)
    found = []
    while heap and len(found) < width:
        _, _, s = heapq.heappop(heap)
        for i, inp in enumerate(inputs):
            if s[8] == 1 and inp != INPUTS[0] and inp != INPUTS[3]:
                continue
            n, out = step(room, s, inp)
            if out == 'dead':
                continue
            if out is not None:
                if out == edge and need(s):
                    found.append(s)
                break
            if n not in parents:
                parents[n] = (s, i)
                g[n] = g[s] + 1
                count += 1
                heapq.heappush(heap, (h(n) + 0.05 * g[n], count, n))
                if len(parents) > limit:
                    raise RuntimeError('state limit reached')
    return parents, found
