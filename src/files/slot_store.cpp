// SPDX-License-Identifier: GPL-2.0-or-later
// The slot files in a directory: read whole, written whole by a rename.
#include "files/slot_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "files/input_file.h"
#include "files/output_file.h"
#include "files/slot_file.h"

namespace tamrik {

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
  // Earlier versions named a save's new file "Spiel.T11.new<PID>".
  removeAbandonedNewFiles(dir_, fileName(slot), true);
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
