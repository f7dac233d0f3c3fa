// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "pc/numeric.h"
#include "pc/surface.h"
#include "test_support.h"

namespace tamrik {
namespace {

// Checks DrawingSurface and the number helpers beside it against small hand-worked cases:
// rounding, number text, boxes, circles, fills, images, colours, pages and text. Nearly every test
// starts from a surface just set to mode 7, draws on it, then reads pixels back one by one or
// counts a colour over the drawing page. No surface is shared between tests, and loops over cases
// make a new one for each drawing, so pixels left by one case cannot satisfy the next.
DrawingSurface freshScreen() {
  DrawingSurface s;
  s.setMode(7);
  return s;
}

// Counts over the whole drawing page, so an exact count also catches stray pixels far from the
// shape, which reading a few chosen points would miss.
int countColour(const DrawingSurface& s, int colour) {
  int n = 0;
  for (auto p : s.page(s.drawingPage())) n += p == colour;
  return n;
}

TEST(Rounding, HalvesGoToTheEvenNumber) {
  struct Case {
    Single in;
    long out;
  };
  // The singles next to 2.5 on either side must round to 2 and 3, so only an exact half may go to
  // the even number. -0.4 must give plain 0.
  for (const Case& c : std::vector<Case>{{2.5f, 2}, {3.5f, 4}, {6.5f, 6}, {5.5f, 6}, {-2.5f, -2},
                                         {-3.5f, -4}, {2.4999998f, 2}, {2.5000002f, 3}, {0.0f, 0},
                                         {-0.4f, 0}, {17.0f, 17}})
    EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
  // The whole expression is rounded once: 45/10 + 1 = 5.5 gives 6, 55/10 + 1 = 6.5 gives 6.
  EXPECT_EQ(roundHalfEven(45.0f / 10.0f + 1.0f), 6);
  // Rounding the quotient first would show here: 5.5 would become 6 and the sum 7, where 6.5
  // rounded once gives 6.
  EXPECT_EQ(roundHalfEven(55.0f / 10.0f + 1.0f), 6);
}

TEST(PrintNumber, ShortestFormWithBlanks) {
  struct Case {
    Single in;
    const char* out;
  };
  // A number that is not negative has a blank where the minus would stand, and a blank follows
  // both kinds. The zero before the point is dropped. Seven significant digits are kept, so
  // 9999999 is still written plainly while 12345678 turns to the exponent form, rounded to
  // 1.234568.
  for (const Case& c : std::vector<Case>{{0.0f, " 0 "},
                                         {150.0f, " 150 "},
                                         {-2.0f, "-2 "},
                                         {23000.0f, " 23000 "},
                                         {0.5f, " .5 "},
                                         {-0.25f, "-.25 "},
                                         {1.0f / 3.0f, " .3333333 "},
                                         {1234567.0f, " 1234567 "},
                                         {9999999.0f, " 9999999 "},
                                         {12345678.0f, " 1.234568E+07 "},
                                         {0.1f, " .1 "}})
    EXPECT_EQ(printNumberText(c.in), c.out) << c.in;
}

TEST(Boxes, CornersInEitherOrder) {
  struct Case {
    Single x1, y1, x2, y2;
  };
  for (const Case& c : std::vector<Case>{{4, 4, 5, 5}, {5, 5, 4, 4}, {5, 4, 4, 5}, {4, 5, 5, 4}}) {
    auto s = freshScreen();
    s.fillBox(c.x1, c.y1, c.x2, c.y2, 3);
    // Both corners belong to the box, so 4 to 5 each way is 2 by 2, or 4 pixels.
    EXPECT_EQ(countColour(s, 3), 4);
    for (auto [x, y] : {std::pair{4, 4}, {5, 4}, {4, 5}, {5, 5}}) EXPECT_EQ(s.readPixel(x, y), 3);
    auto t = freshScreen();
    t.drawBox(c.x1, c.y1, c.x2, c.y2, 3);
    // A 2 by 2 outline has no inside, so it covers the same 4 pixels as the filled box.
    EXPECT_EQ(countColour(t, 3), 4);
  }
  // An outline leaves its inside alone.
  auto s = freshScreen();
  s.drawBox(10, 10, 14, 13, 9);
  // The box is 5 wide and 4 high: 2 * 5 + 2 * 4 less the 4 corners counted twice gives 14.
  EXPECT_EQ(countColour(s, 9), 14);
  EXPECT_EQ(s.readPixel(12, 11), 0);
}

TEST(Circles, RadiiFollowTheAspect) {
  struct Case {
    Single r, aspect;
    int rx, ry;
  };
  // Up to aspect 1 the radius given is the horizontal one and the vertical one shrinks: 3 * 5/18 =
  // 0.83 gives 1. Above 1 it is the other way round: 6 with aspect 2 gives 3 across and 6 down.
  // Halves go to even here too, so 1.5 gives 2.
  for (const Case& c : std::vector<Case>{{3, DrawingSurface::kDefaultAspect, 3, 2},
                                         {1.5f, DrawingSurface::kDefaultAspect, 2, 1},
                                         {3, 5.0f / 18.0f, 3, 1},
                                         {4, DrawingSurface::kDefaultAspect, 4, 3},
                                         {6, 1.0f, 6, 6},
                                         {6, 2.0f, 3, 6}}) {
    auto [rx, ry] = DrawingSurface::circleRadii(c.r, c.aspect);
    EXPECT_EQ(rx, c.rx) << c.r << " " << c.aspect;
    EXPECT_EQ(ry, c.ry) << c.r << " " << c.aspect;
  }
  // The drawn outline reaches exactly those radii.
  auto s = freshScreen();
  s.drawCircle(50, 50, 3, 7);
  EXPECT_EQ(s.readPixel(53, 50), 7);
  EXPECT_EQ(s.readPixel(47, 50), 7);
  EXPECT_EQ(s.readPixel(50, 52), 7);
  EXPECT_EQ(s.readPixel(50, 48), 7);
  EXPECT_EQ(s.readPixel(50, 53), 0);
  EXPECT_EQ(s.readPixel(54, 50), 0);
}

// A flood fill started at the centre of an ellipse never leaves its outline:
// the tiles fill their coins, gems and energy balls this way.
TEST(Circles, FloodFillStaysInside) {
  struct Case {
    Single r, aspect;
  };
  std::vector<Case> cases = {{4, DrawingSurface::kDefaultAspect},
                             {3, DrawingSurface::kDefaultAspect},
                             {1.5f, DrawingSurface::kDefaultAspect},
                             {3, 5.0f / 18.0f}};
  for (int r = 1; r <= 40; ++r)
    for (Single a : {0.2f, 0.5f, DrawingSurface::kDefaultAspect, 1.0f, 1.5f})
      cases.push_back({static_cast<Single>(r), a});
  for (const Case& c : cases) {
    // With the fill in the rim's own colour, pixels just filled look like border to the fill, so
    // both pairings are tried.
    for (int sameColour = 0; sameColour < 2; ++sameColour) {
      auto s = freshScreen();
      const int rim = 10, fill = sameColour ? 10 : 2;
      s.drawCircle(160, 100, c.r, rim, c.aspect);
      s.floodFill(160, 100, fill, rim);
      auto [rx, ry] = DrawingSurface::circleRadii(c.r, c.aspect);
      for (int y = 0; y < DrawingSurface::kHeight; ++y)
        for (int x = 0; x < DrawingSurface::kWidth; ++x)
          if (s.readPixel(x, y) != 0) {
            // Tests the rectangle around the ellipse, not its curve. That is enough to show a
            // leak, since a fill that got through the rim would spread over the black screen
            // beyond it. The largest radius, 40, leaves room on every side of (160, 100).
            ASSERT_TRUE(std::abs(x - 160) <= rx && std::abs(y - 100) <= ry)
                << "r " << c.r << " aspect " << c.aspect << " leaked at " << x << "," << y;
          }
    }
  }
}

TEST(FloodFill, StopsAtTheBorderColourOnly) {
  auto s = freshScreen();
  s.drawBox(10, 10, 20, 20, 12);
  s.setPixel(15, 15, 3);  // other colours inside are filled over
  s.floodFill(15, 12, 4, 12);
  EXPECT_EQ(s.readPixel(15, 15), 4);
  EXPECT_EQ(s.readPixel(11, 11), 4);
  EXPECT_EQ(s.readPixel(10, 10), 12);
  EXPECT_EQ(s.readPixel(21, 21), 0);
  // Starting on the border colour fills nothing.
  s.floodFill(10, 10, 5, 12);
  EXPECT_EQ(countColour(s, 5), 0);
}

TEST(Images, XorTwiceRestoresAndReplaceCopies) {
  auto s = freshScreen();
  // The 300 steps hit 300 different pixels, because 37 and 23 share no factor and the pattern
  // repeats only after 851. They lie in columns 20 to 56 and rows 30 to 52.
  for (int i = 0; i < 300; ++i) s.setPixel(i % 37 + 20, i % 23 + 30, i % 16);
  auto before = s.page(0);
  auto img = s.capture(25, 35, 34, 44);
  ASSERT_EQ(img.width, 10);
  ASSERT_EQ(img.height, 10);
  s.place(40, 41, img, PlaceAction::Xor);
  // Without this check, a place that did nothing would pass the restore test below.
  EXPECT_NE(s.page(0), before);
  s.place(40, 41, img, PlaceAction::Xor);
  EXPECT_EQ(s.page(0), before);
  // Placing over the source area shifts the picture by the offset.
  auto strip = s.capture(0, 0, 304, 199);
  s.place(5, 0, strip, PlaceAction::Replace);
  // Pages are stored row by row, 320 pixels to a row. Step 10 of the pattern put colour 10 at (30,
  // 40), so a coloured pixel, not black, must turn up at column 35. Columns 0 to 4 lie left of the
  // placed strip and keep their pixels.
  EXPECT_EQ(s.readPixel(30 + 5, 40), before[40 * 320 + 30]);
  EXPECT_EQ(s.readPixel(2, 40), before[40 * 320 + 2]);
}

// An image placed partly off the screen changes exactly its pixels on the
// screen, pixel for pixel, and nothing wraps round to another row.
TEST(Images, PlacingPartlyOffTheScreenClipsAtEveryEdge) {
  SpriteImage img;
  img.width = 7;
  img.height = 5;
  // Colours run from 1 to 15 and never 0, so under Xor every image pixel that lands on the screen
  // changes the background.
  for (int i = 0; i < 35; ++i) img.pixels.push_back(static_cast<std::uint8_t>(1 + i % 15));
  struct Case {
    Single x, y;
  };
  // At -3 and at 316 four of the seven columns remain, and (-6, -4) leaves a single pixel. At -7,
  // 320 and row 200 the image is wholly outside and nothing may change. -2.5 rounds to -2, which
  // leaves five columns.
  for (const Case& c : std::vector<Case>{{-3, 10}, {316, 10}, {100, -2}, {100, 197}, {-6, -4}, {317, 198},
                                         {-7, 10}, {320, 10}, {100, 200}, {-2.5f, 10}}) {
    for (PlaceAction action : {PlaceAction::Replace, PlaceAction::Xor}) {
      auto s = freshScreen();
      s.fillBox(0, 0, 319, 199, 6);
      s.place(c.x, c.y, img, action);
      const long x0 = roundHalfEven(c.x), y0 = roundHalfEven(c.y);
      for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
          const long ix = x - x0, iy = y - y0;
          int want = 6;
          if (ix >= 0 && ix < img.width && iy >= 0 && iy < img.height) {
            const int v = img.at(static_cast<int>(ix), static_cast<int>(iy));
            // Over background 6, an image pixel of 1 gives 7 under Xor, and one of 6 gives 0.
            want = action == PlaceAction::Xor ? (6 ^ v) & 15 : v;
          }
          ASSERT_EQ(s.readPixel(static_cast<Single>(x), static_cast<Single>(y)), want)
              << "image at " << c.x << "," << c.y << ", pixel " << x << "," << y;
        }
    }
  }
}

TEST(Pixels, ReadOutsideTheScreenGivesMinusOne) {
  auto s = freshScreen();
  // Coordinates are rounded before the range is tested: -0.6 becomes -1 and is outside.
  for (auto [x, y] : {std::pair<Single, Single>{-1, 0}, {0, -1}, {320, 0}, {0, 200}, {1e9f, 5}, {-0.6f, 3}})
    EXPECT_EQ(s.readPixel(x, y), -1) << x << "," << y;
  EXPECT_EQ(s.readPixel(319, 199), 0);
  EXPECT_EQ(s.readPixel(-0.5f, 0), 0);  // rounds to 0
  s.setPixel(400, 10, 5);                // clipped, no harm
  s.drawLine(-50, -50, 400, 400, 9);     // clipped
  // The line's ends are both off the screen, yet its diagonal passes through (0, 0), so the part
  // on the screen must still be drawn.
  EXPECT_EQ(s.readPixel(0, 0), 9);
}

TEST(Colours, LowFourBitsAndPaletteValues) {
  auto s = freshScreen();
  s.setPixel(1, 1, -8);
  // The low four bits of -8 are 1000, which is 8; 18 is 16 + 2 and keeps 2.
  EXPECT_EQ(s.readPixel(1, 1), 8);
  s.setPixel(2, 1, 18);
  EXPECT_EQ(s.readPixel(2, 1), 2);
  struct Case {
    int value, shows;
  };
  // The low three bits of the value carry over, 16 becomes 8, and the bit worth 8 is dropped: 20 =
  // 16 + 4 shows 12, while 12 = 8 + 4 shows 4.
  for (const Case& c : std::vector<Case>{{12, 4}, {20, 12}, {6, 6}, {63, 15}, {8, 0}, {16, 8}, {23, 15}})
    EXPECT_EQ(DrawingSurface::colourOfValue(c.value), c.shows) << c.value;
  for (int k = 0; k < 16; ++k) EXPECT_EQ(s.shownColour(k), k);
  s.setPaletteEntry(3, 12);
  EXPECT_EQ(s.shownColour(3), 4);
  s.resetPalette();
  EXPECT_EQ(s.shownColour(3), 3);
}

TEST(Pages, DrawingPageAndDisplayPageAreSeparate) {
  DrawingSurface s;
  s.setMode(7);
  s.fillBox(0, 0, 9, 9, 5);
  // From here drawing goes to page 1 while page 0 stays on display, so the fill with 6 must not
  // show.
  s.setMode(7, 1, 0);  // the same mode again keeps both pictures
  EXPECT_EQ(s.displayed()[0], 5);
  s.fillBox(0, 0, 9, 9, 6);
  EXPECT_EQ(s.displayed()[0], 5);
  EXPECT_EQ(s.page(1)[0], 6);
  s.setMode(7, 0, 0);
  EXPECT_EQ(s.readPixel(0, 0), 5);
}

TEST(Text, CellsArePaintedWholeAndTheCursorMoves) {
  auto s = freshScreen();
  s.fillBox(0, 0, 319, 199, 10);
  s.locate(5, 10);
  s.textColour(15);
  s.printText("Ab", true);
  // The cells must be black behind the letters although the screen was filled with 10, so printing
  // has to paint background pixels as well.
  EXPECT_TRUE(test::textShows(s, 5, 10, "Ab", 15));
  EXPECT_EQ(s.cursorRow(), 6);
  EXPECT_EQ(s.cursorColumn(), 1);
  s.locate(1, 22);
  s.textColour(14);
  s.printNumber(0, false);
  EXPECT_TRUE(test::textShows(s, 1, 22, " 0 ", 14));
  // " 0 " takes three cells, so the cursor goes from column 22 to 25 and stays on the row; the
  // true passed with "Ab" moved it to the next row instead.
  EXPECT_EQ(s.cursorColumn(), 25);
  s.clearScreen();
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(countColour(s, 0), 320 * 200);
}

}  // namespace
}  // namespace tamrik
