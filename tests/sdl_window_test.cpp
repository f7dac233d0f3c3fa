// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "files/own_files.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pc/picture.h"
#include "frontends/window/sdl_host.h"
#include "frontends/live/live_input.h"
#include "frontends/window/sdl_keymap.h"

namespace tamrik {
namespace {

using tamrik::PcKey;
using PendingInput = LiveInput;

int sdlKey(const char* name) {
  const int sc = sdl::sdlScancodeNamed(name);
  EXPECT_NE(sc, 0) << "SDL has no key named " << name;
  return sc;
}

// --- scan codes ---

TEST(SdlKeymap, KeysGiveTheirPcScanCodes) {
  struct Case {
    const char* name;
    int scan;
    bool extended;
  };
  const Case cases[] = {
      {"Escape", 1, false},      {"1", 2, false},           {"9", 10, false},
      {"0", 11, false},          {"-", 12, false},          {"=", 13, false},
      {"Backspace", 14, false},  {"Tab", 15, false},        {"Q", 16, false},
      {"P", 25, false},          {"[", 26, false},          {"]", 27, false},
      {"Return", 28, false},     {"Left Ctrl", 29, false},  {"A", 30, false},
      {"L", 38, false},          {";", 39, false},          {"'", 40, false},
      {"`", 41, false},          {"Left Shift", 42, false}, {"\\", 43, false},
      {"Z", 44, false},          {"M", 50, false},          {",", 51, false},
      {".", 52, false},          {"/", 53, false},          {"Right Shift", 54, false},
      {"Keypad *", 55, false},   {"Left Alt", 56, false},   {"Space", 57, false},
      {"CapsLock", 58, false},   {"F1", 59, false},         {"F10", 68, false},
      {"Numlock", 69, false},    {"ScrollLock", 70, false}, {"Keypad 7", 71, false},
      {"Keypad 8", 72, false},   {"Keypad 9", 73, false},   {"Keypad -", 74, false},
      {"Keypad 4", 75, false},   {"Keypad 5", 76, false},   {"Keypad 6", 77, false},
      {"Keypad +", 78, false},   {"Keypad 1", 79, false},   {"Keypad 2", 80, false},
      {"Keypad 3", 81, false},   {"Keypad 0", 82, false},   {"Keypad .", 83, false},
      {"F11", 87, false},        {"F12", 88, false},
      // The grey keys copy the keypad's codes and come with the E0h prefix.
      {"Home", 71, true},        {"Up", 72, true},          {"PageUp", 73, true},
      {"Left", 75, true},        {"Right", 77, true},       {"End", 79, true},
      {"Down", 80, true},        {"PageDown", 81, true},    {"Insert", 82, true},
      {"Delete", 83, true},      {"Keypad Enter", 28, true}, {"Right Ctrl", 29, true},
      {"Right Alt", 56, true},   {"Keypad /", 53, true},
  };
  for (const Case& c : cases) {
    const PcKey key = sdl::pcKeyOf(sdlKey(c.name));
    EXPECT_EQ(key.scan, c.scan) << c.name;
    EXPECT_EQ(key.extended, c.extended) << c.name;
  }
}

TEST(SdlKeymap, NoTwoKeysShareACodeAndEveryCodeFitsTheTable) {
  // Only the key beside Enter has two SDL names (backslash, ISO #).
  std::map<std::pair<int, bool>, int> owner;
  const int backslash = sdlKey("\\");
  const int isoHash = sdlKey("#");
  for (int sc = 0; sc < 512; ++sc) {
    const PcKey key = sdl::pcKeyOf(sc);
    if (key.scan == 0) continue;
    EXPECT_GE(key.scan, 1) << sc;
    EXPECT_LE(key.scan, 127) << sc;
    EXPECT_NE(key.scan, scan::kExtendedPrefix) << sc;
    auto [it, fresh] = owner.emplace(std::make_pair(key.scan, key.extended), sc);
    if (!fresh) {
      const bool sameKey = (it->second == backslash && sc == isoHash) || (it->second == isoHash && sc == backslash);
      EXPECT_TRUE(sameKey) << "SDL scancodes " << it->second << " and " << sc << " both give " << key.scan;
    }
  }
  EXPECT_EQ(sdl::pcKeyOf(-1).scan, 0);
  EXPECT_EQ(sdl::pcKeyOf(100000).scan, 0);
}

TEST(SdlKeymap, WhatAKeyPressTypesByItself) {
  struct Case {
    const char* name;
    bool numLock;
    std::string typed;
  };
  const Case cases[] = {
      {"Escape", true, "\x1b"},
      {"Return", true, "\r"},
      {"Keypad Enter", true, "\r"},
      {"Backspace", true, "\b"},
      {"Tab", true, "\t"},
      {"Left", true, extendedKey(75)},
      {"Up", false, extendedKey(72)},
      {"Home", true, extendedKey(71)},
      {"End", true, extendedKey(79)},
      {"PageUp", true, extendedKey(73)},
      {"PageDown", true, extendedKey(81)},
      {"Insert", true, extendedKey(82)},
      {"Delete", true, extendedKey(83)},
      {"F1", true, extendedKey(59)},
      {"F10", true, extendedKey(68)},
      // The keypad types digits through the layout while NumLock is on, and
      // moves the cursor while it is off.
      {"Keypad 8", true, ""},
      {"Keypad 8", false, extendedKey(72)},
      {"Keypad 0", false, extendedKey(82)},
      {"Keypad .", false, extendedKey(83)},
      {"Keypad 5", false, ""},
      {"Keypad -", false, ""},
      // Printable keys type through the layout; modifiers type nothing.
      {"A", true, ""},
      {"1", true, ""},
      {"Space", true, ""},
      {"Left Shift", true, ""},
      {"Right Alt", true, ""},
      {"CapsLock", true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sdl::typedOnKeyDown(sdlKey(c.name), c.numLock), c.typed) << c.name << " numLock " << c.numLock;
}

// --- collected input ---

TEST(SdlPendingInput, NothingReachesTheGameBeforeItIsApplied) {
  PendingInput in;
  Keyboard kb;
  in.keyDown(sdl::pcKeyOf(sdlKey("A")), true, false, false);
  in.text("a");
  in.keyDown(sdl::pcKeyOf(sdlKey("Left")), true, false, false);
  in.keyUp(sdl::pcKeyOf(sdlKey("A")));
  EXPECT_FALSE(kb.keyWaiting());
  in.applyTo(kb);
  EXPECT_TRUE(in.empty());
  EXPECT_EQ(kb.takeKey(), "a");
  EXPECT_EQ(kb.takeKey(), extendedKey(75));
  EXPECT_EQ(kb.takeKey(), "");
  in.applyTo(kb);  // applied events are gone
  EXPECT_FALSE(kb.keyWaiting());
}

TEST(SdlPendingInput, HeldKeysAndTheExtendedPrefix) {
  PendingInput in;
  Keyboard kb;
  kb.installHandler();
  kb.keyDown(scan::kExtendedPrefix, "");
  in.keyDown(sdl::pcKeyOf(sdlKey("Up")), true, false, false);
  in.keyDown(sdl::pcKeyOf(sdlKey("Keypad 4")), true, false, false);
  in.text("4");  // swallowed: the handler takes every key
  in.applyTo(kb);
  EXPECT_FALSE(kb.keyHeld(scan::kExtendedPrefix));  // E0h counts as a release of entry 60h
  EXPECT_TRUE(kb.keyHeld(scan::kUp));
  EXPECT_TRUE(kb.keyHeld(scan::kLeft));
  in.keyUp(sdl::pcKeyOf(sdlKey("Up")));
  in.applyTo(kb);
  EXPECT_FALSE(kb.keyHeld(scan::kUp));
  EXPECT_TRUE(kb.keyHeld(scan::kLeft));
  kb.removeHandler();
  EXPECT_FALSE(kb.keyWaiting());
}

TEST(SdlPendingInput, FocusLossReleasesWhatWasHeldBeforeIt) {
  PendingInput in;
  Keyboard kb;
  kb.installHandler();
  in.keyDown(sdl::pcKeyOf(sdlKey("A")), true, false, false);
  in.keyDown(sdl::pcKeyOf(sdlKey("Right")), true, false, false);
  in.focusLost();
  in.keyDown(sdl::pcKeyOf(sdlKey("Space")), true, false, false);  // pressed after the window came back
  in.applyTo(kb);
  EXPECT_FALSE(kb.keyHeld(30));
  EXPECT_FALSE(kb.keyHeld(scan::kRight));
  EXPECT_TRUE(kb.keyHeld(scan::kSpace));
}

TEST(SdlPendingInput, ThePortsOwnKeysNeverReachTheGame) {
  struct Case {
    const char* name;
    bool alt;
    PortKey action;
    bool alwaysThePorts;  // also without Alt
  };
  const Case cases[] = {
      {"F11", false, PortKey::ToggleFullScreen, true},
      {"F11", true, PortKey::ToggleFullScreen, true},
      {"Return", true, PortKey::ToggleFullScreen, false},
      {"Keypad Enter", true, PortKey::ToggleFullScreen, false},
      {"F12", false, PortKey::Screenshot, true},
      {"F1", false, PortKey::KeyCard, true},
  };
  for (const Case& c : cases) {
    for (bool installed : {false, true}) {
      PendingInput in;
      Keyboard kb;
      if (installed) kb.installHandler();
      EXPECT_EQ(in.keyDown(sdl::pcKeyOf(sdlKey(c.name)), true, c.alt, false), c.action) << c.name;
      EXPECT_EQ(in.keyDown(sdl::pcKeyOf(sdlKey(c.name)), true, c.alt, true), PortKey::None) << c.name << " repeating";
      // Its release goes to the port as well, even with Alt let go first.
      in.keyUp(sdl::pcKeyOf(sdlKey(c.name)));
      EXPECT_TRUE(in.empty()) << c.name;
      // Pressed again without Alt, Enter is the game's once more.
      const PortKey again = in.keyDown(sdl::pcKeyOf(sdlKey(c.name)), true, false, false);
      EXPECT_EQ(again != PortKey::None, c.alwaysThePorts) << c.name;
      in.applyTo(kb);
      if (c.alwaysThePorts) {
        EXPECT_FALSE(kb.keyWaiting()) << c.name;
        for (int sc = 0; sc < 128; ++sc) EXPECT_FALSE(kb.keyHeld(sc)) << c.name << " " << sc;
      } else if (installed) {
        EXPECT_TRUE(kb.keyHeld(scan::kEnter)) << c.name;
      } else {
        EXPECT_EQ(kb.takeKey(), "\r") << c.name;
      }
    }
  }
}

TEST(SdlPendingInput, APortKeyWhoseReleaseWentAstrayIsTheGamesAgain) {
  for (bool focusLost : {false, true}) {
    PendingInput in;
    Keyboard kb;
    EXPECT_EQ(in.keyDown(sdl::pcKeyOf(sdlKey("Return")), true, true, false), PortKey::ToggleFullScreen);
    EXPECT_EQ(in.keyDown(sdl::pcKeyOf(sdlKey("Return")), true, false, true), PortKey::None);  // repeats, Alt let go
    EXPECT_TRUE(in.empty());
    if (focusLost) in.focusLost();
    // No release came; the next press without Alt, and its repeats, are Enter
    // for the game.
    EXPECT_EQ(in.keyDown(sdl::pcKeyOf(sdlKey("Return")), true, false, false), PortKey::None);
    EXPECT_EQ(in.keyDown(sdl::pcKeyOf(sdlKey("Return")), true, false, true), PortKey::None);
    in.applyTo(kb);
    EXPECT_EQ(kb.takeKey(), "\r") << focusLost;
    EXPECT_EQ(kb.takeKey(), "\r") << focusLost;
    EXPECT_EQ(kb.takeKey(), "") << focusLost;
  }
}

TEST(SdlPendingInput, TextArrivesInCodePage437) {
  PendingInput in;
  Keyboard kb;
  in.text("\xC3\xA4");      // ä
  in.text("\xE2\x82\xAC");  // the euro sign is not in the code page
  in.text("Z");
  in.applyTo(kb);
  EXPECT_EQ(kb.takeKey(), "\x84");
  EXPECT_EQ(kb.takeKey(), "Z");
  EXPECT_EQ(kb.takeKey(), "");
}

// --- the real window ---

WindowOptions windowOptions(int scale, bool fullscreen, std::ostream* trace) {
  WindowOptions o;
  o.scale = scale;
  o.fullscreen = fullscreen;
  o.trace = trace;
  return o;
}

// Opens a window, or skips the test where there is no display to open it on.
// With TAMRIK_REQUIRE_DISPLAY set, a window that cannot open fails instead.
void openWindow(const WindowOptions& options, std::unique_ptr<SdlHost>& host) {
  std::string why;
  host = SdlHost::open(options, why);
  if (host) return;
  EXPECT_FALSE(why.empty());
  if (std::getenv("TAMRIK_REQUIRE_DISPLAY")) FAIL() << "no window: " << why;
  GTEST_SKIP() << "no display: " << why;
}

std::uint32_t rgbOf(const DrawingSurface& s, int index) {
  return kStandardRgb[static_cast<std::size_t>(s.shownColour(index))];
}

// Four blocks of different colours, one in each quarter of the screen.
constexpr int kQuarterColours[4] = {1, 2, 4, 14};  // top left, top right, bottom left, bottom right

void drawQuarters(DrawingSurface& s) {
  s.setMode(7);
  s.fillBox(0, 0, 159, 99, kQuarterColours[0]);
  s.fillBox(160, 0, 319, 99, kQuarterColours[1]);
  s.fillBox(0, 100, 159, 199, kQuarterColours[2]);
  s.fillBox(160, 100, 319, 199, kQuarterColours[3]);
}

struct Shot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

Shot readBack(SdlHost& host) {
  Shot shot;
  EXPECT_TRUE(host.readBack(shot.width, shot.height, shot.pixels));
  return shot;
}

// Checks that the quarters fill the rectangle (x, y, w, h) of the shot: points
// well inside each quarter show its colour.
void expectQuarters(const Shot& shot, const DrawingSurface& s, int x, int y, int w, int h) {
  for (int q = 0; q < 4; ++q) {
    const int left = x + (q % 2) * w / 2, top = y + (q / 2) * h / 2;
    const std::uint32_t want = rgbOf(s, kQuarterColours[q]);
    for (int fx : {3, 50, 97})
      for (int fy : {3, 50, 97}) {
        const int px = left + (w / 2) * fx / 100, py = top + (h / 2) * fy / 100;
        EXPECT_EQ(shot.at(px, py), want) << "quarter " << q << " at " << px << "," << py;
      }
  }
}

// How many pixels in a row (dx = 1) or column (dy = 1) of the shot, from (x, y)
// on, show `rgb`, among the next `span`.
int countShowing(const Shot& shot, std::uint32_t rgb, int x, int y, int dx, int dy, int span) {
  int n = 0;
  for (int i = 0; i < span; ++i) n += shot.at(x + i * dx, y + i * dy) == rgb;
  return n;
}

TEST(SdlWindow, ShowsThePictureInTheFourToThreeShape) {
  for (int scale : {1, 3}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    std::unique_ptr<SdlHost> host;
    openWindow(windowOptions(scale, false, nullptr), host);
    if (!host) return;
    Pc pc(*host);
    drawQuarters(pc.screen);
    // A one-pixel line each way: picture row 30 and picture column 200.
    pc.screen.drawLine(0, 30, 150, 30, 15);
    pc.screen.drawLine(200, 0, 200, 90, 15);
    host->present(pc);
    Shot shot = readBack(*host);
    ASSERT_EQ(shot.width, 320 * scale);
    ASSERT_EQ(shot.height, 240 * scale);
    // The picture fills the window: picture rows 0..99 cover window rows 0..119.
    expectQuarters(shot, pc.screen, 0, 0, shot.width, shot.height);
    EXPECT_EQ(shot.at(0, 120 * scale - 3), rgbOf(pc.screen, 1));
    EXPECT_EQ(shot.at(0, 120 * scale + 2), rgbOf(pc.screen, 4));
    EXPECT_EQ(shot.at(160 * scale - 3, 0), rgbOf(pc.screen, 1));
    EXPECT_EQ(shot.at(160 * scale + 2, 0), rgbOf(pc.screen, 2));
    // Sharp: the lines keep a core of pure white as thick as one picture pixel
    // (1.2 window pixels high, 1 wide, times the scale). Plain linear scaling
    // to the 4:3 shape would blur a row into its neighbours.
    const std::uint32_t white = rgbOf(pc.screen, 15);
    EXPECT_GE(countShowing(shot, white, 40 * scale, 33 * scale, 0, 1, 6 * scale), 6 * scale / 5);
    EXPECT_LE(countShowing(shot, white, 40 * scale, 33 * scale, 0, 1, 6 * scale), 6 * scale / 5 + 1);
    EXPECT_GE(countShowing(shot, white, 197 * scale, 40 * scale, 1, 0, 6 * scale), scale);
    EXPECT_LE(countShowing(shot, white, 197 * scale, 40 * scale, 1, 0, 6 * scale), scale + 1);

    // A palette change shows at once, with nothing drawn.
    const std::uint32_t before = rgbOf(pc.screen, 2);
    pc.screen.setPaletteEntry(2, 20);
    ASSERT_NE(rgbOf(pc.screen, 2), before);
    host->waitTicks(pc, 0);  // a wait shows what changed
    shot = readBack(*host);
    expectQuarters(shot, pc.screen, 0, 0, shot.width, shot.height);
  }
}

TEST(SdlWindow, FullScreenKeepsTheShapeWithBlackBars) {
  // What the window shows, at whatever size full screen made it (the program
  // places the window over the screen itself where no window manager does).
  std::unique_ptr<SdlHost> host;
  openWindow(windowOptions(1, true, nullptr), host);
  if (!host) return;
  Pc pc(*host);
  drawQuarters(pc.screen);
  // The window manager's answer to full screen comes as events: a wait takes them.
  host->waitTicks(pc, 3);
  const Shot shot = readBack(*host);
  ASSERT_GT(shot.width, 0);
  ASSERT_GT(shot.height, 0);
  // The largest 4:3 rectangle that fits, centred.
  const int w = std::min(shot.width, shot.height * 4 / 3);
  const int h = w * 3 / 4;
  const int x = (shot.width - w) / 2, y = (shot.height - h) / 2;
  expectQuarters(shot, pc.screen, x, y, w, h);
  if (x > 2) {
    EXPECT_EQ(shot.at(x - 3, y + h / 2), 0u);
    EXPECT_EQ(shot.at(shot.width - 1, y + h / 2), 0u);
  }
  if (y > 2) {
    EXPECT_EQ(shot.at(x + w / 2, y - 3), 0u);
    EXPECT_EQ(shot.at(x + w / 2, shot.height - 1), 0u);
  }
}

TEST(SdlWindow, TheGameClockMovesOnlyWhenTheGameWaits) {
  std::unique_ptr<SdlHost> host;
  openWindow(windowOptions(1, false, nullptr), host);
  if (!host) return;
  Pc pc(*host);
  const std::uint64_t t0 = host->tick();
  std::this_thread::sleep_for(std::chrono::milliseconds(120));  // more than two ticks
  // Polls that find nothing leave the clock where it was, as in a replay,
  // which jumps only to the next key.
  host->emptyPoll(pc, 1);
  host->emptyPoll(pc, 999);
  host->emptyPoll(pc, 1000);
  EXPECT_EQ(host->tick(), t0);
  // A wait of N ticks moves the clock by exactly N, however late it starts.
  host->waitTicks(pc, 3);
  EXPECT_EQ(host->tick(), t0 + 3);
  host->waitTicks(pc, 0);
  EXPECT_EQ(host->tick(), t0 + 3);
  // ... and it ends on the tick boundary of the wall clock, not early: three
  // more ticks take at least 2 x 54.9 ms.
  const auto before = std::chrono::steady_clock::now();
  host->waitTicks(pc, 3);
  EXPECT_EQ(host->tick(), t0 + 6);
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(109));
}

// While the window is open, an ending signal (SIGINT, SIGTERM, or SIGHUP from
// a closed terminal) is the program's own request to close it, seen at the
// next look at the window from any wait.
TEST(SdlWindow, ClosingTheWindowEndsTheRunFromAnyWait) {
  removeOwnFilesOnEndingSignals();
  std::unique_ptr<SdlHost> host;
  openWindow(windowOptions(1, false, nullptr), host);
  if (host) {
    Pc pc(*host);
    const std::pair<const char*, std::function<void()>> waits[] = {
        {"wait 0", [&] { host->waitTicks(pc, 0); }},
        {"wait 1", [&] { host->waitTicks(pc, 1); }},
        {"waiting poll", [&] { host->emptyPoll(pc, 1000); }},
    };
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
      for (const auto& [name, wait] : waits) {
        SCOPED_TRACE(::strsignal(sig));
        std::raise(sig);
        // A short run of polls does not look at the window at all.
        host->emptyPoll(pc, 5);
        try {
          wait();
          ADD_FAILURE() << name << " did not end the run";
        } catch (const EndOfRun& e) {
          EXPECT_EQ(e.reason, EndOfRun::Reason::WindowClosed) << name;
        }
      }
    }
  }
  // The test program's signals as they were.
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(sig, SIG_DFL);
}

TEST(SdlWindow, TraceLinesCarryTheMilliseconds) {
  std::ostringstream trace;
  std::unique_ptr<SdlHost> host;
  openWindow(windowOptions(1, false, &trace), host);
  if (!host) return;
  Pc pc(*host);
  GameEvent menu;
  menu.name = EventName::Menu;
  menu.tick = 7;
  host->reached(pc, menu);
  pc.event(EventName::Help1);
  pc.event(EventName::Saved, 2);
  EXPECT_TRUE(std::regex_match(trace.str(), std::regex(R"(\{"event":"menu","tick":7,"ms":\d+\}\n)"
                                                       R"(\{"event":"help1","tick":0,"ms":\d+\}\n)"
                                                       R"(\{"event":"saved","tick":0,"slot":2,"ms":\d+\}\n)")))
      << trace.str();
}

}  // namespace
}  // namespace tamrik
