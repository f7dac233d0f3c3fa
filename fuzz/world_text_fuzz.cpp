// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds arbitrary bytes to the world text reader. A text it accepts must write
// back to a text that reads to the same world.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "world/world_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  tamrik::WorldData world;
  if (auto e = tamrik::readWorld(text, world)) {
    if (e->reason.empty()) std::abort();
    return 0;
  }
  tamrik::WorldData again;
  if (tamrik::readWorld(tamrik::writeWorld(world), again)) std::abort();
  if (again.sprites != world.sprites || again.rooms != world.rooms || again.headers != world.headers)
    std::abort();
  return 0;
}
