// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/options.h"
#include "pc/picture.h"
#include "files/png_file.h"
#include "test_support.h"
#include "world/world_text.h"

namespace tamrik {
namespace {

namespace fs = std::filesystem;
using test::slurp;

// The status is the program's exit status, or -1 when the shell did not exit by itself; out and
// err hold the whole streams, byte for byte.
struct Result {
  int status;
  std::string out, err;
};

// Runs the real program through the shell, with a folder of its own for each test. The files that
// file() and path() name, and the out and err files of the runs, lie in dir_, so a test can list
// the folder to see what the program left there.
class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process number and test name keep tests apart that run at the same time. Neither has
    // anything special to a shell in it, which matters because these paths go into many command
    // lines without quotes.
    dir_ = fs::temp_directory_path() /
           ("tamrik-cli-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was broken off may have left a folder of the same name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the file anew, in binary mode so that CR and the end marker stay as given, and returns
  // its full path. The unnamed stream is closed before the path is handed out. A folder in the
  // name must exist already.
  std::string file(const std::string& name, const std::string& content) {
    std::ofstream(dir_ / name, std::ios::binary) << content;
    return (dir_ / name).string();
  }
  std::string path(const std::string& name) { return (dir_ / name).string(); }
  // `env`: assignments put before the program, as a shell takes them.
  Result run(const std::string& args, const std::string& env = "") {
    // args and env reach the shell as they are, so a test can pass several words, quotes of its
    // own, or in env a command such as "cd ... &&". Each run overwrites out and err, and input
    // from /dev/null ends at once instead of waiting for a key.
    std::string cmd = env + " '" + TAMRIK_EXE + "' " + args + " >'" + path("out") + "' 2>'" +
                      path("err") + "' </dev/null";
    int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir_ / "out"), slurp(dir_ / "err")};
  }
  fs::path dir_;
};

TEST_F(Cli, HelpAndVersion) {
  auto help = run("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* opt : {"--headless", "--script", "--shot-event", "--check-world", "--atlas", "--seed", "--language",
                          "--write-config", "tamrik.conf"})
    EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
  auto version = run("--version");
  EXPECT_EQ(version.status, 0);
  // rfind from position 0 finds the text only at the very start.
  EXPECT_EQ(version.out.rfind("tamrik ", 0), 0u);
}

TEST_F(Cli, BadCallsExitWithTwoAndSayWhy) {
  struct Case {
    std::string args, says;
  };
  // A sound script, so that in the cases using it the other argument is the one at fault.
  std::string keys = file("keys.txt", "10 tap 4\n");
  for (const Case& c : std::vector<Case>{
           {"--bogus", "unknown argument"},
           {"--headless", "--script"},
           {"--scale 0", "--scale"},
           {"--shot 5:x.png", "need --headless"},
           {"--headless --script " + keys + " --shot five:x.png", "TICK:FILE"},
           {"--headless --script " + keys + " --shot-event menu#0:x.png", "NAME[#N]"},
           {"--headless --script " + keys + " --seed -1", "--seed"},
           {"--headless --script " + path("missing.txt"), "cannot read " + path("missing.txt") + ": No such file"},
           {"--headless --script " + keys + " --world " + path("nowhere.txt"),
            "cannot read " + path("nowhere.txt") + ": No such file"},
           {"--atlas " + path("no/such/dir/a.png"), "cannot write"},
           {"--check-world " + path("missing.txt"), "cannot read " + path("missing.txt") + ": No such file"},
           {"-j 2", "go with --solve"},
           {"--solve --report -j 0", "-j needs a number of threads"},
           {"--solve --report -j many", "-j needs a number of threads"},
           {"--solve --report -j", "-j needs a number of threads"},
           {"--solve --report -j 1025", "-j needs a number of threads"},
           // A search has 64 threads at most: more are refused before anything runs.
           {"--solve --report -j 65", "-j needs a number of threads from 1 to 64"},
           {"--solve --report -j65", "-j needs a number of threads from 1 to 64"},
           {"--solve --out x.txt --out-dir " + path("shows"), "--out-dir goes with --report"},
           {"--solve --report --out-dir", "--out-dir needs a folder"},
           {"--out-dir " + path("shows"), "go with --solve"},
       }) {
    auto r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
  }
}

// Calls the parser directly, without the program. 0 threads means that no -j was given; the number
// may stand as its own word or right after -j, and 64 is still accepted, next to the 65 that the
// test above sees refused.
TEST(Options, ThreadsForTheSolver) {
  struct Case {
    std::vector<std::string> args;
    unsigned threads;
  };
  for (const Case& c : std::vector<Case>{{{"--solve", "--report"}, 0},
                                         {{"--solve", "--report", "-j", "3"}, 3},
                                         {{"-j2", "--solve", "--out", "x.txt"}, 2},
                                         {{"--solve", "--tour", "--out", "x.txt", "-j", "1"}, 1},
                                         {{"--solve", "--report", "-j", "64"}, 64}}) {
    const ParseResult r = parseOptions(c.args);
    EXPECT_EQ(r.error, "") << c.args.size();
    EXPECT_EQ(r.options.mode, Options::Mode::Solve);
    EXPECT_EQ(r.options.solveThreads, c.threads);
  }
}

TEST_F(Cli, ABadScriptLineNamesFileLineAndReason) {
  std::string keys = file("keys.txt", "# menu\n10 tap 3\n20 hold space\n");
  auto r = run("--headless --script " + keys);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(keys + ":3: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("hold"), std::string::npos) << r.err;
}

TEST_F(Cli, InputsAreBoundedAndRefusedWithTheReason) {
  const std::string keys = file("keys.txt", "100 tap 4\n");
  // Turns one wall cell into an opening: the row keeps its 30 characters, so the text can still be
  // read and only a rule of the world is broken. That is why its check ends with status 1 and not
  // 2.
  const std::string brokenWorld = [&] {
    std::string w = run("--dump-world").out;
    w[w.find("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM\r", 1200)] = '.';
    return file("broken.txt", w);
  }();
  struct Case {
    std::string args;
    int status;
    std::string says;  // on standard error, or on standard output for status 1
  };
  // Status 1 means that the world was read and breaks a rule, told on standard output; status 2
  // means that the call or an input was refused, told on standard error. /dev/zero never ends, so
  // a reader without a cap would not return.
  for (const Case& c : std::vector<Case>{
           // Endless or huge inputs stop at the cap while reading.
           {"--check-world /dev/zero", 2, "/dev/zero is larger than 1 MiB"},
           {"--headless --script /dev/zero", 2, "/dev/zero is larger than 4 MiB"},
           {"--headless --script " + keys + " --world /dev/zero", 2, "/dev/zero is larger than 1 MiB"},
           // A directory is no input file.
           {"--headless --script " + dir_.string(), 2, dir_.string() + " is a directory"},
           {"--headless --script " + keys + " --world " + dir_.string(), 2, dir_.string() + " is a directory"},
           {"--check-world " + dir_.string(), 2, dir_.string() + " is a directory"},
           // A tick past any game.
           {"--headless --script " + file("late.txt", "9007199254740992 tap 4\n"), 2, "late.txt:1: tick 9007199254740992 is later"},
           {"--headless --script " + keys + " --max-ticks 9007199254740992", 2, "--max-ticks"},
           // Every option given is used or refused.
           {"--check-world --world " + brokenWorld, 1, "room ("},
           {"--check-world \"\"", 2, "--check-world needs a file name"},
           {"--check-world " + keys + " --world " + brokenWorld, 2, "one world"},
           {"--dump-world --world " + brokenWorld, 2, "takes no --world"},
           {"--check-world --save-dir " + dir_.string(), 2, "--save-dir"},
           {"--dump-world --seed 3", 2, "--seed"},
           {"--solve --report --save-dir " + dir_.string(), 2, "--solve takes only"},
       }) {
    auto r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
    EXPECT_NE((c.status == 1 ? r.out : r.err).find(c.says), std::string::npos) << c.args << ": " << r.err;
    // At most one line: a refusal has one, while a world with faults may have none here.
    EXPECT_LE(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
  }
}

TEST_F(Cli, MessagesNeverCopyControlBytesFromAFile) {
  // A script and a slot file carrying a terminal's escape sequence.
  auto script = run("--headless --script " + file("esc.txt", "100 tap \x1b[2J\x1b]0;pwned\x07\n"));
  EXPECT_EQ(script.status, 2);
  // The control byte appears as the four characters \x1B; the text after it stays readable.
  EXPECT_NE(script.err.find("\\x1B[2J\\x1B]0;pwned\\x07"), std::string::npos) << script.err;
  EXPECT_EQ(script.err.find('\x1b'), std::string::npos);

  fs::create_directories(dir_ / "saves");
  std::string slot;
  for (int i = 0; i < 910; ++i) slot += i == 2 ? "\x1b[2J\r\n" : i < 10 ? "1,1\r\n" : "\"\"\r\n";
  std::ofstream(dir_ / "saves" / "Spiel.T11", std::ios::binary) << slot;
  auto load = run("--headless --save-dir " + path("saves") + " --script " + file("load.txt", "100 tap 2\n110 tap 1\n120 tap esc\n130 tap 4\n"));
  // A slot that cannot be loaded does not fail the run: the game goes on, the script leaves with
  // 4, and the reason stands on standard error.
  EXPECT_EQ(load.status, 0) << load.err;
  EXPECT_NE(load.err.find("line 3: '\\x1B[2J' is not a number"), std::string::npos) << load.err;
  EXPECT_EQ(load.err.find('\x1b'), std::string::npos);
}

TEST_F(Cli, ScriptLinesMayEndInCrOrCrLf) {
  const std::string lines[] = {"100 tap 3", "# a comment", "120 tap space", "", "140 tap 4"};
  std::string traces[3];
  const char* ends[3] = {"\n", "\r\n", "\r"};
  // The same script is written three times over the same file, differing only in its line ends.
  // With a bare CR the whole file is one line to a reader that looks for LF.
  for (int e = 0; e < 3; ++e) {
    std::string text;
    for (const auto& l : lines) text += l + ends[e];
    auto r = run("--headless --script " + file("keys.txt", text) + " --trace " + path("t.jsonl"));
    EXPECT_EQ(r.status, 0) << r.err;
    traces[e] = slurp(dir_ / "t.jsonl");
  }
  // Makes sure that the script took effect; three traces that all stop at the title would agree
  // too.
  EXPECT_NE(traces[0].find("\"help2\""), std::string::npos);
  EXPECT_EQ(traces[1], traces[0]);
  EXPECT_EQ(traces[2], traces[0]);
}

// Only a game that wins is a script: a solve that does not win ends with
// status 1, says so, and leaves the file at --out as it was, with --tour and
// --report too.
TEST_F(Cli, ASolveThatDoesNotWinWritesNoScript) {
  // One closed room with nothing in it: nothing to take, no chest.
  const std::string world = file("closed.txt", writeWorld(test::TestWorld().data));
  const std::string old = "# a script kept from before\n";
  const std::string script = file("kept.txt", old);
  // Each form must keep the file at --out. It is not written afresh between the runs, so a change
  // made by one form would show in those that follow too.
  for (const std::string& args : {"--solve --out " + script, "--solve --tour --out " + script,
                                  "--solve --report --out " + script}) {
    const Result r = run(args + " -j 2 --world " + world);
    EXPECT_EQ(r.status, 1) << args << ": " << r.err;
    EXPECT_NE(r.err.find("tamrik: not won"), std::string::npos) << args << ": " << r.err;
    // The leading line feed shows that this is a line of its own, after at least one other.
    EXPECT_NE(r.err.find("\ntamrik: no script written to " + script + "\n"), std::string::npos) << args << ": " << r.err;
    EXPECT_EQ(slurp(script), old) << args;
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir_)) files.push_back(entry.path().filename().string());
    // A folder is listed in no fixed order, so the names are sorted before comparing. A temporary
    // file left beside the script would show up as an extra name; out and err come from run()
    // itself.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"closed.txt", "err", "kept.txt", "out"})) << args;
  }
}

// A --out that cannot be written is told before the search, with one line
// and status 2: nothing is searched for a script that could not be kept.
TEST_F(Cli, ABadOutIsFoundBeforeTheSearch) {
  // A plain file in the place of a folder gives another reason than a missing folder.
  const std::string plain = file("plain.txt", "a file, not a folder\n");
  struct Case {
    std::string out, says;
  };
  for (const Case& c : std::vector<Case>{
           {dir_.string(), dir_.string() + " is a directory"},
           {path("missing/won.txt"), "cannot write " + path("missing/won.txt") + ": No such file or directory"},
           {plain + "/won.txt", "cannot write " + plain + "/won.txt: Not a directory"},
           // A folder nobody may write into, not even root.
           {"/sys/tamrik-won.txt", "cannot write /sys/tamrik-won.txt: "},
       }) {
    const Result r = run("--solve --out " + c.out + " -j 1");
    EXPECT_EQ(r.status, 2) << c.out << ": " << r.err;
    // The message must start standard error and, with the count below, be its only line, so no
    // report of a search comes with it.
    EXPECT_EQ(r.err.rfind("tamrik: " + c.says, 0), 0u) << c.out << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.out << ": " << r.err;
  }
  EXPECT_EQ(slurp(plain), "a file, not a folder\n");
}

TEST_F(Cli, AFailedOutputLeavesWhatWasThere) {
  const std::string keys = file("keys.txt", "100 tap 4\n");
  const std::string old = "an old picture, kept";
  // A file-size limit stands for a full disk; the signal it sends is ignored
  // as a full disk sends none.
  const std::string full = "trap '' XFSZ; ulimit -f 4;";
  struct Case {
    std::string args, env;
  };
  // The shell that starts the program runs the commands in full first, and the program inherits
  // the limit and the ignored signal; its write then fails with an error instead of ending it.
  // /dev/full opens like a file but refuses writes. The last case needs a long game, as a short
  // trace could stay below the limit.
  for (const Case& c : std::vector<Case>{
           {"--atlas " + path("old.png"), full},
           {"--headless --script " + keys + " --final-shot " + path("old.png"), full},
           {"--headless --script " + keys + " --shot 10:" + path("old.png"), full},
           {"--headless --script " + keys + " --shot 10:/dev/full", ""},
           {"--headless --script " + keys + " --final-shot /dev/full", ""},
           {"--headless --script " + keys + " --trace /dev/full", ""},
           {"--headless --script " + file("long.txt", "100 tap 1\n9000 tap 4\n") + " --trace " + path("old.png"), full},
       }) {
    // Put back before each case, so that one which harms it cannot fail the next.
    file("old.png", old);
    auto r = run(c.args, c.env);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(slurp(dir_ / "old.png"), old) << c.args;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // The list of cases makes long.txt as it is built, before the first run, so it is there in
    // every case and says nothing about leftovers.
    names.erase(std::remove(names.begin(), names.end(), "long.txt"), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"err", "keys.txt", "old.png", "out"})) << c.args;
    // Writing a new file and renaming it over the target, as suits a picture, would put a plain
    // file in the place of the device; it must still be a character device.
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0) << c.args;
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << c.args;
  }
  // Written whole, the new picture replaces the old file.
  file("old.png", old);
  ASSERT_EQ(run("--headless --script " + keys + " --final-shot " + path("old.png")).status, 0);
  RgbPicture p;
  std::string error;
  // The old content is no PNG, so a picture that can be read proves the replacement.
  EXPECT_TRUE(readPng(path("old.png"), p, error)) << error;
}

// A world walled in at its start: every other room is proven out of reach,
// the game cannot be won (status 1), and the one "yes", the start room, is
// shown by a script in --out-dir that replays.
TEST_F(Cli, TheReportWritesAGameForEachYesIntoItsFolder) {
  std::string text = run("--dump-world").out;
  // Room (1, 1) is the first record: its header on line 32, its map rows after it.
  std::vector<std::string> lines;
  // Each line goes in without its CR. What follows the last CR, the end marker, is not part of
  // lines and is put back below.
  for (std::size_t at = 0, end; (end = text.find('\r', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  // lines[31] is the header, so map row r is lines[31 + r] and [29] its column 30. With the last
  // row filled too, the right and lower sides are shut; the upper and left ones are the world's
  // outer border.
  for (int r = 1; r <= 18; ++r) lines[static_cast<std::size_t>(31 + r)][29] = 'M';
  lines[31 + 18] = std::string(30, 'M');
  std::string walled;
  for (const std::string& line : lines) walled += line + '\r';
  walled += text.substr(text.rfind('\r') + 1);
  const std::string world = file("walled.txt", walled);
  const Result r = run("--solve --report --out-dir " + path("shows") + " --world " + world + " -j 1");
  // A finished report still gives status 1 when the game cannot be won.
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("room (1, 1) entered: yes  (room-1-1.txt)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("room (2, 1) entered: no\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("not won: proven"), std::string::npos) << r.err;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir_ / "shows")) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"room-1-1.txt"});
  // The script is replayed with the same changed world, as it was made for that one.
  EXPECT_EQ(run("--headless --script " + path("shows/room-1-1.txt") + " --world " + world).status, 0);
}

TEST_F(Cli, AnOutputThatIsAnInputOrAnotherOutputIsRefused) {
  const std::string script = "100 tap 4\n";
  const std::string keys = file("keys.txt", script);
  const std::string world = file("world.txt", run("--dump-world").out);
  fs::create_directories(dir_ / "saves");
  const std::string slot = file("saves/Spiel.T12", "a saved game");
  // The link has another path than the script but leads to the same file, so comparing names is
  // not enough to notice it.
  fs::create_symlink(dir_ / "keys.txt", dir_ / "link.txt");
  const std::string head = "--headless --script " + keys;
  for (const std::string& args : std::vector<std::string>{
           head + " --trace " + keys,
           head + " --trace " + path("link.txt"),  // the same file by another name
           head + " --world " + world + " --trace " + world,
           head + " --save-dir " + path("saves") + " --trace " + slot,
           head + " --trace " + path("t.jsonl") + " --final-shot " + path("t.jsonl"),
           head + " --shot 10:" + path("a.png") + " --shot-event menu:" + path("a.png"),
           "--atlas " + world + " --world " + world,
       }) {
    auto r = run(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find("is the file of"), std::string::npos) << args << ": " << r.err;
    // The inputs must be as before: an output opened ahead of the refusal could already have
    // emptied one of them.
    EXPECT_EQ(slurp(dir_ / "keys.txt"), script) << args;
    EXPECT_EQ(slurp(slot), "a saved game") << args;
    EXPECT_EQ(run("--check-world " + world).status, 0) << args;
  }
  // A sink takes any number of outputs.
  EXPECT_EQ(run(head + " --trace /dev/null --final-shot /dev/null").status, 0);
}

TEST_F(Cli, APictureNeverTakenFailsTheRun) {
  const std::string keys = file("keys.txt", "100 tap 4\n");
  // The program ends at tick 100, so tick 5000 never comes and the menu is shown only once, not
  // the second time that menu#2 asks for. An event name that never occurs is not refused
  // beforehand.
  auto r = run("--headless --script " + keys + " --shot 5000:" + path("late.png") + " --shot-event nosuchevent:" +
               path("none.png") + " --shot-event menu#2:" + path("second.png") + " --shot-event menu:" +
               path("menu.png"));
  EXPECT_EQ(r.status, 1) << r.err;
  for (const char* named : {"late.png", "none.png", "second.png"})
    EXPECT_NE(r.err.find(named), std::string::npos) << named << ": " << r.err;
  EXPECT_EQ(r.err.find("menu.png"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "menu.png"));
  // One line for each picture not taken, three in all; the status is 1 although the script itself
  // ran to its end.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 3) << r.err;
}

TEST_F(Cli, HeadlessRunWritesTraceAndPictures) {
  std::string keys = file("keys.txt", "100 tap 3\n200 tap space\n300 tap 4\n");
  auto r = run("--headless --script " + keys + " --trace " + path("trace.jsonl") + " --shot 0:" +
               path("start.png") + " --shot 150:" + path("page1.png") + " --shot-event menu#2:" +
               path("menu2.png") + " --final-shot " + path("final.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  // The menu comes by itself at tick 82. The tap at 300 leaves the help for the menu, its second
  // showing, and ends the program in the same tick, so menu#2 and the final picture both show that
  // menu.
  EXPECT_EQ(slurp(dir_ / "trace.jsonl"),
            "{\"event\":\"title\",\"tick\":0}\n{\"event\":\"menu\",\"tick\":82}\n"
            "{\"event\":\"help1\",\"tick\":100}\n"
            "{\"event\":\"help2\",\"tick\":200}\n{\"event\":\"menu\",\"tick\":300}\n"
            "{\"event\":\"exit\",\"tick\":300}\n");
  struct Shot {
    const char* name;
    int x, y;
    std::uint32_t rgb;
  };
  for (const Shot& s : std::vector<Shot>{{"start.png", 0, 0, 0x000000},     // before anything is drawn
                                         {"page1.png", 0, 0, 0x000000},     // help page, no frame
                                         {"page1.png", 8, 8, 0xFFFF55},     // top bar of the heading's "T"
                                         {"page1.png", 14, 8, 0x000000},    // beside it
                                         {"menu2.png", 0, 0, 0xAA5500},     // brown outer frame
                                         {"menu2.png", 1, 1, 0xFFFF55},     // yellow second frame
                                         {"final.png", 2, 2, 0xFFFFFF}}) {  // white third frame
    RgbPicture p;
    std::string error;
    ASSERT_TRUE(readPng(path(s.name), p, error)) << error;
    // The size is asserted because it keeps the index below within the pixels: (8, 8) is pixel 8 *
    // 320 + 8 = 2568.
    ASSERT_EQ(p.width, 320);
    ASSERT_EQ(p.height, 200);
    EXPECT_EQ(p.pixels[static_cast<std::size_t>(s.y * 320 + s.x)], s.rgb) << s.name;
  }
}

TEST_F(Cli, WorldTools) {
  // The dump is the built-in text byte for byte, and it checks clean through a pipe.
  auto dump = run("--dump-world");
  EXPECT_EQ(dump.status, 0);
  EXPECT_EQ(dump.out, slurp(fs::path(TAMRIK_SOURCE_DIR) / "src" / "world" / "world.txt"));
  EXPECT_EQ(dump.out.back(), '\x1a');
  std::string world = file("world.txt", dump.out);
  // Not through run(), which takes the input from /dev/null. The status of a pipe is that of its
  // last command, here the check.
  std::string cmd = std::string("'") + TAMRIK_EXE + "' --dump-world | '" + TAMRIK_EXE + "' --check-world /dev/stdin";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  auto sound = run("--check-world");
  EXPECT_EQ(sound.status, 0);
  EXPECT_EQ(sound.out, "the built-in world: no faults\n");
  // A broken rule: exit 1 with the fault; a malformed text: exit 2 with line and column.
  std::string broken = dump.out;
  // The first wall row after the start room: the top row of room (2, 1), the world's outer border.
  broken[broken.find("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM\r", 1200)] = '.';
  auto r = run("--check-world " + file("broken.txt", broken));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("room ("), std::string::npos) << r.out;
  std::string bad = dump.out;
  bad[bad.find("\r1, 1\r") + 10] = ',';
  r = run("--check-world " + file("bad.txt", bad));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("bad.txt:33:"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("comma"), std::string::npos) << r.err;
  // The same reader serves --world: a malformed world is refused before anything runs.
  std::string keys = file("keys.txt", "100 tap 4\n");
  r = run("--headless --script " + keys + " --world " + path("bad.txt"));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("bad.txt:33:"), std::string::npos) << r.err;
  r = run("--headless --script " + keys + " --world " + world);
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(Cli, HeadlessRunsLeaveThePlayersSavesAlone) {
  // A new game saved into slot 1 with K+L, then quit and the program ended.
  const std::string keys = file("keys.txt",
                                "100 tap 1\n110 down k\n110 down l\n112 tap 1\n114 up k\n114 up l\n"
                                "130 tap esc\n132 tap j\n140 tap 4\n");
  // Two empty folders stand for the player's home and the place for temporary files; whatever the
  // program leaves there can be seen.
  fs::create_directories(dir_ / "home");
  fs::create_directories(dir_ / "tmp");
  const std::string env = "HOME='" + path("home") + "' TMPDIR='" + path("tmp") + "' XDG_DATA_HOME=";
  auto r = run("--headless --script " + keys + " --trace " + path("t.jsonl"), env);
  ASSERT_EQ(r.status, 0) << r.err;
  // K and L are held while 1 is tapped at tick 112. Without proof of a save, the empty folders
  // below would show nothing.
  EXPECT_NE(slurp(dir_ / "t.jsonl").find("{\"event\":\"saved\",\"tick\":112,\"slot\":1}"), std::string::npos);
  // Nothing in the home directory, and the run's own save directory is gone.
  EXPECT_TRUE(fs::is_empty(dir_ / "home"));
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
  // With --save-dir the save lands there.
  fs::create_directories(dir_ / "saves");
  // The same script again; the only difference is the folder, where slot 1 becomes Spiel.T11.
  r = run("--headless --script " + keys + " --save-dir " + path("saves"), env);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(dir_ / "saves" / "Spiel.T11"));
  EXPECT_TRUE(fs::is_empty(dir_ / "home"));
}

TEST_F(Cli, RunStopsAtTheTickLimit) {
  std::string keys = file("keys.txt", "100 tap 3\n5000 tap space\n");
  auto r = run("--headless --script " + keys + " --max-ticks 140 --trace " + path("t.jsonl"));
  // Reaching the limit is a normal end with status 0, though the trace has no exit event. The tap
  // at tick 5000 is never played.
  EXPECT_EQ(r.status, 0) << r.err;
  // The help page waits; the run ends at tick 140 without reaching the second page.
  EXPECT_EQ(slurp(dir_ / "t.jsonl"),
            "{\"event\":\"title\",\"tick\":0}\n{\"event\":\"menu\",\"tick\":82}\n"
            "{\"event\":\"help1\",\"tick\":100}\n");
}

TEST_F(Cli, LanguageOption) {
  const std::string keys = file("keys.txt", "100 tap 4\n");
  struct Case {
    std::string args;
    int status;
    const char* says;
  };
  for (const Case& c : std::vector<Case>{
           {"--headless --script " + keys + " --language en", 0, ""},
           {"--headless --script " + keys + " --language fr", 2, "--language needs one of de, en"},
           {"--headless --script " + keys + " --language", 2, "--language needs one of de, en"},
           {"--check-world --language en", 2, "--language is for game runs"},
           {"--dump-world --language de", 2, "--language is for game runs"},
       }) {
    auto r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
  }
  // The menu in English is another picture than the German one.
  EXPECT_EQ(run("--headless --script " + keys + " --shot-event menu:" + path("de.png")).status, 0);
  EXPECT_EQ(run("--headless --script " + keys + " --language en --shot-event menu:" + path("en.png")).status, 0);
  // The files are compared byte for byte; equal ones would mean that the option changes nothing on
  // the screen.
  EXPECT_NE(slurp(dir_ / "de.png"), slurp(dir_ / "en.png"));
}

TEST_F(Cli, WriteConfigWritesEverySettingAndNeverOverAFile) {
  const std::string env = "XDG_CONFIG_HOME='" + path("config") + "'";
  const fs::path conf = dir_ / "config" / "tamrik" / "tamrik.conf";
  // A dash sends the settings to standard output and makes no file. This text is the measure for
  // the files written below.
  auto printed = run("--write-config -", env);
  ASSERT_EQ(printed.status, 0) << printed.err;
  // The line feeds on both sides show a full line, not one behind a comment sign.
  EXPECT_NE(printed.out.find("\nkey.jump = space, up, kp8\n"), std::string::npos) << printed.out;
  EXPECT_FALSE(fs::exists(conf));

  // Into the settings file, its folder made.
  auto r = run("--write-config", env);
  // The folders config and tamrik do not exist before this call, so the program has to make them.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(slurp(conf), printed.out);
  EXPECT_NE(r.err.find(conf.string()), std::string::npos) << r.err;
  // A file that exists stays as it is.
  std::ofstream(conf, std::ios::binary) << "# mine\nscale = 2\n";
  r = run("--write-config", env);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("exists already"), std::string::npos) << r.err;
  EXPECT_EQ(slurp(conf), "# mine\nscale = 2\n");
  // Into a file given.
  r = run("--write-config " + path("other.conf"), env);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(slurp(dir_ / "other.conf"), printed.out);
  // Alone.
  r = run("--write-config --language en", env);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--write-config takes no other options"), std::string::npos) << r.err;
}

TEST_F(Cli, HeadlessRunsPayNoHeedToTheSettingsFile) {
  // A settings file that asks for English, other keys, and has a bad line.
  fs::create_directories(dir_ / "config" / "tamrik");
  // Each line could show if it were read: another language, another key for the jump than the
  // space bar, and a bad value that would call for a message.
  const std::string settings = "language = en\nkey.jump = w\nscale = huge\n";
  std::ofstream(dir_ / "config" / "tamrik" / "tamrik.conf", std::ios::binary) << settings;
  const std::string keys = file("keys.txt", "100 tap 1\n110 down space\n120 up space\n130 tap esc\n140 tap j\n150 tap 4\n");
  auto plain = run("--headless --script " + keys + " --trace " + path("a.jsonl") + " --shot 115:" + path("a.png"));
  auto with = run("--headless --script " + keys + " --trace " + path("b.jsonl") + " --shot 115:" + path("b.png"),
                  "XDG_CONFIG_HOME='" + path("config") + "'");
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(with.status, 0) << with.err;
  EXPECT_EQ(with.err, "");
  EXPECT_EQ(slurp(dir_ / "a.jsonl"), slurp(dir_ / "b.jsonl"));
  EXPECT_EQ(slurp(dir_ / "a.png"), slurp(dir_ / "b.png"));
  // The script jumps with the space bar, which the settings would have replaced by w.
  EXPECT_NE(slurp(dir_ / "b.jsonl").find("\"jumpReq\":1"), std::string::npos);  // the space bar jumps
  EXPECT_EQ(slurp(dir_ / "config" / "tamrik" / "tamrik.conf"), settings);
}

// An option that is given is used or refused: a value never starts with "--"
// (a forgotten value would swallow the next option), and an option of one
// value given twice is refused rather than the first one dropped. Pictures
// may be asked for any number of times.
TEST_F(Cli, AValueIsNeverAnOptionAndAnOptionOfOneValueIsGivenOnce) {
  const std::string keys = file("keys.txt", "10 tap 4\n");
  const std::string head = "--headless --script " + keys;
  struct Case {
    std::string args, says;
  };
  // Where a value is missing, the next option stands in its place. A sound head keeps the rest in
  // order, so the one line on standard error is about the value or the repeat. -j 2 and -j3 are
  // two spellings of one option and count as a repeat.
  for (const Case& c : std::vector<Case>{
           {head + " --trace --final-shot " + path("f.png"), "--trace needs a value, not the option '--final-shot'"},
           {head + " --final-shot --trace " + path("t.jsonl"), "--final-shot needs a value, not the option '--trace'"},
           {"--headless --script --seed 3", "--script needs a value, not the option '--seed'"},
           {head + " --shot --x", "--shot needs a value, not the option '--x' (./--x names a file of that name)"},
           {"--solve --report -j --tour", "-j needs a value, not the option '--tour'"},
           {"--write-config -j", "-j needs a number of threads"},
           {"--check-world -j 2", "-j"},
           {head + " --trace " + path("a") + " --trace " + path("b"), "--trace is given twice; it takes one value"},
           {"--headless --script " + keys + " --script " + keys, "--script is given twice"},
           {head + " --final-shot " + path("a.png") + " --final-shot " + path("b.png"), "--final-shot is given twice"},
           {head + " --seed 1 --seed 2", "--seed is given twice"},
           {head + " --language en --language de", "--language is given twice"},
           {"--scale 2 --scale 3 --dump-world", "--scale is given twice"},
           {"--solve --out " + path("a.txt") + " --out " + path("b.txt"), "--out is given twice"},
           {"--solve --report -j 2 -j3", "-j is given twice"},
           {head + " --max-ticks 5 --max-ticks 6", "--max-ticks is given twice"},
           {"--check-world " + keys + " --check-world " + keys, "--check-world is given twice"},
       }) {
    // Here env changes the folder, so a file named after an option by mistake would land in dir_.
    auto r = run(c.args, "cd '" + dir_.string() + "' &&");
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
    // Looks for files with an option's name and removes them, so that one case cannot fail the
    // next.
    for (const char* option : {"--final-shot", "--trace", "--seed", "-j"}) {
      EXPECT_FALSE(fs::exists(dir_ / option)) << c.args;
      fs::remove(dir_ / option);
    }
  }
  // "./--x" names a file that starts with "--"; pictures may be many.
  auto r = run(head + " --trace ./--x --shot 0:" + path("a.png") + " --shot 1:" + path("b.png") +
                   " --shot-event menu:" + path("c.png") + " --shot-event title:" + path("d.png"),
               "cd '" + dir_.string() + "' &&");
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* made : {"--x", "a.png", "b.png", "c.png", "d.png"}) EXPECT_TRUE(fs::exists(dir_ / made)) << made;
}

// Names given on the command line are shown in messages as the bytes of a
// file are: a terminal's control sequence in a name is never passed on.
TEST_F(Cli, MessagesNeverCopyControlBytesFromTheCommandLine) {
  const std::string keys = file("keys.txt", "10 tap 4\n");
  // Raw bytes that a terminal would act on, and below them how a message has to show them.
  const std::string esc = "\x1b[2J\x1b]0;pwned\x07";
  const std::string shown = "\\x1B[2J\\x1B]0;pwned\\x07";
  // The file really bears the control bytes in its name, so the check succeeds and the name
  // appears on standard output.
  const std::string world = file("w" + esc + ".txt", run("--dump-world").out);
  struct Case {
    std::string args;
    int status;
    std::string says;  // on standard error, or on standard output for status 0
  };
  // The single quotes keep the shell from taking the semicolon and brackets as its own.
  for (const Case& c : std::vector<Case>{
           {"'--bogus" + esc + "'", 2, "unknown argument '--bogus" + shown + "'"},
           {"--headless --script '" + path(esc) + "'", 2, "cannot read " + path(shown) + ": No such file"},
           {"--headless --script " + keys + " --shot '5:" + path("none/" + esc) + ".png'", 2,
            "cannot write " + path("none/" + shown) + ".png"},
           {"--headless --script " + keys + " --shot-event 'no" + esc + ":" + path("a.png") + "'", 1,
            "--shot-event no" + shown + "#1:"},
           {"--headless --script " + keys + " --seed '" + esc + "'", 2, "--seed needs a whole number"},
           {"--check-world '" + world + "'", 0, path("w" + shown + ".txt") + ": no faults"},
       }) {
    auto r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
    EXPECT_NE((c.status == 0 ? r.out : r.err).find(c.says), std::string::npos) << c.args << ": " << r.err << r.out;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
  }
}

// The picture of a screen's event shows that screen as it waits, drawn: the
// same picture as the one of the next tick, while the screen still waits.
TEST_F(Cli, APictureOfAScreensEventShowsThatScreen) {
  const std::string traces = std::string(TAMRIK_SOURCE_DIR) + "/tests/traces/";
  struct Case {
    std::string event, script, options;
  };
  // The script of each case must reach the event and keep the screen waiting one tick longer, else
  // the picture of the next tick shows something else.
  for (const Case& c : std::vector<Case>{
           {"saveScreen", "save-and-load.txt", ""},
           {"loadScreen", "save-and-load.txt", ""},
           {"question", "question-no.txt", ""},
           {"gameOver", "trap-game-over.txt", " --world " + traces + "worlds/trap.txt"},
       }) {
    SCOPED_TRACE(c.event);
    const std::string head = "--headless --script " + traces + "scripts/" + c.script + c.options;
    // The first run takes the picture at the event and finds its tick in the trace; the second
    // plays the same script and takes the picture one tick later.
    auto r = run(head + " --trace " + path("t.jsonl") + " --shot-event " + c.event + ":" + path("event.png"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string trace = slurp(dir_ / "t.jsonl");
    const std::string line = "{\"event\":\"" + c.event + "\",\"tick\":";
    const std::size_t at = trace.find(line);
    ASSERT_NE(at, std::string::npos) << trace.substr(0, 500);
    // stol stops at the first character that is no digit, so the rest of the trace does no harm.
    // find gives the first such event, the same one that --shot-event takes without a number.
    const long tick = std::stol(trace.substr(at + line.size()));
    r = run(head + " --shot " + std::to_string(tick + 1) + ":" + path("next.png"));
    ASSERT_EQ(r.status, 0) << r.err;
    // A picture taken before the screen was drawn would still show the one before it and differ
    // here.
    EXPECT_EQ(slurp(dir_ / "event.png"), slurp(dir_ / "next.png")) << "tick " << tick;
  }
}

}  // namespace
}  // namespace tamrik
