// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "pc/font.h"
#include "frontends/headless/headless_host.h"
#include "frontends/headless/script.h"
#include "pc/pc.h"
#include "play/session.h"
#include "screens/screens.h"
#include "draw/sprites.h"
#include "screens/slot_screens.h"
#include "files/slot_file.h"
#include "files/slot_store.h"
#include "files/home.h"
#include "world/world.h"
#include "game/game.h"

namespace tamrik::test {

// An environment of the variables given (a variable not named is unset) and
// of an account whose home in the password database is `account`; each time
// the password database is asked counts in `asked`.
inline Environment givenEnvironment(std::map<std::string, std::string, std::less<>> variables,
                                    std::optional<std::string> account, int* asked = nullptr) {
  auto kept = std::make_shared<const std::map<std::string, std::string, std::less<>>>(std::move(variables));
  return {[kept](const char* name) -> const char* {
            const auto it = kept->find(name);
            return it == kept->end() ? nullptr : it->second.c_str();
          },
          [account, asked] {
            if (asked) ++*asked;
            return account;
          }};
}

// A trace followed while the program runs. A trace file is put in place only
// when the program ends, so the program writes into a pipe instead, and this
// copies what comes through into `file` as it comes; arg() is the path to
// give --trace.
class FollowedTrace {
 public:
  explicit FollowedTrace(std::filesystem::path file) : file_(std::move(file)) {
    fifo_ = file_;
    fifo_ += ".fifo";
    std::filesystem::remove(fifo_);
    if (::mkfifo(fifo_.c_str(), 0600) != 0) ADD_FAILURE() << "cannot make " << fifo_;
    std::ofstream(file_, std::ios::trunc);
    copier_ = std::thread([this] { copy(); });
  }
  ~FollowedTrace() {
    stop_ = true;
    copier_.join();
    std::filesystem::remove(fifo_);
  }
  FollowedTrace(const FollowedTrace&) = delete;
  FollowedTrace& operator=(const FollowedTrace&) = delete;
  std::string arg() const { return fifo_.string(); }

 private:
  void copy() {
    const int in = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
    if (in < 0) return;
    std::ofstream out(file_, std::ios::binary | std::ios::app);
    bool writerSeen = false;
    char buf[4096];
    while (!stop_) {
      const ssize_t n = ::read(in, buf, sizeof buf);
      if (n > 0) {
        out.write(buf, n);
        out.flush();
        writerSeen = true;
      } else if (n == 0 && writerSeen) {
        break;  // the program closed its trace
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    ::close(in);
  }
  std::filesystem::path file_, fifo_;
  std::atomic<bool> stop_{false};
  std::thread copier_;
};

// A device for a link to lead to: a null device of the test's own at `at`
// where the test may make one (as root), else /dev/null, which only root
// could replace. A program that wrongly replaces the device then replaces
// the test's, never the machine's.
inline std::filesystem::path nullDevice(const std::filesystem::path& at) {
  if (::mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) return at;
  return "/dev/null";
}

// The whole of a file, or "" when it cannot be read.
inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A whole saved game of the built-in world; `score` tells two games apart.
inline SavedGame savedGame(Single score) {
  SavedGame g;
  g.roomX = 2;
  g.roomY = 4;
  g.playerX = 120;
  g.playerY = 60;
  g.score = score;
  g.lives = 3;
  g.energy = 41;
  for (const auto& room : builtInWorld().rooms)
    for (const auto& row : room) g.rows.push_back(row);
  return g;
}

inline std::vector<ScriptEvent> script(const std::string& text) {
  auto parsed = parseScript(text);
  if (auto* e = std::get_if<ScriptError>(&parsed)) {
    ADD_FAILURE() << "script line " << e->line << ": " << e->reason;
    return {};
  }
  return std::get<std::vector<ScriptEvent>>(parsed);
}

// A game on the headless back-end, with its trace kept in memory.
struct HeadlessGame {
  explicit HeadlessGame(const std::string& keys, std::uint64_t maxTicks = 100000,
                        const WorldData& world = builtInWorld())
      : host(script(keys), maxTicks), pc(host), game(pc, Random::kDefaultSeed, world) {
    host.keepEvents(true);
    host.begin(pc);
  }
  // Runs `step` until it returns or the run ends; true if it returned.
  template <typename F>
  bool run(F&& step) {
    try {
      step();
      return true;
    } catch (const EndOfRun&) {
      return false;
    }
  }
  // The names of the points the program reached, in order.
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const GameEvent& e : host.keptEvents())
      if (e.name != EventName::FrameEnd) out.emplace_back(eventName(e.name));
    return out;
  }
  // The state of play at each room start, in order.
  std::vector<FrameValues> roomStarts() const {
    std::vector<FrameValues> out;
    for (const GameEvent& e : host.keptEvents())
      if (e.name == EventName::RoomStart) out.push_back(e.frame);
    return out;
  }
  HeadlessHost host;
  Pc pc;
  Game game;
};

// A world whose rooms are all sealed blank rooms but those given: each room
// as 18 rows of 30 characters.
struct TestWorld {
  WorldData data = builtInWorld();
  TestWorld() {
    for (auto& room : data.rooms)
      for (int r = 0; r < 18; ++r) room[static_cast<std::size_t>(r)] = r == 0 || r == 17 ? std::string(30, 'M') : "M" + std::string(28, '.') + "M";
  }
  TestWorld& room(int x, int y, const std::vector<std::string>& rows) {
    auto& room = data.rooms[static_cast<std::size_t>((y - 1) * 10 + (x - 1))];
    for (std::size_t r = 0; r < 18 && r < rows.size(); ++r) {
      EXPECT_EQ(rows[r].size(), 30u) << "room (" << x << ", " << y << ") row " << r + 1;
      room[r] = rows[r];
    }
    return *this;
  }
};

// A game session started directly in room (roomX, roomY) at (x, y), as a new
// game, with keys from a script; its frame lines and events are kept.
struct PlayRun : HeadlessGame {
  PlayRun(const TestWorld& w, const std::string& keys, std::uint64_t maxTicks = 100000)
      : HeadlessGame(keys, maxTicks, keptWorld(w)) {}
  static const WorldData& keptWorld(const TestWorld& w) {
    static std::vector<std::unique_ptr<WorldData>> worlds;
    worlds.push_back(std::make_unique<WorldData>(w.data));
    return *worlds.back();
  }
  // Runs the session; returns how it ended, or nothing when the run stopped first.
  // With `loaded`, the session keeps the score, lives, energy and jump height set before.
  std::optional<SessionEnd> play(Single x, Single y, Single roomX = 1, Single roomY = 1, bool loaded = false) {
    game.state.screenMode = 7;
    pc.screen.setMode(7);
    game.state.loadedGame = 0;
    initWorld(game, buildSprites);
    if (loaded) game.state.loadedGame = 1;
    pc.installKeyHandler();
    std::optional<SessionEnd> end;
    run([&] { end = runSession(game, roomX, roomY, x, y); });
    return end;
  }
  // The state of play at the end of each frame, in order.
  std::vector<FrameValues> frames() const {
    std::vector<FrameValues> out;
    for (const GameEvent& e : host.keptEvents())
      if (e.name == EventName::FrameEnd) out.push_back(e.frame);
    return out;
  }
};

// True when text cell (row, column) of the displayed page shows character c
// in colour `colour` on black, pixel for pixel.
inline bool cellShows(const DrawingSurface& s, int row, int column, unsigned char c, int colour) {
  const auto& page = s.displayed();
  for (int y = 0; y < 8; ++y) {
    std::uint8_t bits = kFont8x8[static_cast<std::size_t>(c) * 8 + static_cast<std::size_t>(y)];
    for (int x = 0; x < 8; ++x) {
      int px = 8 * (column - 1) + x, py = 8 * (row - 1) + y;
      int want = (bits & (0x80 >> x)) ? colour : 0;
      if (page[static_cast<std::size_t>(py * DrawingSurface::kWidth + px)] != want) return false;
    }
  }
  return true;
}

// True when the code-page-437 text stands at (row, column) in that colour.
inline bool textShows(const DrawingSurface& s, int row, int column, const std::string& cp437, int colour) {
  for (std::size_t i = 0; i < cp437.size(); ++i)
    if (!cellShows(s, row, column + static_cast<int>(i), static_cast<unsigned char>(cp437[i]), colour))
      return false;
  return true;
}

}  // namespace tamrik::test
