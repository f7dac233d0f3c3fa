// SPDX-License-Identifier: GPL-2.0-or-later
// The stored traces pin the play: every case of tests/traces/cases.txt is run
// as the program and its trace must equal the stored one byte for byte. A
// change that moves any of them is a change of play (tests/traces/README.md
// says when the traces may be made anew, and how).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace tamrik {
namespace {

namespace fs = std::filesystem;

const fs::path kTop = TAMRIK_SOURCE_DIR;
const fs::path kExpected = kTop / "tests/traces/expected";

struct TraceCase {
  std::string name, script;
  std::vector<std::string> options;
};

// The cases: NAME SCRIPT [OPTIONS...] a line, `#` lines and blank lines left out.
std::vector<TraceCase> storedCases() {
  std::vector<TraceCase> cases;
  std::ifstream in(kTop / "tests/traces/cases.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    TraceCase c;
    if (!(words >> c.name) || c.name[0] == '#') continue;
    words >> c.script;
    for (std::string w; words >> w;) c.options.push_back(w);
    cases.push_back(c);
  }
  return cases;
}

// Where two traces first differ: the line's number and both lines, or nothing
// when they are the same byte for byte.
std::optional<std::string> firstDifference(const std::string& want, const std::string& got) {
  if (want == got) return std::nullopt;
  std::size_t at = 0, number = 1;
  while (at < want.size() && at < got.size() && want[at] == got[at]) {
    if (want[at] == '\n') ++number;
    ++at;
  }
  auto lineAround = [&](const std::string& text) {
    const std::size_t begin = text.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = begin == std::string::npos || at == 0 ? 0 : begin + 1;
    const std::size_t end = text.find('\n', from);
    if (from >= text.size()) return std::string("(the trace ends here)");
    return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
  };
  const std::size_t lineStart = at == 0 ? 0 : want.rfind('\n', at - 1) + 1;
  return "line " + std::to_string(number) + " differs from column " + std::to_string(at - lineStart + 1) +
         "\n  stored: " + lineAround(want) +
         "\n  now:    " + lineAround(got);
}

// Runs the program on a case, from the top of the source tree as the paths of
// the cases are written; the trace it wrote, or nothing if it failed.
std::optional<std::string> traceOf(const TraceCase& c, const fs::path& out) {
  std::vector<std::string> args = {TAMRIK_EXE, "--headless", "--script", c.script, "--trace", out.string()};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const pid_t child = ::fork();
  if (child == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::chdir(kTop.c_str()) != 0) ::_exit(127);
    // What the run says about slots it finds empty is part of some cases.
    if (!std::freopen("/dev/null", "w", stderr)) ::_exit(127);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return test::slurp(out);
}

// What is wrong with a case against a stored trace, or nothing when its run
// writes that trace byte for byte.
std::optional<std::string> judge(const TraceCase& c, const fs::path& stored) {
  if (!fs::exists(stored)) return stored.string() + " is missing: tools/rebaseline-traces.sh build/tamrik " + c.name;
  const fs::path out = fs::temp_directory_path() / ("tamrik-stored-" + std::to_string(::getpid()) + "-" + c.name);
  const auto trace = traceOf(c, out);
  fs::remove(out);
  if (!trace) return "the run of " + c.name + " failed";
  return firstDifference(test::slurp(stored), *trace);
}

class StoredTrace : public ::testing::TestWithParam<TraceCase> {};

TEST_P(StoredTrace, ReplaysByteForByte) {
  const TraceCase& c = GetParam();
  const auto wrong = judge(c, kExpected / (c.name + ".trace"));
  EXPECT_FALSE(wrong) << c.name << ": " << *wrong << "\nIf this change of play is meant, see tests/traces/README.md.";
}

INSTANTIATE_TEST_SUITE_P(Corpus, StoredTrace, ::testing::ValuesIn(storedCases()),
                         [](const ::testing::TestParamInfo<TraceCase>& info) {
                           std::string name;
                           for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

TEST(StoredTraces, EveryCaseHasItsTraceAndEveryTraceItsCase) {
  std::set<std::string> cases, traces;
  for (const auto& c : storedCases()) {
    EXPECT_TRUE(cases.insert(c.name).second) << "two cases named " << c.name;
    EXPECT_TRUE(fs::exists(kTop / c.script)) << c.name << ": no script " << c.script;
  }
  for (const auto& e : fs::directory_iterator(kExpected)) traces.insert(e.path().stem().string());
  EXPECT_EQ(cases, traces);
  // The winning game, the tour, and screens, saves, deaths, both answers, English and a world of its own.
  for (const char* name : {"complete", "tour", "save-and-load", "trap-game-over", "question-yes", "question-no",
                           "english-save-and-load", "trap-items"})
    EXPECT_TRUE(cases.count(name)) << name;
}

TEST(StoredTraces, OneChangedDigitAnywhereIsCaught) {
  TraceCase walk;
  for (const auto& c : storedCases())
    if (c.name == "walk-both-ways") walk = c;
  ASSERT_FALSE(walk.name.empty());
  const std::string stored = test::slurp(kExpected / "walk-both-ways.trace");
  ASSERT_GT(stored.size(), 1000u);
  const fs::path changedFile = fs::temp_directory_path() / ("tamrik-changed-" + std::to_string(::getpid()) + ".trace");
  // A digit early, in the middle and in the last line of the stored trace.
  for (std::size_t from : {std::size_t{0}, stored.size() / 2, stored.size() - 20}) {
    const std::size_t at = stored.find_first_of("0123456789", from);
    ASSERT_NE(at, std::string::npos);
    std::string changed = stored;
    changed[at] = changed[at] == '9' ? '0' : static_cast<char>(changed[at] + 1);
    std::ofstream(changedFile, std::ios::binary) << changed;
    const auto wrong = judge(walk, changedFile);
    ASSERT_TRUE(wrong) << "a digit changed at byte " << at << " passed";
    const auto line = std::count(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1;
    EXPECT_NE(wrong->find("line " + std::to_string(line) + " differs"), std::string::npos) << *wrong;
  }
  fs::remove(changedFile);
  // A trace cut short or run on is no match either.
  EXPECT_TRUE(firstDifference(stored, stored.substr(0, stored.size() - 1)));
  EXPECT_TRUE(firstDifference(stored, stored + "{}\n"));
}

}  // namespace
}  // namespace tamrik
