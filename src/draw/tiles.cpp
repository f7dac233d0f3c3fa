// SPDX-License-Identifier: GPL-2.0-or-later
#include "draw/tiles.h"

#include "game/game.h"

namespace tamrik {

namespace {

// Drawing operations in cell offsets (dx, dy from the cell's top-left corner).
class Cell {
 public:
  // Holds the surface by reference, so a Cell must not outlive it. Offsets 0 to 9 stay inside the
  // cell; nothing here clips larger ones.
  Cell(DrawingSurface& s, int x0, int y0) : s_(s), x0_(x0), y0_(y0) {}
  void line(int ax, int ay, int bx, int by, int c) {
    s_.drawLine(screenX(ax), screenY(ay), screenX(bx), screenY(by), colour(c));
  }
  void box(int ax, int ay, int bx, int by, int c) {
    s_.drawBox(screenX(ax), screenY(ay), screenX(bx), screenY(by), colour(c));
  }
  void fill(int ax, int ay, int bx, int by, int c) {
    s_.fillBox(screenX(ax), screenY(ay), screenX(bx), screenY(by), colour(c));
  }
  void ellipse(int cx, int cy, Single r, int c, Single aspect = DrawingSurface::kDefaultAspect) {
    s_.drawCircle(screenX(cx), screenY(cy), r, colour(c), aspect);
  }
  // The flood ends only at pixels of the border colour. The outline around (px, py) therefore has
  // to be drawn first and be closed, and details inside it have to come afterwards.
  void paint(int px, int py, int fillColour, int border) {
    s_.floodFill(screenX(px), screenY(py), colour(fillColour), colour(border));
  }
  void pixel(int px, int py, int c) { s_.setPixel(screenX(px), screenY(py), colour(c)); }

 private:
  Single screenX(int dx) const { return static_cast<Single>(x0_ + dx); }
  Single screenY(int dy) const { return static_cast<Single>(y0_ + dy); }
  static Single colour(int c) { return static_cast<Single>(c); }
  DrawingSurface& s_;
  int x0_, y0_;
};

// Mortar lines on the even rows leave yellow courses on the odd ones, with joints alternating
// between x = 4 and x = 0 from row 3 down.
void brick(Cell& cell, bool ledge) {
  cell.fill(0, 0, 9, 9, 14);
  if (!ledge) {
    cell.line(0, 2, 9, 2, 6);
    cell.line(0, 0, 9, 0, 6);
    cell.pixel(0, 0, 6);
  }
  cell.line(0, 4, 9, 4, 6);
  cell.line(0, 6, 9, 6, 6);
  cell.line(0, 8, 9, 8, 6);
  cell.pixel(4, 3, 6);
  cell.pixel(0, 5, 6);
  cell.pixel(4, 7, 6);
  cell.pixel(0, 9, 6);
  // The box covers rows 0 and 2 like the two lines of the plain brick, so the ledge differs from
  // it only in the end pixels (0, 1) and (9, 1).
  if (ledge) cell.box(0, 0, 9, 2, 6);
}

// The larger disc is filled first and the smaller one laid over it, which leaves a ring of the rim
// colour. In the other order the rim's flood would cover the centre.
void disc(Cell& cell, int rim, int centre) {
  cell.ellipse(4, 5, 4, rim);
  cell.paint(4, 5, rim, rim);
  cell.ellipse(4, 5, 3, centre);
  cell.paint(4, 5, centre, centre);
}

void key(Cell& cell, int c) {
  cell.ellipse(4, 3, 1.5f, c);
  cell.line(4, 5, 4, 9, c);
  cell.line(4, 9, 6, 9, c);
  cell.line(4, 7, 5, 7, c);
}

void door(Cell& cell, int c) {
  cell.box(1, 0, 8, 9, c);
  // The panel takes the colour 8 below the frame, for example 12 gives 4 and 9 gives 1, so c must
  // be at least 8. The window and the handle follow, because this flood would run over the black
  // window.
  cell.paint(2, 1, c - 8, c);
  cell.fill(3, 2, 6, 4, 0);
  cell.line(4, 6, 4, 7, c);
  cell.line(4, 6, 5, 6, c);
}

// Both directions share the belt. The arrow narrows from five pixels to three to one: at x = 3, 4,
// 5 for right and at x = 5, 4, 3 for left. Rows 7 to 9 keep the black of the cleared cell.
void conveyor(Cell& cell, bool right) {
  cell.box(0, 0, 9, 6, 8);
  cell.box(0, 1, 8, 5, 7);
  cell.fill(1, 2, 7, 4, 15);
  if (right) {
    cell.line(3, 1, 3, 5, 9);
    cell.line(4, 2, 4, 4, 9);
    cell.pixel(5, 3, 9);
  } else {
    cell.line(5, 1, 5, 5, 9);
    cell.line(4, 2, 4, 4, 9);
    cell.pixel(3, 3, 9);
  }
}

}  // namespace

void drawTile(DrawingSurface& s, TileChar ch, int x0, int y0, Random& rnd) {
  Cell cell(s, x0, y0);
  // Many tiles, such as keys and spikes, cover only part of the cell, so without this the former
  // tile would show through. It also wipes any part of the figure standing here.
  cell.fill(0, 0, 9, 9, 0);
  switch (ch) {
    case Tile::Stone:
      cell.fill(0, 0, 9, 9, 14);
      cell.box(1, 1, 8, 8, 6);
      cell.box(3, 3, 6, 6, 6);
      cell.box(4, 4, 5, 5, 6);
      break;
    // These four characters share one picture, so the player cannot tell them apart on the screen;
    // a change to brick() changes all of them.
    case Tile::Brick:
    case Tile::BlinkingBlock:
    case Tile::SinkingBlock:
    case Tile::FalseBrick:
      brick(cell, false);
      break;
    case Tile::Ledge:
      brick(cell, true);
      break;
    case Tile::FloorSpike:
      cell.line(0, 9, 4, 0, 8);
      cell.line(9, 9, 4, 0, 8);
      cell.line(1, 9, 4, 1, 7);
      cell.line(8, 9, 4, 1, 7);
      cell.line(2, 9, 4, 2, 15);
      cell.line(7, 9, 4, 2, 15);
      cell.line(3, 9, 4, 3, 14);
      cell.line(6, 9, 4, 3, 14);
      cell.line(4, 9, 4, 6, 14);
      cell.line(5, 9, 5, 6, 14);
      break;
    case Tile::CeilingSpike:
      cell.line(0, 0, 2, 9, 4);
      cell.line(4, 0, 2, 9, 4);
      cell.line(1, 0, 2, 8, 12);
      cell.line(3, 0, 2, 8, 12);
      cell.line(2, 0, 2, 3, 15);
      cell.line(5, 0, 7, 9, 6);
      cell.line(9, 0, 7, 9, 6);
      cell.line(6, 0, 7, 8, 14);
      cell.line(8, 0, 7, 8, 14);
      cell.line(7, 0, 7, 3, 15);
      break;
    case Tile::Energy:
      cell.ellipse(4, 5, 4, 10);
      // The flood stops only at colour 10, so the blue cross has to be drawn after it or it would
      // be painted over.
      cell.paint(4, 5, 2, 10);
      cell.line(2, 3, 6, 7, 9);
      cell.line(6, 3, 2, 7, 9);
      cell.fill(3, 0, 5, 1, 6);
      break;
    case Tile::Bar:
      cell.box(0, 0, 9, 5, 8);
      cell.box(0, 1, 9, 4, 7);
      cell.box(0, 2, 9, 3, 15);
      break;
    case Tile::Pillar:
      cell.box(2, 0, 7, 9, 8);
      cell.box(3, 0, 6, 9, 7);
      cell.box(4, 0, 5, 9, 15);
      break;
    case Tile::ConveyorLeft:
      conveyor(cell, false);
      break;
    case Tile::ConveyorRight:
      conveyor(cell, true);
      break;
    case Tile::Grass:
      cell.fill(0, 0, 9, 9, 2);
      cell.pixel(2, 4, 10);
      cell.pixel(8, 7, 10);
      break;
    case Tile::DeadlyGround:
      cell.fill(0, 0, 9, 9, 2);
      // Each drawing takes 20 values from rnd, so how often and in what order such cells are
      // redrawn shifts all later random numbers. Dots may coincide, so fewer than ten can be
      // visible.
      for (int i = 0; i < 10; ++i) {
        // dx and dy are taken in separate statements, which fixes the order of the two draws; as
        // arguments of one call their order would be left to the compiler.
        int dx = rnd.below(9);
        int dy = rnd.below(9);
        cell.pixel(dx, dy, 10);
      }
      break;
    case Tile::Coin:
      disc(cell, 14, 6);
      break;
    case Tile::CoinSecondPhase:
      disc(cell, 15, 6);
      break;
    case Tile::Gem:
      disc(cell, 12, 4);
      break;
    case Tile::RedKey:
      key(cell, 12);
      break;
    case Tile::BlueKey:
      key(cell, 9);
      break;
    case Tile::GreenKey:
      key(cell, 10);
      break;
    case Tile::WhiteKey:
      key(cell, 15);
      break;
    case Tile::RedDoor:
      door(cell, 12);
      break;
    case Tile::BlueDoor:
      door(cell, 9);
      break;
    case Tile::GreenDoor:
      door(cell, 10);
      break;
    case Tile::WhiteDoor:
      door(cell, 15);
      break;
    case Tile::Disk:
      cell.fill(0, 0, 9, 9, 7);
      cell.fill(1, 0, 8, 3, 8);
      cell.fill(1, 5, 8, 8, 15);
      cell.line(1, 8, 8, 8, 9);
      cell.fill(2, 1, 7, 2, 0);
      break;
    case Tile::Spring:
      // i takes 2, 4, 6 and 8, giving four flat rings two rows apart.
      for (int i = 2; i <= 8; i += 2) cell.ellipse(5, i, 3, 15, 5.0f / 18.0f);
      break;
    case Tile::Barrier:
      cell.box(0, 0, 9, 9, 8);
      cell.box(1, 1, 8, 8, 7);
      cell.box(2, 2, 7, 7, 15);
      cell.box(3, 3, 6, 6, 7);
      cell.box(4, 4, 5, 5, 8);
      break;
    case Tile::Treasure:
      cell.box(0, 5, 7, 9, 6);
      cell.line(7, 5, 9, 3, 6);
      cell.line(0, 5, 2, 3, 6);
      cell.line(7, 9, 9, 7, 6);
      cell.line(2, 3, 9, 3, 6);
      cell.line(9, 7, 9, 3, 6);
      // The outlines above split the chest into front, lid and right side, and each needs its own
      // flood. A gap in one of the lines would let the colour run out.
      cell.paint(3, 6, 14, 6);
      cell.paint(3, 4, 14, 6);
      cell.paint(8, 5, 14, 6);
      break;
    default:
      // Empty, the hidden wall, the hidden blinking block and every
      // character that is no tile stay black.
      break;
  }
}

// Column and row are rounded before the bounds test, and a cell outside the map is skipped without
// drawing. Column 3, row 2 goes to pixel (30, 20); row 1 starts at y = 10, which leaves the top
// ten pixel rows to the status line.
void drawCell(Game& game, Single column, Single row) {
  const long c = roundHalfEven(column), r = roundHalfEven(row);
  if (!RoomMap::inside(r, c)) return;
  drawTile(game.pc.screen, game.world.map.at(r, c), static_cast<int>(10 * c), static_cast<int>(10 * r), game.rnd);
}

// Overwrites the figure but leaves figureShown alone, so a caller that wants it kept follows with
// redrawShownFigure.
void drawRoom(Game& game) {
  for (int r = 1; r <= kRoomRows; ++r)
    for (int c = 1; c <= kRoomColumns; ++c) drawCell(game, static_cast<Single>(c), static_cast<Single>(r));
}

}  // namespace tamrik
