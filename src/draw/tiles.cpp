// SPDX-License-Identifier: GPL-2.0-or-later
#include "draw/tiles.h"

#include "game/game.h"

namespace tamrik {

namespace {

// Drawing operations in cell offsets (dx, dy from the cell's top-left corner).
class Cell {
 public:
  Cell(DrawingSurface& s, int x0, int y0) : s_(s), x0_(x0), y0_(y0) {}
  void line(int ax, int ay, int bx, int by, int c) { s_.drawLine(X(ax), Y(ay), X(bx), Y(by), F(c)); }
  void box(int ax, int ay, int bx, int by, int c) { s_.drawBox(X(ax), Y(ay), X(bx), Y(by), F(c)); }
  void fill(int ax, int ay, int bx, int by, int c) { s_.fillBox(X(ax), Y(ay), X(bx), Y(by), F(c)); }
  void ellipse(int cx, int cy, Single r, int c, Single aspect = DrawingSurface::kDefaultAspect) {
    s_.drawCircle(X(cx), Y(cy), r, F(c), aspect);
  }
  void paint(int px, int py, int fillColour, int border) { s_.floodFill(X(px), Y(py), F(fillColour), F(border)); }
  void pixel(int px, int py, int c) { s_.setPixel(X(px), Y(py), F(c)); }

 private:
  Single X(int dx) const { return static_cast<Single>(x0_ + dx); }
  Single Y(int dy) const { return static_cast<Single>(y0_ + dy); }
  static Single F(int c) { return static_cast<Single>(c); }
  DrawingSurface& s_;
  int x0_, y0_;
};

void brick(Cell& k, bool ledge) {
  k.fill(0, 0, 9, 9, 14);
  if (!ledge) {
    k.line(0, 2, 9, 2, 6);
    k.line(0, 0, 9, 0, 6);
    k.pixel(0, 0, 6);
  }
  k.line(0, 4, 9, 4, 6);
  k.line(0, 6, 9, 6, 6);
  k.line(0, 8, 9, 8, 6);
  k.pixel(4, 3, 6);
  k.pixel(0, 5, 6);
  k.pixel(4, 7, 6);
  k.pixel(0, 9, 6);
  if (ledge) k.box(0, 0, 9, 2, 6);
}

void disc(Cell& k, int rim, int centre) {
  k.ellipse(4, 5, 4, rim);
  k.paint(4, 5, rim, rim);
  k.ellipse(4, 5, 3, centre);
  k.paint(4, 5, centre, centre);
}

void key(Cell& k, int c) {
  k.ellipse(4, 3, 1.5f, c);
  k.line(4, 5, 4, 9, c);
  k.line(4, 9, 6, 9, c);
  k.line(4, 7, 5, 7, c);
}

void door(Cell& k, int c) {
  k.box(1, 0, 8, 9, c);
  k.paint(2, 1, c - 8, c);
  k.fill(3, 2, 6, 4, 0);
  k.line(4, 6, 4, 7, c);
  k.line(4, 6, 5, 6, c);
}

void conveyor(Cell& k, bool right) {
  k.box(0, 0, 9, 6, 8);
  k.box(0, 1, 8, 5, 7);
  k.fill(1, 2, 7, 4, 15);
  if (right) {
    k.line(3, 1, 3, 5, 9);
    k.line(4, 2, 4, 4, 9);
    k.pixel(5, 3, 9);
  } else {
    k.line(5, 1, 5, 5, 9);
    k.line(4, 2, 4, 4, 9);
    k.pixel(3, 3, 9);
  }
}

}  // namespace

void drawTile(DrawingSurface& s, TileChar ch, int x0, int y0, Random& rnd) {
  Cell k(s, x0, y0);
  k.fill(0, 0, 9, 9, 0);
  switch (ch) {
    case 'M':
      k.fill(0, 0, 9, 9, 14);
      k.box(1, 1, 8, 8, 6);
      k.box(3, 3, 6, 6, 6);
      k.box(4, 4, 5, 5, 6);
      break;
    case '#':
    case '1':
    case 'U':
    case '*':
      brick(k, false);
      break;
    case '-':
      brick(k, true);
      break;
    case 'S':
      k.line(0, 9, 4, 0, 8);
      k.line(9, 9, 4, 0, 8);
      k.line(1, 9, 4, 1, 7);
      k.line(8, 9, 4, 1, 7);
      k.line(2, 9, 4, 2, 15);
      k.line(7, 9, 4, 2, 15);
      k.line(3, 9, 4, 3, 14);
      k.line(6, 9, 4, 3, 14);
      k.line(4, 9, 4, 6, 14);
      k.line(5, 9, 5, 6, 14);
      break;
    case 'V':
      k.line(0, 0, 2, 9, 4);
      k.line(4, 0, 2, 9, 4);
      k.line(1, 0, 2, 8, 12);
      k.line(3, 0, 2, 8, 12);
      k.line(2, 0, 2, 3, 15);
      k.line(5, 0, 7, 9, 6);
      k.line(9, 0, 7, 9, 6);
      k.line(6, 0, 7, 8, 14);
      k.line(8, 0, 7, 8, 14);
      k.line(7, 0, 7, 3, 15);
      break;
    case '+':
      k.ellipse(4, 5, 4, 10);
      k.paint(4, 5, 2, 10);
      k.line(2, 3, 6, 7, 9);
      k.line(6, 3, 2, 7, 9);
      k.fill(3, 0, 5, 1, 6);
      break;
    case '=':
      k.box(0, 0, 9, 5, 8);
      k.box(0, 1, 9, 4, 7);
      k.box(0, 2, 9, 3, 15);
      break;
    case 'I':
      k.box(2, 0, 7, 9, 8);
      k.box(3, 0, 6, 9, 7);
      k.box(4, 0, 5, 9, 15);
      break;
    case '<':
      conveyor(k, false);
      break;
    case '>':
      conveyor(k, true);
      break;
    case 'G':
      k.fill(0, 0, 9, 9, 2);
      k.pixel(2, 4, 10);
      k.pixel(8, 7, 10);
      break;
    case 'X':
      k.fill(0, 0, 9, 9, 2);
      for (int i = 0; i < 10; ++i) {
        int dx = rnd.below(9);
        int dy = rnd.below(9);
        k.pixel(dx, dy, 10);
      }
      break;
    case 'O':
      disc(k, 14, 6);
      break;
    case '3':
      disc(k, 15, 6);
      break;
    case '!':
      disc(k, 12, 4);
      break;
    case '4':
      key(k, 12);
      break;
    case '6':
      key(k, 9);
      break;
    case '8':
      key(k, 10);
      break;
    case 'A':
      key(k, 15);
      break;
    case '5':
      door(k, 12);
      break;
    case '7':
      door(k, 9);
      break;
    case '9':
      door(k, 10);
      break;
    case 'B':
      door(k, 15);
      break;
    case 'D':
      k.fill(0, 0, 9, 9, 7);
      k.fill(1, 0, 8, 3, 8);
      k.fill(1, 5, 8, 8, 15);
      k.line(1, 8, 8, 8, 9);
      k.fill(2, 1, 7, 2, 0);
      break;
    case 'F':
      for (int i = 2; i <= 8; i += 2) k.ellipse(5, i, 3, 15, 5.0f / 18.0f);
      break;
    case 'P':
      k.box(0, 0, 9, 9, 8);
      k.box(1, 1, 8, 8, 7);
      k.box(2, 2, 7, 7, 15);
      k.box(3, 3, 6, 6, 7);
      k.box(4, 4, 5, 5, 8);
      break;
    case 'E':
      k.box(0, 5, 7, 9, 6);
      k.line(7, 5, 9, 3, 6);
      k.line(0, 5, 2, 3, 6);
      k.line(7, 9, 9, 7, 6);
      k.line(2, 3, 9, 3, 6);
      k.line(9, 7, 9, 3, 6);
      k.paint(3, 6, 14, 6);
      k.paint(3, 4, 14, 6);
      k.paint(8, 5, 14, 6);
      break;
    default:
      // ".", ";", "2" and every character without a picture stay black.
      break;
  }
}

void drawCell(Game& game, Single column, Single row) {
  const long c = roundHalfEven(column), r = roundHalfEven(row);
  if (!RoomMap::inside(r, c)) return;
  drawTile(game.pc.screen, game.world.map.at(r, c), static_cast<int>(10 * c), static_cast<int>(10 * r), game.rnd);
}

void drawRoom(Game& game) {
  for (int r = 1; r <= kRoomRows; ++r)
    for (int c = 1; c <= kRoomColumns; ++c) drawCell(game, static_cast<Single>(c), static_cast<Single>(r));
}

}  // namespace tamrik
