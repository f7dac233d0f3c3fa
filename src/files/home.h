// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tamrik {

// What the game keeps in the player's home, each in a folder of its own.
enum class HomeUse { Saves, Settings };

// Where each use lives: tamrik/ in `variable` where that is an absolute path,
// else tamrik/ in `underHome` of the home directory.
struct HomeFolder {
  HomeUse use;
  const char* variable;
  const char* underHome;
  const char* what;  // what is kept there, as a message names it
};
inline constexpr HomeFolder kHomeFolders[] = {
    {HomeUse::Saves, "XDG_DATA_HOME", ".local/share", "saved games and screenshots"},
    {HomeUse::Settings, "XDG_CONFIG_HOME", ".config", "settings"},
};
const HomeFolder& homeFolder(HomeUse use);

// What the home is looked up in: the variables, and the account's entry in
// the password database (asked only when the variables name no home).
struct Environment {
  std::function<const char*(const char* name)> variable;  // null: unset
  std::function<std::optional<std::string>()> accountHome;
};
// This process's environment and account.
Environment processEnvironment();

// The home directory: $HOME when it is an absolute path, else the account's
// home when that is one. Only an absolute path names the same folder from
// every working directory; a relative one would scatter the player's files
// wherever the game is started. Nothing when there is no home.
std::optional<std::string> homeDirectory(const Environment& env);

// The folder of `use`, by the XDG rule: $VARIABLE/tamrik when the variable is
// an absolute path (a relative or empty one counts as unset), else
// HOME/UNDERHOME/tamrik with the home above. Nothing when neither gives one.
std::optional<std::string> folderFor(HomeUse use, const Environment& env);

// The home directory that the folder of `use` lies in, where the home rule
// puts it there; nothing where the XDG variable names the place, or where
// there is no home. The program makes folders in a home, never the home.
std::optional<std::string> homeOf(HomeUse use, const Environment& env);

// Why folderFor(use, ...) gave nothing, for the one line that says so:
// "no directory for settings: neither XDG_CONFIG_HOME nor HOME is ...".
std::string noFolderReason(HomeUse use);

// Why a save or a load is refused where there is no save directory.
inline constexpr const char* kNoSaveDirectory =
    "no directory for saved games: neither XDG_DATA_HOME nor HOME is an absolute path and the "
    "password database gives no home (give one with --save-dir DIR)";

}  // namespace tamrik
