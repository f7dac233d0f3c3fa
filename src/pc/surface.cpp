// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/surface.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "pc/font.h"

namespace tamrik {

namespace {

// Coordinates far off the screen are brought into a range where the line and
// fill loops stay short; nothing outside the screen is drawn anyway.
long coord(Single v) { return std::clamp(roundHalfEven(v), -32768L, 32767L); }

}  // namespace

DrawingSurface::DrawingSurface() { resetPalette(); }

// Asking for the mode already in force only selects the pages: picture, palette and cursor stay. A
// change of mode wipes the pages and puts palette and cursor back to their start. The masks keep
// both page numbers at 0 or 1, whatever is passed.
void DrawingSurface::setMode(int mode, int drawPage, int displayPage) {
  if (mode != mode_) {
    mode_ = mode;
    for (auto& p : pages_) p.fill(0);
    resetPalette();
    cursorRow_ = 1;
    cursorColumn_ = 1;
  }
  drawPage_ = drawPage & 1;
  displayPage_ = displayPage & 1;
  changed();
}

void DrawingSurface::clearScreen() {
  if (!drawing_) return;
  target().fill(0);
  cursorRow_ = 1;
  cursorColumn_ = 1;
  changed();
}

void DrawingSurface::textColour(Single colour) { textColour_ = colourIndex(colour); }

void DrawingSurface::locate(Single row, Single column) {
  // Positions count from 1, and the clamp keeps the cursor on a real cell, as drawGlyph writes to
  // the page without a bounds check.
  cursorRow_ = static_cast<int>(std::clamp(roundHalfEven(row), 1L, static_cast<long>(kTextRows)));
  cursorColumn_ =
      static_cast<int>(std::clamp(roundHalfEven(column), 1L, static_cast<long>(kTextColumns)));
}

void DrawingSurface::newLine() {
  cursorColumn_ = 1;
  if (cursorRow_ < kTextRows) {
    ++cursorRow_;
    return;
  }
  // Past the last text row the page scrolls up by one row of cells.
  Page& p = target();
  // The ranges overlap, which a forward copy allows because the destination starts before the
  // source. The cursor stays on the last row, whose eight pixel lines are then blanked.
  std::copy(p.begin() + 8 * kWidth, p.end(), p.begin());
  std::fill(p.end() - 8 * kWidth, p.end(), 0);
}

// Draws one 8 x 8 cell at the cursor without moving it; row 2, column 3 starts at pixel x 16, y 8.
// The column must be within the row, which printText sees to by wrapping first.
void DrawingSurface::drawGlyph(unsigned char c) {
  Page& p = target();
  int x0 = 8 * (cursorColumn_ - 1);
  int y0 = 8 * (cursorRow_ - 1);
  for (int row = 0; row < 8; ++row) {
    std::uint8_t bits = kFont8x8[static_cast<std::size_t>(c) * 8 + static_cast<std::size_t>(row)];
    for (int col = 0; col < 8; ++col) {
      // The highest bit is the leftmost pixel. Clear bits are written as colour 0, so a character
      // replaces what was under it.
      bool on = (bits & (0x80 >> col)) != 0;
      p[static_cast<std::size_t>((y0 + row) * kWidth + x0 + col)] =
          static_cast<std::uint8_t>(on ? textColour_ : 0);
    }
  }
}

// After the last column the cursor rests one past the row, and the wrap waits for the next
// character. A text that exactly fills a row therefore does not scroll by itself, and with lineEnd
// it moves down one row, not two.
void DrawingSurface::printText(std::string_view cp437, bool lineEnd) {
  if (!drawing_) return;
  for (char ch : cp437) {
    // A character that no longer fits on the row goes to the start of the next.
    if (cursorColumn_ > kTextColumns) newLine();
    drawGlyph(static_cast<unsigned char>(ch));
    ++cursorColumn_;
  }
  if (lineEnd) newLine();
  changed();
}

void DrawingSurface::printNumber(Single value, bool lineEnd) {
  printText(printNumberText(value), lineEnd);
}

void DrawingSurface::plot(long x, long y, int colour) {
  // The line, box outline and circle routines rely on this test and pass points off the screen
  // freely.
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  target()[static_cast<std::size_t>(y * kWidth + x)] = static_cast<std::uint8_t>(colour);
}

void DrawingSurface::drawLine(Single x1, Single y1, Single x2, Single y2, Single colour) {
  if (!drawing_) return;
  long xa = coord(x1), ya = coord(y1), xb = coord(x2), yb = coord(y2);
  int c = colourIndex(colour);
  long dx = std::labs(xb - xa), dy = -std::labs(yb - ya);
  long sx = xa < xb ? 1 : -1, sy = ya < yb ? 1 : -1;
  // Bresenham's error term for all directions, with dy held negative. From (0,0) to (4,2) it
  // starts at 4 - 2 = 2, and the points are (0,0), (1,1), (2,1), (3,2), (4,2).
  long err = dx + dy;
  for (;;) {
    plot(xa, ya, c);
    if (xa == xb && ya == yb) break;
    // Taken once before either step, because both tests must judge the same error; when both pass,
    // the move is diagonal.
    long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      xa += sx;
    }
    if (e2 <= dx) {
      err += dx;
      ya += sy;
    }
  }
  changed();
}

void DrawingSurface::drawBox(Single x1, Single y1, Single x2, Single y2, Single colour) {
  if (!drawing_) return;
  long xa = coord(x1), ya = coord(y1), xb = coord(x2), yb = coord(y2);
  if (xa > xb) std::swap(xa, xb);
  if (ya > yb) std::swap(ya, yb);
  int c = colourIndex(colour);
  // Only the running coordinate is limited to the screen. ya and yb keep their true places, so an
  // edge that lies outside is dropped by plot and not drawn along the screen's border.
  for (long x = std::max(xa, 0L); x <= std::min(xb, static_cast<long>(kWidth - 1)); ++x) {
    plot(x, ya, c);
    plot(x, yb, c);
  }
  for (long y = std::max(ya, 0L); y <= std::min(yb, static_cast<long>(kHeight - 1)); ++y) {
    plot(xa, y, c);
    plot(xb, y, c);
  }
  changed();
}

void DrawingSurface::fillBox(Single x1, Single y1, Single x2, Single y2, Single colour) {
  if (!drawing_) return;
  long xa = coord(x1), ya = coord(y1), xb = coord(x2), yb = coord(y2);
  if (xa > xb) std::swap(xa, xb);
  if (ya > yb) std::swap(ya, yb);
  const auto c = static_cast<std::uint8_t>(colourIndex(colour));
  // The box clipped to the screen, row by row: the game's rooms are mostly
  // boxes, and a pixel at a time is most of the time a room takes to draw.
  const long left = std::max(xa, 0L), right = std::min(xb, static_cast<long>(kWidth - 1));
  Page& p = target();
  // A box wholly to one side of the screen leaves left greater than right, which would hand
  // std::fill a reversed range. One wholly above or below simply gives the row loop nothing to do.
  if (left <= right)
    for (long y = std::max(ya, 0L); y <= std::min(yb, static_cast<long>(kHeight - 1)); ++y) {
      const auto row = p.begin() + y * kWidth;
      std::fill(row + left, row + right + 1, c);
    }
  changed();
}

// The radius is the longer half-axis and the aspect, as height over width, shortens the other:
// radius 10 gives (10, 5) at aspect 0.5 and (5, 10) at aspect 2.
std::pair<int, int> DrawingSurface::circleRadii(Single radius, Single aspect) {
  Single rx, ry;
  if (aspect <= 1.0f) {
    rx = radius;
    ry = radius * aspect;
  } else {
    ry = radius;
    rx = radius / aspect;
  }
  auto clampRadius = [](Single r) {
    return static_cast<int>(std::clamp(roundHalfEven(r), 0L, 32767L));
  };
  return {clampRadius(std::fabs(rx)), clampRadius(std::fabs(ry))};
}

void DrawingSurface::drawCircle(Single x, Single y, Single radius, Single colour, Single aspect) {
  if (!drawing_) return;
  long cx = coord(x), cy = coord(y);
  int c = colourIndex(colour);
  auto [a, b] = circleRadii(radius, aspect);
  auto plot4 = [&](long px, long py) {
    plot(cx + px, cy + py, c);
    plot(cx - px, cy + py, c);
    plot(cx + px, cy - py, c);
    plot(cx - px, cy - py, c);
  };
  if (a == 0 || b == 0) {
    // A flat ellipse is a line through the centre.
    for (long i = -a; i <= a; ++i) plot(cx + i, cy, c);
    for (long i = -b; i <= b; ++i) plot(cx, cy + i, c);
    changed();
    return;
  }
  // Midpoint ellipse: each step moves to an 8-neighbour, so the outline is
  // closed and a 4-neighbour flood fill started inside stays inside.
  const double a2 = static_cast<double>(a) * a, b2 = static_cast<double>(b) * b;
  long px = 0, py = b;
  // Doubles, since a2 * b2 reaches about 1.15e18 at the largest radius, beyond a 32-bit long.
  double d1 = b2 - a2 * b + a2 / 4.0;
  // The flatter part of the arc: x advances each time and y drops only when d1 is not negative,
  // until the slope reaches 45 degrees. With both radii 2 this plots (0,2) and (1,2) and leaves at
  // (2,1).
  while (b2 * px < a2 * py) {
    plot4(px, py);
    if (d1 < 0) {
      d1 += b2 * (2.0 * px + 3.0);
    } else {
      d1 += b2 * (2.0 * px + 3.0) + a2 * (-2.0 * py + 2.0);
      --py;
    }
    ++px;
  }
  // The steeper part: the decision value is worked out afresh for the point half a step right and
  // one down, then y drops each time and x advances only when d2 is not positive. With both radii
  // 2 it plots (2,1) and (2,0).
  double d2 = b2 * (px + 0.5) * (px + 0.5) + a2 * (py - 1.0) * (py - 1.0) - a2 * b2;
  while (py >= 0) {
    plot4(px, py);
    if (d2 > 0) {
      d2 += a2 * (-2.0 * py + 3.0);
    } else {
      d2 += b2 * (2.0 * px + 2.0) + a2 * (-2.0 * py + 3.0);
      ++px;
    }
    --py;
  }
  changed();
}

void DrawingSurface::floodFill(Single x, Single y, Single fillColour, Single borderColour) {
  if (!drawing_) return;
  long sx = coord(x), sy = coord(y);
  if (sx < 0 || sy < 0 || sx >= kWidth || sy >= kHeight) return;
  const auto fill = static_cast<std::uint8_t>(colourIndex(fillColour));
  const auto border = static_cast<std::uint8_t>(colourIndex(borderColour));
  Page& p = target();
  // Only the border colour stops the fill; pixels that already have the fill colour are crossed
  // like the rest. Without this record they would be pushed again and again and the loop would not
  // end.
  std::vector<bool> seen(p.size(), false);
  std::vector<int> stack;
  auto push = [&](int px, int py) {
    if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) return;
    int i = py * kWidth + px;
    if (seen[static_cast<std::size_t>(i)] || p[static_cast<std::size_t>(i)] == border) return;
    // Marked when pushed, not when painted, so a pixel enters the stack at most once. A start on
    // the border colour pushes nothing and leaves the page as it was.
    seen[static_cast<std::size_t>(i)] = true;
    stack.push_back(i);
  };
  push(static_cast<int>(sx), static_cast<int>(sy));
  while (!stack.empty()) {
    int i = stack.back();
    stack.pop_back();
    p[static_cast<std::size_t>(i)] = fill;
    int px = i % kWidth, py = i / kWidth;
    push(px + 1, py);
    push(px - 1, py);
    push(px, py + 1);
    push(px, py - 1);
  }
  changed();
}

void DrawingSurface::setPixel(Single x, Single y, Single colour) {
  if (!drawing_) return;
  plot(coord(x), coord(y), colourIndex(colour));
  changed();
}

// Reads the page being drawn, which need not be the one displayed, and gives the stored colour
// index before the palette; -1 means off the screen.
int DrawingSurface::readPixel(Single x, Single y) const {
  long px = coord(x), py = coord(y);
  if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) return -1;
  return pages_[static_cast<std::size_t>(drawPage_)][static_cast<std::size_t>(py * kWidth + px)];
}

SpriteImage DrawingSurface::capture(Single x1, Single y1, Single x2, Single y2) const {
  if (!drawing_) return {};
  long xa = coord(x1), ya = coord(y1), xb = coord(x2), yb = coord(y2);
  if (xa > xb) std::swap(xa, xb);
  if (ya > yb) std::swap(ya, yb);
  // The corners are already in order, so after this clipping a rectangle wholly off the screen has
  // its start beyond its end and yields an empty image. Both corners belong to the image: columns
  // 10 to 25 make a width of 16.
  xa = std::max(xa, 0L);
  ya = std::max(ya, 0L);
  xb = std::min(xb, static_cast<long>(kWidth - 1));
  yb = std::min(yb, static_cast<long>(kHeight - 1));
  SpriteImage img;
  if (xa > xb || ya > yb) return img;
  img.width = static_cast<int>(xb - xa + 1);
  img.height = static_cast<int>(yb - ya + 1);
  img.pixels.resize(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height));
  const Page& p = pages_[static_cast<std::size_t>(drawPage_)];
  for (int y = 0; y < img.height; ++y) {
    const auto from = p.begin() + static_cast<std::ptrdiff_t>((ya + y) * kWidth + xa);
    std::copy(from, from + img.width, img.pixels.begin() + static_cast<std::ptrdiff_t>(y) * img.width);
  }
  return img;
}

void DrawingSurface::place(Single x, Single y, const SpriteImage& image, PlaceAction action) {
  if (!drawing_) return;
  const long x0 = coord(x), y0 = coord(y);
  Page& p = target();
  // The part of the image on the screen, in image columns and rows.
  const long left = std::max(0L, -x0), right = std::min<long>(image.width, kWidth - x0);
  const long top = std::max(0L, -y0), bottom = std::min<long>(image.height, kHeight - y0);
  // With x0 = -3 and a width of 16, left is 3 and 13 columns remain. An image wholly to one side
  // gives a count of 0 or less, which the loop condition turns away before any pointer is formed.
  const long count = right - left;
  for (long iy = top; iy < bottom && count > 0; ++iy) {
    const std::uint8_t* src = image.pixels.data() + iy * image.width + left;
    std::uint8_t* dst = p.data() + (y0 + iy) * kWidth + (x0 + left);
    // Placing the same image twice at one spot with Xor restores the colours 0..15 that were
    // there; the other action overwrites them, colour 0 included.
    if (action == PlaceAction::Xor) {
      for (long i = 0; i < count; ++i) dst[i] = static_cast<std::uint8_t>((dst[i] ^ src[i]) & 15);
    } else {
      std::copy(src, src + count, dst);
    }
  }
  changed();
}

// The low three bits stay and bit 4 adds 8, so 20 gives 4 + 8 = 12; bits 3 and 5 have no effect.
int DrawingSurface::colourOfValue(int value) { return (value & 7) + 8 * ((value & 16) / 16); }

int DrawingSurface::shownColour(int index) const {
  return colourOfValue(palette_[static_cast<std::size_t>(index & 15)]);
}

void DrawingSurface::setPaletteEntry(int entry, int value) {
  palette_[static_cast<std::size_t>(entry & 15)] = value & 63;
  changed();
}

void DrawingSurface::resetPalette() {
  // Entries from 8 up get values from 16 up, since bit 4 is the one colourOfValue reads as bright:
  // entry 8 holds 16 and shows colour 8, entry 15 holds 23 and shows 15. Each index thus shows the
  // colour of its own number.
  for (int k = 0; k < 16; ++k) palette_[static_cast<std::size_t>(k)] = k < 8 ? k : k + 8;
  changed();
}

}  // namespace tamrik
