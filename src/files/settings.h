// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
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
  // True when the text reads as a settings file: a line of it sets a
  // setting (well or badly), or it holds nothing but blanks and comments.
  // Another program's file reached through a link does not.
  bool readsAsSettings() const { return settingLines_ > 0 || otherLines_ == 0; }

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
  int settingLines_ = 0, otherLines_ = 0;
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

// The largest settings file read.
inline constexpr std::size_t kMaxSettingsBytes = 1 << 20;

// The settings file as a game in the window finds it at start-up. It is
// opened without waiting (a FIFO there never holds the game up) and read only
// where it is a regular file.
struct FoundSettings {
  enum class Source {
    File,     // read from the file
    NoFile,   // none yet: the defaults' text, which the first choice kept writes
    Device,   // the path leads to a device such as /dev/null: the defaults, nothing kept
    Refused,  // a FIFO, a directory, a file that cannot be read: the defaults, nothing kept
  };
  Source source = Source::NoFile;
  SettingsFile file;
  std::string message;  // Device and Refused: the line that says so
};
FoundSettings findSettings(const std::string& path, const Environment& env = processEnvironment());

// The file that `path` leads to through symbolic links, followed as the
// kernel follows them (40 at most): the path itself where it is no link, and
// the name a file would have where the last link leads nowhere. Nothing,
// with the reason, past the limit.
std::optional<std::string> linkedFile(const std::string& path, std::string& error);

// Writes a settings file whole or not at all: a new file beside the file that
// the path leads to (through symbolic links, so that a link into a folder of
// dotfiles stays a link), renamed over it; its folder is made where missing.
// Only a regular file or nothing is replaced.
bool writeSettingsFile(const std::string& path, std::string_view text, std::string& error);

// Sets `changes` in the settings file at `path` and writes it back, under a
// lock of the file's folder that every game holds while it reads the file
// again, changes it and puts it in place, so two games that end at once both
// keep their changes. A new file has every setting. Only a regular file of
// the player's own, writable and read as settings, is written; anything else
// stays as it is, and so does the file on every fault: false, with the reason.
// The new files of writes killed before their rename are removed.
struct SettingChange {
  std::string key, value;
};
bool keepSettings(const std::string& path, const std::vector<SettingChange>& changes, std::string& error,
                  const Environment& env = processEnvironment());

// The window size as a setting takes it: "960x720".
std::string windowSizeText(int width, int height);

}  // namespace tamrik
