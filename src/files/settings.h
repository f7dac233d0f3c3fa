// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/home.h"
#include "pc/key_bindings.h"

namespace tamrik {

// What the player's settings file says, and the default for what it does not.
struct Settings {
  int scale = 3;                            // a window of scale x (320 x 240)
  int windowWidth = 0, windowHeight = 0;    // the window's size as last left; 0: from the scale
  bool fullscreen = false;
  bool windowMaximized = false;             // the window as last left: maximized
  std::string language = "de";
  std::string saveDir;                      // "~/" taken as the home directory; "": the default
  KeyBindings bindings;
};

struct SettingsProblem {
  int line;
  std::string message;
};

// A settings file: lines "setting = value" and "#" comments. It is read into
// Settings; a line that cannot be read is reported and left out, and the
// setting keeps its default. A change made while playing rewrites only the
// line of that setting, so the player's comments and order stay.
class SettingsFile {
 public:
  SettingsFile() = default;  // no file: every setting at its default
  // A "~" in save-dir stands for the home directory of `env`.
  static SettingsFile read(std::string_view text, const Environment& env = processEnvironment());

  const Settings& settings() const { return settings_; }
  const std::vector<SettingsProblem>& problems() const { return problems_; }

  // Sets a setting: on the last line that sets it, in that line's own form,
  // or on a new line at the end. The value must be one the setting takes.
  void set(std::string_view key, std::string_view value);
  // The file's text as read, with the changes made since.
  std::string text() const;

 private:
  struct Line {
    std::string text;  // without its line end
    std::string end;   // "\n", "\r\n", or "" for a last line without one
    std::string key;   // the setting it sets, or ""
  };
  std::vector<Line> lines_;
  Environment env_ = processEnvironment();
  Settings settings_;
  std::vector<SettingsProblem> problems_;
};

// Every setting with its default and what it does: the file that
// --write-config writes.
std::string defaultSettingsText();

// The key.ACTION and pad.ACTION lines of these bindings, in the order and the
// form that --write-config writes them ("key.jump = space, up, kp8").
std::string bindingsText(const KeyBindings& bindings);

// The settings file: tamrik.conf in the settings folder of the home rule
// ($XDG_CONFIG_HOME/tamrik/ or ~/.config/tamrik/); nothing without a home.
std::optional<std::string> settingsPath(const Environment& env);

// Writes a settings file whole or not at all: a new file beside the file that
// the path leads to (through symbolic links, so that a link into a folder of
// dotfiles stays a link), renamed over it; its folder is made where missing.
bool writeSettingsFile(const std::string& path, std::string_view text, std::string& error);

// The window size as a setting takes it: "960x720".
std::string windowSizeText(int width, int height);

}  // namespace tamrik
