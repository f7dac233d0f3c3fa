// SPDX-License-Identifier: GPL-2.0-or-later
// The settings file with the real window: a key of the player's choice makes
// the figure jump, and what the player chose while playing is kept in the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pc/pc.h"
#include "pc/picture.h"
#include "files/png_file.h"
#include "frontends/window/sdl_host.h"
#include "test_support.h"
#include "window_desk.h"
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

// A game in the window, started with its own settings folder and ended as a
// logout ends it (SIGTERM, which the window takes as a request to quit).
class EndedGame {
 public:
  EndedGame(const fs::path& dir, const test::EnvChanges& env, const std::vector<std::string>& args)
      : trace_(dir / "trace.jsonl") {
    std::vector<std::string> argv = {TAMRIK_EXE, "--scale", "1", "--save-dir", (dir / "saves").string(),
                                     "--trace", trace_.arg()};
    argv.insert(argv.end(), args.begin(), args.end());
    game_ = std::make_unique<test::Child>(argv, env, dir / "err");
    log_ = dir / "err";
    traceFile_ = dir / "trace.jsonl";
  }
  // True once the title is on the screen: the game plays.
  bool plays() const {
    return test::waitUntil(std::chrono::seconds(15),
                           [&] { return slurp(traceFile_).find("\"event\":\"title\"") != std::string::npos; });
  }
  pid_t pid() const { return game_->pid(); }
  // Waits for the end of a game sent SIGTERM; its exit status, or -1.
  int end() {
    if (!game_->waitFor(std::chrono::seconds(15))) return -1;
    return WIFEXITED(game_->status()) ? WEXITSTATUS(game_->status()) : -1;
  }
  int quit() {
    ::kill(game_->pid(), SIGTERM);
    return end();
  }
  std::string said() const { return slurp(log_); }

 private:
  test::FollowedTrace trace_;
  std::unique_ptr<test::Child> game_;
  fs::path log_, traceFile_;
};

// True when `said` is `want` line for line, where a line of `want` that
// ends in "*" stands for every line that begins with the rest of it.
bool sameLines(const std::string& said, const std::string& want) {
  std::istringstream is(said), wants(want);
  std::string line, wanted;
  while (std::getline(wants, wanted)) {
    if (!std::getline(is, line)) return false;
    const bool prefix = !wanted.empty() && wanted.back() == '*';
    if (prefix ? line.rfind(wanted.substr(0, wanted.size() - 1), 0) != 0 : line != wanted) return false;
  }
  return !std::getline(is, line) && (said.empty() || said.back() == '\n');
}

// The write-back at the end of a game in the window, where the settings path
// leads to something that is not the player's settings file: each is told in
// one line, what stands there stays, and a change that could not be kept ends
// the game with status 2.
TEST(WindowSettings, WhatIsNotThePlayersSettingsFileStaysAsItIs) {
  if (!std::getenv("DISPLAY")) {
    if (std::getenv("TAMRIK_REQUIRE_DISPLAY")) FAIL() << "no display";
    GTEST_SKIP() << "no display";
  }
  const test::Scratch s("writeback");
  const fs::path config = s.dir / "config", conf = config / "tamrik" / "tamrik.conf";
  auto file = [](const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  };
  auto link = [](const fs::path& to, const fs::path& at) {
    fs::create_directories(at.parent_path());
    fs::create_symlink(to, at);
  };
  const pid_t ended = [] {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
  }();
  const fs::path abandoned = config / "tamrik" / (".tamrik.conf.new" + std::to_string(ended) + ".AbCdEf");
  // Made anew for each case (the scratch folder is emptied).
  const fs::path device = ::geteuid() == 0 ? s.dir / "null" : fs::path("/dev/null");
  std::string manyLines;
  for (int i = 0; i < 100000; ++i) manyLines += "scale = 2\n";
  struct Case {
    const char* what;
    std::function<void()> make;
    int status;
    std::string says;                      // standard error, whole; a "*" ends a line that goes on
    std::function<std::string()> check;   // what stands there afterwards: a fault, or ""
    bool rootOnly = false;
    test::EnvChanges env = {};
    std::function<void()> meanwhile = [] {};  // done while the game plays
  };
  auto still = [](const fs::path& p, const std::string& text) {
    return [p, text]() -> std::string { return slurp(p) == text ? "" : p.string() + " says " + slurp(p); };
  };
  const std::string dontKeep = "tamrik: cannot keep the settings: ";
  const Case cases[] = {
      {"a link to a device such as /dev/null: no settings kept, said once",
       [&] { link(device, conf); }, 0,
       "tamrik: " + conf.string() + " leads to " + device.string() +
           ", which is a device: settings are neither read nor kept\n",
       [&]() -> std::string {
         struct stat st {};
         if (::stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return device.string() + " is no device now";
         return fs::is_symlink(conf) ? "" : "the link is gone";
       }},
      {"a FIFO: refused at once, play goes on with the defaults",
       [&] {
         fs::create_directories(conf.parent_path());
         ::mkfifo(conf.c_str(), 0600);
       },
       0, "tamrik: " + conf.string() + " is a FIFO, not a file; playing with the default settings\n",
       [&]() -> std::string { return fs::is_fifo(conf) ? "" : "the FIFO is gone"; }},
      {"a link to a file of another user",
       [&] {
         file(s.dir / "theirs.conf", "scale = 2\n");
         ::chown((s.dir / "theirs.conf").c_str(), 65534, 65534);
         link(s.dir / "theirs.conf", conf);
       },
       2, dontKeep + (s.dir / "theirs.conf").string() + " belongs to another user (uid 65534) and stays as it is\n",
       [&]() -> std::string {
         struct stat st {};
         if (::stat((s.dir / "theirs.conf").c_str(), &st) != 0 || st.st_uid != 65534) return "the file changed hands";
         return still(s.dir / "theirs.conf", "scale = 2\n")();
       },
       true},
      {"a link to a file of another program",
       [&] {
         file(s.dir / "passwd", "root:x:0:0:root:/root:/bin/sh\n");
         link(s.dir / "passwd", conf);
       },
       2,
       "tamrik: " + conf.string() + ":1: not a setting*\n" + dontKeep + "no line of " + (s.dir / "passwd").string() +
           " is a setting; it stays as it is\n",
       still(s.dir / "passwd", "root:x:0:0:root:/root:/bin/sh\n")},
      {"a read-only file",
       [&] {
         file(conf, "scale = 1\n");
         ::chmod(conf.c_str(), 0444);
       },
       2, dontKeep + conf.string() + " is read-only and stays as it is\n", still(conf, "scale = 1\n")},
      {"a folder that cannot be made by the end", [] {}, 2,
       dontKeep + "cannot make the folder " + (config / "tamrik").string() + ": *\n",
       still(config / "tamrik", "a file where the folder would be\n"), false, {},
       [&] { file(config / "tamrik", "a file where the folder would be\n"); }},
      {"17 links: the file at their end takes the change",
       [&] {
         file(s.dir / "real.conf", "scale = 1\n");
         fs::path before = s.dir / "real.conf";
         for (int i = 1; i <= 17; ++i) {
           const fs::path at = i == 17 ? conf : s.dir / "links" / std::to_string(i);
           link(before, at);
           before = at;
         }
       },
       0, "",
       [&]() -> std::string {
         for (int i = 1; i <= 16; ++i)
           if (!fs::is_symlink(s.dir / "links" / std::to_string(i))) return "link " + std::to_string(i) + " is gone";
         return fs::is_symlink(conf) ? still(s.dir / "real.conf", "scale = 1\nlanguage = en\n")() : "the link is gone";
       }},
      {"100,000 lines set again: the first 20 told", [&] { file(conf, manyLines); }, 0,
       [&] {
         std::string says;
         for (int line = 2; line <= 21; ++line)
           says += "tamrik: " + conf.string() + ":" + std::to_string(line) + ": scale is set again here; line " +
                   std::to_string(line - 1) + " no longer counts\n";
         return says + "tamrik: " + conf.string() + ": 99979 more such lines are not shown\n";
       }(),
       still(conf, manyLines + "language = en\n")},
      {"the new file of a write killed before its rename",
       [&] {
         file(conf, "scale = 1\n");
         file(abandoned, "scale = 2\n");
       },
       0, "",
       [&]() -> std::string {
         return fs::exists(abandoned) ? "it is still there" : still(conf, "scale = 1\nlanguage = en\n")();
       }},
      {"a home that does not exist: never made", [] {}, 0,
       "tamrik: the home directory " + (s.dir / "gone").string() +
           " does not exist; settings such as --language will not be kept\n",
       [&]() -> std::string { return fs::exists(s.dir / "gone") ? "the home was made" : ""; }, false,
       {{"XDG_CONFIG_HOME", std::nullopt}, {"HOME", (s.dir / "gone").string()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.rootOnly && ::geteuid() != 0) {
      std::cout << "[ SKIPPED  ] " << c.what << ": a file of another user needs root\n";
      continue;
    }
    for (const auto& e : fs::directory_iterator(s.dir)) fs::remove_all(e.path());
    fs::create_directories(s.dir / "saves");
    ASSERT_EQ(test::nullDevice(device), device);
    c.make();
    test::EnvChanges env = {{"XDG_CONFIG_HOME", config.string()}};
    for (const auto& [name, value] : c.env) env[name] = value;
    EndedGame game(s.dir, env, {"--language", "en"});
    if (!game.plays()) {
      ADD_FAILURE() << "the game never showed its title: " << game.said();
      continue;
    }
    c.meanwhile();
    EXPECT_EQ(game.quit(), c.status) << game.said();
    EXPECT_TRUE(sameLines(game.said(), c.says)) << game.said();
    EXPECT_EQ(c.check(), "");
  }
}

// Two games in windows ended at the same moment, as a logout ends them: each
// keeps its own change in the one settings file.
TEST(WindowSettings, TwoGamesEndedAtOnceEachKeepTheirChange) {
  if (!std::getenv("DISPLAY") || !test::commandPresent("xdotool")) {
    if (std::getenv("TAMRIK_REQUIRE_DISPLAY")) FAIL() << "needs a display and xdotool";
    GTEST_SKIP() << "needs a display and xdotool";
  }
  const test::Scratch s("twogames");
  const fs::path config = s.dir / "config", conf = config / "tamrik" / "tamrik.conf";
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    for (const char* d : {"a", "b"}) fs::create_directories(s.dir / d / "saves");
    fs::create_directories(conf.parent_path());
    std::ofstream(conf, std::ios::trunc) << "# both games keep their change\nlanguage = de\n";
    const test::EnvChanges env = {{"XDG_CONFIG_HOME", config.string()}};
    // One is given a language; the other's window is made larger.
    EndedGame a(s.dir / "a", env, {"--language", "en"}), b(s.dir / "b", env, {});
    ASSERT_TRUE(a.plays() && b.plays()) << a.said() << b.said();
    const std::string window =
        test::output("xdotool search --pid " + std::to_string(b.pid()) + " --name '^Tamrik$' | head -1");
    ASSERT_FALSE(window.empty());
    ASSERT_EQ(std::system(("xdotool windowsize " + window.substr(0, window.find('\n')) + " 480 360").c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(std::system(("kill -TERM " + std::to_string(a.pid()) + " " + std::to_string(b.pid())).c_str()), 0);
    EXPECT_EQ(a.end(), 0) << a.said();
    EXPECT_EQ(b.end(), 0) << b.said();
    EXPECT_EQ(slurp(conf), "# both games keep their change\nlanguage = en\nwindow-size = 480x360\n");
  }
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
