// SPDX-License-Identifier: GPL-2.0-or-later
// The slot files in a directory: read whole, written whole by a rename.
#include "files/slot_store.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "files/input_file.h"
#include "files/output_file.h"
#include "files/slot_file.h"

namespace tamrik {

namespace {

// Removes the new files of earlier saves into this slot that never reached
// the rename because their process was killed; a save still being written by
// a live process keeps its file.
void removeAbandonedNewFiles(const std::string& dir, const std::string& slotName) {
  // ".Spiel.T11.new<PID>.<six characters>"; earlier versions wrote "Spiel.T11.new<PID>".
  const std::string prefixes[] = {"." + slotName + ".new", slotName + ".new"};
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const auto& entry = *it;
    const std::string name = entry.path().filename().string();
    std::error_code typeError;
    if (entry.is_symlink(typeError) || !entry.is_regular_file(typeError)) continue;
    std::string digits;
    for (const std::string& prefix : prefixes) {
      if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
      digits = name.substr(prefix.size());
      if (prefix[0] == '.') {
        const std::size_t dot = digits.find('.');
        if (dot == std::string::npos || digits.size() - dot != 7) digits.clear();
        else digits.resize(dot);
      }
      break;
    }
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    const pid_t owner = static_cast<pid_t>(std::stol(digits));
    if (::kill(owner, 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      std::filesystem::remove(entry.path(), ignored);
    }
  }
}

}  // namespace

std::string DirectorySaveStore::path(int slot) const {
  return (std::filesystem::path(dir_) / fileName(slot)).string();
}

std::optional<std::string> DirectorySaveStore::read(int slot, std::string& error, bool& missing) {
  const std::string p = path(slot);
  std::error_code ec;
  missing = !std::filesystem::exists(p, ec);
  if (missing) {
    error = "no saved game in slot " + std::to_string(slot) + " (" + p + ")";
    return std::nullopt;
  }
  if (!std::filesystem::is_regular_file(p, ec)) {
    error = p + " is not a file";
    return std::nullopt;
  }
  return readInputFile(p, kMaxSaveBytes, error);
}

bool DirectorySaveStore::write(int slot, std::string_view bytes, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) {
    error = "cannot create the save directory " + dir_ + ": " + ec.message();
    return false;
  }
  removeAbandonedNewFiles(dir_, fileName(slot));
  // A new file of an unguessable name beside the slot file, flushed to the
  // disk and renamed over it. A link at the slot's name is replaced, never
  // written through; a directory or a device there is left alone.
  OutputFile out;
  const std::string target = path(slot);
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    error = target + " is not a file";
    return false;
  }
  return out.open(target, error, 0644, true) && out.write(bytes, error) && out.commit(error, true);
}

}  // namespace tamrik
