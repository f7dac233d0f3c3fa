// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tamrik {

// Where the three slot files live. Reads give the whole file or say why not;
// writes replace a slot whole or leave it as it was.
class SaveStore {
 public:
  virtual ~SaveStore() = default;
  // The file's bytes, or nullopt with the reason in `error`; `missing` tells
  // a slot that holds no game from one whose file cannot be read.
  virtual std::optional<std::string> read(int slot, std::string& error, bool& missing) = 0;
  // true when the slot now holds `bytes`; false with the reason, the old file untouched.
  virtual bool write(int slot, std::string_view bytes, std::string& error) = 0;
};

// The slot files Spiel.T11, Spiel.T12 and Spiel.T13 in a directory, created
// when first needed. A save writes a new file beside the slot file, flushes it
// to the disk and renames it over the slot file, so that a crash or a full
// disk never leaves half a game in a slot.
class DirectorySaveStore : public SaveStore {
 public:
  explicit DirectorySaveStore(std::string directory) : dir_(std::move(directory)) {}
  static std::string fileName(int slot) { return "Spiel.T1" + std::to_string(slot); }
  std::string path(int slot) const;
  std::optional<std::string> read(int slot, std::string& error, bool& missing) override;
  bool write(int slot, std::string_view bytes, std::string& error) override;

 private:
  std::string dir_;
};

// A store with no directory behind it: every read and write fails with `reason`.
class NoSaveStore : public SaveStore {
 public:
  explicit NoSaveStore(std::string reason) : reason_(std::move(reason)) {}
  std::optional<std::string> read(int, std::string& error, bool& missing) override {
    error = reason_;
    missing = true;
    return std::nullopt;
  }
  bool write(int, std::string_view, std::string& error) override {
    error = reason_;
    return false;
  }

 private:
  std::string reason_;
};

}  // namespace tamrik
