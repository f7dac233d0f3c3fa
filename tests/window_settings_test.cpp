// SPDX-License-Identifier: GPL-2.0-or-later
// The settings file with the real window: a key of the player's choice makes
// the figure jump, and what the player chose while playing is kept in the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pc/pc.h"
#include "pc/picture.h"
#include "files/png_file.h"
#include "frontends/window/sdl_host.h"
#include "test_support.h"
#include "window_support.h"

namespace tamrik {
namespace {

namespace fs = std::filesystem;
using test::slurp;

bool windowAndInjectorPresent() {
  const bool display = std::getenv("DISPLAY") != nullptr;
  const bool xdotool = std::system("command -v xdotool >/dev/null 2>&1") == 0;
  if (display && xdotool) return true;
  if (std::getenv("TAMRIK_REQUIRE_DISPLAY"))
    ADD_FAILURE() << (display ? "xdotool is missing (tools/setup-debian.sh installs it)" : "no display");
  return false;
}

int sh(const std::string& command) { return std::system(command.c_str()); }

// The program in a window with its own settings folder, driven by xdotool.
class Player {
 public:
  explicit Player(const std::string& name) {
    dir_ = fs::temp_directory_path() / ("tamrik-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "config" / "tamrik");
    fs::create_directories(dir_ / "saves");
  }
  // A program left running by a failed test is ended, so that it takes no
  // keys meant for the next one.
  ~Player() {
    if (started_ && !ended_) sh("kill $(cat '" + file("pid").string() + "') 2>/dev/null; sleep 0.2");
    fs::remove_all(dir_);
  }
  fs::path settings() const { return dir_ / "config" / "tamrik" / "tamrik.conf"; }
  fs::path file(const std::string& name) const { return dir_ / name; }

  // Starts the program and gives its window the keyboard.
  bool start(const std::string& args) {
    trace_ = std::make_unique<test::FollowedTrace>(file("trace.jsonl"));
    const std::string run = "XDG_CONFIG_HOME='" + (dir_ / "config").string() + "' '" + TAMRIK_EXE +
                            "' --scale 1 --save-dir '" + (dir_ / "saves").string() + "' --trace '" +
                            trace_->arg() + "' " + args + " 2>'" + file("err").string() +
                            "' & echo $! > '" + file("pid").string() + "'";
    if (sh(run) != 0) return false;
    started_ = true;
    const std::string focus = "p=$(cat '" + file("pid").string() + "'); w=''; for i in $(seq 300); do "
                              "w=$(xdotool search --pid $p --name '^Tamrik$' | head -1); [ -n \"$w\" ] && break; "
                              "sleep 0.1; done; [ -n \"$w\" ] && echo $w > '" + file("window").string() +
                              "' && xdotool windowfocus --sync $w && xdotool mousemove --window $w 50 50"
                              // A key cuts the title short.
                              " && xdotool key space";
    return sh(focus) == 0 && waitFor("menu");
  }
  std::string window() const {
    std::string w = slurp(file("window"));
    while (!w.empty() && w.back() == '\n') w.pop_back();
    return w;
  }
  // Waits until the trace holds `event` `count` times, up to 15 s.
  bool waitFor(const std::string& event, int count = 1) const {
    const std::string needle = "\"event\":\"" + event + "\"";
    for (int i = 0; i < 300; ++i) {
      const std::string t = slurp(file("trace.jsonl"));
      int n = 0;
      for (std::size_t p = t.find(needle); p != std::string::npos; p = t.find(needle, p + 1)) ++n;
      if (n >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Ends the program from the menu and waits for it to be gone.
  void quit() {
    sh("xdotool key 4");
    waitFor("exit");
    ended_ = sh("p=$(cat '" + file("pid").string() + "'); for i in $(seq 200); do kill -0 $p 2>/dev/null || exit 0; "
                "sleep 0.05; done; exit 1") == 0;
  }

 private:
  fs::path dir_;
  // The trace followed while the program runs; it outlives the program.
  std::unique_ptr<test::FollowedTrace> trace_;
  bool started_ = false, ended_ = false;
};

TEST(WindowSettings, AKeyOfThePlayersChoiceMakesTheFigureJump) {
  if (!windowAndInjectorPresent()) GTEST_SKIP() << "needs a display and xdotool";
  Player p("rebound");
  std::ofstream(p.settings()) << "# W jumps, the space bar no more.\nkey.jump = w\n";
  ASSERT_TRUE(p.start("--record '" + p.file("keys.txt").string() + "'")) << slurp(p.file("err"));
  ASSERT_EQ(sh("xdotool key 1"), 0);
  ASSERT_TRUE(p.waitFor("roomStart"));
  // The figure falls to the floor first; the space bar while it does, then W held.
  ASSERT_EQ(sh("xdotool keydown space; sleep 0.4; xdotool keyup space; xdotool keydown w; sleep 2.5; "
               "xdotool keyup w; sleep 0.2; xdotool keydown Escape; sleep 0.2; xdotool keyup Escape"),
            0);
  ASSERT_TRUE(p.waitFor("question"));
  ASSERT_EQ(sh("xdotool key j"), 0);
  ASSERT_TRUE(p.waitFor("menu", 2));
  p.quit();
  const std::string trace = slurp(p.file("trace.jsonl"));
  EXPECT_NE(trace.find("\"jumping\":1"), std::string::npos) << "the figure never jumped";
  // The game saw W as the space bar, and the space bar as nothing: the
  // recording replays without the settings.
  const std::string keys = slurp(p.file("keys.txt"));
  std::size_t downs = 0;
  for (std::size_t at = keys.find(" down space\n"); at != std::string::npos; at = keys.find(" down space\n", at + 1))
    ++downs;
  EXPECT_EQ(downs, 1u) << keys;
  EXPECT_EQ(keys.find(" w\n"), std::string::npos) << keys;
  EXPECT_EQ(slurp(p.file("err")).find("tamrik.conf"), std::string::npos) << slurp(p.file("err"));
  // Nothing was chosen while playing: the file stays as it was.
  EXPECT_EQ(slurp(p.settings()), "# W jumps, the space bar no more.\nkey.jump = w\n");
}

TEST(WindowSettings, WhatThePlayerChoseIsKeptInTheirFile) {
  if (!windowAndInjectorPresent()) GTEST_SKIP() << "needs a display and xdotool";
  Player p("kept");
  const std::string mine =
      "# Mine: keep this comment.\n"
      "scale = 1\n"
      "fullscreen = no\n"
      "\n"
      "key.jump = p\n"
      "bogus line\n";
  std::ofstream(p.settings()) << mine;
  ASSERT_TRUE(p.start("--language en --record '" + p.file("keys.txt").string() + "'")) << slurp(p.file("err"));
  // The bad line and the key set twice are told at start-up.
  const std::string err = slurp(p.file("err"));
  EXPECT_NE(err.find(p.settings().string() + ":6: not a setting"), std::string::npos) << err;
  EXPECT_NE(err.find(p.settings().string() + ": the key p is set for jump and pause; it does both"), std::string::npos)
      << err;
  // A picture of the menu; a window made larger, then full screen.
  ASSERT_EQ(sh("xdotool key F12; sleep 0.3; xdotool windowsize " + p.window() +
               " 500 400; sleep 0.5; xdotool key F11; sleep 0.5"),
            0);
  // The player writes into the file while the game runs: that stays too.
  std::ofstream(p.settings(), std::ios::app) << "# written while playing\n";
  p.quit();
  // The recording says how to replay it, in English.
  EXPECT_NE(slurp(p.file("keys.txt")).find("--headless --script " + p.file("keys.txt").string() + " --language en\n"),
            std::string::npos)
      << slurp(p.file("keys.txt"));
  // The menu spoke English, as a headless run in English draws it.
  std::ofstream(p.file("keys.txt")) << "100 tap 4\n";
  ASSERT_EQ(sh(std::string("'") + TAMRIK_EXE + "' --headless --language en --script '" + p.file("keys.txt").string() +
               "' --shot-event menu:'" + p.file("menu.png").string() + "'"),
            0);
  std::vector<fs::path> shots;
  for (const auto& e : fs::directory_iterator(p.file("saves") / "screenshots")) shots.push_back(e.path());
  ASSERT_EQ(shots.size(), 1u);
  RgbPicture shown, english;
  std::string error;
  ASSERT_TRUE(readPng(shots[0].string(), shown, error)) << error;
  ASSERT_TRUE(readPng(p.file("menu.png").string(), english, error)) << error;
  EXPECT_EQ(shown.pixels, english.pixels);
  EXPECT_EQ(slurp(p.settings()),
            "# Mine: keep this comment.\n"
            "scale = 1\n"
            "fullscreen = yes\n"
            "\n"
            "key.jump = p\n"
            "bogus line\n"
            "# written while playing\n"
            "window-size = 500x400\n"
            "language = en\n");
}

TEST(WindowSettings, TheWindowOpensAtTheSizeItWasLeftAt) {
  WindowOptions o;
  o.width = 500;
  o.height = 400;
  std::string why;
  auto host = SdlHost::open(o, why);
  if (!host) {
    if (std::getenv("TAMRIK_REQUIRE_DISPLAY")) FAIL() << "no window: " << why;
    GTEST_SKIP() << "no display: " << why;
  }
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(host->readBack(width, height, pixels));
  EXPECT_EQ(width, 500);
  EXPECT_EQ(height, 400);
  const WindowChoice c = host->windowChoice();
  EXPECT_FALSE(c.fullscreen);
  EXPECT_EQ(c.width, 500);
  EXPECT_EQ(c.height, 400);
  EXPECT_FALSE(c.resized);
}

}  // namespace
}  // namespace tamrik
