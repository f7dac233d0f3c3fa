// SPDX-License-Identifier: GPL-2.0-or-later
// The window tests' own desk: an X server started for a test, a window
// manager on it or none, and the program started there as a player starts it,
// driven by xdotool and read through its trace.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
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

#include "test_support.h"

extern char** environ;

namespace tamrik::test {

using Clock = std::chrono::steady_clock;

// --- processes ---

// Changes to the environment of a started program: a value to set, or none to remove.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// A program started for the test and ended with it.
class Child {
 public:
  // Starts argv[0] from the PATH with standard output and error into `log`
  // and no standard input; `fd3`, when given, is the program's descriptor 3.
  Child(const std::vector<std::string>& argv, const EnvChanges& env, const std::filesystem::path& log, int fd3 = -1) {
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
      const std::string var = *e;
      if (!env.count(var.substr(0, var.find('=')))) vars.push_back(var);
    }
    for (const auto& [name, value] : env)
      if (value) vars.push_back(name + "=" + *value);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, fd3, 3);
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    if (pid_ <= 0 || ended_) return;
    ::kill(pid_, SIGTERM);
    if (!waitFor(std::chrono::seconds(3))) {
      ::kill(pid_, SIGKILL);
      waitFor(std::chrono::seconds(3));
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Waits up to `limit` for the program to end; true when it has.
  bool waitFor(std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    while (!ended_) {
      if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
        ended_ = true;
        break;
      }
      if (Clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  int status() const { return status_; }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

// What `command` writes on standard output.
inline std::string output(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

inline bool commandPresent(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Repeats `check` (a fault, or "" for none) until it finds none or `limit`
// has passed; returns the last fault.
inline std::string eventually(std::chrono::milliseconds limit, const std::function<std::string()>& check) {
  const auto until = Clock::now() + limit;
  for (;;) {
    std::string fault = check();
    if (fault.empty() || Clock::now() >= until) return fault;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

struct Scratch {
  std::filesystem::path dir;
  explicit Scratch(const std::string& name) {
    dir = std::filesystem::temp_directory_path() / ("tamrik-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~Scratch() { std::filesystem::remove_all(dir); }
};

// --- an X server of the test's own ---

class XServer {
 public:
  XServer(int width, int height, const std::filesystem::path& log) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    // The server takes the first free display number and writes it to descriptor 3.
    server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0",
                                             std::to_string(width) + "x" + std::to_string(height) + "x24",
                                             "-nolisten", "tcp", "-noreset", "-br"},
                    EnvChanges{}, log, fds[1]);
    ::close(fds[1]);
    std::string number;
    const auto until = Clock::now() + std::chrono::seconds(15);
    while (number.find('\n') == std::string::npos && Clock::now() < until) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      char buf[16];
      const ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (number.find('\n') != std::string::npos) display_ = ":" + number.substr(0, number.find('\n'));
  }
  // ":N", or "" where the server did not start.
  const std::string& display() const { return display_; }
  // `command` run against this server.
  std::string on(const std::string& command) const { return "DISPLAY=" + display_ + " " + command; }

 private:
  std::optional<Child> server_;
  std::string display_;
};

struct Area {
  int x = 0, y = 0, w = 0, h = 0;
};

inline std::string describe(const Area& a) {
  return std::to_string(a.w) + "x" + std::to_string(a.h) + "+" + std::to_string(a.x) + "+" + std::to_string(a.y);
}


// The window's place and size on the screen, from xwininfo.
inline std::optional<Area> windowArea(const XServer& x, const std::string& window) {
  const std::string info = output(x.on("xwininfo -id " + window + " 2>/dev/null"));
  Area a;
  const std::pair<const char*, int*> fields[] = {
      {"Absolute upper-left X:", &a.x}, {"Absolute upper-left Y:", &a.y}, {"Width:", &a.w}, {"Height:", &a.h}};
  for (const auto& [name, value] : fields) {
    const std::size_t at = info.find(name);
    if (at == std::string::npos) return std::nullopt;
    *value = std::atoi(info.c_str() + at + std::strlen(name));
  }
  return a;
}

// The trace's last tick, and the tick of its first line with `event`.
inline std::optional<long> tickOf(const std::string& trace, const std::string& event) {
  const std::size_t at = trace.find("{\"event\":\"" + event + "\"");
  if (at == std::string::npos) return std::nullopt;
  std::smatch m;
  const std::string line = trace.substr(at, trace.find('\n', at) - at);
  if (!std::regex_search(line, m, std::regex(R"("tick":(\d+))"))) return std::nullopt;
  return std::stol(m[1]);
}

inline long lastTick(const std::string& trace) {
  static const std::regex tick(R"("tick":(\d+))");
  long last = -1;
  for (auto it = std::sregex_iterator(trace.begin(), trace.end(), tick); it != std::sregex_iterator(); ++it)
    last = std::stol((*it)[1]);
  return last;
}

inline bool waitUntil(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  return eventually(limit, [&] { return done() ? "" : "not yet"; }).empty();
}

// The tools the full-screen test drives the server with; where one is
// missing the test is skipped, or fails with TAMRIK_REQUIRE_DISPLAY set.
inline bool fullScreenToolsPresent() {
  std::string missing;
  for (const char* tool : {"Xvfb", "xwd", "xdotool", "xwininfo", "xprop", "openbox"})
    if (!commandPresent(tool)) missing += std::string(missing.empty() ? "" : ", ") + tool;
  if (missing.empty()) return true;
  if (std::getenv("TAMRIK_REQUIRE_DISPLAY"))
    ADD_FAILURE() << "missing " << missing << " (tools/setup-debian.sh installs them)";
  return false;
}

// --- the desk ---

// A screen of the test's own, with openbox or none, and the game on it with a
// settings folder of its own.
class Desk {
 public:
  Desk(const Scratch& s, int width, int height, bool windowManager, const std::string& workArea = "")
      : s_(s), x_(width, height, s.dir / "xvfb.log") {
    if (x_.display().empty()) {
      ADD_FAILURE() << "Xvfb did not start: " << slurp(s.dir / "xvfb.log");
      return;
    }
    // A panel along an edge: the part of the screen that windows may take, as a desktop says it.
    auto setWorkArea = [&] {
      if (!workArea.empty())
        std::system(x_.on("xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA '" + workArea + "'").c_str());
    };
    if (windowManager) {
      manager_.emplace(std::vector<std::string>{"openbox"}, EnvChanges{{"DISPLAY", x_.display()}},
                       s.dir / "openbox.log");
      if (!waitUntil(std::chrono::seconds(15), [&] {
            return output(x_.on("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null")).find("window id") !=
                   std::string::npos;
          }))
        ADD_FAILURE() << "openbox did not start: " << slurp(s.dir / "openbox.log");
    }
    setWorkArea();
    std::filesystem::create_directories(s.dir / "config" / "tamrik");
  }
  const XServer& x() const { return x_; }
  std::filesystem::path settings() const { return s_.dir / "config" / "tamrik" / "tamrik.conf"; }
  std::filesystem::path trace() const { return s_.dir / "trace.jsonl"; }

  // Starts the game with `args` until its title shows; its window's id, or "".
  std::string start(const std::vector<std::string>& args) {
    game_.reset();
    followed_.reset();
    followed_.emplace(trace());
    std::vector<std::string> argv{TAMRIK_EXE, "--save-dir", (s_.dir / "saves").string(), "--trace", followed_->arg()};
    argv.insert(argv.end(), args.begin(), args.end());
    game_.emplace(argv,
                  EnvChanges{{"DISPLAY", x_.display()},
                             {"XDG_CONFIG_HOME", (s_.dir / "config").string()},
                             {"WAYLAND_DISPLAY", std::nullopt},
                             {"SDL_VIDEODRIVER", std::nullopt}},
                  s_.dir / "game.log");
    if (!game_->started() ||
        !waitUntil(std::chrono::seconds(15), [&] { return tickOf(slurp(trace()), "title").has_value(); }))
      return "";
    std::string window = output(x_.on("timeout 10 xdotool search --sync --pid " + std::to_string(game_->pid()) +
                                      " --name '^Tamrik$' 2>/dev/null | head -1"));
    window = window.substr(0, window.find('\n'));
    if (!window.empty()) std::system(x_.on("xdotool windowfocus --sync " + window).c_str());
    return window;
  }
  bool key(const std::string& k) const { return run("xdotool key " + k); }
  // Runs `command` against the desk's X server: true when it succeeded.
  bool run(const std::string& command) const { return std::system(x_.on(command).c_str()) == 0; }
  // Waits up to `limit` for the game to end by itself.
  bool ended(std::chrono::milliseconds limit) { return game_ && game_->waitFor(limit); }
  // From the title through the menu to its "4": the program ends.
  bool quit() {
    return key("space") &&
           waitUntil(std::chrono::seconds(10), [&] { return tickOf(slurp(trace()), "menu").has_value(); }) &&
           key("4") && game_->waitFor(std::chrono::seconds(10));
  }
  std::string log() const { return slurp(s_.dir / "game.log"); }

 private:
  const Scratch& s_;
  XServer x_;
  std::optional<Child> manager_;
  std::optional<test::FollowedTrace> followed_;
  std::optional<Child> game_;
};

}  // namespace tamrik::test
