// SPDX-License-Identifier: GPL-2.0-or-later
// The letters are those of the PC's video BIOS: a few glyphs written out here
// by hand, row by row, and found on the game's own screens.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "pc/font.h"
#include "screens/screens.h"
#include "play/program.h"
#include "test_support.h"

namespace tamrik {
namespace {

using test::HeadlessGame;

struct Glyph {
  const char* name;
  unsigned char code;  // code page 437
  std::array<std::uint8_t, 8> rows;
};

// The BIOS's designs: square shoulders on "A", a flat-topped "T" with its
// stem set off-centre, the slashed zero of the 8 x 8 ROM font.
constexpr Glyph kA{"A", 'A', {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00}};
constexpr Glyph kSmallA{"a", 'a', {0x00, 0x00, 0x78, 0x0C, 0x7C, 0xCC, 0x76, 0x00}};
constexpr Glyph kUUmlaut{"ü", 0x81, {0x00, 0xCC, 0x00, 0xCC, 0xCC, 0xCC, 0x7E, 0x00}};
constexpr Glyph kSharpS{"ß", 0xE1, {0x00, 0x78, 0xCC, 0xF8, 0xCC, 0xF8, 0xC0, 0xC0}};
constexpr Glyph kHeart{"heart", 0x03, {0x6C, 0xFE, 0xFE, 0xFE, 0x7C, 0x38, 0x10, 0x00}};
constexpr Glyph kT{"T", 'T', {0xFC, 0xB4, 0x30, 0x30, 0x30, 0x30, 0x78, 0x00}};
constexpr Glyph kSmallE{"e", 'e', {0x00, 0x00, 0x78, 0xCC, 0xFC, 0xC0, 0x78, 0x00}};
constexpr Glyph kZero{"0", '0', {0x7C, 0xC6, 0xCE, 0xDE, 0xF6, 0xE6, 0x7C, 0x00}};

TEST(Font, GlyphsAreThoseOfTheVideoBios) {
  for (const Glyph& g : {kA, kSmallA, kUUmlaut, kSharpS, kHeart, kT, kSmallE, kZero})
    for (std::size_t r = 0; r < 8; ++r)
      EXPECT_EQ(kFont8x8[g.code * 8u + r], g.rows[r]) << g.name << " row " << r;
}

// True when text cell (row, column) of the displayed picture shows `g` in
// `colour` on black.
::testing::AssertionResult cellIs(const DrawingSurface& s, int row, int column, const Glyph& g, int colour) {
  const auto& page = s.displayed();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const int want = (g.rows[static_cast<std::size_t>(y)] & (0x80 >> x)) ? colour : 0;
      const int px = 8 * (column - 1) + x, py = 8 * (row - 1) + y;
      const int got = page[static_cast<std::size_t>(py * DrawingSurface::kWidth + px)];
      if (got != want)
        return ::testing::AssertionFailure() << g.name << " at row " << row << " column " << column
                                             << ": pixel (" << x << ", " << y << ") is " << got;
    }
  return ::testing::AssertionSuccess();
}

TEST(Font, TheScreensPrintWithIt) {
  // The main menu's heading "Tamrik - Menü" in white from row 5, column 10.
  HeadlessGame menu("100 tap 0\n");
  menu.run([&] { runProgram(menu.game); });
  ASSERT_EQ(menu.events().back(), "menu");
  const DrawingSurface& m = menu.pc.screen;
  EXPECT_TRUE(cellIs(m, 5, 10, kT, 15));
  EXPECT_TRUE(cellIs(m, 5, 11, kSmallA, 15));
  EXPECT_TRUE(cellIs(m, 5, 20, kSmallE, 15));
  EXPECT_TRUE(cellIs(m, 5, 22, kUUmlaut, 15));

  // In play: four red hearts from column 33 of the top row, the score "50" (a coin at the start) in yellow from column 23.
  HeadlessGame play("100 tap 1\n", 200);
  play.run([&] { runProgram(play.game); });
  const DrawingSurface& p = play.pc.screen;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(cellIs(p, 1, 33 + 2 * i, kHeart, 12)) << "heart " << i + 1;
  EXPECT_TRUE(cellIs(p, 1, 24, kZero, 14));
}

}  // namespace
}  // namespace tamrik
