#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Write the built-in world text, src/world/world.txt, from tools/world/rooms.txt.

rooms.txt holds the 34 drawn rooms (the 32 rooms of play, the title and the
closing room); this adds the figure's three bitmaps, the size line, every
room's header and the 16 blank rooms. The result is 981 lines, each ended by
a carriage return, then the end marker 0x1A.

    python3 tools/world/build.py [--out FILE] [--rooms FILE]
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
WORLD_TXT = os.path.normpath(os.path.join(HERE, '..', '..', 'src', 'world', 'world.txt'))
ROOMS_TXT = os.path.join(HERE, 'rooms.txt')

W, H = 30, 18          # cells of a room
GX, GY = 10, 5         # rooms of the grid

# The figure's three bitmaps, ten rows of ten colour digits each.
SPRITES = [
    ["0000660000", "0006666000", "0006666000", "0000660060", "0099999960",
     "0699999900", "0609999000", "0022222000", "0220002250", "0555005500"],
    ["0000660000", "0006666000", "0606666000", "0690660000", "0099999960",
     "0009999960", "0009999000", "0002292000", "0522922250", "0520000250"],
    ["0000660000", "0006666000", "0006666066", "0000660099", "0009999990",
     "0699999900", "0699999000", "0022222205", "5220000225", "5200000025"],
]

# The rooms no one enters: walls of stone round an empty room.
BLANK = {(7, 1), (8, 1), (2, 2), (3, 2), (4, 2), (1, 3), (2, 3), (3, 3),
         (4, 3), (5, 3), (6, 3), (1, 4), (2, 4), (10, 4), (9, 5), (10, 5)}


def blank_room():
    return ['M' * W] + ['M' + '.' * (W - 2) + 'M' for _ in range(H - 2)] + ['M' * W]


def read_rooms(path):
    """rooms.txt: 'room X, Y' headers, each followed by 18 map lines; '%' starts a comment line."""
    rooms, rows, key = {}, None, None
    with open(path, encoding='ascii') as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if line.startswith('%') or not line.strip():
                continue
            if line.startswith('room '):
                key = tuple(int(v) for v in line[5:].split(','))
                if key in rooms:
                    sys.exit(f'{path}:{n}: room {key} twice')
                rows = rooms[key] = []
                continue
            if rows is None:
                sys.exit(f'{path}:{n}: a map line before any room header')
            if len(line) != W:
                sys.exit(f'{path}:{n}: room {key}: a map line of {len(line)} characters, not {W}')
            rows.append(line)
    for key, rows in rooms.items():
        if len(rows) != H:
            sys.exit(f'{path}: room {key} has {len(rows)} map lines, not {H}')
    return rooms


def world_text(rooms):
    lines = [', '.join(row) for bitmap in SPRITES for row in bitmap]
    lines.append(f'{GX}, {GY}')
    for y in range(1, GY + 1):
        for x in range(1, GX + 1):
            lines.append(f'{x}, {y}')
            if (x, y) in BLANK:
                if (x, y) in rooms:
                    sys.exit(f'room {(x, y)} is blank and must not be drawn in rooms.txt')
                lines += blank_room()
            elif (x, y) in rooms:
                lines += rooms[(x, y)]
            else:
                sys.exit(f'room {(x, y)} is missing from rooms.txt')
    assert len(lines) == 981
    return ''.join(line + '\r' for line in lines).encode('cp437') + b'\x1a'


def main():
    parser = argparse.ArgumentParser(description='Write the built-in world text from rooms.txt.')
    parser.add_argument('--out', default=WORLD_TXT, help='the world text to write (default: src/world/world.txt)')
    parser.add_argument('--rooms', default=ROOMS_TXT, help='the drawn rooms (default: tools/world/rooms.txt)')
    args = parser.parse_args()
    data = world_text(read_rooms(args.rooms))
    with open(args.out, 'wb') as f:
        f.write(data)
    print('wrote', args.out)


if __name__ == '__main__':
    main()
