// SPDX-License-Identifier: GPL-2.0-or-later
// Where the saved games live when the command line does not say.
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "files/home.h"

namespace tamrik {

namespace {

// Only an absolute path names the same directory from every working
// directory; a relative one would scatter the saves wherever the game starts.
bool usable(const char* path) { return path && path[0] == '/'; }

std::string inside(const std::filesystem::path& base, std::initializer_list<const char*> parts) {
  std::filesystem::path p = base;
  for (const char* part : parts) p /= part;
  return p.string() + "/";
}

}  // namespace

std::optional<std::string> saveDirectoryFor(const char* xdgDataHome, const char* home,
                                            const std::function<std::optional<std::string>()>& accountHome) {
  if (usable(xdgDataHome)) return inside(xdgDataHome, {"tamrik"});
  if (usable(home)) return inside(home, {".local", "share", "tamrik"});
  const std::optional<std::string> account = accountHome ? accountHome() : std::nullopt;
  if (account && usable(account->c_str())) return inside(*account, {".local", "share", "tamrik"});
  return std::nullopt;
}

std::optional<std::string> accountHomeDirectory() {
  long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 4096);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int e = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (e == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (e != 0 || !found || !found->pw_dir || !*found->pw_dir) return std::nullopt;
    return std::string(found->pw_dir);
  }
}

std::optional<std::string> defaultSaveDirectory() {
  return saveDirectoryFor(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), accountHomeDirectory);
}

}  // namespace tamrik
