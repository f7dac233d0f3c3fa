// SPDX-License-Identifier: GPL-2.0-or-later
// The window as the X server shows it: full screen on a bare X server and
// under a window manager, read back from the server's own pixels (a picture
// of the root window, not the program's buffer); and no display at all.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "draw/sprites.h"
#include "files/png_file.h"
#include "test_support.h"
#include "window_desk.h"
#include "world/world_text.h"

extern char** environ;

namespace tamrik {
namespace {

namespace fs = std::filesystem;
using namespace tamrik::test;

// --- the server's pixels ---

struct Shot {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB
  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

// The root window as the X server has it, read from an xwd dump: a header of
// 25 big-endian 32-bit fields, the colour table, then the rows of pixels.
std::optional<Shot> rootShot(const XServer& x, const fs::path& dir) {
  const fs::path file = dir / "root.xwd";
  if (std::system(x.on("xwd -root -silent > '" + file.string() + "'").c_str()) != 0) return std::nullopt;
  const std::string d = slurp(file);
  if (d.size() < 100) return std::nullopt;
  auto field = [&](int i) {
    const auto* b = reinterpret_cast<const unsigned char*>(d.data()) + 4 * i;
    return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
  };
  const std::uint32_t headerSize = field(0), width = field(4), height = field(5), lsbFirst = field(7) == 0,
                      bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
  const std::uint32_t masks[3] = {field(14), field(15), field(16)};
  if (bitsPerPixel != 24 && bitsPerPixel != 32) return std::nullopt;
  const std::size_t start = headerSize + std::size_t{colours} * 12;
  if (d.size() < start + std::size_t{bytesPerLine} * height) return std::nullopt;
  Shot s;
  s.width = static_cast<int>(width);
  s.height = static_cast<int>(height);
  s.pixels.resize(std::size_t{width} * height);
  const std::size_t bytes = bitsPerPixel / 8;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t xx = 0; xx < width; ++xx) {
      const auto* p = reinterpret_cast<const unsigned char*>(d.data()) + start + std::size_t{y} * bytesPerLine +
                      xx * bytes;
      std::uint32_t v = 0;
      for (std::size_t i = 0; i < bytes; ++i) v |= std::uint32_t{p[lsbFirst ? i : bytes - 1 - i]} << (8 * i);
      std::uint32_t rgb = 0;
      for (std::uint32_t mask : masks) {
        std::uint32_t c = v & mask;
        while (mask && !(mask & 1)) {
          mask >>= 1;
          c >>= 1;
        }
        rgb = rgb << 8 | (c & 0xFF);
      }
      s.pixels[std::size_t{y} * width + xx] = rgb;
    }
  return s;
}


// Where the screen shows `picture` scaled to `area` and, with `bars`, black
// around it: "" or what is wrong. Each picture pixel whose neighbours share
// its colour must show that colour in the middle of its place in the area.
std::string showsPicture(const Shot& shot, const RgbPicture& picture, const Area& area, bool bars) {
  if (area.x < 0 || area.y < 0 || area.x + area.w > shot.width || area.y + area.h > shot.height)
    return "the area " + describe(area) + " is not on the screen";
  int wrong = 0, checked = 0;
  std::string first;
  auto pic = [&](int x, int y) { return picture.pixels[static_cast<std::size_t>(y * picture.width + x)]; };
  for (int py = 1; py + 1 < picture.height; ++py)
    for (int px = 1; px + 1 < picture.width; ++px) {
      const std::uint32_t c = pic(px, py);
      bool even = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) even = even && pic(px + dx, py + dy) == c;
      if (!even) continue;
      ++checked;
      const int sx = area.x + static_cast<int>((px + 0.5) * area.w / picture.width);
      const int sy = area.y + static_cast<int>((py + 0.5) * area.h / picture.height);
      if (shot.at(sx, sy) == c) continue;
      if (wrong++ == 0) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "picture pixel %d,%d (%06X) shows as %06X at %d,%d", px, py, c,
                      shot.at(sx, sy), sx, sy);
        first = buf;
      }
    }
  if (wrong > 0)
    return std::to_string(wrong) + " of " + std::to_string(checked) + " picture pixels wrong in " + describe(area) +
           ", first " + first;
  if (!bars) return "";
  int lit = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const bool inside = x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h;
      lit += !inside && shot.at(x, y) != 0;
    }
  return lit == 0 ? "" : std::to_string(lit) + " pixels outside " + describe(area) + " are not black";
}

TEST(WindowFullScreen, CoversTheScreenAndGoesBackToTheWindow) {
  if (!fullScreenToolsPresent()) GTEST_SKIP() << "needs Xvfb, xwd, xdotool, xwininfo, xprop and openbox";
  // The picture of the first room once the figure has landed, as a headless
  // run of the same keys draws it.
  Scratch s("fullscreen");
  const fs::path saves = s.dir / "saves", reference = s.dir / "room.png";
  std::ofstream(s.dir / "keys.txt") << "5 tap space\n40 tap 1\n150 tap esc\n155 tap j\n160 tap 4\n";
  ASSERT_EQ(std::system((std::string("'") + TAMRIK_EXE + "' --headless --script '" + (s.dir / "keys.txt").string() +
                         "' --save-dir '" + saves.string() + "' --shot 120:'" + reference.string() + "'")
                            .c_str()),
            0);
  RgbPicture room;
  std::string error;
  ASSERT_TRUE(readPng(reference.string(), room, error)) << error;

  struct Case {
    const char* what;
    int screenWidth, screenHeight;
    bool windowManager;
    Area fullScreen;  // where the 4:3 picture goes on the whole screen
  };
  const Case cases[] = {
      // The window keeps its size on the server unless the program places it.
      {"a bare X server, wider than 4:3", 1600, 900, false, {200, 0, 1200, 900}},
      {"a bare X server, taller than 4:3", 1280, 1024, false, {0, 32, 1280, 960}},
      {"under openbox", 1280, 1024, true, {0, 32, 1280, 960}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XServer x(c.screenWidth, c.screenHeight, s.dir / "xvfb.log");
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start: " << slurp(s.dir / "xvfb.log");
    std::optional<Child> manager;
    if (c.windowManager) {
      manager.emplace(std::vector<std::string>{"openbox"}, EnvChanges{{"DISPLAY", x.display()}},
                      s.dir / "openbox.log");
      ASSERT_TRUE(waitUntil(std::chrono::seconds(15), [&] {
        return output(x.on("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null")).find("window id") !=
               std::string::npos;
      })) << "openbox did not start: "
          << slurp(s.dir / "openbox.log");
    }
    const fs::path trace = s.dir / "trace.jsonl";
    test::FollowedTrace followed(trace);
    Child game({TAMRIK_EXE, "--fullscreen", "--scale", "2", "--save-dir", saves.string(), "--trace", followed.arg()},
               {{"DISPLAY", x.display()}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}},
               s.dir / "game.log");
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(waitUntil(std::chrono::seconds(15), [&] { return tickOf(slurp(trace), "title").has_value(); }))
        << slurp(s.dir / "game.log");
    std::string window = output(x.on("timeout 10 xdotool search --sync --pid " + std::to_string(game.pid()) +
                                     " --name '^Tamrik$' 2>/dev/null | head -1"));
    window = window.substr(0, window.find('\n'));
    ASSERT_FALSE(window.empty()) << "no window of the game";
    ASSERT_EQ(std::system(x.on("xdotool windowfocus --sync " + window).c_str()), 0);
    auto key = [&](const std::string& k) { ASSERT_EQ(std::system(x.on("xdotool key " + k).c_str()), 0) << k; };
    // A new game, until the figure has landed and the room stands still.
    key("space");
    ASSERT_TRUE(waitUntil(std::chrono::seconds(10), [&] { return tickOf(slurp(trace), "menu").has_value(); }));
    key("1");
    ASSERT_TRUE(waitUntil(std::chrono::seconds(10), [&] { return tickOf(slurp(trace), "roomStart").has_value(); }));
    const long start = *tickOf(slurp(trace), "roomStart");
    ASSERT_TRUE(waitUntil(std::chrono::seconds(15), [&] { return lastTick(slurp(trace)) >= start + 60; }));

    std::optional<Shot> last;
    auto fullScreenShown = [&] {
      last = rootShot(x, s.dir);
      if (!last) return std::string("no picture of the screen");
      if (last->width != c.screenWidth || last->height != c.screenHeight) return std::string("not the server's screen");
      return showsPicture(*last, room, c.fullScreen, true);
    };
    // Back in the window: the window of --scale 2 with the whole picture in it.
    auto windowShown = [&] {
      const std::optional<Area> a = windowArea(x, window);
      if (!a) return std::string("no window");
      if (a->w != 640 || a->h != 480) return "the window is " + describe(*a) + ", not 640x480";
      last = rootShot(x, s.dir);
      if (!last) return std::string("no picture of the screen");
      return showsPicture(*last, room, *a, false);
    };
    const std::pair<const char*, std::function<std::string()>> steps[] = {
        {"", fullScreenShown},
        {"F11", windowShown},
        {"alt+Return", fullScreenShown},
        {"F11", windowShown},
    };
    for (const auto& [keys, shown] : steps) {
      if (*keys) key(keys);
      const std::string fault = eventually(std::chrono::seconds(3), shown);
      EXPECT_EQ(fault, "") << "after " << (*keys ? keys : "--fullscreen");
      if (!fault.empty() && last) {
        const fs::path png = fs::temp_directory_path() / ("tamrik-fullscreen-" + std::to_string(&c - cases) + ".png");
        writePng(png.string(), RgbPicture{last->width, last->height, last->pixels}, error);
        ADD_FAILURE() << "the screen is in " << png.string();
        break;
      }
    }
  }
}


// --- the window on the screen: its place, its maximized state, its icon ---

// The numbers of a property of `window` (32-bit items), "" where it has none.
std::vector<unsigned long> windowProperty(const XServer& x, const std::string& window, const std::string& name) {
  const std::string text =
      output(x.on("xprop -id " + window + " -notype -f " + name + " 32c ' = $0+\\n' " + name + " 2>/dev/null"));
  std::vector<unsigned long> items;
  const std::size_t eq = text.find(" = ");
  if (eq == std::string::npos) return items;
  for (const char* p = text.c_str() + eq + 3; *p;) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(p, &end, 10);
    if (end == p) break;
    items.push_back(v);
    p = end;
    while (*p == ',' || *p == ' ') ++p;
  }
  return items;
}

// The window's place with the window manager's frame around it.
std::optional<Area> framedArea(const XServer& x, const std::string& window) {
  std::optional<Area> a = windowArea(x, window);
  if (!a) return a;
  const std::vector<unsigned long> f = windowProperty(x, window, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
  if (f.size() == 4) {
    a->x -= static_cast<int>(f[0]);
    a->y -= static_cast<int>(f[2]);
    a->w += static_cast<int>(f[0] + f[1]);
    a->h += static_cast<int>(f[2] + f[3]);
  }
  return a;
}

TEST(WindowPlace, FitsInsideTheFreePartOfTheScreenCentredIn4To3) {
  if (!fullScreenToolsPresent()) GTEST_SKIP() << "needs Xvfb, xwd, xdotool, xwininfo, xprop and openbox";
  struct Case {
    const char* what;
    int screenWidth, screenHeight;
    bool windowManager;
    const char* workArea;  // the free part of the screen, as a panel leaves it; "" the whole screen
    std::vector<std::string> args;
    const char* settings;
    Area free;      // where the window and its frame must fit, centred
    bool fourToThree;  // the window itself is 4:3
  };
  const Case cases[] = {
      {"--scale 5 on a bare 1280 x 1024 server", 1280, 1024, false, "", {"--scale", "5"}, "", {0, 0, 1280, 1024}, true},
      {"--scale 5 under openbox", 1280, 1024, true, "", {"--scale", "5"}, "", {0, 0, 1280, 1024}, true},
      {"scale 3 on 1366 x 768 with a panel", 1366, 768, true, "0, 0, 1366, 728", {}, "", {0, 0, 1366, 728}, true},
      {"a stored 1280 x 1005 on 1366 x 768 with a panel", 1366, 768, true, "0, 40, 1366, 728", {},
       "window-size = 1280x1005\n", {0, 40, 1366, 728}, false},
      {"a stored 16384 x 16384 on a bare 1280 x 1024 server", 1280, 1024, false, "", {},
       "window-size = 16384x16384\n", {0, 0, 1280, 1024}, false},
      {"a stored 16384 x 16384 under openbox", 1280, 1024, true, "", {}, "window-size = 16384x16384\n",
       {0, 0, 1280, 1024}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s("place");
    Desk desk(s, c.screenWidth, c.screenHeight, c.windowManager, c.workArea);
    std::ofstream(desk.settings()) << c.settings;
    const std::string window = desk.start(c.args);
    ASSERT_FALSE(window.empty()) << desk.log();
    const std::string fault = eventually(std::chrono::seconds(3), [&]() -> std::string {
      const std::optional<Area> inner = windowArea(desk.x(), window);
      const std::optional<Area> outer = framedArea(desk.x(), window);
      if (!inner || !outer) return "no window";
      const std::string says = "the window " + describe(*inner) + ", framed " + describe(*outer);
      const Area& f = c.free;
      if (outer->x < f.x || outer->y < f.y || outer->x + outer->w > f.x + f.w || outer->y + outer->h > f.y + f.h)
        return says + " is not inside " + describe(f);
      if (c.fourToThree && inner->w * 3 != inner->h * 4) return says + " is not 4:3";
      // As large as fits: touching the free part on one side or the other.
      if (outer->w + 4 < f.w && outer->h + 3 < f.h) return says + " could be larger";
      const int left = outer->x - f.x, right = f.x + f.w - outer->x - outer->w;
      const int top = outer->y - f.y, bottom = f.y + f.h - outer->y - outer->h;
      if (std::abs(left - right) > 1 || std::abs(top - bottom) > 1) return says + " is not centred";
      return "";
    });
    EXPECT_EQ(fault, "");
    ASSERT_TRUE(desk.quit()) << desk.log();
    // The size the window was fitted to is not the player's: a stored size stays as it was.
    EXPECT_EQ(slurp(desk.settings()), c.settings);
  }
}

TEST(WindowPlace, TheMaximizedWindowStaysSoThroughFullScreenAndTheNextStart) {
  if (!fullScreenToolsPresent()) GTEST_SKIP() << "needs Xvfb, xwd, xdotool, xwininfo, xprop and openbox";
  Scratch s("maximized");
  Desk desk(s, 1280, 1024, true);
  auto maximized = [&](const std::string& window) {
    const std::string names = output(desk.x().on("xprop -id " + window + " _NET_WM_STATE 2>/dev/null"));
    return names.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
           names.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos &&
           names.find("FULLSCREEN") == std::string::npos;
  };
  // A double click on the title bar maximizes a window under openbox, and restores it.
  auto doubleClickTitle = [&](const std::string& window) {
    const std::optional<Area> outer = framedArea(desk.x(), window);
    ASSERT_TRUE(outer);
    ASSERT_EQ(std::system(desk.x()
                              .on("xdotool mousemove " + std::to_string(outer->x + 100) + " " +
                                  std::to_string(outer->y + 8) + " click --repeat 2 --delay 80 1")
                              .c_str()),
              0);
  };
  auto fullScreenAndBack = [&](const std::string& window) {
    ASSERT_TRUE(desk.key("F11"));
    EXPECT_TRUE(waitUntil(std::chrono::seconds(3), [&] {
      return output(desk.x().on("xprop -id " + window + " _NET_WM_STATE")).find("FULLSCREEN") != std::string::npos;
    }));
    ASSERT_TRUE(desk.key("F11"));
  };

  std::string window = desk.start({});
  ASSERT_FALSE(window.empty()) << desk.log();
  doubleClickTitle(window);
  ASSERT_TRUE(waitUntil(std::chrono::seconds(3), [&] { return maximized(window); })) << "openbox did not maximize";
  fullScreenAndBack(window);
  EXPECT_TRUE(waitUntil(std::chrono::seconds(3), [&] { return maximized(window); }))
      << "after full screen the window is " << describe(windowArea(desk.x(), window).value_or(Area{}));
  ASSERT_TRUE(desk.quit()) << desk.log();
  // Kept as maximized; the window's own size is still the one of the scale.
  std::string kept = slurp(desk.settings());
  EXPECT_NE(kept.find("\nwindow-maximized = yes\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("\nwindow-size =\n"), std::string::npos) << kept;

  // The next start is maximized at once, and so after full screen.
  window = desk.start({});
  ASSERT_FALSE(window.empty()) << desk.log();
  EXPECT_TRUE(waitUntil(std::chrono::seconds(3), [&] { return maximized(window); })) << "not maximized at the start";
  fullScreenAndBack(window);
  EXPECT_TRUE(waitUntil(std::chrono::seconds(3), [&] { return maximized(window); })) << "not maximized after F11";
  // Restored, it has the size of the scale, and it is kept so.
  doubleClickTitle(window);
  EXPECT_TRUE(waitUntil(std::chrono::seconds(3), [&] {
    const std::optional<Area> a = windowArea(desk.x(), window);
    return !maximized(window) && a && a->w == 960 && a->h == 720;
  })) << "restored to " << describe(windowArea(desk.x(), window).value_or(Area{}));
  ASSERT_TRUE(desk.quit()) << desk.log();
  kept = slurp(desk.settings());
  EXPECT_NE(kept.find("\nwindow-maximized = no\n"), std::string::npos) << kept;
  EXPECT_NE(kept.find("\nwindow-size =\n"), std::string::npos) << kept;
}

TEST(WindowPlace, TheFigureIsTheWindowsIcon) {
  if (!fullScreenToolsPresent()) GTEST_SKIP() << "needs Xvfb, xwd, xdotool, xwininfo, xprop and openbox";
  Scratch s("icon");
  Desk desk(s, 800, 600, false);
  const std::string window = desk.start({});
  ASSERT_FALSE(window.empty()) << desk.log();
  const std::vector<unsigned long> icon = windowProperty(desk.x(), window, "_NET_WM_ICON");
  ASSERT_GE(icon.size(), 2u) << "the window has no icon";
  ASSERT_EQ(icon[0], 64u);
  ASSERT_EQ(icon[1], 64u);
  // The pixels of the desktop's icon, opaque.
  std::vector<unsigned long> want{64, 64};
  for (const std::uint32_t rgb : figureIcon(builtInWorld().sprites, 64)) want.push_back(0xFF000000ul | rgb);
  EXPECT_EQ(icon, want);
  ASSERT_TRUE(desk.quit()) << desk.log();
}

// --- no display ---

TEST(WindowNoDisplay, EndsAtOnceWithOneLine) {
  Scratch s("nodisplay");
  const fs::path runtime = s.dir / "runtime";  // a session directory with no Wayland server in it
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  // A display number with no server: nothing listens and nothing holds its lock.
  int unused = 4000;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(unused)) ||
         fs::exists("/tmp/.X" + std::to_string(unused) + "-lock"))
    ++unused;
  struct Case {
    const char* what;
    EnvChanges env;
    const char* says;
  };
  const std::optional<std::string> none;
  const Case cases[] = {
      {"no DISPLAY, no session directory", {{"DISPLAY", none}, {"XDG_RUNTIME_DIR", none}}, "DISPLAY is not set"},
      {"no DISPLAY, a session directory without Wayland",
       {{"DISPLAY", none}, {"XDG_RUNTIME_DIR", runtime.string()}},
       "DISPLAY is not set"},
      {"a DISPLAY nobody answers",
       {{"DISPLAY", ":" + std::to_string(unused)}, {"XDG_RUNTIME_DIR", runtime.string()}},
       "cannot reach DISPLAY=:"},
      // What the message repeats from the environment cannot drive the terminal.
      {"a DISPLAY with control characters",
       {{"DISPLAY", "\x1b]0;x\x07:" + std::to_string(unused)}, {"XDG_RUNTIME_DIR", runtime.string()}},
       "cannot reach DISPLAY=\\x1B]0;x\\x07:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnvChanges env = c.env;
    for (const char* var : {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SDL_VIDEODRIVER"}) env[var] = none;
    const fs::path log = s.dir / "err.txt";
    Child game({TAMRIK_EXE, "--save-dir", (s.dir / "saves").string()}, env, log);
    ASSERT_TRUE(game.started());
    // It ends by itself, at once; a hang is stopped here.
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10))) << "still running without a display";
    const std::string message = slurp(log);
    ASSERT_TRUE(WIFEXITED(game.status())) << message;
    EXPECT_EQ(WEXITSTATUS(game.status()), 2) << message;
    EXPECT_EQ(message.rfind("tamrik: cannot open the window: no display: ", 0), 0u) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_EQ(message.back(), '\n') << message;
    EXPECT_EQ(message.find('\x1b'), std::string::npos) << message;
  }
  // A driver without a display that the user asked for is theirs to use.
  const fs::path trace = s.dir / "trace.jsonl";
  test::FollowedTrace followed(trace);
  Child game({TAMRIK_EXE, "--save-dir", (s.dir / "saves").string(), "--trace", followed.arg()},
             {{"DISPLAY", none}, {"WAYLAND_DISPLAY", none}, {"SDL_VIDEODRIVER", "offscreen"}}, s.dir / "err.txt");
  ASSERT_TRUE(game.started());
  EXPECT_TRUE(waitUntil(std::chrono::seconds(10), [&] { return tickOf(slurp(trace), "title").has_value(); }))
      << slurp(s.dir / "err.txt");
}

}  // namespace
}  // namespace tamrik
