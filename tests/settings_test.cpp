// SPDX-License-Identifier: GPL-2.0-or-later
// The settings file: read, bad lines told with their numbers and left out,
// changes written back into the player's own text; the keys of the player's choice.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "pc/keyboard.h"
#include "frontends/key_recorder.h"
#include "frontends/live/live_input.h"
#include "frontends/window/sdl_keymap.h"
#include "pc/key_bindings.h"
#include "files/settings.h"
#include "test_support.h"

namespace tamrik {
namespace {

namespace fs = std::filesystem;
using test::slurp;

// Looks a key up by its settings-file name. An unknown name fails the test without stopping it:
// the caller gets a default PhysicalKey and goes on to its own comparison.
PhysicalKey key(const char* name) {
  const auto k = physicalKeyNamed(name);
  EXPECT_TRUE(k.has_value()) << name;
  return k.value_or(PhysicalKey{});
}

// The text mixes the forms the reader must accept: a byte order mark, CR LF ends, blanks around a
// line or none around "=", capitals in names and values, and key lists parted by commas or by
// blanks.
TEST(Settings, AFileOfEverySettingIsRead) {
  const SettingsFile f = SettingsFile::read(
      "\xEF\xBB\xBF# mine\r\n"
      "scale = 5\r\n"
      "  window-size=1000 x 750  \r\n"
      "FullScreen = Yes\r\n"
      "window-maximized = on\r\n"
      "language = en\r\n"
      "save-dir = ~/games/tamrik\r\n"
      "key.jump = w, SPACE\r\n"
      "key.left = a kp4\r\n"
      "pad.pause = y\r\n"
      "pad.jump =\r\n",
      test::givenEnvironment({{"HOME", "/home/ann"}}, "/home/acct"));
  // This also settles that "pad.jump =" is a valid line. An empty button list is allowed, while an
  // empty key list is told as a problem in the bad-line test below.
  EXPECT_TRUE(f.problems().empty());
  const Settings& s = f.settings();
  EXPECT_EQ(s.scale, 5);
  EXPECT_EQ(s.windowWidth, 1000);
  EXPECT_EQ(s.windowHeight, 750);
  EXPECT_TRUE(s.fullscreen);
  EXPECT_TRUE(s.windowMaximized);
  EXPECT_EQ(s.language, "en");
  // The "~" stands for HOME when that is absolute, so /home/ann wins over the account's
  // /home/acct.
  EXPECT_EQ(s.saveDir, "/home/ann/games/tamrik");
  EXPECT_EQ(s.bindings.keys(GameAction::Jump), (std::vector<PhysicalKey>{key("w"), key("space")}));
  EXPECT_EQ(s.bindings.keys(GameAction::Left), (std::vector<PhysicalKey>{key("a"), key("kp4")}));
  // The text has no key.right line, and an action that is not mentioned keeps its default keys.
  EXPECT_EQ(s.bindings.keys(GameAction::Right), (std::vector<PhysicalKey>{key("right"), key("kp6")}));
  EXPECT_EQ(s.bindings.buttons(GameAction::Pause), std::vector<std::string>{"y"});
  // The empty list replaces the default buttons; it does not fall back to them.
  EXPECT_TRUE(s.bindings.buttons(GameAction::Jump).empty());
}

TEST(Settings, TheDefaultFileSaysEverySettingAtItsDefault) {
  const SettingsFile f = SettingsFile::read(defaultSettingsText());
  EXPECT_TRUE(f.problems().empty());
  const Settings defaults;
  const Settings& s = f.settings();
  EXPECT_EQ(s.scale, defaults.scale);
  EXPECT_EQ(s.windowWidth, 0);
  EXPECT_FALSE(s.fullscreen);
  EXPECT_FALSE(s.windowMaximized);
  // The value alone cannot show that the line is there, because a missing line also reads as the
  // default. The line ends on both sides make the match a whole line that is not commented out.
  EXPECT_NE(defaultSettingsText().find("\nwindow-maximized = no\n"), std::string::npos);
  EXPECT_EQ(s.language, "de");
  EXPECT_EQ(s.saveDir, "");
  for (const GameActionInfo& a : gameActions()) {
    EXPECT_EQ(s.bindings.keys(a.action), defaults.bindings.keys(a.action)) << a.name;
    EXPECT_EQ(s.bindings.buttons(a.action), defaults.bindings.buttons(a.action)) << a.name;
    // Every action is in the file, with its keys and its buttons.
    EXPECT_NE(defaultSettingsText().find("\nkey." + std::string(a.name) + " = "), std::string::npos) << a.name;
    // The pattern stops at "=", with no blank after it as in the key pattern, so an action with an
    // empty button list passes too.
    EXPECT_NE(defaultSettingsText().find("\npad." + std::string(a.name) + " ="), std::string::npos) << a.name;
  }
  // Every key name the file lists is a key.
  for (std::string_view name : physicalKeyNames()) {
    // Checked here are names of two or more letters without digits, apart from ctrl, alt and the
    // port's own keys. "space" has to be in the text, for example, while "w", "kp4" and "f11" are
    // passed over.
    const bool listed = name.size() > 1 && name != "ctrl" && name != "alt" && !isPortKey(*physicalKeyNamed(name)) &&
                        name.find_first_of("0123456789") == std::string_view::npos;
    if (listed) {
      EXPECT_NE(defaultSettingsText().find(" " + std::string(name)), std::string::npos) << name;
    }
  }
}

// Each bad line is read with good lines around it, to show that one mistake costs just that line.
// The text in `says` is a fragment of the message, so a row can pin down the part that matters to
// it.
TEST(Settings, BadLinesAreToldWithTheirNumberAndLeftOut) {
  struct Case {
    const char* line;
    const char* says;
  };
  // The last row holds two bytes that do not print as text; the message has to spell them out as
  // \x01 and \xFF and not pass them on raw.
  const Case cases[] = {
      {"scale = 0", "scale needs a whole number from 1 to 16, not '0'"},
      {"scale = 3x", "scale needs a whole number"},
      {"window-size = 100x100", "window-size needs WIDTHxHEIGHT"},
      {"window-size = big", "window-size needs WIDTHxHEIGHT"},
      {"fullscreen = maybe", "fullscreen needs yes or no"},
      {"window-maximized = wide", "window-maximized needs yes or no, not 'wide'"},
      {"language = fr", "language needs one of de, en, not 'fr'"},
      {"save-dir = games", "save-dir needs a folder that begins with / or ~/"},
      {"key.jump = spcae", "key.jump: no key is called 'spcae'"},
      {"key.jump = space f11", "key.jump: f11 belongs to the window"},
      {"key.jump =", "key.jump needs at least one key"},
      {"key.jmup = w", "unknown action in 'key.jmup'"},
      {"pad.jump = z", "pad.jump: no controller button is called 'z'"},
      {"colour = red", "unknown setting 'colour'"},
      {"just words", "not a setting"},
      {"scale = \x01\xff", "not '\\x01\\xFF'"},
  };
  for (const Case& c : cases) {
    const SettingsFile f = SettingsFile::read(std::string("# comment\n\n") + c.line + "\nscale = 4\n");
    // Exactly one problem is expected for the two bad scale rows as well: a rejected line does not
    // count as a first setting that "scale = 4" would then repeat. The assertion also guards the
    // indexing below.
    ASSERT_EQ(f.problems().size(), 1u) << c.line;
    EXPECT_EQ(f.problems()[0].line, 3) << c.line;
    EXPECT_NE(f.problems()[0].message.find(c.says), std::string::npos) << f.problems()[0].message;
    // The line is left out; the line after it counts.
    const Settings& s = f.settings();
    EXPECT_EQ(s.scale, 4) << c.line;
    EXPECT_FALSE(s.fullscreen) << c.line;
    EXPECT_EQ(s.language, "de") << c.line;
    EXPECT_EQ(s.windowWidth, 0) << c.line;
    // One bad name drops the whole key line. "key.jump = space f11" does not leave jump with space
    // alone; jump keeps its default keys.
    EXPECT_EQ(s.bindings.keys(GameAction::Jump), KeyBindings().keys(GameAction::Jump)) << c.line;
    EXPECT_EQ(s.bindings.buttons(GameAction::Jump), KeyBindings().buttons(GameAction::Jump)) << c.line;
  }
  // A setting given twice: the later line counts, and the player hears of it.
  const SettingsFile twice = SettingsFile::read("scale = 2\nlanguage = en\nscale = 5\n");
  // A repeat is told as a problem although its value is used. The problem carries the later line's
  // number, 3, and its message names the earlier line, 1.
  ASSERT_EQ(twice.problems().size(), 1u);
  EXPECT_EQ(twice.problems()[0].line, 3);
  EXPECT_NE(twice.problems()[0].message.find("line 1 no longer counts"), std::string::npos);
  EXPECT_EQ(twice.settings().scale, 5);
}

// Each row reads `before`, makes the changes in `set` in their order, and compares the whole text
// byte for byte, so a lost comment, blank or line end shows.
TEST(Settings, ChangesAreWrittenIntoThePlayersOwnText) {
  struct Case {
    const char* what;
    std::string before;
    std::vector<std::pair<const char*, const char*>> set;
    std::string after;
  };
  // A changed line keeps its indent and its spacing around "=" but loses trailing blanks: "
  // fullscreen=no   " becomes "  fullscreen=yes". Added lines follow the file's line ends, CR LF
  // after CR LF lines. A lone CR at the end of the text is completed to CR LF, and the line added
  // after it ends in LF. An empty value leaves no blank after "=".
  const Case cases[] = {
      {"a value changes on its line; comments, blanks and order stay",
       "# my settings\n\nlanguage = de\n  fullscreen=no   \n# keys\nkey.jump = w\n",
       {{"fullscreen", "yes"}, {"language", "en"}},
       "# my settings\n\nlanguage = en\n  fullscreen=yes\n# keys\nkey.jump = w\n"},
      {"a setting the file lacks goes on a new last line",
       "scale = 2",
       {{"window-size", "1000x750"}},
       "scale = 2\nwindow-size = 1000x750\n"},
      {"the line that counts is the last one, a bad one too",
       "fullscreen = yes\nfullscreen = maybe\n",
       {{"fullscreen", "no"}},
       "fullscreen = yes\nfullscreen = no\n"},
      {"CR LF lines stay CR LF",
       "scale = 2\r\nfullscreen = no\r\n",
       {{"fullscreen", "yes"}, {"language", "en"}},
       "scale = 2\r\nfullscreen = yes\r\nlanguage = en\r\n"},
      {"a last line without its end, or ended by a lone CR",
       "scale = 2\r",
       {{"fullscreen", "yes"}},
       "scale = 2\r\nfullscreen = yes\n"},
      {"an empty value",
       "window-size =\nsave-dir = /x\n",
       {{"window-size", "640x480"}, {"save-dir", ""}},
       "window-size = 640x480\nsave-dir =\n"},
  };
  for (const Case& c : cases) {
    SettingsFile f = SettingsFile::read(c.before);
    // Reading changes nothing in the text, even where a line is bad.
    EXPECT_EQ(f.text(), c.before) << c.what;
    for (const auto& [k, v] : c.set) f.set(k, v);
    EXPECT_EQ(f.text(), c.after) << c.what;
    // What was set is what the file now says.
    const SettingsFile again = SettingsFile::read(f.text());
    // set() has to update the parsed settings along with the text. Reading the text afresh gives
    // an independent value to compare them with.
    EXPECT_EQ(again.settings().fullscreen, f.settings().fullscreen) << c.what;
    EXPECT_EQ(again.settings().language, f.settings().language) << c.what;
    EXPECT_EQ(again.settings().windowWidth, f.settings().windowWidth) << c.what;
  }
}

// Gives each test an empty folder of its own under the system's temporary folder and removes it
// afterwards. The process id in the name keeps test programs that run at the same time apart.
class SettingsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tamrik-settings-" + std::to_string(::getpid()));
    // A run that was killed leaves its folder behind, and process ids are used again, so the
    // folder may already hold something.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(SettingsFiles, WrittenWholeThroughLinksKeepingPermissions) {
  std::string error;
  // A folder made where missing.
  const fs::path fresh = dir / "config" / "tamrik" / "tamrik.conf";
  // Neither "config" nor "config/tamrik" exists yet; the writer has to make both.
  ASSERT_TRUE(writeSettingsFile(fresh.string(), "scale = 2\n", error)) << error;
  EXPECT_EQ(slurp(fresh), "scale = 2\n");

  // A link into a folder of dotfiles stays a link; the file it leads to changes.
  fs::create_directories(dir / "dotfiles");
  // The unnamed stream closes at the end of the statement, so the bytes are in the file before the
  // next step looks at it.
  std::ofstream(dir / "dotfiles" / "tamrik.conf") << "scale = 3\n";
  ::chmod((dir / "dotfiles" / "tamrik.conf").c_str(), 0600);
  // The target is relative, and it counts from the link's own folder, "config", not from the
  // working directory. A writer that resolves it otherwise misses the file.
  fs::create_symlink("../dotfiles/tamrik.conf", dir / "config" / "linked.conf");
  ASSERT_TRUE(writeSettingsFile((dir / "config" / "linked.conf").string(), "scale = 4\n", error)) << error;
  EXPECT_TRUE(fs::is_symlink(dir / "config" / "linked.conf"));
  EXPECT_EQ(slurp(dir / "dotfiles" / "tamrik.conf"), "scale = 4\n");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "dotfiles" / "tamrik.conf").c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions. 0600 shows that the new content
  // did not come with the default mode of a newly made file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "dotfiles"), fs::directory_iterator()), 1);

  // A folder that cannot be made: the reason, and nothing written.
  std::ofstream(dir / "a-file") << "x";
  // "a-file" is a regular file, so no folder can be made under that name. The error has to name
  // the path that stood in the way.
  EXPECT_FALSE(writeSettingsFile((dir / "a-file" / "tamrik.conf").string(), "scale = 2\n", error));
  EXPECT_NE(error.find("a-file"), std::string::npos) << error;
}

// What stands in a folder, entry by entry: its kind, owner, mode and bytes
// (a link: where it leads).
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  // The iterator does not go into folders through links by default, so a loop of links in a test
  // case cannot trap it.
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    struct stat st {};
    ::lstat(it->path().c_str(), &st);
    // An entry reads "mode uid content", with the whole st_mode in decimal, file type included.
    // The write-back test splits entries at the second blank, so this layout must not change
    // without it.
    std::string d = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " ";
    // Content is taken from links and regular files only. Opening a FIFO here would block until a
    // writer came.
    if (S_ISLNK(st.st_mode)) d += fs::read_symlink(it->path()).string();
    else if (S_ISREG(st.st_mode)) d += slurp(it->path());
    entries[it->path().lexically_relative(dir).string()] = d;
  }
  return entries;
}

// A pid of no process: a child's that has ended.
pid_t endedProcess() {
  const pid_t pid = ::fork();
  // _exit leaves without running the destructors and exit handlers the child copied from the test
  // program, and without writing out its buffered output a second time.
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  // The wait before this matters: until it has been reaped, an ended child still holds its pid and
  // looks like an existing process.
  return pid;
}

// The write-back of a game's choices: into the player's own settings file at
// the end of the path's links, and into nothing else.
TEST_F(SettingsFiles, OnlyThePlayersOwnSettingsFileIsWrittenBack) {
  const fs::path conf = dir / "config" / "tamrik.conf";
  auto write = [](const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  };
  // The order is target first, then the place of the link, as in create_symlink.
  auto link = [](const fs::path& to, const fs::path& at) {
    fs::create_directories(at.parent_path());
    fs::create_symlink(to, at);
  };
  // n links, each to the one before, the first to `file`; the last at the settings path.
  auto chain = [&](int n) {
    // chain(17) makes links/1 to links/16 in the loop and the settings path as the 17th: the path
    // leads to links/16, that to links/15, and so on down to links/1 and real.conf.
    write(dir / "real.conf", "scale = 2\n");
    fs::path before = dir / "real.conf";
    for (int i = 1; i < n; ++i) {
      link(before, dir / "links" / std::to_string(i));
      before = dir / "links" / std::to_string(i);
    }
    link(before, conf);
  };
  // These go into the names of leftover files below. The live pid is the test's own, which surely
  // exists while the test runs.
  const std::string dead = std::to_string(endedProcess()), alive = std::to_string(::getpid());
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* refused;  // what the reason says; "" where the change is kept
    fs::path written = {};  // the file that takes the change (relative to the fixture's folder)
    // Set for the row that has to give a file to another user, which an ordinary user may not do.
    bool rootOnly = false;
    std::vector<fs::path> gone = {};  // what the write-back removes
  };
  const Case cases[] = {
      {"no file yet: one with every setting", [] {}, "", "config/tamrik.conf"},
      {"a file of the player's", [&] { write(conf, "# mine\nscale = 2\n"); }, "", "config/tamrik.conf"},
      {"a file with a bad value", [&] { write(conf, "scale = 99\n"); }, "", "config/tamrik.conf"},
      {"an empty file", [&] { write(conf, ""); }, "", "config/tamrik.conf"},
      {"a file of comments", [&] { write(conf, "# nothing yet\n\n"); }, "", "config/tamrik.conf"},
      {"a link into a folder of dotfiles: the file it leads to",
       [&] {
         write(dir / "dotfiles" / "tamrik.conf", "scale = 2\n");
         link("../dotfiles/tamrik.conf", conf);
       },
       "", "dotfiles/tamrik.conf"},
      {"17 links: the file at their end", [&] { chain(17); }, "", "real.conf"},
      {"40 links, as many as the kernel follows", [&] { chain(40); }, "", "real.conf"},
      {"41 links", [&] { chain(41); }, "more than 40 symbolic links lead to the file"},
      {"a loop of links",
       [&] {
         // The two links lead to each other, so following them never ends. The limit on the number
         // of links stops it, with the same message as for 41 links.
         link(dir / "loop", conf);
         link(conf, dir / "loop");
       },
       "more than 40 symbolic links lead to the file"},
      {"a link to a device", [&] { link(test::nullDevice(dir / "null"), conf); },
       "null is a device, not a file, and stays as it is"},
      {"a FIFO",
       [&] {
         fs::create_directories(conf.parent_path());
         ::mkfifo(conf.c_str(), 0600);
       },
       "is a FIFO, not a file, and stays as it is"},
      {"a directory", [&] { fs::create_directories(conf); }, "is a directory, not a file"},
      {"a read-only file",
       [&] {
         write(conf, "scale = 2\n");
         // The row also runs as root, whom the mode would not keep from writing. The refusal
         // therefore has to come from looking at the mode, not from a failed open.
         fs::permissions(conf, fs::perms::owner_read | fs::perms::group_read);
       },
       "tamrik.conf is read-only and stays as it is"},
      {"a file of another program (a password file)", [&] { write(conf, "root:x:0:0:root:/root:/bin/sh\n"); },
       "is a setting; it stays as it is"},
      {"a link to a file of another user",
       [&] {
         write(dir / "theirs.conf", "scale = 2\n");
         ::chown((dir / "theirs.conf").c_str(), 65534, 65534);
         link(dir / "theirs.conf", conf);
       },
       "theirs.conf belongs to another user (uid 65534) and stays as it is", "", true},
      {"new files of writes killed before their rename: the ended process's go",
       [&] {
         write(conf, "scale = 2\n");
         // Of the three leftovers only this one may go: it is named after the settings file and
         // its process has ended. The next belongs to a live process that may still be writing it,
         // and the last to another file, .other.conf, though its process has ended too.
         write(dir / "config" / (".tamrik.conf.new" + dead + ".AbCdEf"), "scale = 3\n");
         write(dir / "config" / (".tamrik.conf.new" + alive + ".AbCdEf"), "scale = 4\n");
         write(dir / "config" / (".other.conf.new" + dead + ".AbCdEf"), "scale = 5\n");
       },
       "", "config/tamrik.conf", false, {fs::path("config") / (".tamrik.conf.new" + dead + ".AbCdEf")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only this row is left out. GTEST_SKIP would return from the test and lose the rows after it.
    if (c.rootOnly && ::geteuid() != 0) {
      std::cout << "[ SKIPPED  ] " << c.what << ": a file of another user needs root\n";
      continue;
    }
    fs::remove_all(dir);
    fs::create_directories(dir / "config");
    c.make();
    // Taken after the row's files are made and before the write-back, so any difference from
    // `after` is the write-back's doing.
    const std::map<std::string, std::string> before = snapshot(dir);
    std::string error;
    const bool kept = keepSettings(conf.string(), {{"language", "en"}}, error);
    std::map<std::string, std::string> after = snapshot(dir);
    if (*c.refused) {
      EXPECT_FALSE(kept);
      EXPECT_NE(error.find(c.refused), std::string::npos) << error;
      // A refusal leaves the whole folder as it was: no changed bytes, owner or mode, and no
      // half-written file beside the target.
      EXPECT_EQ(after, before);
      continue;
    }
    ASSERT_TRUE(kept) << error;
    const std::string text = slurp(dir / c.written);
    EXPECT_EQ(SettingsFile::read(text).settings().language, "en") << text;
    // The file keeps its owner and mode; the rest stays as it was.
    if (before.count(c.written.string())) {
      // In an entry such as "33188 0 scale = 2" the second blank is at index 7. The part before
      // it, "33188 0", is the mode and owner; what the file said starts at index 8.
      const std::string& was = before.at(c.written.string());
      EXPECT_EQ(after[c.written.string()].substr(0, was.find(' ', was.find(' ') + 1)),
                was.substr(0, was.find(' ', was.find(' ') + 1)));
      // rfind with position 0 tests for a prefix. No row's file has a language line, so the change
      // lands after the old text, which has to stand unchanged in front, bad values included.
      EXPECT_EQ(text.rfind(was.substr(was.find(' ', was.find(' ') + 1) + 1), 0), 0u) << "what the file said stays";
    } else {
      // Where there was no file, the new one starts with the heading of the default text and does
      // not hold the changed line alone.
      EXPECT_EQ(text.rfind("# Tamrik's settings", 0), 0u);
    }
    after.erase(c.written.string());
    std::map<std::string, std::string> expected = before;
    expected.erase(c.written.string());
    // erase has to return 1: the leftover must have been there before, or its absence afterwards
    // would prove nothing.
    for (const fs::path& g : c.gone) EXPECT_EQ(expected.erase(g.string()), 1u) << g;
    EXPECT_EQ(after, expected);
  }
}

// Games that end at the same moment (a logout ends every window) each keep
// their change: each reads the file again under the lock of its folder.
TEST_F(SettingsFiles, GamesEndingAtOnceEachKeepTheirChange) {
  const fs::path conf = dir / "tamrik.conf";
  const auto& actions = gameActions();
  // A lost update depends on timing, so one good round proves little; ten give the processes more
  // chances to collide.
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    std::ofstream(conf, std::ios::trunc) << "# round " << round << "\nscale = 2\n";
    // The pipe is the starting gate. Each child blocks in read until no write end is open
    // anywhere, which is why each closes its own copy first. When the parent closes the last one,
    // all the reads return at once.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> games;
    for (std::size_t i = 0; i < actions.size(); ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(gate[1]);
        char c;
        (void)::read(gate[0], &c, 1);  // all start when the gate closes
        std::string error;
        // Each child changes a different action, the first to f1, the second to f2, so no change
        // may overwrite another. The numbers have to stay below 11, because f11 belongs to the
        // window and would be told as a problem.
        const std::vector<SettingChange> change = {
            {"key." + std::string(actions[i].name), "f" + std::to_string(i + 1)}};
        ::_exit(keepSettings(conf.string(), change, error) ? 0 : 1);
      }
      games.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (const pid_t pid : games) {
      int status = 0;
      ::waitpid(pid, &status, 0);
      // The child exits with 0 only if keepSettings reported success; one ended by a signal fails
      // here as well.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // A process that wrote from a copy read before another's change would wipe out that change,
    // and the action would show its default keys in the loop below.
    const SettingsFile kept = SettingsFile::read(slurp(conf));
    EXPECT_TRUE(kept.problems().empty());
    EXPECT_EQ(kept.settings().scale, 2);
    for (std::size_t i = 0; i < actions.size(); ++i)
      EXPECT_EQ(kept.settings().bindings.keys(actions[i].action),
                std::vector<PhysicalKey>{key(("f" + std::to_string(i + 1)).c_str())})
          << actions[i].name;
  }
}

// At start-up the settings are read only from a regular file; whatever else
// stands at the path is looked at without being opened or waited on.
TEST_F(SettingsFiles, AtStartUpOnlyARegularFileIsRead) {
  using Source = FoundSettings::Source;
  const fs::path conf = dir / "tamrik.conf";
  struct Case {
    const char* what;
    std::function<void()> make;
    Source source;
    std::string says;  // the line told, "" none
  };
  // Each refusal ends with these words. A device is not a refusal and has a message of its own.
  const std::string defaults = "; playing with the default settings";
  const Case cases[] = {
      {"no file yet: the defaults' text", [] {}, Source::NoFile, ""},
      {"a file", [&] { std::ofstream(conf) << "scale = 2\n"; }, Source::File, ""},
      {"a link to a device", [&] { fs::create_symlink(test::nullDevice(dir / "null"), conf); }, Source::Device, ""},
      {"a FIFO", [&] { ::mkfifo(conf.c_str(), 0600); }, Source::Refused,
       conf.string() + " is a FIFO, not a file" + defaults},
      {"a directory", [&] { fs::create_directory(conf); }, Source::Refused,
       conf.string() + " is a directory, not a file" + defaults},
      {"a link that leads nowhere", [&] { fs::create_symlink(dir / "gone", conf); }, Source::Refused,
       "cannot read " + conf.string() + ": No such file or directory" + defaults},
      {"41 links", [&] {
         std::ofstream(dir / "real") << "scale = 2\n";
         fs::path before = dir / "real";
         // The 41st link is the settings path itself: l1 leads to the real file, l2 to l1, and the
         // path to l40. That is one more than the 40 links the kernel follows, hence the system's
         // error text in the expected line.
         for (int i = 1; i <= 41; ++i) {
           const fs::path at = i == 41 ? conf : dir / ("l" + std::to_string(i));
           fs::create_symlink(before, at);
           before = at;
         }
       },
       Source::Refused, "cannot read " + conf.string() + ": Too many levels of symbolic links" + defaults},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    c.make();
    // Runs on another thread because opening a FIFO to read would block until a writer opens it.
    // The wait below then turns a hang into a failure.
    auto found = std::async(std::launch::async, [&] { return findSettings(conf.string()); });
    // The future of std::async waits for its thread when it is destroyed, so leaving the loop body
    // with a blocked reader would hang the test. Opening the FIFO for writing lets the reader
    // through, and closing it gives the reader its end of file.
    if (found.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      // A reader waits for a writer: one comes, and goes.
      ::close(::open(conf.c_str(), O_WRONLY | O_NONBLOCK));
      ADD_FAILURE() << "reading the settings waited";
      continue;
    }
    const FoundSettings f = found.get();
    EXPECT_EQ(f.source, c.source);
    // The message names the link's target, which depends on what nullDevice returned, so it is put
    // together here and the row's `says` stays unused.
    if (c.source == Source::Device) {
      EXPECT_EQ(f.message, conf.string() + " leads to " + fs::read_symlink(conf).string() +
                               ", which is a device: settings are neither read nor kept");
    } else {
      EXPECT_EQ(f.message, c.says);
    }
    if (c.source == Source::File) {
      EXPECT_EQ(f.file.settings().scale, 2);
    }
    // With no file the caller still gets a complete text, the default one, so there is something
    // to change and write later.
    if (c.source == Source::NoFile) {
      EXPECT_EQ(f.file.text(), defaultSettingsText());
    }
  }
}

// The settings file and the "~" of save-dir follow the home rule: a relative
// HOME never makes either relative to the working directory.
TEST(Settings, TheFileAndTheTildeFollowTheHomeRule) {
  struct Case {
    const char* name;
    std::map<std::string, std::string, std::less<>> variables;
    // The home directory from the user's account, used when HOME is empty or relative; nullopt
    // when there is none.
    std::optional<std::string> account;
    std::optional<std::string> path;
    std::string saveDir;  // what "save-dir = ~/games" gives; "": the line is left out
  };
  // XDG_CONFIG_HOME moves only the settings file; the "~" still follows the home directory. The
  // last row therefore finds a file under /conf and yet cannot resolve the "~".
  for (const Case& c : std::vector<Case>{
           {"HOME absolute", {{"HOME", "/home/ann"}}, "/home/acct", "/home/ann/.config/tamrik/tamrik.conf",
            "/home/ann/games"},
           {"XDG_CONFIG_HOME absolute", {{"XDG_CONFIG_HOME", "/conf"}, {"HOME", "/home/ann"}}, "/home/acct",
            "/conf/tamrik/tamrik.conf", "/home/ann/games"},
           {"HOME relative", {{"HOME", "relhome"}}, "/home/acct", "/home/acct/.config/tamrik/tamrik.conf",
            "/home/acct/games"},
           {"HOME empty", {{"HOME", ""}}, "/home/acct", "/home/acct/.config/tamrik/tamrik.conf", "/home/acct/games"},
           {"HOME relative, no account home", {{"HOME", "relhome"}}, std::nullopt, std::nullopt, ""},
           {"no home, XDG_CONFIG_HOME absolute", {{"XDG_CONFIG_HOME", "/conf"}}, std::nullopt,
            "/conf/tamrik/tamrik.conf", ""},
       }) {
    SCOPED_TRACE(c.name);
    const Environment env = test::givenEnvironment(c.variables, c.account);
    // Both sides are optionals: without a home and without XDG_CONFIG_HOME there is no path at
    // all, rather than an empty or relative one.
    EXPECT_EQ(settingsPath(env), c.path);
    const SettingsFile f = SettingsFile::read("save-dir = ~/games\n", env);
    EXPECT_EQ(f.settings().saveDir, c.saveDir);
    if (c.saveDir.empty()) {
      ASSERT_EQ(f.problems().size(), 1u);
      EXPECT_EQ(f.problems()[0].message, "save-dir: there is no home directory for ~ to stand for; left out");
    } else {
      EXPECT_TRUE(f.problems().empty());
    }
  }
}

// --- keys of the player's choice ---

TEST(KeyBindings, WithTheDefaultsEveryKeyIsItself) {
  // So that recordings and replays are what they were.
  const KeyBindings defaults;
  for (std::string_view name : physicalKeyNames()) {
    const PhysicalKey k = *physicalKeyNamed(name);
    // Exactly one code, the key's own: the default bindings must neither add codes nor swallow
    // any, for the keys of actions and for the other keys.
    EXPECT_EQ(defaults.scansOfKey(k), std::vector<int>{k.scan}) << name;
  }
  struct Button {
    const char* name;
    int own;
  };
  // `own` is the code passed in for the button itself, and with the defaults it comes back
  // unchanged. In the check after the loop "y" has the code 0, meaning none, and belongs to no
  // action, so it gives an empty list.
  for (const Button& b : {Button{"a", scan::kSpace}, Button{"dpup", scan::kUp}, Button{"dpdown", scan::kDown},
                          Button{"x", scan::kHome}, Button{"start", scan::kEsc}, Button{"back", scan::kP}}) {
    EXPECT_EQ(defaults.scansOfButton(b.name, b.own), std::vector<int>{b.own}) << b.name;
  }
  EXPECT_TRUE(defaults.scansOfButton("y", 0).empty());
  EXPECT_TRUE(defaults.clashes().empty());
}

TEST(KeyBindings, ChosenKeysStandForTheKeysTheGameReads) {
  // Setting an action's keys or buttons replaces its whole list. What drops out of the list holds
  // nothing any more, unless another action takes it.
  KeyBindings b;
  b.setKeys(GameAction::Jump, {key("w"), key("kp8")});
  b.setKeys(GameAction::Left, {key("a")});
  b.setKeys(GameAction::Escape, {key("q"), key("esc")});
  b.setButtons(GameAction::Pause, {"y", "a"});
  b.setButtons(GameAction::Jump, {"dpup"});
  struct Case {
    const char* key;
    std::vector<int> scans;
  };
  const Case cases[] = {
      {"w", {scan::kSpace}},  // the action's first code
      {"kp8", {scan::kUp}},   // a key of the action keeps its own code
      {"space", {}},          // no longer a key of jump: the game sees nothing held
      {"up", {}},
      {"a", {scan::kLeft}},
      {"left", {}},
      {"q", {scan::kEsc}},
      {"e", {}},
      {"esc", {scan::kEsc}},
      {"right", {scan::kRight}},  // untouched
      {"1", {2}},                 // the menus' keys stay themselves
  };
  // "e" gives nothing because the new list for escape leaves it out, while "1" belongs to no
  // action and keeps its own code, 2.
  for (const Case& c : cases) EXPECT_EQ(b.scansOfKey(key(c.key)), c.scans) << c.key;
  EXPECT_EQ(b.scansOfButton("y", 0), std::vector<int>{scan::kP});
  // The A button jumps no more, and pauses.
  EXPECT_EQ(b.scansOfButton("a", scan::kSpace), std::vector<int>{scan::kP});
  // Pause now lists only y and a, so the back button no longer gives P even though P is passed in
  // as its own code.
  EXPECT_TRUE(b.scansOfButton("back", scan::kP).empty());
}

TEST(KeyBindings, AKeyForTwoActionsIsTold) {
  KeyBindings b;
  // P is also a default key of pause, which stays untouched here, so jump and pause clash although
  // only jump was set.
  b.setKeys(GameAction::Jump, {key("p"), key("space")});
  b.setKeys(GameAction::Escape, {key("p")});
  b.setKeys(GameAction::Save1, {key("s")});
  b.setKeys(GameAction::Save2, {key("s")});  // one key that saves: no clash
  b.setButtons(GameAction::Left, {"a", "dpleft"});
  // The actions are named in a fixed order, not in the order they were set. The save key "s" is
  // missing from the list, though it holds the codes of both saves, as the last check shows.
  EXPECT_EQ(b.clashes(), (std::vector<std::string>{
                             "the key p is set for jump, pause and escape; it does all of them",
                             "the controller button a is set for left and jump; it does both",
                         }));
  // It does both: its key holds the codes of both.
  EXPECT_EQ(b.scansOfKey(key("p")), (std::vector<int>{scan::kSpace, scan::kP, scan::kEsc}));
  EXPECT_EQ(b.scansOfKey(key("s")), (std::vector<int>{scan::kK, scan::kL}));
}

// The window's keys with bindings: what the game reads, and what a recording
// of it says.
TEST(SdlPendingInput, ChosenKeysHoldTheGamesKeysAndTypeTheirOwn) {
  KeyBindings b;
  b.setKeys(GameAction::Jump, {key("w"), key("space")});
  b.setKeys(GameAction::Escape, {key("q")});
  LiveInput in;
  in.setBindings(b);
  Keyboard kb;
  std::ostringstream recording;
  KeyRecorder recorder(recording);
  const PcKey w = sdl::pcKeyOf(sdl::sdlScancodeNamed("W")), space = sdl::pcKeyOf(sdl::sdlScancodeNamed("Space")),
             q = sdl::pcKeyOf(sdl::sdlScancodeNamed("Q")), esc = sdl::pcKeyOf(sdl::sdlScancodeNamed("Escape"));
  // Collects some events and applies them as one batch at the given tick, which is the number the
  // recording shows for them.
  auto step = [&](std::function<void()> events, std::uint64_t tick) {
    events();
    in.applyTo(kb, tick, &recorder);
  };
  // In play: W holds the space bar's code; with Space also held, letting go of W keeps it held.
  kb.installHandler();
  step([&] { in.keyDown(w, true, false, false); }, 10);
  EXPECT_TRUE(kb.keyHeld(scan::kSpace));
  EXPECT_FALSE(kb.keyHeld(17));  // W's own code
  step([&] { in.keyDown(space, true, false, false); }, 11);
  step([&] { in.keyUp(w); }, 12);
  // Two keys hold one game key, so it comes up only with the last of them. Ticks 11 and 12
  // therefore leave no line in the recording.
  EXPECT_TRUE(kb.keyHeld(scan::kSpace));
  step([&] { in.keyUp(space); }, 13);
  EXPECT_FALSE(kb.keyHeld(scan::kSpace));
  // Esc, no longer a key of escape, holds nothing; Q does.
  step([&] { in.keyDown(esc, true, false, false); }, 14);
  EXPECT_FALSE(kb.keyHeld(scan::kEsc));
  step([&] { in.keyUp(esc); in.keyDown(q, true, false, false); }, 15);
  EXPECT_TRUE(kb.keyHeld(scan::kEsc));
  step([&] { in.keyUp(q); }, 16);
  // In a menu every key types what it types: Esc still leaves a slot screen.
  kb.removeHandler();
  step([&] { in.keyDown(esc, true, false, false); in.keyUp(esc); }, 20);
  // The key press itself types nothing; the character comes from the text event. The binding to
  // jump does not turn it into a space here.
  step([&] { in.keyDown(w, true, false, false); in.text("w"); in.keyUp(w); }, 21);
  EXPECT_EQ(kb.takeKey(), "\x1b");
  EXPECT_EQ(kb.takeKey(), "w");
  EXPECT_EQ(kb.takeKey(), "");
  recorder.flush();
  // The recording names the game's keys, not the ones pressed: W appears as space and Q as esc.
  // Tick 14 is missing because Esc held nothing. With the handler gone, a typed key is one "tap"
  // line without an "up".
  EXPECT_EQ(recording.str(),
            "10 down space\n13 up space\n15 down esc\n16 up esc\n20 tap esc\n21 tap char:w\n");
}

}  // namespace
}  // namespace tamrik
