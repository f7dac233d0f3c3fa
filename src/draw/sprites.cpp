// SPDX-License-Identifier: GPL-2.0-or-later
#include "draw/sprites.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "pc/picture.h"

namespace tamrik {

namespace {

// Mirroring swaps columns through 11 - x, so bitmap column 1 lands at x = 10 and column 10 at x =
// 1.
SpriteImage paint(DrawingSurface& screen, const SpritePixels& pixels, int bitmap, bool mirrored) {
  const auto& b = pixels[static_cast<std::size_t>(bitmap)];
  for (int y = 1; y <= 10; ++y)
    for (int x = 1; x <= 10; ++x)
      screen.setPixel(static_cast<Single>(mirrored ? 11 - x : x), static_cast<Single>(y),
                      static_cast<Single>(b[static_cast<std::size_t>(y - 1)][static_cast<std::size_t>(x - 1)]));
  // The captured square is exactly the 100 pixels just set, so nothing of the bitmap painted
  // before it gets into this image.
  return screen.capture(1, 1, 10, 10);
}

}  // namespace

// Three bitmaps give six images: 0 and 1 are the walking phases, 2 is the jump, each once straight
// for right and once mirrored for left.
PlayerSprites buildSprites(DrawingSurface& screen, const SpritePixels& pixels) {
  PlayerSprites s;
  s.spriteRight1 = paint(screen, pixels, 0, false);
  s.spriteRight2 = paint(screen, pixels, 1, false);
  s.spriteLeft1 = paint(screen, pixels, 0, true);
  s.spriteLeft2 = paint(screen, pixels, 1, true);
  s.spriteJumpRight = paint(screen, pixels, 2, false);
  s.spriteJumpLeft = paint(screen, pixels, 2, true);
  return s;
}

std::vector<std::uint32_t> figureIcon(const SpritePixels& pixels, int side) {
  const auto& bitmap = pixels[0];  // [y][x]
  // For side 32 the block is 3 and the margin (32 - 30) / 2 = 1. For side 5 the block is held at 1
  // and the side is raised to 10, with no margin.
  const int block = std::max(1, side / 10);
  side = std::max(side, 10);
  const int margin = (side - 10 * block) / 2;
  std::vector<std::uint32_t> icon(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
  for (int y = 0; y < 10 * block; ++y)
    for (int x = 0; x < 10 * block; ++x) {
      // The mask keeps the index within 0 to 15 whatever the bitmap holds.
      const int c = bitmap[static_cast<std::size_t>(y / block)][static_cast<std::size_t>(x / block)] & 15;
      icon[static_cast<std::size_t>((margin + y) * side + margin + x)] = kStandardRgb[static_cast<std::size_t>(c)];
    }
  return icon;
}

}  // namespace tamrik
