// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/atlas.h"

#include <memory>

#include "pc/picture.h"
#include "draw/sprites.h"
#include "draw/tiles.h"
#include "game/game.h"

namespace tamrik {

namespace {

// A machine for tools that draw only: its clock never moves.
class StillHost : public Host {
 public:
  std::uint64_t tick() const override { return 0; }
  void waitTicks(Pc&, std::uint64_t) override {}
  void emptyPoll(Pc&, std::uint64_t) override {}
  void reached(Pc&, const GameEvent&) override {}
};

}  // namespace

RgbPicture drawAtlas(const WorldData& world, std::uint32_t seed) {
  StillHost host;
  // The machine and the game are large: on the heap.
  auto machine = std::make_unique<Pc>(host);
  Pc& pc = *machine;
  auto drawn = std::make_unique<Game>(pc, seed, world);
  Game& game = *drawn;
  game.state.screenMode = 7;
  pc.screen.setMode(7);
  initWorld(game, buildSprites);
  RgbPicture atlas{kAtlasWidth, kAtlasHeight,
                   std::vector<std::uint32_t>(static_cast<std::size_t>(kAtlasWidth) * kAtlasHeight, kStandardRgb[8])};
  for (int y = 1; y <= kWorldHeight; ++y) {
    for (int x = 1; x <= kWorldWidth; ++x) {
      pc.screen.clearScreen();
      loadRoom(game, static_cast<Single>(x), static_cast<Single>(y));
      drawRoom(game);
      auto picture = shownPicture(pc.screen);
      const int ox = (x - 1) * (300 + kAtlasGap), oy = (y - 1) * (180 + kAtlasGap);
      for (int py = 0; py < 180; ++py)
        for (int px = 0; px < 300; ++px)
          atlas.pixels[static_cast<std::size_t>((oy + py) * kAtlasWidth + ox + px)] =
              picture[static_cast<std::size_t>((py + 10) * DrawingSurface::kWidth + px + 10)];
    }
  }
  return atlas;
}

}  // namespace tamrik
