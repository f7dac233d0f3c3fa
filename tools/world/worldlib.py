"""Shared facts about the Tamrik world text: layout, legend, room kinds, room table.

Used by build.py (writes src/world/world.txt), check.py (verifies it) and
sim.py / route.py (replay the figure's motion through the rooms).
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, '..', '..'))
WORLD_TXT = os.path.join(REPO, 'src', 'world', 'world.txt')
ROOMS_SRC = os.path.join(HERE, 'rooms.txt')

W, H = 30, 18          # cells per room
GX, GY = 10, 5         # rooms in the grid

# Tile classes at the start of a new game: 0 open, 1 solid, 2 harmful.
CLASS = {'.': 0, ';': 1, 'M': 1, '-': 1, '#': 1, 'S': 2, 'V': 2, '+': 0,
         '=': 1, 'I': 1, '<': 1, '>': 1, 'G': 1, 'O': 0, '1': 1, '2': 0,
         '3': 0, '4': 0, '5': 1, '6': 0, '7': 1, '8': 0, '9': 1, 'U': 1,
         'X': 2, 'A': 0, 'B': 1, '*': 0, 'D': 0, 'F': 0, '!': 0, 'P': 1,
         'E': 0}
KEY_OF_DOOR = {'5': '4', '7': '6', '9': '8', 'B': 'A'}
DOOR_OF_KEY = {v: k for k, v in KEY_OF_DOOR.items()}

# Occurrences of every map character over all 50 rooms.
COUNTS = {'.': 18881, 'M': 4350, '#': 787, '-': 420, 'S': 318, 'I': 313,
          'O': 290, ';': 277, '1': 206, '*': 173, 'X': 154, '=': 141,
          '<': 128, '>': 113, 'G': 110, '2': 109, 'V': 102, 'U': 65,
          '3': 23, '+': 14, 'D': 7, '5': 4, '7': 3, '9': 2, 'B': 2,
          '4': 1, '6': 1, '8': 1, 'A': 1, 'E': 1, 'F': 1, 'P': 1, '!': 1}

SPRITES = [
    ["0000660000", "0006666000", "0006666000", "0000660060", "0099999960",
     "0699999900", "0609999000", "0022222000", "0220002250", "0555005500"],
    ["0000660000", "0006666000", "0606666000", "0690660000", "0099999960",
     "0009999960", "0009999000", "0002292000", "0522922250", "0520000250"],
    ["0000660000", "0006666000", "0006666066", "0000660099", "0009999990",
     "0699999900", "0699999000", "0022222205", "5220000225", "5200000025"],
]

START_ROOM = [
    ";;;;;;;;;;;;;;;;;;;;;;;;;;;;;;",
    ";.............................",
    ";.........................#;;;",
    ";........................#....",
    ";.......................#.....",
    ";......................#......",
    ";............;;;;;;;;;;.......",
    ";.........#...................",
    ";..........;;;;;;;;#..........",
    ";...................;;;;......",
    ";.............................",
    ";...O.....................M...",
    ";........O.......O........I...",
    ";O.....................O..I...",
    ";.........................I...",
    "GGGGGGGGGGGGGGGGGGGGGGGGGGG...",
    "GGGGGGGGGGGGGGGGGGGGGGGG..B...",
    "GGGGGGGGGGGGGGGGGGGGGGGG.GGGGG",
]

TITLE, CLOSING = (10, 1), (9, 1)
BLANK = {(7, 1), (8, 1), (2, 2), (3, 2), (4, 2), (1, 3), (2, 3), (3, 3),
         (4, 3), (5, 3), (6, 3), (1, 4), (2, 4), (10, 4), (9, 5), (10, 5)}


def blank_room():
    return ['M' * W] + ['M' + '.' * (W - 2) + 'M' for _ in range(H - 2)] + ['M' * W]


def span(a, b=None):
    return set(range(a, (a if b is None else b) + 1))


# Rooms of play: openings per edge (top/bottom: columns, left/right: rows)
# and the special tiles with (row, column).
PLAY = {
    (1, 1): dict(bottom=span(25), right=span(2) | span(4, 17), special={'B': [(17, 27)]}),
    (2, 1): dict(left=span(2) | span(4, 10) | span(12, 17), right=span(2, 8) | span(10) | span(16, 17),
                 special={'A': [(2, 25)], '7': [(16, 23)], '5': [(17, 8)]}),
    (3, 1): dict(left=span(10), right=span(15, 17)),
    (4, 1): dict(left=span(15, 17), right=span(2, 3) | span(17), special={'D': [(8, 28)], '5': [(17, 28)]}),
    (5, 1): dict(bottom=span(4), left=span(2, 3) | span(17), right=span(2, 3),
                 special={'4': [(9, 18)], '5': [(17, 24)]}),
    (6, 1): dict(left=span(2, 3)),
    (1, 2): dict(top=span(25)),
    (5, 2): dict(top=span(4), right={13, 15, 17}, special={'D': [(12, 21)]}),
    (6, 2): dict(left={13, 15, 17}, right=span(2, 3), special={'7': [(4, 12)], '6': [(17, 27)]}),
    (7, 2): dict(bottom=span(7), left=span(2, 3), right=span(2, 3)),
    (8, 2): dict(bottom=span(2) | span(28, 29), left=span(2, 3), right=span(2, 3), special={'9': [(17, 5)]}),
    (9, 2): dict(left=span(2, 3), right=span(4, 5), special={'D': [(4, 25)]}),
    (10, 2): dict(bottom=span(14), left=span(4, 5), special={'8': [(12, 2)]}),
    (7, 3): dict(top=span(7), right=span(15), special={'D': [(15, 15)]}),
    (8, 3): dict(top=span(2) | span(28, 29), left=span(15), right=span(2) | span(13, 14), special={'D': [(11, 20)]}),
    (9, 3): dict(bottom=span(5, 29), left=span(2) | span(13, 14), right=span(2)),
    (10, 3): dict(top=span(14), left=span(2)),
    (3, 4): dict(bottom=span(2), right=span(14, 15)),
    (4, 4): dict(left=span(14, 15), right=span(8)),
    (5, 4): dict(left=span(8), right=span(9, 10)),
    (6, 4): dict(bottom=span(2, 29), left=span(9), right=span(9)),
    (7, 4): dict(bottom=span(21, 22), left=span(9), right=span(4, 5)),
    (8, 4): dict(bottom=span(18, 19), left=span(4, 5), right=span(2, 4),
                 special={'D': [(2, 2)], '5': [(17, 13)], '7': [(17, 14)], '9': [(17, 15)], 'B': [(17, 16)]}),
    (9, 4): dict(top=span(5, 29), left=span(2, 4)),
    (1, 5): dict(right=span(2, 3), special={'E': [(11, 25)]}),
    (2, 5): dict(left=span(2, 3), right=span(17)),
    (3, 5): dict(top=span(2), right=span(17), special={'P': [(17, 1)], 'D': [(17, 4)]}),
    (4, 5): dict(left=span(17), right=span(2, 3)),
    (5, 5): dict(left=span(2, 3), special={'!': [(6, 6)]}),
    (6, 5): dict(top=span(2, 29), right=span(17)),
    (7, 5): dict(top=span(21, 22), left=span(17)),
    (8, 5): dict(top=span(18, 19), special={'F': [(7, 17)]}),
}
SPECIAL_CHARS = set('456789ABDEF!P')

# Where facing side openings differ: (left room, right room, row) -> the
# character the closed side holds in its border column.
SIDE_DIFFERENCES = {
    ((1, 1), (2, 1), 11): '=',
    **{((2, 1), (3, 1), r): 'M' for r in list(range(2, 9)) + [16, 17]},
    ((5, 4), (6, 4), 10): 'M',
    ((2, 5), (3, 5), 17): 'P',
}


def room_kind(x, y):
    if (x, y) == TITLE:
        return 'title'
    if (x, y) == CLOSING:
        return 'closing'
    if (x, y) in BLANK:
        return 'blank'
    return 'play'


def all_rooms():
    return [(x, y) for y in range(1, GY + 1) for x in range(1, GX + 1)]


def read_source(path=ROOMS_SRC):
    """rooms.txt: 'room X, Y' headers, each followed by 18 map lines; '%' starts a comment line."""
    rooms, cur, key = {}, None, None
    with open(path, encoding='ascii') as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if line.startswith('%') or not line.strip():
                continue
            if line.startswith('room '):
                x, y = (int(v) for v in line[5:].split(','))
                key, cur = (x, y), []
                if key in rooms:
                    raise SystemExit(f'{path}:{n}: room {key} twice')
                rooms[key] = cur
                continue
            if cur is None:
                raise SystemExit(f'{path}:{n}: map line before any room header')
            if len(line) != W:
                raise SystemExit(f'{path}:{n}: room {key}: map line of {len(line)} characters')
            cur.append(line)
    for key, rows in rooms.items():
        if len(rows) != H:
            raise SystemExit(f'{path}: room {key} has {len(rows)} map lines')
    return rooms


def read_world(path=WORLD_TXT):
    """Parse the world text strictly. Returns (sprites, size, rooms dict)."""
    data = open(path, 'rb').read()
    if not data.endswith(b'\r\x1a'):
        raise ValueError('text does not end with CR and the 0x1A end marker')
    if b'\n' in data:
        raise ValueError('text holds a line feed')
    lines = data[:-1].decode('cp437').split('\r')[:-1]
    if len(lines) != 981:
        raise ValueError(f'{len(lines)} lines, not 981')
    sprites = [[lines[b * 10 + r] for r in range(10)] for b in range(3)]
    rooms = {}
    for n, (x, y) in enumerate(all_rooms()):
        base = 31 + n * 19
        rooms[(x, y)] = (lines[base], lines[base + 1: base + 19])
    return sprites, lines[30], rooms


# Block letters for the title and closing rooms, five rows high.
FONT = {
    'T': ["#####", "..#..", "..#..", "..#..", "..#.."],
    'a': ["....", ".###", "#..#", "#..#", ".###"],
    'm': [".....", "####.", "#.#.#", "#.#.#", "#.#.#"],
    'r': ["...", "#.#", "##.", "#..", "#.."],
    'i': ["#", ".", "#", "#", "#"],
    'k': ["#..", "#.#", "##.", "#.#", "#.#"],
    'S': [".###", "#...", ".##.", "...#", "###."],
    'U': ["#..#", "#..#", "#..#", "#..#", ".##."],
    'P': ["###.", "#..#", "###.", "#...", "#..."],
    'E': ["####", "#...", "###.", "#...", "####"],
    'R': ["###.", "#..#", "###.", "#.#.", "#..#"],
    'N': ["#...#", "##..#", "#.#.#", "#..##", "#...#"],
    'D': ["###.", "#..#", "#..#", "#..#", "###."],
}


def lettering(word, row, col):
    """Cells (row, col) of a word set in FONT with one blank column between letters."""
    cells = set()
    for letter in word:
        glyph = FONT[letter]
        for i, line in enumerate(glyph):
            for j, ch in enumerate(line):
                if ch == '#':
                    cells.add((row + i, col + j))
        col += len(glyph[0]) + 1
    return cells


TITLE_CELLS = lettering('Tamrik', 3, 3)      # columns 3-28
SUPER_CELLS = lettering('SUPER', 3, 4)       # columns 4-27
ENDE_CELLS = lettering('ENDE', 11, 6)        # columns 6-25
