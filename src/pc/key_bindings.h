// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamrik {

// What the player does with the game's keys during play.
enum class GameAction { Left, Right, Jump, SafeJumpLeft, SafeJumpRight, Pause, Save1, Save2, Escape };

struct GameActionInfo {
  GameAction action;
  std::string_view name;     // as in the settings "key.NAME" and "pad.NAME"
  std::array<int, 2> scans;  // the PC scan codes the game reads for it (0: none)
  std::string_view keys;     // the keys that do it unless the player chooses others
  std::string_view buttons;  // the same for a game controller's buttons
  std::string_view what;     // for the settings file
};
// Every action, in the order of the settings file.
std::span<const GameActionInfo> gameActions();
const GameActionInfo& actionInfo(GameAction action);

// A key of the PC keyboard by where it sits: its scan code of set 1 and
// whether it is one of the grey keys sent with the E0h prefix (the arrows
// beside the keypad, Home, PgUp, ...), which share their codes with the keypad.
struct PhysicalKey {
  int scan = 0;
  bool extended = false;
  bool operator==(const PhysicalKey&) const = default;
};
// The key of a name: the letters, digits and signs by their place on a US
// keyboard ("z" is the key left of X, labelled Y on a German keyboard), "space",
// "left", "kp7", "f1", ...; nullopt for names the keyboard has no key of.
std::optional<PhysicalKey> physicalKeyNamed(std::string_view name);
// The name of a key ("sc:N" for a key without one).
std::string physicalKeyName(PhysicalKey key);
// Every key name, in the order of the keyboard.
std::vector<std::string_view> physicalKeyNames();
// The keys that belong to the window itself and no action can have.
bool isPortKey(PhysicalKey key);

// A list of keys or buttons as the settings name them: "space, up, kp8".
std::string keyNamesText(const std::vector<PhysicalKey>& keys);
std::string buttonNamesText(const std::vector<std::string>& buttons);

// A game controller's buttons, by the names SDL gives them ("a", "start", "dpleft", ...).
std::span<const std::string_view> padButtonNames();
bool isPadButtonName(std::string_view name);

// Which keys and controller buttons do each action. The game still reads only
// PC scan codes: a key the player chose stands for a key the game reads (the
// action's first), and a key of an action keeps its own code where that is
// one of the action's, so that with the default keys every key is itself.
class KeyBindings {
 public:
  KeyBindings();  // the default keys: the original game's, and the port's controller buttons

  void setKeys(GameAction action, std::vector<PhysicalKey> keys);
  void setButtons(GameAction action, std::vector<std::string> buttons);
  const std::vector<PhysicalKey>& keys(GameAction action) const;
  const std::vector<std::string>& buttons(GameAction action) const;

  // The scan codes the game sees held while the key is held: those of the
  // actions it does; its own code when it does none and is no key of an action
  // (the digits, the letters of the menus); nothing when it was a key of an
  // action that now has other keys.
  std::vector<int> scansOfKey(PhysicalKey key) const;
  // The same for a controller button, whose own code is `ownScan` (0: none).
  std::vector<int> scansOfButton(std::string_view button, int ownScan) const;
  // One line for each key or button that does more than one action ("the
  // key p does jump and pause"); a key that does the two save actions is one
  // key that saves and says nothing.
  std::vector<std::string> clashes() const;

 private:
  std::array<std::vector<PhysicalKey>, 9> keys_;
  std::array<std::vector<std::string>, 9> buttons_;
};

}  // namespace tamrik
