// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/options.h"
#include "files/settings.h"

namespace tamrik {

// Runs the program for a command line; returns the exit status.
int runTamrik(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// A headless run as the command line gives it.
int runHeadless(const Options& options, std::ostream& err);

// The player's settings file as a game in the window found it.
struct PlayerSettings {
  std::string path;
  SettingsFile file;     // as read at start-up; the defaults' text where there is no file yet
  bool writable = true;  // false: the file could not be read, and is never written over
};
// Reads the settings file; each line that cannot be read and each key set for
// two actions is told on `err`.
PlayerSettings readPlayerSettings(std::ostream& err);
// The settings as the command line leaves them: what it gives counts first.
Options withSettings(Options options, const Settings& settings);

// A game in a window. With `settings`, its keys count, and what the player
// chose while playing (full screen, the window's size) and the language given
// on the command line are written back into the file.
int runWindow(const Options& options, std::ostream& err, const PlayerSettings* settings = nullptr);

// --write-config: every setting with its default, into a file that does not exist yet.
int writeConfig(const Options& options, std::ostream& out, std::ostream& err);

// --check-world: the rules of every world, and the fixed facts of the built-in one.
int checkWorld(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace tamrik
