// SPDX-License-Identifier: GPL-2.0-or-later
// A game played in the real window with keys from a key injector, recorded,
// and replayed headless: the two traces must agree line for line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace tamrik {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The trace as a replay writes it: the window's lines without their "ms".
std::vector<std::string> withoutMs(const std::vector<std::string>& lines) {
  static const std::regex ms(R"(,"ms":\d+)");
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(std::regex_replace(l, ms, ""));
  return out;
}

// Skips the test where there is no display or no xdotool; with
// TAMRIK_REQUIRE_DISPLAY set, fails instead.
bool windowAndInjectorPresent() {
  const bool display = std::getenv("DISPLAY") != nullptr;
  const bool xdotool = std::system("command -v xdotool >/dev/null 2>&1") == 0;
  if (display && xdotool) return true;
  if (std::getenv("TAMRIK_REQUIRE_DISPLAY")) {
    ADD_FAILURE() << (display ? "xdotool is missing (tools/setup-debian.sh installs it)" : "no display");
    return false;
  }
  return false;
}

struct Scratch {
  fs::path dir;
  Scratch() {
    dir = fs::temp_directory_path() / ("tamrik-record-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "saves");
  }
  ~Scratch() { fs::remove_all(dir); }
};

// Waits until the trace holds `event` (as many times as `count`), up to 15 s.
bool waitForEvent(const fs::path& trace, const std::string& event, int count = 1) {
  const std::string needle = "\"event\":\"" + event + "\"";
  for (int i = 0; i < 300; ++i) {
    const std::string t = readText(trace);
    int n = 0;
    for (std::size_t p = t.find(needle); p != std::string::npos; p = t.find(needle, p + 1)) ++n;
    if (n >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

int sh(const std::string& command) { return std::system(command.c_str()); }

TEST(WindowRecording, AGamePlayedInTheWindowReplaysToTheSameTrace) {
  if (!windowAndInjectorPresent()) GTEST_SKIP() << "needs a display and xdotool";
  Scratch s;
  const fs::path rec = s.dir / "keys.txt", winTrace = s.dir / "window.jsonl", replay = s.dir / "replay.jsonl";
  const std::string saves = (s.dir / "saves").string();
  test::FollowedTrace followed(winTrace);
  ASSERT_EQ(sh(std::string(TAMRIK_EXE) + " --scale 1 --save-dir " + saves + " --record " + rec.string() +
               " --trace " + followed.arg() + " & echo $! > " + (s.dir / "pid").string()),
            0);
  // The injector types into the window that has the focus, and the bare X
  // server of the tests gives it to the window under the pointer. The window
  // is this program's: another game's window may be open on the same display.
  const std::string focus =
      "p=$(cat " + (s.dir / "pid").string() + "); w=''; for i in $(seq 300); do "
      "w=$(xdotool search --pid $p --name '^Tamrik$' | head -1); [ -n \"$w\" ] && break; "
      "sleep 0.1; done; xdotool windowfocus --sync $w; xdotool mousemove --window $w 50 50";
  ASSERT_EQ(sh(focus), 0);
  ASSERT_TRUE(waitForEvent(winTrace, "menu"));
  // Keys held long enough for a frame (a tick is 55 ms) to see them held.
  auto hold = [](const std::string& key, int ms) {
    return "xdotool keydown " + key + "; sleep " + std::to_string(ms / 1000.0) + "; xdotool keyup " + key + "; ";
  };
  // In the menu: keys that type nothing the menu wants (a letter, an arrow's
  // extended code), then "1" for a new game.
  ASSERT_EQ(sh("xdotool key a; sleep 0.1; xdotool key Left; sleep 0.1; xdotool key 1"), 0);
  ASSERT_TRUE(waitForEvent(winTrace, "roomStart"));
  // Play: walk, jump, walk the other way while jumping, then Esc and "j" back to the menu.
  ASSERT_EQ(sh(hold("Right", 700) + hold("space", 200) + "xdotool keydown Left; sleep 0.3; " + hold("Up", 200) +
               "sleep 0.3; xdotool keyup Left; sleep 0.2; " + hold("Escape", 200)),
            0);
  ASSERT_TRUE(waitForEvent(winTrace, "question"));
  ASSERT_EQ(sh("xdotool key j"), 0);
  ASSERT_TRUE(waitForEvent(winTrace, "menu", 2));
  ASSERT_EQ(sh("sleep 0.2; xdotool key 4"), 0);
  ASSERT_TRUE(waitForEvent(winTrace, "exit"));
  sh("wait $(cat " + (s.dir / "pid").string() + ") 2>/dev/null; sleep 0.2");

  const std::string keys = readText(rec);
  // Held keys go by their scan codes, typed keys by what they typed.
  for (const char* line : {R"(\d+ tap char:a)", R"(\d+ tap left)", R"(\d+ tap char:1)", R"(\d+ down right)",
                           R"(\d+ up right)", R"(\d+ down space)", R"(\d+ down esc)", R"(\d+ tap char:j)",
                           R"(\d+ tap char:4)"})
    EXPECT_TRUE(std::regex_search(keys, std::regex(std::string("(^|\n)") + line + "\n"))) << line << "\n" << keys;

  ASSERT_EQ(sh(std::string(TAMRIK_EXE) + " --headless --script " + rec.string() + " --save-dir " + saves +
               " --trace " + replay.string()),
            0);
  const auto window = withoutMs(linesOf(readText(winTrace)));
  const auto headless = linesOf(readText(replay));
  ASSERT_GT(window.size(), 20u);
  EXPECT_EQ(window.size(), headless.size());
  for (std::size_t i = 0; i < std::min(window.size(), headless.size()); ++i)
    ASSERT_EQ(window[i], headless[i]) << "line " << i + 1 << " of the traces";
}

}  // namespace
}  // namespace tamrik
