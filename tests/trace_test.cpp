// SPDX-License-Identifier: GPL-2.0-or-later
// The trace writer: the forms of its numbers and texts, its lines, and the
// file it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "files/trace_file.h"
#include "files/trace_line.h"
#include "test_support.h"

namespace tamrik {
namespace {

namespace fs = std::filesystem;
using test::slurp;

std::string number(double v) {
  char buf[32];
  return std::string(buf, writeTraceNumber(buf, v));
}

// The forms the trace has always written: the C library's "%.0f" for whole
// values below 10^15, "%.9g" for every other finite value.
std::string libraryForm(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[64];
  if (v == std::floor(v) && std::fabs(v) < 1e15) std::snprintf(buf, sizeof buf, "%.0f", v);
  else std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

TEST(TraceNumbers, FormsOfTheValuesOfPlay) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {-0.0, "-0"},
      {7, "7"},
      {42, "42"},
      {300, "300"},
      {999, "999"},
      {1000, "1000"},
      {-1, "-1"},
      {-25, "-25"},
      {27795, "27795"},
      {16777215.0f, "16777215"},
      {123456789012.0, "123456789012"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1e+15"},
      {-1e15, "-1e+15"},
      {1e15f, "999999986991104"},  // the single value nearest 10^15 lies below it
      {1e16f, "1.00000003e+16"},
      {-9007199254740992.0, "-9.00719925e+15"},
      {1e20, "1e+20"},
      // Fractions of single values, with 9 significant digits.
      {0.5f, "0.5"},
      {2.5f, "2.5"},
      {-0.75f, "-0.75"},
      {0.1f, "0.100000001"},
      {1.0f / 3, "0.333333343"},
      {-123.456f, "-123.456001"},
      {8388607.5f, "8388607.5"},
      {131072.0625f, "131072.062"},  // a tie at the ninth digit goes to the even one
      {1e-7f, "1.00000001e-07"},
      {-1e-30f, "-1e-30"},
      {1.4e-45f, "1.40129846e-45"},
      {3.4028235e38f, "3.40282347e+38"},
      {2.0000000005, "2"},
      {0.30000000000000004, "0.3"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(number(c.value), c.text) << c.text;
}

// Every single value, and doubles of every size, written as the C library writes them.
TEST(TraceNumbers, MatchTheLibraryFormsOverManyValues) {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int i = 0; i < 300000; ++i) {
    const auto bits = static_cast<std::uint32_t>(next());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    ASSERT_EQ(number(f), libraryForm(f)) << "single with bits " << std::hex << bits;
    // Whole and half values of play, near and far.
    const double whole = static_cast<double>(static_cast<std::int64_t>(next()) >> (next() % 64));
    ASSERT_EQ(number(whole), libraryForm(whole)) << whole;
    ASSERT_EQ(number(whole + 0.5), libraryForm(whole + 0.5)) << whole;
    const std::uint64_t dbits = next();
    double d;
    std::memcpy(&d, &dbits, sizeof d);
    ASSERT_EQ(number(d), libraryForm(d)) << "double with bits " << std::hex << dbits;
  }
}

TEST(TraceNumbers, IntegersOfEverySize) {
  struct Case {
    long long value;
    const char* text;
  };
  const Case cases[] = {{0, "0"},       {9, "9"},         {10, "10"},       {999, "999"},
                        {1000, "1000"}, {-1, "-1"},       {-1000, "-1000"}, {LLONG_MAX, "9223372036854775807"},
                        {LLONG_MIN, "-9223372036854775808"}};
  for (const Case& c : cases) {
    char buf[32];
    EXPECT_EQ(std::string(buf, writeTraceInteger(buf, c.value)), c.text);
    EXPECT_EQ(TraceLine().integer("n", c.value).json(), std::string("{\"n\":") + c.text + "}");
  }
}

TEST(TraceLines, FieldsInOrderWithTheirValuesAsWritten) {
  const std::string key = "playerX";  // a key that is not a literal
  TraceLine line;
  line.text("event", "roomStart")
      .integer("tick", 83)
      .number(key, 10)
      .number("playerY", 12.5f)
      .boolean("won", false)
      .raw("list", "[1,2]")
      .number("energy", -2);
  EXPECT_EQ(line.json(),
            R"({"event":"roomStart","tick":83,"playerX":10,"playerY":12.5,"won":false,"list":[1,2],"energy":-2})");
  EXPECT_FALSE(line.empty());
  EXPECT_TRUE(TraceLine().empty());
  EXPECT_EQ(TraceLine().json(), "{}");
  std::string out;
  line.appendLine(out);
  EXPECT_EQ(out, line.json() + "\n");
}

TEST(TraceLines, QuotesBackslashesAndControlCharactersAreEscaped) {
  struct Case {
    std::string text, json;
  };
  const std::vector<Case> cases = {
      {"plain", R"("plain")"},
      {"a\"b", R"("a\"b")"},
      {"back\\slash", R"("back\\slash")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"tab\tline\nend\r", R"("tab\u0009line\u000aend\u000d")"},
      {"\x1f", R"("\u001f")"},
      {"\x7f\xc3\xa4", "\"\x7f\xc3\xa4\""},  // DEL and UTF-8 stand as they are
      {"a long text without anything to escape", R"("a long text without anything to escape")"},
      {"a long text that ends in a quote\"", R"("a long text that ends in a quote\"")"},
      {"", R"("")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TraceLine().text("k", c.text).json(), "{\"k\":" + c.json + "}");
    // Keys the same way.
    TraceLine keyed;
    keyed.integer(c.text, 1);
    EXPECT_EQ(keyed.json(), "{" + c.json + ":1}");
  }
  // A key in a character array is read up to its end, not to the array's.
  char buffer[16] = "tick";
  EXPECT_EQ(TraceLine().integer(buffer, 5).json(), R"({"tick":5})");
  char quoted[4] = {'a', '"', 'b', '\0'};
  EXPECT_EQ(TraceLine().number(quoted, 1).json(), R"({"a\"b":1})");
}

TEST(TraceLines, LongLinesAndCopies) {
  TraceLine line;
  std::string expected = "{";
  for (int i = 0; i < 100; ++i) {
    const std::string key = "field" + std::to_string(i);
    line.number(key, i * 1.5);
    expected += (i ? ",\"" : "\"") + key + "\":" + libraryForm(i * 1.5);
  }
  line.text("long", std::string(2000, 'x'));
  expected += ",\"long\":\"" + std::string(2000, 'x') + "\"}";
  EXPECT_EQ(line.json(), expected);
  const TraceLine copy = line;
  EXPECT_EQ(copy.json(), expected);
  TraceLine small;
  small.integer("a", 1);
  TraceLine assigned = small;
  assigned = line;
  EXPECT_EQ(assigned.json(), expected);
  assigned = small;
  EXPECT_EQ(assigned.json(), R"({"a":1})");
}

// A state of play with a value of every kind a frame line shows.
FrameValues someFrame(std::uint64_t frame, std::uint64_t tick) {
  FrameValues v;
  v.frame = frame;
  v.tick = tick;
  v.roomX = 2;
  v.roomY = 4;
  v.playerX = 12.5f;
  v.playerY = 160;
  v.facing = Facing::Left;
  v.walkFrame = 2;
  v.jumping = 1;
  v.riseStep = 3;
  v.jumpHeight = 20;
  v.safeStep = 11;
  v.safeDir = -1;
  v.wasGrounded = 1;
  v.energy = -2;
  v.score = 23050;
  v.lives = 3;
  v.objectTick = 49;
  v.moveCommand = MoveCommand::SafeLeft;
  v.jumpReq = 1;
  v.flashes = 2;
  return v;
}

GameEvent event(EventName name, std::uint64_t tick, int slot = 0, FrameValues frame = {}) {
  GameEvent e;
  e.name = name;
  e.tick = tick;
  e.slot = slot;
  e.frame = frame;
  return e;
}

// The line of each kind of event: a frame line; an event line with its name
// and tick, the slot of a load or a save, and a room start's state of play
// (its own tick once, first).
TEST(TraceLines, TheLinesOfEvents) {
  const std::string play =
      R"("roomX":2,"roomY":4,"playerX":12.5,"playerY":160,"facing":"L","walkFrame":2,"jumping":1,"falling":0,)"
      R"("riseStep":3,"windupStep":0,"jumpHeight":20,"onConveyor":0,"safeStep":11,"safeDir":-1,"wasGrounded":1,)"
      R"("energy":-2,"score":23050,"lives":3,"lifeLost":0,"objectTick":49,"moveCommand":"safeLeft","jumpReq":1,)"
      R"("flashes":2})";
  struct Case {
    GameEvent event;
    std::string json;
  };
  const Case cases[] = {
      {event(EventName::FrameEnd, 91, 0, someFrame(3, 91)), R"({"frame":3,"tick":91,)" + play},
      {event(EventName::RoomStart, 91, 0, someFrame(3, 91)), R"({"event":"roomStart","tick":91,"frame":3,)" + play},
      {event(EventName::Loaded, 120, 2), R"({"event":"loaded","tick":120,"slot":2})"},
      {event(EventName::Saved, 7, 3), R"({"event":"saved","tick":7,"slot":3})"},
      {event(EventName::Title, 0), R"({"event":"title","tick":0})"},
      {event(EventName::FinalScore, 26393, 1), R"({"event":"finalScore","tick":26393})"},
  };
  for (const Case& c : cases) EXPECT_EQ(traceLineJson(c.event), c.json);
  EXPECT_EQ(traceLineJson(event(EventName::Help2, 5), 1234), R"({"event":"help2","tick":5,"ms":1234})");
  // Every command and both ways of looking by their names.
  const std::pair<MoveCommand, const char*> commands[] = {
      {MoveCommand::None, "none"},         {MoveCommand::Right, "right"},         {MoveCommand::Left, "left"},
      {MoveCommand::SafeLeft, "safeLeft"}, {MoveCommand::SafeRight, "safeRight"}, {MoveCommand::Escape, "escape"},
      {MoveCommand::Quit, "quit"}};
  for (const auto& [command, name] : commands) {
    FrameValues v;
    v.moveCommand = command;
    EXPECT_NE(traceLineJson(event(EventName::FrameEnd, 0, 0, v)).find(std::string(R"("moveCommand":")") + name + "\""),
              std::string::npos)
        << name;
  }
  FrameValues right;
  right.facing = Facing::Right;
  EXPECT_NE(traceLineJson(event(EventName::FrameEnd, 0, 0, right)).find(R"("facing":"R")"), std::string::npos);
}

class TraceFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tamrik-trace-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Lines reach the file whole and in order, also past a buffer's worth; a
// file of an older, longer trace is left with the new lines only.
TEST_F(TraceFiles, ALongerOldTraceIsReplacedWhole) {
  const fs::path path = dir_ / "t.jsonl";
  std::ofstream(path, std::ios::binary) << std::string(3 * TraceFile::kChunk, 'x') << "\n";
  TraceFile file;
  std::string error;
  ASSERT_TRUE(file.open(path.string(), error)) << error;
  std::string expected;
  // Past two pieces of the size the file is written in.
  for (std::uint64_t i = 0; expected.size() <= 2 * TraceFile::kChunk; ++i) {
    const GameEvent e = event(EventName::FrameEnd, i, 0, someFrame(i, i));
    file.write(e);
    expected += traceLineJson(e) + "\n";
  }
  ASSERT_TRUE(file.close(error)) << error;
  EXPECT_EQ(slurp(path), expected);
  // Again, shorter: nothing of the first trace stays.
  ASSERT_TRUE(file.open(path.string(), error)) << error;
  file.write(event(EventName::Exit, 3));
  ASSERT_TRUE(file.close(error)) << error;
  EXPECT_EQ(slurp(path), "{\"event\":\"exit\",\"tick\":3}\n");
}

// Frames and other events come out in the order they were given, across
// many batches, each line as it is made at once.
TEST_F(TraceFiles, LinesKeepTheirOrder) {
  const fs::path path = dir_ / "t.jsonl";
  for (const int count : {3, 20000}) {
    TraceFile file;
    std::string error;
    ASSERT_TRUE(file.open(path.string(), error)) << error;
    std::string expected;
    for (int i = 0; i < count; ++i) {
      const auto n = static_cast<std::uint64_t>(i);
      FrameValues v = someFrame(n, n);
      v.playerX = static_cast<Single>(i % 300) * 0.5f;
      v.facing = i % 2 ? Facing::Left : Facing::Right;
      const GameEvent e = i % 7 == 3 ? event(EventName::RoomStart, n, 0, v)
                          : i % 11 == 5 ? event(EventName::Saved, n, i % 3 + 1)
                                        : event(EventName::FrameEnd, n, 0, v);
      file.write(e);
      expected += traceLineJson(e) + "\n";
    }
    ASSERT_TRUE(file.close(error)) << error;
    EXPECT_EQ(slurp(path), expected) << count << " lines";
  }
}

TEST_F(TraceFiles, AFileThatCannotBeWrittenIsSaid) {
  TraceFile file;
  std::string error;
  EXPECT_FALSE(file.open((dir_ / "no" / "such" / "dir" / "t.jsonl").string(), error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  // A device that takes no bytes: the writes fail and close says so.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  ASSERT_TRUE(file.open("/dev/full", error)) << error;
  for (std::uint64_t i = 0; i < 10; ++i) file.write(event(EventName::FrameEnd, i, 0, someFrame(i, i)));
  EXPECT_FALSE(file.close(error));
  EXPECT_NE(error.find("cannot write /dev/full: No space left on device"), std::string::npos) << error;
}

int runTamrik(const std::string& args, const fs::path& err) {
  const std::string cmd = std::string("'") + TAMRIK_EXE + "' " + args + " </dev/null >/dev/null 2>'" + err.string() + "'";
  const int raw = std::system(cmd.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST_F(TraceFiles, AHeadlessRunWhoseTraceCannotBeWrittenEndsWithStatusTwo) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const fs::path keys = dir_ / "keys.txt", err = dir_ / "err.txt";
  std::ofstream(keys) << "100 tap 3\n200 tap space\n300 tap 4\n";
  EXPECT_EQ(runTamrik("--headless --script '" + keys.string() + "' --trace /dev/full", err), 2);
  EXPECT_NE(slurp(err).find("cannot write /dev/full: No space left on device"), std::string::npos) << slurp(err);
}

// A run that takes no picture leaves the drawing out; its trace is the same,
// byte for byte, as that of a run that draws every picture.
TEST_F(TraceFiles, TheWinningGameTracesTheSameWithAndWithoutPictures) {
  const std::string demo = std::string(TAMRIK_SOURCE_DIR) + "/demos/complete.txt";
  const fs::path drawn = dir_ / "drawn.jsonl", undrawn = dir_ / "undrawn.jsonl", err = dir_ / "err.txt";
  ASSERT_EQ(runTamrik("--headless --script '" + demo + "' --trace '" + undrawn.string() + "'", err), 0) << slurp(err);
  ASSERT_EQ(runTamrik("--headless --script '" + demo + "' --trace '" + drawn.string() + "' --final-shot '" +
                          (dir_ / "final.png").string() + "'",
                      err),
            0)
      << slurp(err);
  const std::string a = slurp(drawn), b = slurp(undrawn);
  EXPECT_GT(a.size(), 1000000u);
  EXPECT_TRUE(a == b) << "the traces differ from byte " << std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
}

// Where no thread can be started (a machine at its limit of processes), the
// game makes the trace's lines itself: the run goes on and its trace is the
// same, byte for byte.
TEST_F(TraceFiles, WithoutAThreadTheTraceIsTheSame) {
  const std::string demo = std::string(TAMRIK_SOURCE_DIR) + "/demos/complete.txt";
  const fs::path threaded = dir_ / "threaded.jsonl", alone = dir_ / "alone.jsonl", err = dir_ / "err.txt";
  ASSERT_EQ(runTamrik("--headless --script '" + demo + "' --trace '" + threaded.string() + "'", err), 0) << slurp(err);
  // The address sanitizer wants to be loaded first; the preload comes before it.
  const std::string preload = std::string("LD_PRELOAD='") + TAMRIK_NO_THREADS + "' ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" ";
  const std::string cmd = preload + "'" + TAMRIK_EXE + "' --headless --script '" + demo + "' --trace '" + alone.string() +
                          "' </dev/null >/dev/null 2>'" + err.string() + "'";
  const int raw = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << slurp(err);
  EXPECT_EQ(slurp(err), "");
  const std::string a = slurp(threaded), b = slurp(alone);
  EXPECT_GT(a.size(), 1000000u);
  EXPECT_TRUE(a == b) << "the traces differ from byte " << std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
}

}  // namespace
}  // namespace tamrik
