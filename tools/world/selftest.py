"""Mutation test of check.py: the built-in world passes, and each small fault is caught.

Each mutation changes a copy of world.txt in one way and expects check.py to
report a fault line containing the given words.
"""
import os
import subprocess
import sys
import tempfile
from worldlib import WORLD_TXT, all_rooms

HERE = os.path.dirname(os.path.abspath(__file__))


def line_of(room, row):
    """Index (0-based) of a room's map row in the list of text lines."""
    n = all_rooms().index(room)
    return 31 + n * 19 + row


def setcell(lines, room, row, col, ch):
    i = line_of(room, row)
    lines[i] = lines[i][:col - 1] + ch + lines[i][col:]


def swap(lines, room, a, b):
    ia, ib = line_of(room, a[0]), line_of(room, b[0])
    ca, cb = lines[ia][a[1] - 1], lines[ib][b[1] - 1]
    setcell(lines, room, a[0], a[1], cb)
    setcell(lines, room, b[0], b[1], ca)


def mutations():
    yield 'opened border cell', lambda L: setcell(L, (4, 1), 10, 30, '.'), 'opening not in the room table'
    yield 'outer border opened', lambda L: setcell(L, (1, 5), 18, 5, '.'), 'outer border'
    yield 'moved special tile', lambda L: swap(L, (5, 1), (9, 18), (9, 16)), "expected '4'"
    yield 'extra special tile', lambda L: setcell(L, (6, 1), 17, 2, 'D'), 'not in the room table'
    yield 'count off by one', lambda L: setcell(L, (6, 1), 5, 9, '.'), "count of 'O'"
    yield 'broken blank room', lambda L: setcell(L, (2, 2), 9, 9, 'M'), 'blank room broken'
    yield 'changed start room', lambda L: setcell(L, (1, 1), 12, 5, '.'), 'differs from the start room'
    yield 'mismatched opening', lambda L: setcell(L, (5, 2), 1, 5, '.'), 'rule 2'
    yield 'unfaced side opening', lambda L: setcell(L, (6, 2), 16, 1, '.'), 'rule 3'
    yield 'cut-off room', lambda L: (setcell(L, (8, 5), 1, 18, 'M'), setcell(L, (8, 4), 18, 18, 'M'),
                                     setcell(L, (8, 5), 1, 19, 'M'), setcell(L, (8, 4), 18, 19, 'M')), 'rule 5'
    yield 'bypass of the barrier', lambda L: (setcell(L, (2, 5), 10, 30, '.'), setcell(L, (3, 5), 10, 1, '.')), 'without passing the barrier'
    yield 'title letter missing', lambda L: setcell(L, (10, 1), 3, 3, '.'), 'Tamrik letter'
    yield 'SUPER in one tile only', lambda L: [setcell(L, (9, 1), r, c, 'O') for r in range(3, 8) for c in range(1, 31)
                                               if L[line_of((9, 1), r)][c - 1] == '3'], 'mix'
    yield 'short map line', lambda L: L.__setitem__(line_of((3, 3), 4), L[line_of((3, 3), 4)][:29]), '29 characters'
    yield 'foreign character', lambda L: setcell(L, (3, 4), 5, 5, 'Q'), 'not a map character'
    yield 'wrong header', lambda L: L.__setitem__(line_of((7, 2), 0), '7, 3'), 'header'
    yield 'wrong size line', lambda L: L.__setitem__(30, '10,5'), 'size line'
    yield 'sprite changed', lambda L: L.__setitem__(0, L[0].replace('6', '7', 1)), 'sprite 1 row 1'


def run_check(path):
    p = subprocess.run([sys.executable, os.path.join(HERE, 'check.py'), path], capture_output=True, text=True)
    return p.returncode, p.stdout


def main():
    data = open(WORLD_TXT, 'rb').read()
    rc, out = run_check(WORLD_TXT)
    failures = 0
    if rc != 0:
        print('built-in world fails the check:\n' + out)
        failures += 1
    lines = data[:-1].decode('cp437').split('\r')[:-1]
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, 'world.txt')
        for name, mutate, expect in mutations():
            L = list(lines)
            mutate(L)
            open(path, 'wb').write(''.join(l + '\r' for l in L).encode('cp437') + b'\x1a')
            rc, out = run_check(path)
            caught = rc == 1 and expect in out
            failures += not caught
            print(f'{"caught" if caught else "MISSED"}: {name}')
        for name, raw in [('line feed added', data.replace(b'\r', b'\r\n', 1)),
                          ('end marker missing', data[:-1]),
                          ('one line missing', data[:data.index(b'\r') + 1][0:0] + data[data.index(b'\r') + 1:])]:
            open(path, 'wb').write(raw)
            rc, out = run_check(path)
            caught = rc == 1
            failures += not caught
            print(f'{"caught" if caught else "MISSED"}: {name}')
    print('all faults caught' if not failures else f'{failures} problem(s)')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
