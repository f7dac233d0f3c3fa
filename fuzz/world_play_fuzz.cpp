// SPDX-License-Identifier: GPL-2.0-or-later
// Plays arbitrary bytes as a world text: a text the reader accepts may hold
// any character in its maps, and a new game in it, walked and jumped through
// for a few hundred ticks headless, must stay inside every table.
#include <cstdint>
#include <string_view>
#include <variant>

#include "frontends/headless/headless_host.h"
#include "frontends/headless/script.h"
#include "pc/pc.h"
#include "game/game.h"
#include "screens/screens.h"
#include "play/program.h"
#include "world/world_text.h"

namespace {

// Menu "1", then walking both ways, jumps and safe jumps, a pause and the question.
constexpr std::string_view kKeys =
    "100 tap 1\n120 down right\n150 tap space\n180 up right\n180 down left\n200 tap kp7\n"
    "230 up left\n235 tap kp9\n250 tap p\n255 tap space\n270 down right\n300 tap up\n"
    "330 up right\n340 tap esc\n342 tap n\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  tamrik::WorldData world;
  if (tamrik::readWorld(text, world)) return 0;  // refused texts never reach play
  auto keys = tamrik::parseScript(kKeys);
  tamrik::HeadlessHost host(std::get<std::vector<tamrik::ScriptEvent>>(keys), 400);
  tamrik::Pc pc(host);
  tamrik::Game game(pc, tamrik::Random::kDefaultSeed, world);
  game.warn = [](const std::string&) {};
  host.begin(pc);
  try {
    tamrik::runProgram(game);
  } catch (const tamrik::EndOfRun&) {
  }
  return 0;
}
