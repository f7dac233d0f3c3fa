// SPDX-License-Identifier: GPL-2.0-or-later
// The program in the environments it meets: a small stack, and the variables
// and account that say where the saved games go.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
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
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "screens/slot_screens.h"
#include "files/slot_file.h"
#include "files/slot_store.h"
#include "files/home.h"
#include "test_support.h"

extern char** environ;

namespace tamrik {
namespace {

namespace fs = std::filesystem;
using test::slurp;

// A scratch directory of the test, open to every user (a child may run under another uid).
struct Scratch {
  fs::path dir;
  Scratch() {
    dir = fs::temp_directory_path() /
          ("tamrik-env-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::all);
  }
  ~Scratch() { fs::remove_all(dir); }
  fs::path make(const std::string& name) const {
    fs::create_directories(dir / name);
    fs::permissions(dir / name, fs::perms::all);
    return dir / name;
  }
  // A copy of the program in a folder of the scratch directory (mode 0755),
  // for a child that runs as another user: the build folder, or a folder
  // above it (a home, a `mktemp -d`), may be closed to other users.
  fs::path program() const {
    const fs::path bin = dir / "bin";
    if (!fs::exists(bin / "tamrik")) {
      fs::create_directories(bin);
      fs::permissions(bin, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
      fs::copy_file(TAMRIK_EXE, bin / "tamrik");
      fs::permissions(bin / "tamrik", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
    }
    return bin / "tamrik";
  }
};

// The program run in a child process, with the environment changed, a stack
// limit, another user and /etc/passwd replaced in a mount namespace of its own.
struct Child {
  using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;  // nullopt: unset
  fs::path program = TAMRIK_EXE;
  std::vector<std::string> args;
  Env env;
  rlim_t stackBytes = 0;                                                // 0: as it is
  std::optional<uid_t> uid;
  fs::path passwd;  // empty: the system's
  fs::path cwd, out = "/dev/null", err = "/dev/null";

  // Exit status 97 from the child: the namespace or the user could not be had.
  static constexpr int kNotHere = 97;

  // Runs the program as user `id`, with `passwordFile` as /etc/passwd, from
  // a copy in the scratch directory that every user reaches.
  void asUser(uid_t id, const fs::path& passwordFile, const Scratch& s) {
    uid = id;
    passwd = passwordFile;
    program = s.program();
  }

  pid_t start() const {
    // Everything the child needs is made before the fork.
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      const std::string name = v.substr(0, v.find('='));
      if (std::none_of(env.begin(), env.end(), [&](const auto& c) { return c.first == name; })) envText.push_back(v);
    }
    for (const auto& [name, value] : env)
      if (value) envText.push_back(name + "=" + *value);
    std::vector<char*> envp, argv;
    for (auto& v : envText) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), args.begin(), args.end());
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string dir = cwd.string(), o = out.string(), e = err.string(), pw = passwd.string();
    ::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int fo = ::open(o.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int fe = ::open(e.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int fi = ::open("/dev/null", O_RDONLY);
    if (fo < 0 || fe < 0 || fi < 0 || ::dup2(fi, 0) < 0 || ::dup2(fo, 1) < 0 || ::dup2(fe, 2) < 0) ::_exit(96);
    if (!pw.empty()) {
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount(pw.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0)
        ::_exit(kNotHere);
    }
    if (uid && (::setgroups(0, nullptr) != 0 || ::setgid(*uid) != 0 || ::setuid(*uid) != 0)) ::_exit(kNotHere);
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(96);
    if (stackBytes) {
      rlimit r{};
      ::getrlimit(RLIMIT_STACK, &r);
      r.rlim_cur = stackBytes;
      if (::setrlimit(RLIMIT_STACK, &r) != 0) ::_exit(96);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(95);
  }
  // The wait status of the whole run.
  int run() const {
    const pid_t pid = start();
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }
};

std::string described(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("killed by ") + ::strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

constexpr rlim_t kSmallStack = 128 * 1024;

// The whole winning game, to the closing screen, on a stack of 128 KB (the
// web build's stack is small too): nothing large lives on the stack.
TEST(SmallStack, TheWinningDemoReplaysHeadless) {
  Scratch s;
  Child c;
  c.args = {"--headless", "--script", std::string(TAMRIK_SOURCE_DIR) + "/demos/complete.txt",
            "--save-dir",  s.make("saves").string(), "--trace", (s.dir / "trace.jsonl").string()};
  c.stackBytes = kSmallStack;
  c.err = s.dir / "err.txt";
  const int status = c.run();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << described(status) << "\n" << slurp(c.err);
  const std::string trace = slurp(s.dir / "trace.jsonl");
  EXPECT_NE(trace.find("\"event\":\"closingRoom\""), std::string::npos);
  EXPECT_NE(trace.find("\"event\":\"exit\""), std::string::npos);
}

// The window opens, shows the title, runs on and ends when asked, on a stack
// of 128 KB.
TEST(WindowSmallStack, TheWindowStartsAndEnds) {
  if (!std::getenv("DISPLAY")) {
    if (std::getenv("TAMRIK_REQUIRE_DISPLAY")) FAIL() << "no display";
    GTEST_SKIP() << "no display";
  }
  Scratch s;
  Child c;
  const fs::path trace = s.dir / "trace.jsonl";
  c.args = {"--scale", "1", "--save-dir", s.make("saves").string(), "--trace", trace.string()};
  c.stackBytes = kSmallStack;
  c.err = s.dir / "err.txt";
  const pid_t pid = c.start();
  bool ended = false;
  int status = 0;
  // Three seconds of the title screen (its trace file is put in place only
  // when the program ends), then SIGTERM, which SDL turns into a request to
  // quit: the program ends as when the window is closed.
  for (int i = 0; i < 60 && !ended; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
  }
  if (!ended) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, &status, 0);
  }
  EXPECT_FALSE(ended) << "the program ended by itself: " << described(status) << "\n" << slurp(c.err);
  EXPECT_NE(slurp(trace).find("\"event\":\"title\""), std::string::npos) << slurp(c.err);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << described(status) << "\n" << slurp(c.err);
  EXPECT_NE(slurp(trace).find("\"event\":\"exit\""), std::string::npos);
}

// The password file of the tests that run the program as another user: an
// account whose home is `home`, and kWithout, which has no entry at all.
constexpr uid_t kWithEntry = 4000123, kWithout = 4000124;
fs::path passwordFile(const Scratch& s, const fs::path& home) {
  const fs::path passwd = s.dir / "passwd";
  std::ofstream(passwd) << "root:x:0:0:root:/root:/bin/sh\n"
                        << "tamriktest:x:" << kWithEntry << ":" << kWithEntry << "::" << home.string() << ":/bin/sh\n";
  return passwd;
}

// The home rule, over every kind of value the variables and the password
// database may give, for the saves (and screenshots) and the settings alike.
TEST(HomeRule, EveryUseFollowsTheSameRule) {
  using Variables = std::map<std::string, std::string, std::less<>>;  // a variable not named is unset
  struct Case {
    const char* name;
    Variables variables;
    std::optional<std::string> account;               // the password database's home
    std::optional<std::string> home, saves, settings;  // nothing: there is none
  };
  const std::string ann = "/home/ann", acct = "/home/acct";
  const std::string share = "/.local/share/tamrik", config = "/.config/tamrik";
  for (const Case& c : std::vector<Case>{
           {"HOME absolute", {{"HOME", ann}}, acct, ann, ann + share, ann + config},
           {"HOME absolute, ending in /", {{"HOME", ann + "/"}}, acct, ann + "/", ann + share, ann + config},
           {"HOME relative", {{"HOME", "relhome"}}, acct, acct, acct + share, acct + config},
           {"HOME relative to .", {{"HOME", "./relhome"}}, acct, acct, acct + share, acct + config},
           {"HOME empty", {{"HOME", ""}}, acct, acct, acct + share, acct + config},
           {"HOME unset", {}, acct, acct, acct + share, acct + config},
           {"HOME relative, no account home", {{"HOME", "relhome"}}, std::nullopt, {}, {}, {}},
           {"HOME unset, no account home", {}, std::nullopt, {}, {}, {}},
           {"HOME empty, the account's home empty", {{"HOME", ""}}, "", {}, {}, {}},
           {"HOME relative, the account's home relative", {{"HOME", "relhome"}}, "acct", {}, {}, {}},
           {"XDG_DATA_HOME absolute",
            {{"XDG_DATA_HOME", "/data"}, {"HOME", ann}}, acct, ann, "/data/tamrik", ann + config},
           {"XDG_CONFIG_HOME absolute, ending in /",
            {{"XDG_CONFIG_HOME", "/conf/"}, {"HOME", ann}}, acct, ann, ann + share, "/conf/tamrik"},
           {"both XDG variables absolute, no home anywhere",
            {{"XDG_DATA_HOME", "/data"}, {"XDG_CONFIG_HOME", "/conf"}, {"HOME", "relhome"}}, std::nullopt,
            {}, "/data/tamrik", "/conf/tamrik"},
           {"XDG variables relative",
            {{"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", "./conf"}, {"HOME", ann}}, acct, ann, ann + share,
            ann + config},
           {"XDG variables empty",
            {{"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", ""}, {"HOME", ann}}, acct, ann, ann + share, ann + config},
           {"XDG variables relative, HOME relative",
            {{"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", "conf"}, {"HOME", "relhome"}}, acct, acct,
            acct + share, acct + config},
           {"XDG variables relative, no home anywhere",
            {{"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", "conf"}, {"HOME", "relhome"}}, std::nullopt, {}, {}, {}},
       }) {
    SCOPED_TRACE(c.name);
    int asked = 0;
    const Environment env = test::givenEnvironment(c.variables, c.account, &asked);
    EXPECT_EQ(homeDirectory(env), c.home);
    for (const HomeFolder& f : kHomeFolders) {
      SCOPED_TRACE(f.what);
      asked = 0;
      EXPECT_EQ(folderFor(f.use, env), f.use == HomeUse::Saves ? c.saves : c.settings);
      // The password database is asked only when the variables name no place.
      const auto own = c.variables.find(f.variable), home = c.variables.find("HOME");
      const bool variablesDo = (own != c.variables.end() && own->second.rfind('/', 0) == 0) ||
                               (home != c.variables.end() && home->second.rfind('/', 0) == 0);
      EXPECT_EQ(asked, variablesDo ? 0 : 1);
    }
  }
}

// The real program, headless, saves a game in slot 1 under each environment:
// whatever the environment names as the player's save directory, the run
// saves into a directory of its own and nothing lands anywhere else.
TEST(SaveDirectory, HeadlessRunsSaveIntoADirectoryOfTheirOwnUnderAnyEnvironment) {
  Scratch s;
  const fs::path cwd = s.make("cwd"), home = s.make("home"), xdg = s.make("xdg"), account = s.make("account");
  std::ofstream(s.dir / "keys.txt") << "5 tap space\n40 tap 1\n60 down k\n60 down l\n62 up k\n62 up l\n70 tap 1\n"
                                       "90 down right\n110 up right\n130 tap esc\n135 tap j\n150 tap 4\n";
  const fs::path passwd = passwordFile(s, account);
  using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;
  struct Case {
    std::string name;
    Env env;
    std::optional<uid_t> uid;  // another user, with /etc/passwd replaced
  };
  for (const Case& c : std::vector<Case>{
           {"XDG_DATA_HOME absolute", {{"XDG_DATA_HOME", xdg.string()}, {"HOME", home.string()}}, {}},
           {"XDG_DATA_HOME relative", {{"XDG_DATA_HOME", "xdg"}, {"HOME", home.string()}}, {}},
           {"XDG_DATA_HOME empty", {{"XDG_DATA_HOME", ""}, {"HOME", home.string()}}, {}},
           {"HOME only", {{"XDG_DATA_HOME", std::nullopt}, {"HOME", home.string()}}, {}},
           {"HOME unset", {{"XDG_DATA_HOME", std::nullopt}, {"HOME", std::nullopt}}, kWithEntry},
           {"HOME empty", {{"XDG_DATA_HOME", std::nullopt}, {"HOME", ""}}, kWithEntry},
           {"HOME relative", {{"XDG_DATA_HOME", std::nullopt}, {"HOME", "relhome"}}, {}},
           {"HOME relative, another account", {{"XDG_DATA_HOME", std::nullopt}, {"HOME", "relhome"}}, kWithEntry},
           {"no home", {{"XDG_DATA_HOME", std::nullopt}, {"HOME", std::nullopt}}, kWithout},
           {"no home, HOME relative", {{"XDG_DATA_HOME", std::nullopt}, {"HOME", "relhome"}}, kWithout},
           {"no home, XDG_DATA_HOME relative", {{"XDG_DATA_HOME", "xdg"}, {"HOME", ""}}, kWithout},
       }) {
    SCOPED_TRACE(c.name);
    for (const fs::path& d : {cwd, home, xdg, account}) {
      for (const auto& e : fs::directory_iterator(d)) fs::remove_all(e.path());
    }
    fs::remove(s.dir / "trace.jsonl");
    Child child;
    child.args = {"--headless", "--script", (s.dir / "keys.txt").string(), "--trace", (s.dir / "trace.jsonl").string()};
    child.env = c.env;
    child.cwd = cwd;
    child.err = s.dir / "err.txt";
    if (c.uid) child.asUser(*c.uid, passwd, s);
    const int status = child.run();
    if (c.uid && WIFEXITED(status) && WEXITSTATUS(status) == Child::kNotHere) {
      std::cout << "[ SKIPPED  ] " << c.name << ": no mount namespace or other user here (needs root)\n";
      continue;
    }
    const std::string err = slurp(child.err), trace = slurp(s.dir / "trace.jsonl");
    ASSERT_TRUE(WIFEXITED(status)) << described(status) << "\n" << err;
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;
    EXPECT_TRUE(fs::is_empty(cwd)) << "the working directory got " << fs::directory_iterator(cwd)->path();
    // Play went on after the save screen in every case.
    EXPECT_NE(trace.find("\"event\":\"question\""), std::string::npos);
    EXPECT_EQ(err, "");
    EXPECT_NE(trace.find("\"event\":\"saved\""), std::string::npos);
    for (const fs::path& d : {home, xdg, account}) EXPECT_TRUE(fs::is_empty(d)) << d;
  }
}

// --write-config under a relative HOME, run in a working directory of its
// own: the settings file goes where the home rule says, or where the rule
// gives no place the program says why and writes nothing; never is anything
// written under the working directory.
TEST(HomeRule, WriteConfigNeverWritesUnderTheWorkingDirectory) {
  Scratch s;
  const fs::path cwd = s.make("cwd"), account = s.make("account"), xdg = s.make("xdg");
  const fs::path passwd = passwordFile(s, account);
  const std::string noPlace =
      "tamrik: no directory for settings: neither XDG_CONFIG_HOME nor HOME is an absolute path and the password "
      "database gives no home; give a FILE or -\n";
  using Env = std::vector<std::pair<std::string, std::optional<std::string>>>;
  struct Case {
    std::string name;
    Env env;
    std::optional<uid_t> uid;  // another user, with /etc/passwd replaced
    fs::path written;          // empty: nothing is written
  };
  for (const Case& c : std::vector<Case>{
           {"the account's home", {{"HOME", "relhome"}, {"XDG_CONFIG_HOME", std::nullopt}}, kWithEntry,
            account / ".config" / "tamrik" / "tamrik.conf"},
           {"no home", {{"HOME", "relhome"}, {"XDG_CONFIG_HOME", std::nullopt}}, kWithout, {}},
           {"no home, XDG_CONFIG_HOME relative", {{"HOME", "relhome"}, {"XDG_CONFIG_HOME", "xdg"}}, kWithout, {}},
           {"XDG_CONFIG_HOME absolute", {{"HOME", "relhome"}, {"XDG_CONFIG_HOME", xdg.string()}}, {},
            xdg / "tamrik" / "tamrik.conf"},
       }) {
    SCOPED_TRACE(c.name);
    for (const fs::path& d : {cwd, account, xdg}) {
      for (const auto& e : fs::directory_iterator(d)) fs::remove_all(e.path());
    }
    Child child;
    child.args = {"--write-config"};
    child.env = c.env;
    child.cwd = cwd;
    child.err = s.dir / "err.txt";
    if (c.uid) child.asUser(*c.uid, passwd, s);
    const int status = child.run();
    if (c.uid && WIFEXITED(status) && WEXITSTATUS(status) == Child::kNotHere) {
      std::cout << "[ SKIPPED  ] " << c.name << ": no mount namespace or other user here (needs root)\n";
      continue;
    }
    const std::string err = slurp(child.err);
    ASSERT_TRUE(WIFEXITED(status)) << described(status) << "\n" << err;
    EXPECT_TRUE(fs::is_empty(cwd)) << "the working directory got " << fs::directory_iterator(cwd)->path();
    if (c.written.empty()) {
      EXPECT_EQ(WEXITSTATUS(status), 2);
      EXPECT_EQ(err, noPlace);
      for (const fs::path& d : {account, xdg}) EXPECT_TRUE(fs::is_empty(d)) << d;
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 0) << err;
      EXPECT_EQ(err, "tamrik: wrote " + c.written.string() + "\n");
      EXPECT_EQ(slurp(c.written).rfind("# Tamrik's settings", 0), 0u);
    }
  }
}

// A game in the window without a home says once what it does not keep and
// how to give a place for it, and plays on; with --save-dir only the settings
// are left without one.
TEST(WindowHomeRule, WithoutAHomeTheWindowSaysOnceWhatIsNotKept) {
  if (!std::getenv("DISPLAY")) {
    if (std::getenv("TAMRIK_REQUIRE_DISPLAY")) FAIL() << "no display";
    GTEST_SKIP() << "no display";
  }
  Scratch s;
  const fs::path cwd = s.make("cwd"), saves = s.make("saves");
  const fs::path passwd = passwordFile(s, s.make("account"));
  // The other user reaches the display through a copy of the X authority it may read.
  Child::Env env = {{"HOME", "relhome"}, {"XDG_DATA_HOME", std::nullopt}, {"XDG_CONFIG_HOME", std::nullopt}};
  if (const char* xauthority = std::getenv("XAUTHORITY")) {
    std::error_code ec;
    fs::copy_file(xauthority, s.dir / "Xauthority", ec);
    fs::permissions(s.dir / "Xauthority", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, ec);
    env.push_back({"XAUTHORITY", (s.dir / "Xauthority").string()});
  }
  const std::string noSettings =
      "tamrik: no directory for settings: neither XDG_CONFIG_HOME nor HOME is an absolute path and the password "
      "database gives no home; settings such as --language will not be kept\n";
  const std::string noSaves =
      "tamrik: no directory for saved games and screenshots: neither XDG_DATA_HOME nor HOME is an absolute path "
      "and the password database gives no home (give one with --save-dir DIR)\n";
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  for (const Case& c : std::vector<Case>{{{"--scale", "1"}, noSettings + noSaves},
                                         {{"--scale", "1", "--save-dir", saves.string()}, noSettings}}) {
    SCOPED_TRACE(c.args.size());
    const fs::path trace = s.dir / "trace.jsonl";
    fs::remove(trace);
    Child child;
    child.args = c.args;
    child.args.insert(child.args.end(), {"--trace", trace.string()});
    child.env = env;
    child.cwd = cwd;
    child.asUser(kWithout, passwd, s);
    child.err = s.dir / "err.txt";
    const pid_t pid = child.start();
    // Two seconds of the title, then the request to quit that closing the window makes.
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 40 && !ended; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ended = ::waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, &status, 0);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == Child::kNotHere) GTEST_SKIP() << "no mount namespace or other user here (needs root)";
    const std::string err = slurp(child.err);
    ASSERT_FALSE(ended) << "the program ended by itself: " << described(status) << "\n" << err;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << described(status) << "\n" << err;
    EXPECT_EQ(err, c.says);
    EXPECT_NE(slurp(trace).find("\"event\":\"title\""), std::string::npos);
    EXPECT_TRUE(fs::is_empty(cwd)) << "the working directory got " << fs::directory_iterator(cwd)->path();
    EXPECT_TRUE(fs::is_empty(saves));
  }
}

// A window run whose trace or recording cannot be written says so and ends
// with status 2, as a headless run does; a recording that could be written
// is put in place whole.
TEST(WindowOutputs, AFailedWriteIsReported) {
  if (!std::getenv("DISPLAY")) {
    if (std::getenv("TAMRIK_REQUIRE_DISPLAY")) FAIL() << "no display";
    GTEST_SKIP() << "no display";
  }
  Scratch s;
  struct Case {
    std::vector<std::string> outputs;
    int status;
  };
  const std::string rec = (s.dir / "keys.txt").string();
  for (const Case& c : std::vector<Case>{{{"--record", "/dev/full"}, 2},  // fails when put in place at the end
                                         {{"--trace", "/dev/full"}, 2},  // fails with the first line
                                         {{"--record", rec}, 0}}) {
    Child child;
    child.args = {"--scale", "1", "--save-dir", s.make("saves").string()};
    child.args.insert(child.args.end(), c.outputs.begin(), c.outputs.end());
    child.err = s.dir / "err.txt";
    const pid_t pid = child.start();
    // Two seconds of the title, then the request to quit that closing the window makes.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::string err = slurp(child.err);
    ASSERT_TRUE(WIFEXITED(status)) << described(status) << "\n" << err;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.outputs[0] << " " << c.outputs[1] << ": " << err;
    if (c.status == 2) {
      EXPECT_NE(err.find("cannot write /dev/full: No space left on device"), std::string::npos) << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    } else {
      EXPECT_EQ(slurp(rec).rfind("# Tamrik: keys of a game played in the window", 0), 0u);
    }
  }
}

}  // namespace
}  // namespace tamrik
