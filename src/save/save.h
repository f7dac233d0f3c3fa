// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/numeric.h"

namespace tamrik {

struct Game;

// Where the three slot files live. Reads give the whole file or say why not;
// writes replace a slot whole or leave it as it was.
class SaveStore {
 public:
  virtual ~SaveStore() = default;
  // The file's bytes, or nullopt with the reason in `error`; `missing` tells
  // a slot that holds no game from one whose file cannot be read.
  virtual std::optional<std::string> read(int slot, std::string& error, bool& missing) = 0;
  // true when the slot now holds `bytes`; false with the reason, the old file untouched.
  virtual bool write(int slot, std::string_view bytes, std::string& error) = 0;
};

// The slot files Spiel.T11, Spiel.T12 and Spiel.T13 in a directory, created
// when first needed. A save writes a new file beside the slot file, flushes it
// to the disk and renames it over the slot file, so that a crash or a full
// disk never leaves half a game in a slot.
class DirectorySaveStore : public SaveStore {
 public:
  explicit DirectorySaveStore(std::string directory) : dir_(std::move(directory)) {}
  static std::string fileName(int slot) { return "Spiel.T1" + std::to_string(slot); }
  std::string path(int slot) const;
  std::optional<std::string> read(int slot, std::string& error, bool& missing) override;
  bool write(int slot, std::string_view bytes, std::string& error) override;

 private:
  std::string dir_;
};

// The values a slot file holds, in its order.
struct SavedGame {
  Single roomX = 0, roomY = 0, playerX = 0, playerY = 0;
  Single score = 0, lives = 0, energy = 0;
  Single door5 = 0, door7 = 0, door9 = 0, doorB = 0;
  Single jumpHeight = 0;
  std::vector<std::string> rows;  // 900 rows: rooms y 1..5, x 1..10, rows 1..18
};

// The file's text: 910 lines ended by CR LF, numbers in their plain form, rows in double quotes.
std::string writeSaveFile(const SavedGame& game);
// Reads and checks a whole file; nullopt with the reason when the file would
// lead play outside its tables or is not a save file.
std::optional<SavedGame> readSaveFile(std::string_view text, std::string& error);

// The save screen: on a slot key the game is written to that slot; in every
// case the room and the status line are drawn again.
void saveGame(Game& game);
// The load screen: on a slot key whose file reads, the saved values are the
// game's and true comes back; on Esc, false.
bool loadGame(Game& game);

// A store with no directory behind it: every read and write fails with `reason`.
class NoSaveStore : public SaveStore {
 public:
  explicit NoSaveStore(std::string reason) : reason_(std::move(reason)) {}
  std::optional<std::string> read(int, std::string& error, bool& missing) override {
    error = reason_;
    missing = true;
    return std::nullopt;
  }
  bool write(int, std::string_view, std::string& error) override {
    error = reason_;
    return false;
  }

 private:
  std::string reason_;
};

// The default save directory, by the XDG rule: $XDG_DATA_HOME/tamrik/ when
// XDG_DATA_HOME is an absolute path (a relative one is ignored), else
// HOME/.local/share/tamrik/. The home is $HOME when that is an absolute path,
// else the user's home in the password database. `xdgDataHome` and `home` are
// the variables (null when unset); `accountHome` is asked only when needed.
// Nothing when there is no home at all.
std::optional<std::string> saveDirectoryFor(const char* xdgDataHome, const char* home,
                                            const std::function<std::optional<std::string>()>& accountHome);
// The home directory of this process's user in the password database, if any.
std::optional<std::string> accountHomeDirectory();
// The rule above for this process; nothing when there is no home.
std::optional<std::string> defaultSaveDirectory();
// Why defaultSaveDirectory() gave nothing, for the line that refuses a save.
inline constexpr const char* kNoSaveDirectory =
    "no directory for saved games: HOME is unset, empty or relative and the password database "
    "gives no home (give one with --save-dir DIR)";

}  // namespace tamrik
