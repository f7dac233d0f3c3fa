// SPDX-License-Identifier: GPL-2.0-or-later
// The save and load screens.
#include "screens/slot_screens.h"

#include "pc/cp437.h"
#include "pc/keyboard.h"
#include "draw/status.h"
#include "game/game.h"
#include "text/screen_text.h"
#include "files/slot_file.h"
#include "files/slot_store.h"

namespace tamrik {

namespace {

// Waits for "1", "2", "3" or Esc with the keys given to the key buffer; 0 is Esc.
int chooseSlot(Game& game) {
  Pc& pc = game.pc;
  pc.removeKeyHandler();
  std::string k;
  do {
    k = upperCase(pc.readKey());
  } while (k != "1" && k != "2" && k != "3" && k != "\x1b");
  pc.installKeyHandler();
  return k == "\x1b" ? 0 : k[0] - '0';
}

// The game as a slot file holds it; the current room in its present state.
SavedGame currentGame(const Game& game) {
  const GameState& g = game.state;
  const TileFlags& flags = game.world.flags;
  SavedGame s{g.roomX, g.roomY, g.playerX, g.playerY, g.score, g.lives, g.energy,
              flags.of(Tile::RedDoor), flags.of(Tile::BlueDoor), flags.of(Tile::GreenDoor),
              flags.of(Tile::WhiteDoor), g.jumpHeight, {}};
  const long cx = roundHalfEven(g.roomX), cy = roundHalfEven(g.roomY);
  for (int y = 1; y <= kWorldHeight; ++y)
    for (int x = 1; x <= kWorldWidth; ++x)
      for (int r = 1; r <= kRoomRows; ++r)
        s.rows.push_back(x == cx && y == cy ? game.world.map.rowText(r) : game.world.store.row(x, y, r));
  return s;
}

void warn(Game& game, const std::string& message) {
  if (game.warn) game.warn(message);
}

// A line under the slot keys that tells the player why nothing happened, in
// the game's language; "%d" in it stands for the slot. The lines are padded to
// one length, so a new one covers the last.
void tellOnScreen(Game& game, std::string_view german, int slot = 0) {
  std::string words(game.language->text(german));
  if (const auto at = words.find("%d"); at != std::string::npos) words.replace(at, 2, std::to_string(slot));
  std::string shown = utf8ToCp437(words);
  shown.resize(kSlotMessageWidth, ' ');
  DrawingSurface& s = game.pc.screen;
  s.locate(20, 10);
  s.textColour(12);
  s.printText(shown, true);
}

// How long the save screen shows that the save failed before play goes on.
constexpr Single kFailureShownSeconds = 2;

}  // namespace

void saveGame(Game& game) {
  Pc& pc = game.pc;
  DrawingSurface& s = pc.screen;
  s.clearScreen();
  printLines(s, *game.language, saveScreen());
  // Told once the screen stands: a picture of the event shows it.
  pc.event(EventName::SaveScreen);
  const int slot = chooseSlot(game);
  if (slot != 0) {
    std::string error;
    const std::string bytes = writeSaveFile(currentGame(game));
    if (!game.saves) error = "no save directory";
    const bool written = game.saves && game.saves->write(slot, bytes, error);
    // Play goes on alike whether the file could be written or not.
    storeRoom(game);
    if (written) {
      pc.event(EventName::Saved, slot);
    } else {
      // The old file stays as it was; the player reads why nothing was saved.
      warn(game, "cannot save the game in slot " + std::to_string(slot) + ": " + error);
      tellOnScreen(game, text::kSaveFailed);
      pc.delay(kFailureShownSeconds);
    }
  }
  redrawGameScreen(game);
}

bool loadGame(Game& game) {
  Pc& pc = game.pc;
  DrawingSurface& s = pc.screen;
  s.clearScreen();
  printLines(s, *game.language, loadScreen());
  // Told once the screen stands: a picture of the event shows it.
  pc.event(EventName::LoadScreen);
  for (;;) {
    const int slot = chooseSlot(game);
    if (slot == 0) return false;
    std::string error;
    bool missing = true;
    std::optional<std::string> bytes = game.saves ? game.saves->read(slot, error, missing) : std::nullopt;
    if (!game.saves) error = "no save directory";
    std::optional<SavedGame> saved;
    if (bytes) {
      saved = readSaveFile(*bytes, error);
      if (!saved) error = DirectorySaveStore::fileName(slot) + ": " + error;
    }
    if (!saved) {
      // Nothing of the game changes; the screen waits for another slot or Esc.
      warn(game, "cannot load slot " + std::to_string(slot) + ": " + error);
      if (missing) tellOnScreen(game, text::kNoSavedGame, slot);
      else tellOnScreen(game, text::kSaveUnreadable);
      continue;
    }
    GameState& g = game.state;
    g.roomX = saved->roomX;
    g.roomY = saved->roomY;
    g.startX = saved->playerX;
    g.startY = saved->playerY;
    g.score = saved->score;
    g.lives = saved->lives;
    g.energy = saved->energy;
    game.world.flags.set(Tile::RedDoor, saved->door5);
    game.world.flags.set(Tile::BlueDoor, saved->door7);
    game.world.flags.set(Tile::GreenDoor, saved->door9);
    game.world.flags.set(Tile::WhiteDoor, saved->doorB);
    g.jumpHeight = saved->jumpHeight;
    std::size_t i = 0;
    for (int y = 1; y <= kWorldHeight; ++y)
      for (int x = 1; x <= kWorldWidth; ++x)
        for (int r = 1; r <= kRoomRows; ++r) game.world.store.setRow(x, y, r, saved->rows[i++]);
    pc.event(EventName::Loaded, slot);
    return true;
  }
}

}  // namespace tamrik
