// SPDX-License-Identifier: GPL-2.0-or-later
// The shell examples of the README and of the documents it points to, taken
// from the text itself, run as a reader would type them, and checked for what
// the text around them promises.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pc/picture.h"
#include "files/png_file.h"
#include "test_support.h"

namespace tamrik {
namespace {

namespace fs = std::filesystem;

// The documents whose examples run the built program.
const char* const kDocuments[] = {"README.md", "docs/headless.md", "docs/solver.md", "docs/world.md"};

// The commands of a document's ```sh blocks that run the built program,
// continuation lines joined, comments after the command cut off; each block
// appended to `blocks`.
void appendExamples(const std::string& document, std::vector<std::vector<std::string>>& blocks) {
  std::istringstream in(test::slurp(fs::path(TAMRIK_SOURCE_DIR) / document));
  std::string line, command;
  bool inBlock = false;
  while (std::getline(in, line)) {
    if (line.rfind("```", 0) == 0) {
      inBlock = !inBlock && line == "```sh";
      if (inBlock) blocks.emplace_back();
      continue;
    }
    if (!inBlock) continue;
    command += line;
    if (!command.empty() && command.back() == '\\') {
      command.pop_back();
      continue;
    }
    if (auto hash = command.find("   #"); hash != std::string::npos) command.erase(hash);
    while (!command.empty() && command.back() == ' ') command.pop_back();
    if (command.rfind("printf ", 0) == 0 || command.rfind("build/tamrik ", 0) == 0) blocks.back().push_back(command);
    command.clear();
  }
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
  return s;
}

std::vector<std::string> traceEvents(const fs::path& trace) {
  std::vector<std::string> out;
  std::istringstream in(test::slurp(trace));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("{\"event\":\"", 0) == 0) out.push_back(line.substr(10, line.find('"', 10) - 10));
  return out;
}

RgbPicture picture(const fs::path& p) {
  RgbPicture pic;
  std::string error;
  EXPECT_TRUE(readPng(p.string(), pic, error)) << error;
  return pic;
}

struct Promise {
  const char* command;  // a part of the example's command that names it
  std::function<void(const fs::path& dir)> check;
};

TEST(Readme, ShellExamplesDoWhatTheTextSays) {
  const std::vector<Promise> promises = {
      // "open the help, turn the page, and end the program with 4, writing a
      // trace and a picture of each page"
      {"--shot-event help1:page1.png --shot-event help2:page2.png",
       [](const fs::path& dir) {
         EXPECT_EQ(traceEvents(dir / "trace.jsonl"),
                   (std::vector<std::string>{"title", "menu", "help1", "help2", "menu", "exit"}));
         const RgbPicture one = picture(dir / "page1.png"), two = picture(dir / "page2.png");
         ASSERT_EQ(one.pixels.size(), 320u * 200u);
         ASSERT_EQ(two.pixels.size(), 320u * 200u);
         EXPECT_EQ(one.pixels[8 * 320 + 8], 0xFFFF55u);  // the yellow heading of a help page
         EXPECT_EQ(two.pixels[8 * 320 + 8], 0xFFFF55u);
         EXPECT_NE(one.pixels, two.pixels);
       }},
      // The built-in world written out as it is built in, "to edit and check".
      {"--dump-world > my-world.txt",
       [](const fs::path& dir) {
         EXPECT_EQ(test::slurp(dir / "my-world.txt"), test::slurp(fs::path(TAMRIK_SOURCE_DIR) / "src/world/world.txt"));
       }},
      // "no faults": the check ends with status 0, which every example must.
      {"--check-world my-world.txt", [](const fs::path&) {}},
      // The winning demo replays to the closing screen.
      {"--script demos/complete.txt --trace trace.jsonl",
       [](const fs::path& dir) {
         const auto events = traceEvents(dir / "trace.jsonl");
         EXPECT_NE(std::find(events.begin(), events.end(), "closingRoom"), events.end());
         EXPECT_NE(std::find(events.begin(), events.end(), "finalScore"), events.end());
       }},
  };
  std::vector<std::vector<std::string>> blocks;
  for (const char* document : kDocuments) appendExamples(document, blocks);
  std::set<const Promise*> kept;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const fs::path dir = fs::temp_directory_path() / ("tamrik-readme-" + std::to_string(::getpid()) + "-" + std::to_string(b));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const std::string& command : blocks[b]) {
      // The solver's searches take a minute each; their results are checked by
      // the demo tests, which replay what they wrote.
      if (command.find("--solve") != std::string::npos) continue;
      const Promise* promise = nullptr;
      for (const auto& p : promises)
        if (command.find(p.command) != std::string::npos) promise = &p;
      if (command.rfind("printf ", 0) != 0 && !promise) {
        ADD_FAILURE() << "an example that no test checks: " << command;
        continue;
      }
      std::string shell = replaceAll(command, "build/tamrik ", std::string("'") + TAMRIK_EXE + "' ");
      shell = replaceAll(shell, "demos/", std::string("'") + TAMRIK_SOURCE_DIR + "/demos/'");
      const int raw = std::system(("cd '" + dir.string() + "' && " + shell + " 2>/dev/null").c_str());
      ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
      if (promise) {
        promise->check(dir);
        kept.insert(promise);
      }
    }
    fs::remove_all(dir);
  }
  for (const auto& p : promises)
    EXPECT_TRUE(kept.count(&p)) << "a promised example is gone from the documents: " << p.command;
}

}  // namespace
}  // namespace tamrik
