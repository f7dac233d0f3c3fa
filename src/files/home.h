// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tamrik {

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
