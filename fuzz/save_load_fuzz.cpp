// SPDX-License-Identifier: GPL-2.0-or-later
// Loads arbitrary bytes as slot 1 from the main menu and plays on for a few
// hundred ticks with keys held and tapped, headless: whatever values a slot
// file the reader accepts holds, play must stay inside its tables.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "frontends/headless/headless_host.h"
#include "frontends/headless/script.h"
#include "pc/pc.h"
#include "screens/slot_screens.h"
#include "files/slot_file.h"
#include "files/slot_store.h"
#include "files/home.h"
#include "game/game.h"
#include "screens/screens.h"
#include "play/program.h"
#include "world/world_text.h"

namespace {

class OneSlot : public tamrik::SaveStore {
 public:
  explicit OneSlot(std::string_view bytes) : bytes_(bytes) {}
  std::optional<std::string> read(int, std::string&, bool&) override { return bytes_; }
  bool write(int, std::string_view bytes, std::string&) override {
    bytes_ = std::string(bytes);
    return true;
  }

 private:
  std::string bytes_;
};

// Menu "2", slot 1; then walking, jumping and a save into the slot; Esc and
// "N" at the question, and the same again from the loaded save.
constexpr std::string_view kKeys =
    "100 tap 2\n110 tap 1\n130 down right\n160 tap space\n200 up right\n200 down left\n"
    "230 tap kp7\n260 up left\n270 down k\n270 down l\n272 tap 1\n274 up k\n274 up l\n"
    "280 tap esc\n282 tap n\n300 down right\n330 tap up\n360 up right\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (!tamrik::readSaveFile(text, error)) return 0;  // refused files never reach play
  auto keys = tamrik::parseScript(kKeys);
  tamrik::HeadlessHost host(std::get<std::vector<tamrik::ScriptEvent>>(keys), 400);
  tamrik::Pc pc(host);
  tamrik::Game game(pc, tamrik::Random::kDefaultSeed, tamrik::builtInWorld());
  OneSlot slot(text);
  game.saves = &slot;
  game.warn = [](const std::string&) {};
  host.begin(pc);
  try {
    tamrik::runProgram(game);
  } catch (const tamrik::EndOfRun&) {
  }
  return 0;
}
