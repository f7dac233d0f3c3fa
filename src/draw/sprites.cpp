// SPDX-License-Identifier: GPL-2.0-or-later
#include "draw/sprites.h"

namespace tamrik {

namespace {

SpriteImage paint(DrawingSurface& screen, const SpritePixels& pixels, int bitmap, bool mirrored) {
  const auto& b = pixels[static_cast<std::size_t>(bitmap)];
  for (int y = 1; y <= 10; ++y)
    for (int x = 1; x <= 10; ++x)
      screen.setPixel(static_cast<Single>(mirrored ? 11 - x : x), static_cast<Single>(y),
                      static_cast<Single>(b[static_cast<std::size_t>(y - 1)][static_cast<std::size_t>(x - 1)]));
  return screen.capture(1, 1, 10, 10);
}

}  // namespace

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

}  // namespace tamrik
