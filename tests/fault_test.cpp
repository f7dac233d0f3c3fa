// SPDX-License-Identifier: GPL-2.0-or-later
// Faults from outside the game: a full disk, a read-only save directory and
// a process killed in the middle of a save must never cost a slot its game;
// without a display the program says so and ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "screens/slot_screens.h"
#include "files/slot_file.h"
#include "files/slot_store.h"
#include "files/home.h"
#include "world/world_text.h"
#include "test_support.h"

namespace tamrik {
namespace {

namespace fs = std::filesystem;
using test::slurp;

// A whole game in the slot file format; `score` tells two games apart.
std::string gameText(Single score) { return writeSaveFile(test::savedGame(score)); }

class SaveFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("tamrik-fault-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path slot(int n) const { return dir / DirectorySaveStore::fileName(n); }
  fs::path dir;
};

// The disk fills up in the middle of the new file: the write fails with
// EFBIG, the old game stays whole and no part of the new one is left behind.
TEST_F(SaveFaults, AFullDiskLeavesTheOldGame) {
  const std::string oldGame = gameText(100), newGame = gameText(200);
  std::ofstream(slot(1), std::ios::binary) << oldGame;
  ::fflush(nullptr);
  pid_t child = ::fork();
  ASSERT_GE(child, 0) << std::strerror(errno);
  if (child == 0) {
    // Files may grow to 4096 bytes; a write past that fails instead of raising SIGXFSZ.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    DirectorySaveStore store(dir.string());
    std::string error;
    bool wrote = store.write(1, newGame, error);
    ::_exit(wrote ? 1 : error.find(std::strerror(EFBIG)) != std::string::npos ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write claimed success; 2: the error does not name EFBIG";
  EXPECT_EQ(slurp(slot(1)), oldGame);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  // Once there is room again the same store saves.
  DirectorySaveStore store(dir.string());
  std::string error;
  ASSERT_TRUE(store.write(1, newGame, error)) << error;
  EXPECT_EQ(slurp(slot(1)), newGame);
}

// A process that saves over and over is killed at random moments: each time
// the slot holds one of the two games, whole, and it reads. In every other
// round the kill waits for a first save to finish, so that it lands well
// inside the loop and not only while the process starts.
TEST_F(SaveFaults, LinksInTheSaveDirectoryAreNeverWrittenThrough) {
  const fs::path victim = dir.parent_path() / ("tamrik-victim-" + std::to_string(::getpid()));
  std::ofstream(victim, std::ios::binary) << "precious";
  // Links under the names a save used to write its new file to, and a slot
  // that is a link.
  fs::create_symlink(victim, dir / ("Spiel.T11.new" + std::to_string(::getpid())));
  fs::create_symlink(victim, dir / (".Spiel.T11.new" + std::to_string(::getpid())));
  fs::create_symlink(victim, slot(2));
  DirectorySaveStore store(dir.string());
  const std::string game = gameText(300);
  for (mode_t mask : {mode_t{022}, mode_t{077}}) {
    const mode_t old = ::umask(mask);
    std::string error;
    EXPECT_TRUE(store.write(1, game, error)) << error;
    EXPECT_TRUE(store.write(2, game, error)) << error;
    ::umask(old);
    for (int n : {1, 2}) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(slot(n)))) << n;
      EXPECT_EQ(slurp(slot(n)), game) << n;
      EXPECT_EQ(static_cast<mode_t>(fs::status(slot(n)).permissions()), 0644 & ~mask) << n;
    }
  }
  EXPECT_EQ(slurp(victim), "precious");
  fs::remove(victim);
}

TEST_F(SaveFaults, KilledDuringASaveTheSlotHoldsAWholeGame) {
  const std::string games[2] = {gameText(100), gameText(200)};
  std::ofstream(slot(2), std::ios::binary) << games[0];
  std::mt19937 random(9);
  std::uniform_int_distribution<int> delay(0, 15000);  // microseconds
  for (int round = 0; round < 100; ++round) {
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    ::fflush(nullptr);
    pid_t child = ::fork();
    ASSERT_GE(child, 0) << std::strerror(errno);
    if (child == 0) {
      ::close(done[0]);
      DirectorySaveStore store(dir.string());
      std::string error;
      for (int i = 1;; ++i) {
        if (!store.write(2, games[i % 2], error)) ::_exit(1);
        if (::write(done[1], "s", 1) != 1) ::_exit(1);
      }
    }
    ::close(done[1]);
    char c;
    if (round % 2) {
      ASSERT_EQ(::read(done[0], &c, 1), 1) << "round " << round << ": the first save failed";
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    ::close(done[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the saving process ended by itself";
    const std::string text = slurp(slot(2));
    ASSERT_TRUE(text == games[0] || text == games[1])
        << "round " << round << ": the slot holds " << text.size() << " bytes of neither game";
    std::string error;
    ASSERT_TRUE(readSaveFile(text, error).has_value()) << "round " << round << ": " << error;
  }
  // The next save clears away the new files the killed saves left behind.
  DirectorySaveStore store(dir.string());
  std::string error;
  ASSERT_TRUE(store.write(2, games[1], error)) << error;
  EXPECT_EQ(slurp(slot(2)), games[1]);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// Runs `command` with `dir` mounted read-only over itself, in a mount
// namespace of its own (a user namespace too, for users other than root), so
// that not even root may write there. False where the system allows neither.
bool readOnlyShell(const fs::path& dir, const std::string& command, int& status) {
  const std::string unshare = ::geteuid() == 0 ? "unshare --mount" : "unshare --user --map-root-user --mount";
  const std::string d = "'" + dir.string() + "'";
  const std::string mount = "mount --bind " + d + " " + d + " && mount -o remount,ro,bind " + d + " " + d;
  // The probe: the mount works and a write there fails.
  const std::string probe = unshare + " sh -c \"" + mount + " && ! touch " + d + "/probe\" >/dev/null 2>&1";
  if (std::system(probe.c_str()) != 0) return false;
  status = std::system((unshare + " sh -c \"" + mount + " && " + command + "\"").c_str());
  return true;
}

// A save directory mounted read-only: the save fails with one line that says
// why, play goes on, and the slot files are the old games, whole.
TEST_F(SaveFaults, AReadOnlySaveDirectoryLeavesEverySlotAsItWas) {
  const std::string games[2] = {gameText(100), gameText(200)};
  std::ofstream(slot(1), std::ios::binary) << games[0];
  std::ofstream(slot(2), std::ios::binary) << games[1];
  const fs::path out = dir.string() + "-out";
  fs::create_directories(out);
  // A new game, K+L, slot 1, a walk, Esc, "j", and "4" in the menu.
  std::ofstream(out / "keys.txt") << "5 tap space\n40 tap 1\n60 down k\n60 down l\n62 up k\n62 up l\n70 tap 1\n"
                                     "90 down right\n110 up right\n130 tap esc\n135 tap j\n150 tap 4\n";
  const std::string run = std::string("'") + TAMRIK_EXE + "' --headless --script '" + (out / "keys.txt").string() +
                          "' --save-dir '" + dir.string() + "' --trace '" + (out / "trace.jsonl").string() +
                          "' 2>'" + (out / "err.txt").string() + "'";
  int status = 0;
  if (!readOnlyShell(dir, run, status)) {
    fs::remove_all(out);
    GTEST_SKIP() << "no read-only mount here (unshare and mount not allowed)";
  }
  const std::string err = slurp(out / "err.txt"), trace = slurp(out / "trace.jsonl");
  fs::remove_all(out);
  ASSERT_TRUE(WIFEXITED(status)) << err;
  EXPECT_EQ(WEXITSTATUS(status), 0) << err;
  EXPECT_NE(err.find("cannot save the game in slot 1"), std::string::npos) << err;
  EXPECT_NE(err.find(std::strerror(EROFS)), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(trace.find("\"saved\""), std::string::npos);
  EXPECT_NE(trace.find("\"question\""), std::string::npos) << "play did not go on after the failed save";
  for (int n : {1, 2}) {
    const std::string text = slurp(slot(n));
    EXPECT_EQ(text, games[n - 1]) << "slot " << n;
    std::string error;
    EXPECT_TRUE(readSaveFile(text, error).has_value()) << "slot " << n << ": " << error;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

// Without any display the window cannot open: exit status 2 and one line
// that says so, not a crash.
TEST(EnvironmentFaults, NoDisplayEndsWithStatusTwo) {
  const fs::path err = fs::temp_directory_path() / ("tamrik-nodisplay-" + std::to_string(::getpid()));
  const fs::path saves = err.string() + "-saves";
  const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 '") + TAMRIK_EXE +
                          "' --save-dir '" + saves.string() + "' </dev/null >/dev/null 2>'" + err.string() + "'";
  int raw = std::system(cmd.c_str());
  const std::string message = slurp(err);
  fs::remove(err);
  fs::remove_all(saves);
  ASSERT_TRUE(WIFEXITED(raw)) << "the program died: " << message;
  EXPECT_EQ(WEXITSTATUS(raw), 2) << message;
  EXPECT_NE(message.find("tamrik: cannot open the window"), std::string::npos) << message;
  EXPECT_EQ(message.find("AddressSanitizer"), std::string::npos) << message;
}

// libSDL2 is loaded only for a window. Where it cannot be loaded the window
// ends with status 2 and the loader's reason, and every run without a window
// goes on as if nothing were amiss.
TEST(EnvironmentFaults, AMissingSdlStopsOnlyTheWindow) {
  const fs::path dir = fs::temp_directory_path() / ("tamrik-nosdl-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "lib");
  // A file of the library's name that is no library: the loader finds it
  // first and refuses it.
  std::ofstream(dir / "lib" / "libSDL2-2.0.so.0") << "not a library";
  std::ofstream(dir / "keys.txt") << "100 tap 4\n";
  struct Case {
    std::string args;
    int status;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"--headless --script '" + (dir / "keys.txt").string() + "'", 0, ""},
      {"--check-world", 0, ""},
      {"--atlas '" + (dir / "atlas.png").string() + "'", 0, ""},
      {"--save-dir '" + (dir / "saves").string() + "'", 2, "tamrik: cannot open the window: cannot load libSDL2-2.0.so.0: "},
  };
  for (const Case& c : cases) {
    const std::string cmd = "LD_LIBRARY_PATH='" + (dir / "lib").string() + "' '" + TAMRIK_EXE + "' " + c.args +
                            " </dev/null >/dev/null 2>'" + (dir / "err").string() + "'";
    const int raw = std::system(cmd.c_str());
    const std::string message = slurp(dir / "err");
    ASSERT_TRUE(WIFEXITED(raw)) << c.args << ": the program died: " << message;
    EXPECT_EQ(WEXITSTATUS(raw), c.status) << c.args << ": " << message;
    if (c.says.empty()) {
      EXPECT_EQ(message, "") << c.args;
    } else {
      EXPECT_EQ(message.rfind(c.says, 0), 0u) << c.args << ": " << message;
      EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    }
  }
  fs::remove_all(dir);
}

// The solver keeps millions of states. Where the memory runs out, it ends
// with status 2 and one line that says so, and writes no script: the file
// that stood at --out stays as it was, and no new file is left beside it.
// So for every number of threads, whether the memory runs out while the
// threads start, while a search sets up its tables, or in a thread that
// plays a frame.
TEST(EnvironmentFaults, TheSolverOutOfMemoryEndsWithStatusTwo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
  struct Case {
    unsigned threads;
    unsigned kilobytes;  // of address space
  };
  // 20 MB: enough to start, far too little for the search; 70 MB: with two
  // threads the search runs for a while, short of the 90 MB or so it needs;
  // with 8 threads, 450 MB runs out at once, most often in a thread that
  // plays a frame.
  for (const Case& c : std::vector<Case>{{1, 20000}, {1, 60000}, {2, 60000}, {2, 70000}, {8, 450000},
                                         {15, 60000}, {15, 150000}, {64, 60000}, {64, 150000}}) {
    const std::string row = "-j " + std::to_string(c.threads) + ", ulimit -v " + std::to_string(c.kilobytes);
    const fs::path dir = fs::temp_directory_path() / ("tamrik-nomemory-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string old = "# a script kept from before\n";
    std::ofstream(dir / "won.txt", std::ios::binary) << old;
    // The shell of std::system gives way to the program: its status is the program's own.
    const std::string cmd = "ulimit -v " + std::to_string(c.kilobytes) + "; exec '" + std::string(TAMRIK_EXE) +
                            "' --solve --out '" + (dir / "won.txt").string() + "' -j " + std::to_string(c.threads) +
                            " </dev/null >/dev/null 2>'" + (dir / "err").string() + "'";
    const int raw = std::system(cmd.c_str());
    const std::string message = slurp(dir / "err");
    const std::string kept = slurp(dir / "won.txt");
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    fs::remove_all(dir);
    EXPECT_TRUE(WIFEXITED(raw)) << row << ": the program died: " << message;
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2) << row << ": " << message;
    const std::string says = "tamrik: the solver stopped: out of memory\n";
    EXPECT_TRUE(message.size() >= says.size() && message.substr(message.size() - says.size()) == says)
        << row << ": " << message;
    EXPECT_EQ(kept, old) << row;
    EXPECT_EQ(files, (std::vector<std::string>{"err", "won.txt"})) << row;
  }
#endif
}

}  // namespace
}  // namespace tamrik
