// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pc/numeric.h"

namespace tamrik {

// A block of screen pixels, captured from the drawing page and put back later.
struct SpriteImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row by row, colour indices 0..15
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

enum class PlaceAction { Xor, Replace };

// The 320 x 200, 16-colour screen with two pages, a palette and 40 x 25 text
// cells. Every coordinate arrives as a single value and is rounded half to even;
// all drawing is clipped to the screen.
class DrawingSurface {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 200;
  static constexpr int kTextColumns = 40;
  static constexpr int kTextRows = 25;
  using Page = std::array<std::uint8_t, kWidth * kHeight>;

  // The circle operation's default aspect, 5/6 in single precision.
  static constexpr Single kDefaultAspect = 5.0f / 6.0f;

  DrawingSurface();

  // Mode 7 is 320 x 200 in 16 colours. Entering the mode clears both pages and
  // resets the palette; asking for it again only selects the pages.
  void setMode(int mode, int drawPage = 0, int displayPage = 0);
  void clearScreen();

  void textColour(Single colour);
  void locate(Single row, Single column);
  void printText(std::string_view cp437, bool lineEnd = true);
  void printNumber(Single value, bool lineEnd = true);

  void drawLine(Single x1, Single y1, Single x2, Single y2, Single colour);
  void drawBox(Single x1, Single y1, Single x2, Single y2, Single colour);
  void fillBox(Single x1, Single y1, Single x2, Single y2, Single colour);
  void drawCircle(Single x, Single y, Single radius, Single colour, Single aspect = kDefaultAspect);
  void floodFill(Single x, Single y, Single fillColour, Single borderColour);
  void setPixel(Single x, Single y, Single colour);
  int readPixel(Single x, Single y) const;

  SpriteImage capture(Single x1, Single y1, Single x2, Single y2) const;
  void place(Single x, Single y, const SpriteImage& image, PlaceAction action);

  void setPaletteEntry(int entry, int value);
  void resetPalette();

  // With drawing off every drawing operation does nothing: for tools that run
  // the game's logic many times over and never look at the picture.
  void setDrawing(bool on) { drawing_ = on; }
  bool drawing() const { return drawing_; }

  // The radii the circle operation draws with for a radius and an aspect.
  static std::pair<int, int> circleRadii(Single radius, Single aspect);

  // For back-ends and tools.
  const Page& page(int n) const { return pages_[static_cast<std::size_t>(n & 1)]; }
  const Page& displayed() const { return page(displayPage_); }
  int drawingPage() const { return drawPage_; }
  int displayPage() const { return displayPage_; }
  int paletteValue(int entry) const { return palette_[static_cast<std::size_t>(entry & 15)]; }
  // The standard colour (0..15) that colour index k shows through the palette.
  int shownColour(int index) const;
  // The standard colour that a palette value shows.
  static int colourOfValue(int value);
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  int currentTextColour() const { return textColour_; }
  // Grows on every change to the displayed picture or the palette.
  std::uint64_t revision() const { return revision_; }

 private:
  Page& target() { return pages_[static_cast<std::size_t>(drawPage_)]; }
  void plot(long x, long y, int colour);
  void drawGlyph(unsigned char c);
  void newLine();
  void changed() { ++revision_; }

  std::array<Page, 2> pages_{};
  std::array<int, 16> palette_{};
  int mode_ = 0;
  int drawPage_ = 0;
  int displayPage_ = 0;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  int textColour_ = 15;
  std::uint64_t revision_ = 0;
  bool drawing_ = true;
};

// The colour index of a single colour argument: its low four bits.
inline int colourIndex(Single c) { return static_cast<int>(roundHalfEven(c) & 15); }

}  // namespace tamrik
