// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/atlas.h"

#include <functional>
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
  // Returns at once without moving the clock, so code run on this host must not loop until a later
  // tick comes.
  void waitTicks(Pc&, std::uint64_t) override {}
  void emptyPoll(Pc&, std::uint64_t) override {}
  void reached(Pc&, const GameEvent&) override {}
};

}  // namespace

void drawRoomAreas(const WorldData& world, std::uint32_t seed, const std::vector<int>& rooms,
                   const std::function<void(int room, const std::vector<std::uint32_t>& area)>& put) {
  StillHost host;
  // The machine and the game are large: on the heap.
  auto machine = std::make_unique<Pc>(host);
  Pc& pc = *machine;
  // Built on the machine and declared after it, so it is destroyed first.
  auto drawn = std::make_unique<Game>(pc, seed, world);
  Game& game = *drawn;
  game.state.screenMode = 7;
  pc.screen.setMode(7);
  initWorld(game, buildSprites);
  // One buffer serves every room and is overwritten by the next, so `put` must copy what it wants
  // to keep.
  std::vector<std::uint32_t> area(static_cast<std::size_t>(kRoomAreaWidth) * kRoomAreaHeight);
  for (const int room : rooms) {
    pc.screen.clearScreen();
    // Numbers count from 0 along each row, while rooms count from 1: with rows of 10, room 23 is
    // column 4, row 3.
    loadRoom(game, static_cast<Single>(room % kWorldWidth + 1), static_cast<Single>(room / kWorldWidth + 1));
    drawRoom(game);
    auto picture = shownPicture(pc.screen);
    // The map area begins 10 pixels in from the left and top of the shown picture, hence the two
    // offsets of 10.
    for (int py = 0; py < kRoomAreaHeight; ++py)
      for (int px = 0; px < kRoomAreaWidth; ++px)
        area[static_cast<std::size_t>(py * kRoomAreaWidth + px)] =
            picture[static_cast<std::size_t>((py + 10) * DrawingSurface::kWidth + px + 10)];
    put(room, area);
  }
}

RgbPicture drawAtlas(const WorldData& world, std::uint32_t seed) {
  // Filled with the gap colour first; the rooms then cover everything but the gaps.
  RgbPicture atlas{kAtlasWidth, kAtlasHeight,
                   std::vector<std::uint32_t>(static_cast<std::size_t>(kAtlasWidth) * kAtlasHeight, kStandardRgb[8])};
  std::vector<int> rooms;
  for (int room = 0; room < kRoomCount; ++room) rooms.push_back(room);
  drawRoomAreas(world, seed, rooms, [&](int room, const std::vector<std::uint32_t>& area) {
    // Each step is a room plus one gap: room 23 goes to x = 3 * 302 = 906, y = 2 * 182 = 364.
    const int ox = (room % kWorldWidth) * (kRoomAreaWidth + kAtlasGap);
    const int oy = (room / kWorldWidth) * (kRoomAreaHeight + kAtlasGap);
    for (int py = 0; py < kRoomAreaHeight; ++py)
      for (int px = 0; px < kRoomAreaWidth; ++px)
        atlas.pixels[static_cast<std::size_t>((oy + py) * kAtlasWidth + ox + px)] =
            area[static_cast<std::size_t>(py * kRoomAreaWidth + px)];
  });
  return atlas;
}

}  // namespace tamrik
