// SPDX-License-Identifier: GPL-2.0-or-later
// The window closed by the player in the middle of long work: the closing
// dissolve (no waits, only steps shown), the game-over melt (a hundred short
// waits) and a save screen (waiting for a slot key). Each ends the run at once,
// and a save screen closed leaves every slot file as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "draw/effects.h"
#include "draw/animation.h"
#include "play/life.h"
#include "pc/pc.h"
#include "frontends/window/sdl_host.h"
#include "frontends/window/sdl_inject.h"
#include "draw/sprites.h"
#include "draw/tiles.h"
#include "screens/slot_screens.h"
#include "files/slot_file.h"
#include "files/slot_store.h"
#include "files/home.h"
#include "game/game.h"
#include "world/world.h"
#include "test_support.h"
#include "window_support.h"

namespace tamrik {
namespace {

namespace fs = std::filesystem;
using test::slurp;
using Clock = std::chrono::steady_clock;


// Closes the window `after` the work began, from another thread, as the
// player's click reaches SDL while the game is busy.
class Closer {
 public:
  explicit Closer(std::chrono::milliseconds after)
      : thread_([this, after] {
          std::this_thread::sleep_for(after);
          pushed_ = sdl::pushWindowClosed();
        }) {}
  ~Closer() { thread_.join(); }
  bool pushed() const { return pushed_; }

 private:
  std::atomic<bool> pushed_{false};
  std::thread thread_;
};

// Runs `work` with the window closed 300 ms in: it must end with the window
// closed well before the work would end by itself; returns the seconds taken.
double closeDuring(const std::function<void()>& work, double seconds) {
  const auto start = Clock::now();
  bool ended = false;
  {
    Closer closer(std::chrono::milliseconds(300));
    try {
      work();
    } catch (const EndOfRun& e) {
      ended = e.reason == EndOfRun::Reason::WindowClosed;
    }
  }
  const double took = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_TRUE(ended) << "the work ran to its end without the window";
  EXPECT_LT(took, seconds) << "the close was seen late";
  return took;
}

// A game in room (9, 1) drawn on the screen, as play leaves it.
struct WindowGame {
  explicit WindowGame(SdlHost& host) : pc(host), game(pc) {
    game.state.screenMode = 7;
    pc.screen.setMode(7);
    initWorld(game, buildSprites);
    loadRoom(game, 9, 1);
    drawRoom(game);
    pc.installKeyHandler();
  }
  Pc pc;
  Game game;
};

int litPixels(const DrawingSurface& s) {
  int n = 0;
  for (auto p : s.page(s.displayPage())) n += p != 0;
  return n;
}

TEST(WindowClosed, DuringTheClosingDissolve) {
  auto host = test::openTestWindow();
  if (!host) GTEST_SKIP() << "no display";
  WindowGame g(*host);
  const int before = litPixels(g.pc.screen);
  // The dissolve takes about 3.3 s in the window.
  closeDuring([&] { closingScreen(g.game); }, 1.5);
  // It stopped part of the way through.
  const int after = litPixels(g.pc.screen);
  EXPECT_LT(after, before);
  EXPECT_GT(after, 0);
}

TEST(WindowClosed, DuringTheGameOverMelt) {
  auto host = test::openTestWindow();
  if (!host) GTEST_SKIP() << "no display";
  WindowGame g(*host);
  // The melt is 101 waits of a tick, about 5.5 s.
  closeDuring([&] { gameOverMelt(g.game); }, 1.5);
}

TEST(WindowClosed, OnASaveScreenEverySlotStaysAsItWas) {
  auto host = test::openTestWindow();
  if (!host) GTEST_SKIP() << "no display";
  const fs::path dir = fs::temp_directory_path() / ("tamrik-close-save-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  DirectorySaveStore store(dir.string());
  WindowGame g(*host);
  g.game.saves = &store;
  const std::string oldBytes = writeSaveFile(test::savedGame(1234));
  std::string error;
  ASSERT_TRUE(store.write(1, oldBytes, error)) << error;
  // The screen waits for a slot key for as long as it takes.
  closeDuring([&] { saveGame(g.game); }, 1.5);
  EXPECT_EQ(slurp(dir / DirectorySaveStore::fileName(1)), oldBytes);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tamrik
