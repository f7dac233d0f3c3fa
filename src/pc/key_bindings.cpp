// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/key_bindings.h"

#include <algorithm>

#include "pc/board.h"

namespace tamrik {

namespace {

// Translates keys and controller buttons into the scan codes the game reads, and keys to and from
// their names. This table gives each action its codes and defaults; the KeyBindings constructor
// turns the default words into keys through the board's table, and the setters replace them.
// scansOfKey and scansOfButton then collect codes action by action, in table order. Rows must stay
// in the order of the GameAction enumerators, since the enumerator's value indexes this table as
// well as the key and button lists.
constexpr std::array<GameActionInfo, 9> kActions = {{
    {GameAction::Left, "left", {75, 0}, "left kp4", "dpleft", "walk to the left"},
    {GameAction::Right, "right", {77, 0}, "right kp6", "dpright", "walk to the right"},
    {GameAction::Jump, "jump", {57, 72}, "space up kp8", "a dpup", "jump"},
    {GameAction::SafeJumpLeft, "safe-jump-left", {71, 0}, "home kp7", "x", "safe jump to the left"},
    {GameAction::SafeJumpRight, "safe-jump-right", {73, 0}, "pgup kp9", "b", "safe jump to the right"},
    {GameAction::Pause, "pause", {25, 0}, "p", "back", "pause until a key is pressed"},
    {GameAction::Save1, "save-1", {37, 0}, "k", "", "save the game: a key of save-1 held together with a key of save-2"},
    {GameAction::Save2, "save-2", {38, 0}, "l", "", "the other key of the save pair; one key set for both saves saves alone"},
    {GameAction::Escape, "escape", {1, 18}, "esc e", "start", "ask whether to go back to the main menu"},
}};

constexpr std::array<std::string_view, 21> kButtons = {
    "a",          "b",           "x",           "y",     "back",  "guide", "start",
    "leftstick",  "rightstick",  "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft",
    "dpright",    "misc1",       "paddle1",     "paddle2", "paddle3", "paddle4", "touchpad",
};

// The enumerators count up from 0, so Left is 0 and Escape is 8, the last index of the
// nine-element arrays.
std::size_t indexOf(GameAction a) { return static_cast<std::size_t>(a); }

// The words of a list of names: "space up kp8".
std::vector<std::string_view> wordsOf(std::string_view list) {
  // The words are views into the caller's text, which must outlive them.
  std::vector<std::string_view> words;
  while (!list.empty()) {
    const std::size_t start = list.find_first_not_of(' ');
    // Only spaces were left, so trailing spaces do not add an empty word.
    if (start == std::string_view::npos) break;
    list.remove_prefix(start);
    // The last word has no space after it; find then gives npos, which min cuts down to the
    // remaining length.
    const std::size_t end = std::min(list.find(' '), list.size());
    words.push_back(list.substr(0, end));
    list.remove_prefix(end);
  }
  return words;
}

// 0 fills the second place of actions with one code, as in {75, 0}, so it must not count as a
// match.
bool readsScan(const GameActionInfo& a, int scan) { return scan != 0 && (a.scans[0] == scan || a.scans[1] == scan); }

// The code a key or button stands for in an action: its own where the action reads that one.
int scanIn(const GameActionInfo& a, int own) { return readsScan(a, own) ? own : a.scans[0]; }

// Tells the key lookups whether an unbound key's own code would still set off an action in the
// game.
bool isActionScan(int scan) {
  return std::any_of(kActions.begin(), kActions.end(), [&](const GameActionInfo& a) { return readsScan(a, scan); });
}

void addOnce(std::vector<int>& scans, int scan) {
  if (std::find(scans.begin(), scans.end(), scan) == scans.end()) scans.push_back(scan);
}

std::string listOf(const std::vector<std::string_view>& names) {
  std::string s;
  // Three names come out as "left, right and jump", two as "jump and pause", and one stands alone.
  for (std::size_t i = 0; i < names.size(); ++i)
    s += std::string(i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + std::string(names[i]);
  return s;
}

std::string clashLine(const std::string& what, const std::vector<std::string_view>& actions) {
  return what + " is set for " + listOf(actions) + (actions.size() == 2 ? "; it does both" : "; it does all of them");
}

// A clash, unless the actions are only the two saves.
bool clashing(const std::vector<GameAction>& actions) {
  if (actions.size() < 2) return false;
  // Relies on the actions arriving in table order, Save1 before Save2. Both saves plus a third
  // action still count as a clash.
  return !(actions.size() == 2 && actions[0] == GameAction::Save1 && actions[1] == GameAction::Save2);
}

// One line for each key (or button) of `bound` that does more than one action.
template <typename Key, typename Describe>
void findClashes(const std::array<std::vector<Key>, 9>& bound, Describe describe, std::vector<std::string>& lines) {
  // A key bound to several actions turns up in several lists; remembering it keeps its line from
  // being repeated.
  std::vector<Key> seen;
  for (const auto& keys : bound) {
    for (const Key& k : keys) {
      if (std::find(seen.begin(), seen.end(), k) != seen.end()) continue;
      seen.push_back(k);
      std::vector<GameAction> actions;
      std::vector<std::string_view> names;
      // Goes through all actions again, so the line names every action of the key in table order,
      // whichever list it was met in first.
      for (const GameActionInfo& a : kActions) {
        const auto& ks = bound[indexOf(a.action)];
        if (std::find(ks.begin(), ks.end(), k) == ks.end()) continue;
        actions.push_back(a.action);
        names.push_back(a.name);
      }
      if (clashing(actions)) lines.push_back(clashLine(describe(k), names));
    }
  }
}

}  // namespace

std::span<const GameActionInfo> gameActions() { return kActions; }

const GameActionInfo& actionInfo(GameAction action) { return kActions[indexOf(action)]; }

std::optional<PhysicalKey> physicalKeyNamed(std::string_view name) {
  // The board has rows without a name, which an empty name would otherwise match.
  if (name.empty()) return std::nullopt;
  for (const BoardKey& k : boardKeys())
    if (k.name == name) return PhysicalKey{k.key.scan, k.key.extended};
  return std::nullopt;
}

std::string physicalKeyName(PhysicalKey key) {
  // The prefix flag must match too: scan 72 is "up" with it and "kp8" without. The first named row
  // wins, so a key set as "ctrl" is written back as "lctrl".
  for (const BoardKey& k : boardKeys())
    if (!k.name.empty() && k.key.scan == key.scan && k.key.extended == key.extended) return std::string(k.name);
  return "sc:" + std::to_string(key.scan);
}

std::vector<std::string_view> physicalKeyNames() {
  std::vector<std::string_view> names;
  for (const BoardKey& k : boardKeys())
    if (!k.name.empty()) names.push_back(k.name);
  return names;
}

std::string keyNamesText(const std::vector<PhysicalKey>& keys) {
  std::string s;
  for (const PhysicalKey& k : keys) s += (s.empty() ? "" : ", ") + physicalKeyName(k);
  return s;
}

std::string buttonNamesText(const std::vector<std::string>& buttons) {
  std::string s;
  for (const std::string& b : buttons) s += (s.empty() ? "" : ", ") + b;
  return s;
}

// Scans 87 and 88 without the prefix are F11 and F12 in the board's table.
bool isPortKey(PhysicalKey key) { return !key.extended && (key.scan == 87 || key.scan == 88); }

std::span<const std::string_view> padButtonNames() { return kButtons; }

bool isPadButtonName(std::string_view name) {
  return std::find(kButtons.begin(), kButtons.end(), name) != kButtons.end();
}

KeyBindings::KeyBindings() {
  for (const GameActionInfo& a : kActions) {
    // The result is dereferenced unchecked, so every word in the table's key column must be a name
    // the board knows. Jump's "space up kp8" becomes scan 57, grey 72 and plain 72.
    for (std::string_view k : wordsOf(a.keys)) keys_[indexOf(a.action)].push_back(*physicalKeyNamed(k));
    for (std::string_view b : wordsOf(a.buttons)) buttons_[indexOf(a.action)].emplace_back(b);
  }
}

// Replaces the whole list, defaults included; an empty list leaves the action without a key.
void KeyBindings::setKeys(GameAction action, std::vector<PhysicalKey> keys) { keys_[indexOf(action)] = std::move(keys); }

void KeyBindings::setButtons(GameAction action, std::vector<std::string> buttons) {
  buttons_[indexOf(action)] = std::move(buttons);
}

const std::vector<PhysicalKey>& KeyBindings::keys(GameAction action) const { return keys_[indexOf(action)]; }

const std::vector<std::string>& KeyBindings::buttons(GameAction action) const { return buttons_[indexOf(action)]; }

std::vector<int> KeyBindings::scansOfKey(PhysicalKey key) const {
  std::vector<int> scans;
  for (const GameActionInfo& a : kActions) {
    const auto& ks = keys_[indexOf(a.action)];
    // With the defaults, up gives 72, because jump reads that code itself. If x (scan 45) is bound
    // to jump, it gives 57, jump's first code.
    if (std::find(ks.begin(), ks.end(), key) != ks.end()) addOnce(scans, scanIn(a, key.scan));
  }
  // An unbound digit 1 passes on its own code 2. If pause is moved away from p, p gives nothing,
  // because 25 would still pause the game.
  if (scans.empty() && key.scan != 0 && !isActionScan(key.scan)) scans.push_back(key.scan);
  return scans;
}

std::vector<int> KeyBindings::scansOfButton(std::string_view button, int ownScan) const {
  std::vector<int> scans;
  for (const GameActionInfo& a : kActions) {
    const auto& bs = buttons_[indexOf(a.action)];
    // An own code of 0 matches no action, so such a button gives the action's first code: a button
    // bound to jump gives 57.
    if (std::find(bs.begin(), bs.end(), button) != bs.end()) addOnce(scans, scanIn(a, ownScan));
  }
  if (scans.empty() && ownScan != 0 && !isActionScan(ownScan)) scans.push_back(ownScan);
  return scans;
}

std::vector<std::string> KeyBindings::clashes() const {
  std::vector<std::string> lines;
  // Keys and buttons are compared only among themselves, so a key and a button that share an
  // action are no clash.
  findClashes(keys_, [](const PhysicalKey& k) { return "the key " + physicalKeyName(k); }, lines);
  findClashes(buttons_, [](const std::string& b) { return "the controller button " + b; }, lines);
  return lines;
}

}  // namespace tamrik
