// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/page/web_input.h"

#include "files/settings.h"
#include "pc/board.h"
#include "pc/cp437.h"

namespace tamrik::web {

namespace {

// The one character that KeyboardEvent.key holds, or "" for a key name
// ("Enter", "Dead", "Shift") or nothing.
std::string_view oneCharacter(std::string_view key) {
  std::string_view rest = key;
  if (key.empty() || !decodeUtf8(rest) || !rest.empty()) return {};
  return key;
}

bool isNumberRow(std::string_view code) {
  return code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9';
}

}  // namespace

PcKey pcKeyOf(std::string_view code) { return pcKeyOfCode(code); }

std::string typedOnKeyDown(std::string_view code, bool numLock) {
  return tamrik::typedOnKeyDown(pcKeyOf(code), numLock);
}

PortKey keyDown(LiveInput& input, std::string_view code, std::string_view key, Modifiers mods, bool repeat) {
  const PcKey pc = pcKeyOf(code);
  if (pc.scan == 0) return PortKey::None;
  const PortKey action = input.keyDown(pc, mods.numLock, mods.alt, repeat, isNumberRow(code) && !mods.any());
  if ((mods.ctrl || mods.meta) && !mods.altGraph) {
    input.text({});  // the port's text of this key, if any, is over too
    return action;
  }
  input.text(oneCharacter(key));
  return action;
}

void keyUp(LiveInput& input, std::string_view code) { input.keyUp(pcKeyOf(code)); }

std::string setBindings(LiveInput& input, std::string_view settingsText) {
  // The page's settings have no path of their own: they are named as the window's file is.
  constexpr std::string_view kName = "tamrik.conf";
  const SettingsFile file = SettingsFile::read(settingsText);
  std::string problems;
  for (const SettingsProblem& p : file.problems())
    problems += "tamrik: " + std::string(kName) + ":" + std::to_string(p.line) + ": " + p.message + "\n";
  const KeyBindings& bindings = file.settings().bindings;
  for (const std::string& clash : bindings.clashes()) problems += "tamrik: " + std::string(kName) + ": " + clash + "\n";
  input.setBindings(bindings);
  if (!problems.empty()) problems.pop_back();
  return problems;
}

std::string bindingsText(const LiveInput& input) { return tamrik::bindingsText(input.bindings()); }

}  // namespace tamrik::web
