// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/options.h"
#include "platform/picture.h"
#include "platform/png_file.h"
#include "test_support.h"

namespace tamrik {
namespace {

namespace fs = std::filesystem;
using test::slurp;

struct Result {
  int status;
  std::string out, err;
};

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tamrik-cli-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string file(const std::string& name, const std::string& content) {
    std::ofstream(dir_ / name, std::ios::binary) << content;
    return (dir_ / name).string();
  }
  std::string path(const std::string& name) { return (dir_ / name).string(); }
  Result run(const std::string& args) {
    std::string cmd = std::string("'") + TAMRIK_EXE + "' " + args + " >'" + path("out") + "' 2>'" +
                      path("err") + "' </dev/null";
    int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir_ / "out"), slurp(dir_ / "err")};
  }
  fs::path dir_;
};

TEST_F(Cli, HelpAndVersion) {
  auto help = run("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* opt : {"--headless", "--script", "--shot-event", "--check-world", "--atlas", "--seed"})
    EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
  auto version = run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("tamrik ", 0), 0u);
}

TEST_F(Cli, BadCallsExitWithTwoAndSayWhy) {
  struct Case {
    std::string args, says;
  };
  std::string keys = file("keys.txt", "10 tap 4\n");
  for (const Case& c : std::vector<Case>{
           {"--bogus", "unknown argument"},
           {"--headless", "--script"},
           {"--scale 0", "--scale"},
           {"--shot 5:x.png", "need --headless"},
           {"--headless --script " + keys + " --shot five:x.png", "TICK:FILE"},
           {"--headless --script " + keys + " --shot-event menu#0:x.png", "NAME[#N]"},
           {"--headless --script " + keys + " --seed -1", "--seed"},
           {"--headless --script " + path("missing.txt"), "missing.txt: cannot read"},
           {"--headless --script " + keys + " --world " + path("nowhere.txt"), "nowhere.txt: cannot read"},
           {"--atlas " + path("no/such/dir/a.png"), "cannot write"},
           {"--check-world " + path("missing.txt"), "missing.txt: cannot read"},
           {"-j 2", "go with --solve"},
           {"--solve --report -j 0", "-j needs a number of threads"},
           {"--solve --report -j many", "-j needs a number of threads"},
           {"--solve --report -j", "-j needs a number of threads"},
           {"--solve --report -j 1025", "-j needs a number of threads"},
       }) {
    auto r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
  }
}

TEST(Options, ThreadsForTheSolver) {
  struct Case {
    std::vector<std::string> args;
    unsigned threads;
  };
  for (const Case& c : std::vector<Case>{{{"--solve", "--report"}, 0},
                                         {{"--solve", "--report", "-j", "3"}, 3},
                                         {{"-j2", "--solve", "--out", "x.txt"}, 2},
                                         {{"--solve", "--tour", "--out", "x.txt", "-j", "1"}, 1}}) {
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

TEST_F(Cli, HeadlessRunWritesTraceAndPictures) {
  std::string keys = file("keys.txt", "100 tap 3\n200 tap space\n300 tap 4\n");
  auto r = run("--headless --script " + keys + " --trace " + path("trace.jsonl") + " --shot 0:" +
               path("start.png") + " --shot 150:" + path("page1.png") + " --shot-event menu#2:" +
               path("menu2.png") + " --final-shot " + path("final.png"));
  ASSERT_EQ(r.status, 0) << r.err;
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
  std::string cmd = std::string("'") + TAMRIK_EXE + "' --dump-world | '" + TAMRIK_EXE + "' --check-world /dev/stdin";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(run("--check-world").status, 0);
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

TEST_F(Cli, RunStopsAtTheTickLimit) {
  std::string keys = file("keys.txt", "100 tap 3\n5000 tap space\n");
  auto r = run("--headless --script " + keys + " --max-ticks 140 --trace " + path("t.jsonl"));
  EXPECT_EQ(r.status, 0) << r.err;
  // The help page waits; the run ends at tick 140 without reaching the second page.
  EXPECT_EQ(slurp(dir_ / "t.jsonl"),
            "{\"event\":\"title\",\"tick\":0}\n{\"event\":\"menu\",\"tick\":82}\n"
            "{\"event\":\"help1\",\"tick\":100}\n");
}

}  // namespace
}  // namespace tamrik
