// SPDX-License-Identifier: GPL-2.0-or-later
// The program as a process among others: the signals that end it (Ctrl+C, a
// kill, a closed terminal), readers of its output that go away, and standard
// streams that cannot take what it writes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

extern char** environ;

namespace tamrik {
namespace {

namespace fs = std::filesystem;
using test::slurp;
using namespace std::chrono_literals;

struct Scratch {
  fs::path dir;
  Scratch() {
    dir = fs::temp_directory_path() /
          ("tamrik-process-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Scratch() { fs::remove_all(dir); }
  fs::path make(const std::string& name) const {
    fs::create_directories(dir / name);
    return dir / name;
  }
};

// Every name in `dir`, hidden ones too, sorted.
std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string joined(const std::vector<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += (s.empty() ? "" : " ") + n;
  return s;
}

// The program started with `args` and the variables `env` added; standard
// output goes to `outFd` (or the file `out`), messages to the file `err`.
// The child starts with every signal at its default, as from a shell, but
// `ignored` (as nohup leaves SIGHUP).
pid_t start(const std::vector<std::string>& args, const fs::path& err, const std::vector<std::string>& env = {},
            const fs::path& out = "/dev/null", int outFd = -1, int ignored = 0) {
  std::vector<std::string> envText = env;
  for (char** e = environ; *e; ++e) envText.push_back(*e);
  std::vector<char*> envp, argv;
  for (auto& v : envText) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> all{TAMRIK_EXE};
  all.insert(all.end(), args.begin(), args.end());
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string o = out.string(), e = err.string();
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(sig, sig == ignored ? SIG_IGN : SIG_DFL);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const int fo = outFd >= 0 ? outFd : ::open(o.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  const int fe = ::open(e.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  const int fi = ::open("/dev/null", O_RDONLY);
  if (fo < 0 || fe < 0 || fi < 0 || ::dup2(fi, 0) < 0 || ::dup2(fo, 1) < 0 || ::dup2(fe, 2) < 0) ::_exit(96);
  ::execve(argv[0], argv.data(), envp.data());
  ::_exit(95);
}

// Waits up to `seconds` for `done`; true if it came.
bool waitFor(const std::function<bool()>& done, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

std::string described(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("ended by ") + ::strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

int waitStatus(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// A reader of a FIFO that takes `bytes` and goes away, as a `head -c` does.
class ShortReader {
 public:
  ShortReader(const fs::path& fifo, std::size_t bytes)
      : thread_([fifo, bytes] {
          const int fd = ::open(fifo.c_str(), O_RDONLY);
          if (fd < 0) return;
          char buf[256];
          std::size_t got = 0;
          while (got < bytes) {
            const ssize_t n = ::read(fd, buf, std::min(sizeof buf, bytes - got));
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
          }
          ::close(fd);
        }) {}
  ~ShortReader() { thread_.join(); }

 private:
  std::thread thread_;
};

const std::string kIdle = std::string(TAMRIK_SOURCE_DIR) + "/tests/traces/scripts/idle-game.txt";

// A long traced headless run ended by SIGINT, SIGTERM or SIGHUP leaves none of
// its own files: the trace's new file, the save directory of its own with the
// game it saved there. It ends by the signal (status 130, 143, 129 in a shell),
// and what stood at the trace's path stays. A signal that was ignored when
// the program started (nohup) stays ignored.
TEST(Signals, AnEndingSignalRemovesTheRunsOwnFiles) {
  struct Case {
    int sig;
    bool saves;            // a game is saved into the run's own save directory first
    bool ignored = false;  // the signal is ignored from the start; SIGTERM ends the run
  };
  for (const Case& c : {Case{SIGINT, false}, Case{SIGTERM, false}, Case{SIGHUP, false}, Case{SIGTERM, true},
                        Case{SIGHUP, false, true}}) {
    SCOPED_TRACE(::strsignal(c.sig) + std::string(c.saves ? ", after a save" : "") +
                 (c.ignored ? ", ignored" : ""));
    Scratch s;
    const fs::path out = s.make("out"), tmp = s.make("tmp");
    const fs::path keys = s.dir / "keys.txt";
    // Into the game; K and L save into slot 1; then the game plays on.
    std::ofstream(keys) << (c.saves ? "83 tap 1\n140 down k\n140 down l\n141 up k\n141 up l\n150 tap 1\n"
                                    : "83 tap 1\n");
    std::ofstream(out / "trace.jsonl") << "what was there\n";
    const pid_t pid = start({"--headless", "--script", keys.string(), "--max-ticks", "900000000", "--trace",
                             (out / "trace.jsonl").string()},
                            s.dir / "err.txt", {"TMPDIR=" + tmp.string()}, "/dev/null", -1, c.ignored ? c.sig : 0);
    // Running: the trace's new file is there, and the game saved.
    const bool running = waitFor(
        [&] {
          if (namesIn(out).size() < 2) return false;
          if (!c.saves) return true;
          for (const auto& d : namesIn(tmp))
            if (fs::exists(tmp / d / "Spiel.T11")) return true;
          return false;
        },
        20);
    std::this_thread::sleep_for(300ms);
    ::kill(pid, c.sig);
    int ends = c.sig;
    if (c.ignored) {
      std::this_thread::sleep_for(300ms);
      EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << "an ignored signal ended the run";
      ::kill(pid, ends = SIGTERM);
    }
    const int status = waitStatus(pid);
    ASSERT_TRUE(running) << joined(namesIn(out)) << " / " << joined(namesIn(tmp)) << "\n" << slurp(s.dir / "err.txt");
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ends) << described(status);
    EXPECT_EQ(joined(namesIn(out)), "trace.jsonl");
    EXPECT_EQ(slurp(out / "trace.jsonl"), "what was there\n");
    EXPECT_EQ(joined(namesIn(tmp)), "");
    EXPECT_EQ(slurp(s.dir / "err.txt"), "");
  }
}

// A reader that goes away ends neither a headless run nor a tool by SIGPIPE:
// the write that fails is told as any failed write, and the status is 2.
TEST(Signals, AReaderThatGoesAwayFailsTheWriteWithStatusTwo) {
  Scratch s;
  // The trace into a FIFO whose reader takes 100 bytes.
  {
    const fs::path fifo = s.dir / "trace.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ShortReader reader(fifo, 100);
    const int status = waitStatus(start({"--headless", "--script", kIdle, "--max-ticks", "3000", "--trace",
                                         fifo.string()},
                                        s.dir / "err.txt"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << described(status);
    EXPECT_EQ(slurp(s.dir / "err.txt"), "tamrik: cannot write " + fifo.string() + ": Broken pipe\n");
  }
  // Standard output into a pipe that nobody reads any more.
  {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    const pid_t pid = start({"--dump-world"}, s.dir / "err.txt", {}, "", fds[1]);
    ::close(fds[1]);
    const int status = waitStatus(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << described(status);
    EXPECT_EQ(slurp(s.dir / "err.txt"), "tamrik: cannot write standard output: Broken pipe\n");
  }
}

// Every standard stream is checked after the last write: output that does not
// arrive fails the run with one line and status 2, and a message that cannot
// be written fails it too (there is nowhere to tell it).
TEST(StandardStreams, AFullStreamFailsTheRun) {
  Scratch s;
  const fs::path keys = s.dir / "keys.txt";
  std::ofstream(keys) << "10 tap 4\n";
  const std::string full = "tamrik: cannot write standard output: No space left on device\n";
  const std::string trap = std::string(TAMRIK_SOURCE_DIR) + "/tests/traces/worlds/trap.txt";
  struct Case {
    std::vector<std::string> args;
    fs::path out, err;
    int status;
    std::string says;
  };
  const fs::path errFile = s.dir / "err.txt";
  for (const Case& c : std::vector<Case>{
           {{"--help"}, "/dev/full", errFile, 2, full},
           {{"--version"}, "/dev/full", errFile, 2, full},
           {{"--check-world"}, "/dev/full", errFile, 2, full},
           {{"--dump-world"}, "/dev/full", errFile, 2, full},
           {{"--write-config", "-"}, "/dev/full", errFile, 2, full},
           {{"--solve", "--report", "-j", "2", "--world", trap}, "/dev/full", errFile, 2, full},
           // A message into a full stream: a picture never taken (status 1) becomes 2.
           {{"--headless", "--script", keys.string(), "--shot", "99999:" + (s.dir / "x.png").string()},
            "/dev/null", "/dev/full", 2, ""},
           // Nothing fails: nothing changes.
           {{"--help"}, "/dev/null", errFile, 0, ""},
       }) {
    SCOPED_TRACE(c.args[0] + " > " + c.out.string() + " 2> " + c.err.string());
    fs::remove(errFile);
    const int status = waitStatus(start(c.args, c.err, {}, c.out));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << described(status) << "\n" << slurp(errFile);
    // The line is the last (the solver's log comes before it).
    const std::string err = slurp(errFile);
    if (c.err == errFile) {
      EXPECT_EQ(err.substr(err.size() - std::min(err.size(), c.says.size())), c.says) << err;
      if (c.says.empty()) {
        EXPECT_EQ(err, "");
      }
    }
  }
}

bool haveDisplay() { return std::getenv("DISPLAY") != nullptr; }

// The window ended by SIGINT, SIGTERM or SIGHUP (a closed terminal, a logout)
// ends as when it is closed: the trace and the recording are put in place,
// the settings kept, nothing of the program's own left behind, status 0.
TEST(WindowSignals, EveryEndingSignalClosesTheWindowAndKeepsItsOutputs) {
  if (!haveDisplay()) {
    if (std::getenv("TAMRIK_REQUIRE_DISPLAY")) FAIL() << "no display";
    GTEST_SKIP() << "no display";
  }
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(sig));
    Scratch s;
    const fs::path out = s.make("out"), conf = s.make("conf");
    const pid_t pid = start({"--scale", "1", "--save-dir", s.make("saves").string(), "--language", "en", "--trace",
                             (out / "trace.jsonl").string(), "--record", (out / "keys.txt").string()},
                            s.dir / "err.txt", {"XDG_CONFIG_HOME=" + conf.string()});
    std::this_thread::sleep_for(2s);
    ::kill(pid, sig);
    const int status = waitStatus(pid);
    const std::string err = slurp(s.dir / "err.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << described(status) << "\n" << err;
    EXPECT_EQ(joined(namesIn(out)), "keys.txt trace.jsonl");
    EXPECT_NE(slurp(out / "trace.jsonl").find("\"event\":\"exit\""), std::string::npos);
    EXPECT_EQ(slurp(out / "keys.txt").rfind("# Tamrik: keys of a game played in the window", 0), 0u);
    EXPECT_NE(slurp(conf / "tamrik" / "tamrik.conf").find("\nlanguage = en\n"), std::string::npos);
  }
}

// A trace reader that goes away ends the window's game neither at once nor
// silently: the game plays on, the recording is kept, and the failed trace is
// told at the end with status 2.
TEST(WindowSignals, ATraceReaderThatGoesAwayIsTold) {
  if (!haveDisplay()) {
    if (std::getenv("TAMRIK_REQUIRE_DISPLAY")) FAIL() << "no display";
    GTEST_SKIP() << "no display";
  }
  Scratch s;
  const fs::path fifo = s.dir / "trace.fifo", keys = s.dir / "keys.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Gone before the first line is written.
  ShortReader reader(fifo, 0);
  const pid_t pid = start({"--scale", "1", "--save-dir", s.make("saves").string(), "--trace", fifo.string(),
                           "--record", keys.string()},
                          s.dir / "err.txt", {"XDG_CONFIG_HOME=" + s.make("conf").string()});
  std::this_thread::sleep_for(2s);
  const bool playing = ::waitpid(pid, nullptr, WNOHANG) == 0;
  ::kill(pid, SIGTERM);
  const int status = waitStatus(pid);
  const std::string err = slurp(s.dir / "err.txt");
  EXPECT_TRUE(playing) << "the game ended by itself: " << described(status) << "\n" << err;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << described(status) << "\n" << err;
  EXPECT_EQ(err, "tamrik: cannot write " + fifo.string() + ": Broken pipe\n");
  EXPECT_EQ(slurp(keys).rfind("# Tamrik: keys of a game played in the window", 0), 0u);
}

}  // namespace
}  // namespace tamrik
