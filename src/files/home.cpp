// SPDX-License-Identifier: GPL-2.0-or-later
// Where the saved games, the screenshots and the settings live when the
// command line does not say: one rule for all of them.
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "files/home.h"

namespace tamrik {

namespace {

// Null and the empty string both count as not absolute, so callers need no test of their own.
bool absolute(const char* path) { return path && path[0] == '/'; }

// The home directory of this process's user in the password database, if any.
std::optional<std::string> passwordDatabaseHome() {
  long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when it knows no limit, and 4096 bytes is then the starting size.
  std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 4096);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int e = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    // ERANGE means the buffer was too small. It is doubled until it holds at least 1 MiB; after
    // that the error counts as no home.
    if (e == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (e != 0 || !found || !found->pw_dir || !*found->pw_dir) return std::nullopt;
    // pw_dir points into the local buffer, so the text is copied before the buffer is freed.
    return std::string(found->pw_dir);
  }
}

}  // namespace

const HomeFolder& homeFolder(HomeUse use) {
  for (const HomeFolder& f : kHomeFolders)
    if (f.use == use) return f;
  // A use without an entry in the table falls back to the first one, Saves.
  return kHomeFolders[0];
}

Environment processEnvironment() {
  return {[](const char* name) -> const char* { return std::getenv(name); }, passwordDatabaseHome};
}

std::optional<std::string> homeDirectory(const Environment& env) {
  // An empty std::function throws when called, so an Environment with a member left unset is
  // treated as having no answer.
  const char* home = env.variable ? env.variable("HOME") : nullptr;
  if (absolute(home)) return std::string(home);
  const std::optional<std::string> account = env.accountHome ? env.accountHome() : std::nullopt;
  if (account && absolute(account->c_str())) return account;
  return std::nullopt;
}

std::optional<std::string> folderFor(HomeUse use, const Environment& env) {
  namespace fs = std::filesystem;
  const HomeFolder& f = homeFolder(use);
  const char* own = env.variable ? env.variable(f.variable) : nullptr;
  // The variable names the base folder itself, so underHome is used only on the path through the
  // home directory: /home/player gives /home/player/.config/tamrik for Settings.
  if (absolute(own)) return (fs::path(own) / "tamrik").string();
  const std::optional<std::string> home = homeDirectory(env);
  if (!home) return std::nullopt;
  return (fs::path(*home) / f.underHome / "tamrik").string();
}

std::optional<std::string> homeOf(HomeUse use, const Environment& env) {
  const char* own = env.variable ? env.variable(homeFolder(use).variable) : nullptr;
  // This must stay the same test as in folderFor, or the home reported here would not be the one
  // the folder lies in.
  if (absolute(own)) return std::nullopt;
  return homeDirectory(env);
}

// Takes the variable name from the table, so the message follows a change there.
std::string noFolderReason(HomeUse use) {
  const HomeFolder& f = homeFolder(use);
  return std::string("no directory for ") + f.what + ": neither " + f.variable +
         " nor HOME is an absolute path and the password database gives no home";
}

}  // namespace tamrik
