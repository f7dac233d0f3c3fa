"""Write src/world/world.txt from tools/world/rooms.txt.

rooms.txt holds the 34 drawn rooms (rooms of play, title, closing); the 16
blank rooms are generated. Output: 981 CR-terminated lines and 0x1A.
"""
import os
import sys
from worldlib import (SPRITES, WORLD_TXT, all_rooms, blank_room, read_source, room_kind)


def build(src=None, out=WORLD_TXT):
    rooms = read_source(src) if src else read_source()
    lines = [', '.join(row) for bitmap in SPRITES for row in bitmap]
    lines.append('10, 5')
    for (x, y) in all_rooms():
        lines.append(f'{x}, {y}')
        if room_kind(x, y) == 'blank':
            if (x, y) in rooms:
                sys.exit(f'room {(x, y)} is blank and must not be drawn in rooms.txt')
            lines += blank_room()
        else:
            if (x, y) not in rooms:
                sys.exit(f'room {(x, y)} missing from rooms.txt')
            lines += rooms[(x, y)]
    assert len(lines) == 981
    data = ''.join(l + '\r' for l in lines).encode('cp437') + b'\x1a'
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, 'wb') as f:
        f.write(data)
    return out


if __name__ == '__main__':
    print('wrote', build(*sys.argv[1:2]))
