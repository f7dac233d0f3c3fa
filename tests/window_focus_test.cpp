// SPDX-License-Identifier: GPL-2.0-or-later
// The window losing the keyboard to another window on the same X server: in
// play the game pauses, as P pauses it, and the key that resumes it reaches
// neither the game nor the recording; in the menus nothing pauses. The
// pointer hides over the picture in play, read from the X server's own
// cursor.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "window_desk.h"

namespace tamrik {
namespace {

namespace fs = std::filesystem;
using namespace tamrik::test;

bool focusToolsPresent() {
  if (!fullScreenToolsPresent()) return false;
  if (commandPresent("xlogo")) return true;
  if (std::getenv("TAMRIK_REQUIRE_DISPLAY")) ADD_FAILURE() << "missing xlogo (tools/setup-debian.sh installs it)";
  return false;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The trace's frame lines: their tick and their "ms".
struct Frame {
  long tick = 0, ms = 0;
};

std::vector<Frame> framesOf(const std::string& trace) {
  static const std::regex frame(R"(^\{"frame":\d+,"tick":(\d+),.*"ms":(\d+))");
  std::vector<Frame> out;
  for (const std::string& l : linesOf(trace)) {
    std::smatch m;
    if (std::regex_search(l, m, frame)) out.push_back({std::stol(m[1]), std::stol(m[2])});
  }
  return out;
}

// The game on a desk under openbox with another small window beside it that
// the keyboard can be given to.
class FocusDesk {
 public:
  explicit FocusDesk(const std::string& name)
      : scratch_(name), desk_(scratch_, 1024, 768, true) {}

  // Starts the game, recording its keys, and the other window: false when either did not come.
  bool start() {
    window_ = desk_.start({"--scale", "2", "--record", recording().string()});
    if (window_.empty()) return false;
    other_.emplace(std::vector<std::string>{"xlogo", "-geometry", "120x120+0+0"},
                   EnvChanges{{"DISPLAY", desk_.x().display()}}, scratch_.dir / "xlogo.log");
    // xlogo names no process on its window: it is the one window of its class here.
    other_id_ = output(desk_.x().on("timeout 10 xdotool search --sync --onlyvisible --class '^xlogo$' 2>/dev/null | tail -1"));
    other_id_ = other_id_.substr(0, other_id_.find('\n'));
    return !other_id_.empty() && giveFocusToGame();
  }
  bool giveFocusToGame() const { return desk_.run("xdotool windowactivate --sync " + window_); }
  bool giveFocusAway() const { return desk_.run("xdotool windowactivate --sync " + other_id_); }
  // A key held for longer than a tick: the game would see it held.
  bool hold(const std::string& key) const {
    if (!desk_.run("xdotool keydown " + key)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return desk_.run("xdotool keyup " + key);
  }
  bool seen(const std::string& event, int count = 1) const {
    return waitUntil(std::chrono::seconds(10), [&] {
      const std::string t = trace();
      const std::string needle = "{\"event\":\"" + event + "\"";
      int n = 0;
      for (std::size_t p = t.find(needle); p != std::string::npos; p = t.find(needle, p + 1)) ++n;
      return n >= count;
    });
  }
  // Waits until the trace has stood still for a second; false when it never did.
  bool traceStandsStill() const {
    std::size_t size = trace().size();
    auto still = Clock::now();
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::size_t now = trace().size();
      if (now != size) {
        size = now;
        still = Clock::now();
      } else if (Clock::now() - still >= std::chrono::seconds(1)) {
        return true;
      }
    }
    return false;
  }

  Desk& desk() { return desk_; }
  const std::string& window() const { return window_; }
  std::string trace() const { return slurp(desk_.trace()); }
  fs::path recording() const { return scratch_.dir / "keys.txt"; }
  fs::path dir() const { return scratch_.dir; }

 private:
  Scratch scratch_;
  Desk desk_;
  std::string window_, other_id_;
  std::optional<Child> other_;
};

TEST(WindowFocus, LostInPlayPausesTheGameUntilAKeyThatTheGameNeverSees) {
  if (!focusToolsPresent()) GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo, xprop, openbox and xlogo";
  FocusDesk d("focus-play");
  ASSERT_TRUE(d.start()) << d.desk().log();
  ASSERT_TRUE(d.desk().key("space"));
  ASSERT_TRUE(d.seen("menu"));
  ASSERT_TRUE(d.desk().key("1"));
  ASSERT_TRUE(d.seen("roomStart"));
  ASSERT_TRUE(waitUntil(std::chrono::seconds(10), [&] { return framesOf(d.trace()).size() >= 10; }));

  // Away: the game stops within a frame or two, and then no frame passes.
  ASSERT_TRUE(d.giveFocusAway());
  ASSERT_TRUE(d.traceStandsStill()) << "the game plays on without the keyboard";
  const std::size_t framesBefore = framesOf(d.trace()).size();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(framesOf(d.trace()).size(), framesBefore) << "frames passed while the window had no keyboard";

  // Back: the focus alone resumes nothing; the next key resumes the game and is no key of the game's.
  ASSERT_TRUE(d.giveFocusToGame());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(framesOf(d.trace()).size(), framesBefore) << "the focus given back resumed the game";
  ASSERT_TRUE(d.hold("Right"));
  EXPECT_TRUE(waitUntil(std::chrono::seconds(3), [&] { return framesOf(d.trace()).size() > framesBefore + 5; }))
      << "the game did not go on after a key";
  // Further keys play.
  ASSERT_TRUE(d.hold("Left"));
  ASSERT_TRUE(d.hold("Escape"));
  ASSERT_TRUE(d.seen("question"));
  ASSERT_TRUE(d.desk().key("j"));
  ASSERT_TRUE(d.seen("menu", 2));
  ASSERT_TRUE(d.desk().key("4"));
  ASSERT_TRUE(d.desk().ended(std::chrono::seconds(10))) << d.desk().log();

  const std::string keys = slurp(d.recording());
  EXPECT_EQ(keys.find("right"), std::string::npos) << "the key that resumed reached the game:\n" << keys;
  EXPECT_TRUE(std::regex_search(keys, std::regex(R"((^|\n)\d+ down left\n)"))) << keys;

  // The paused time is no game time: across the longest gap between frames
  // the game's clock moved on by a tick.
  const std::vector<Frame> frames = framesOf(d.trace());
  ASSERT_GT(frames.size(), framesBefore + 1);
  std::size_t gap = 1;
  for (std::size_t i = 1; i < frames.size(); ++i)
    if (frames[i].ms - frames[i - 1].ms > frames[gap].ms - frames[gap - 1].ms) gap = i;
  EXPECT_GE(frames[gap].ms - frames[gap - 1].ms, 2000) << "no pause in the trace";
  EXPECT_EQ(frames[gap].tick - frames[gap - 1].tick, 1) << "the pause counted as game time";

  // Nor does the recording see it: replayed headless it gives the window's trace.
  const fs::path replay = d.dir() / "replay.jsonl";
  ASSERT_EQ(std::system((std::string("'") + TAMRIK_EXE + "' --headless --script '" + d.recording().string() +
                         "' --save-dir '" + (d.dir() / "replay-saves").string() + "' --trace '" + replay.string() +
                         "'")
                            .c_str()),
            0);
  const std::vector<std::string> window = linesOf(std::regex_replace(d.trace(), std::regex(R"(,"ms":\d+)"), ""));
  const std::vector<std::string> headless = linesOf(slurp(replay));
  EXPECT_EQ(window.size(), headless.size());
  for (std::size_t i = 0; i < std::min(window.size(), headless.size()); ++i)
    ASSERT_EQ(window[i], headless[i]) << "line " << i + 1 << " of the traces";
}

TEST(WindowFocus, LostInTheMenuPausesNothing) {
  if (!focusToolsPresent()) GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo, xprop, openbox and xlogo";
  FocusDesk d("focus-menu");
  ASSERT_TRUE(d.start()) << d.desk().log();
  ASSERT_TRUE(d.desk().key("space"));
  ASSERT_TRUE(d.seen("menu"));
  ASSERT_TRUE(d.giveFocusAway());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(d.giveFocusToGame());
  // The first key after the focus came back is the menu's: "3" shows the help.
  ASSERT_TRUE(d.desk().key("3"));
  EXPECT_TRUE(d.seen("help1")) << "the menu did not take the key after the focus came back";
}

// --- the pointer, as the X server shows it ---

// The cursor the X server shows now, through libX11 and libXfixes loaded at
// run time as the window loads libX11: the test needs neither to build.
class ServerCursor {
 public:
  explicit ServerCursor(const std::string& display) {
    x11_ = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    fixes_ = ::dlopen("libXfixes.so.3", RTLD_NOW | RTLD_LOCAL);
    if (!x11_ || !fixes_) return;
    open_ = reinterpret_cast<void* (*)(const char*)>(::dlsym(x11_, "XOpenDisplay"));
    close_ = reinterpret_cast<int (*)(void*)>(::dlsym(x11_, "XCloseDisplay"));
    free_ = reinterpret_cast<int (*)(void*)>(::dlsym(x11_, "XFree"));
    query_ = reinterpret_cast<int (*)(void*, int*, int*)>(::dlsym(fixes_, "XFixesQueryExtension"));
    image_ = reinterpret_cast<Image* (*)(void*)>(::dlsym(fixes_, "XFixesGetCursorImage"));
    if (!open_ || !close_ || !free_ || !query_ || !image_) return;
    display_ = open_(display.c_str());
    int event = 0, error = 0;
    if (display_ && !query_(display_, &event, &error)) {
      close_(display_);
      display_ = nullptr;
    }
  }
  ~ServerCursor() {
    if (display_) close_(display_);
    if (fixes_) ::dlclose(fixes_);
    if (x11_) ::dlclose(x11_);
  }
  ServerCursor(const ServerCursor&) = delete;
  ServerCursor& operator=(const ServerCursor&) = delete;

  bool works() const { return display_ != nullptr; }
  // Whether the cursor shown has a pixel that is not wholly transparent;
  // none where it cannot be read.
  std::optional<bool> visible() const {
    Image* image = image_(display_);
    if (!image) return std::nullopt;
    bool lit = false;
    for (int i = 0; i < image->width * image->height; ++i) lit = lit || (image->pixels[i] >> 24) != 0;
    free_(image);
    return lit;
  }

 private:
  // XFixesCursorImage up to its pixels (ARGB, one to an unsigned long).
  struct Image {
    short x, y;
    unsigned short width, height;
    unsigned short xhot, yhot;
    unsigned long cursorSerial;
    unsigned long* pixels;
  };
  void* x11_ = nullptr;
  void* fixes_ = nullptr;
  void* display_ = nullptr;
  void* (*open_)(const char*) = nullptr;
  int (*close_)(void*) = nullptr;
  int (*free_)(void*) = nullptr;
  int (*query_)(void*, int*, int*) = nullptr;
  Image* (*image_)(void*) = nullptr;
};

TEST(WindowPointer, HiddenOverThePictureInPlayShownInTheMenu) {
  if (!focusToolsPresent()) GTEST_SKIP() << "needs Xvfb, xdotool, xwininfo, xprop, openbox and xlogo";
  FocusDesk d("pointer");
  ASSERT_TRUE(d.start()) << d.desk().log();
  ServerCursor cursor(d.desk().x().display());
  ASSERT_TRUE(cursor.works()) << "the X server's cursor cannot be read (libX11, libXfixes)";
  ASSERT_TRUE(d.desk().run("xdotool mousemove --window " + d.window() + " 200 200"));
  auto shows = [&](bool wanted, const char* where) {
    EXPECT_TRUE(waitUntil(std::chrono::seconds(3), [&] { return cursor.visible() == wanted; }))
        << "the pointer is " << (wanted ? "hidden" : "shown") << " " << where;
  };
  ASSERT_TRUE(d.desk().key("space"));
  ASSERT_TRUE(d.seen("menu"));
  shows(true, "in the menu");
  ASSERT_TRUE(d.desk().key("1"));
  ASSERT_TRUE(d.seen("roomStart"));
  shows(false, "in play");
  // Paused by the focus lost, the pointer is back; the key that resumes hides it again.
  ASSERT_TRUE(d.giveFocusAway());
  ASSERT_TRUE(d.traceStandsStill());
  ASSERT_TRUE(d.desk().run("xdotool mousemove --window " + d.window() + " 200 200"));
  shows(true, "in a pause");
  ASSERT_TRUE(d.giveFocusToGame());
  ASSERT_TRUE(d.hold("Right"));
  shows(false, "in play again");
  ASSERT_TRUE(d.hold("Escape"));
  ASSERT_TRUE(d.seen("question"));
  ASSERT_TRUE(d.desk().key("j"));
  ASSERT_TRUE(d.seen("menu", 2));
  shows(true, "back in the menu");
}

}  // namespace
}  // namespace tamrik
