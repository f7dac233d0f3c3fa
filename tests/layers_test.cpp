// SPDX-License-Identifier: GPL-2.0-or-later
// The folders of the program include one another along the arrows below only.
// The build holds this already (each folder is a library that sees the headers
// of what it links, cmake/Modules.cmake); this test also reads every include
// as it stands, so that a path that goes around the build ("../") shows too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace tamrik {
namespace {

namespace fs = std::filesystem;

// What each folder may include besides itself: the arrows of docs/layout.md.
const std::map<std::string, std::set<std::string>>& arrows() {
  static const std::map<std::string, std::set<std::string>> a = {
      {"pc", {}},
      {"text", {"pc"}},
      {"world", {"pc"}},
      {"game", {"pc", "world", "text"}},
      {"draw", {"game", "pc", "world", "text"}},
      {"files", {"pc", "world", "text"}},
      {"screens", {"game", "draw", "files", "pc", "world", "text"}},
      {"play", {"game", "screens", "draw", "pc", "world", "text"}},
      {"frontends", {"pc"}},
      {"frontends/headless", {"pc", "files"}},
      {"frontends/live", {"frontends/headless", "frontends", "files", "text", "pc"}},
      {"frontends/window", {"frontends/live", "frontends", "files", "text", "pc"}},
      {"frontends/page", {"frontends/live", "frontends", "files", "text", "pc"}},
      {"solver", {"play", "draw", "game", "world", "pc", "text"}},
      {"app", {"solver", "frontends/headless", "frontends/window", "frontends/page", "frontends/live", "frontends", "play",
               "screens", "files", "draw", "game", "world", "text", "pc"}},
  };
  return a;
}

// Programs of their own inside a folder: they may use what a program may.
const std::set<std::string> kPrograms = {"text/make_pot.cpp"};

TEST(Layers, EveryIncludeFollowsTheArrows) {
  const fs::path src = fs::path(TAMRIK_SOURCE_DIR) / "src";
  const std::regex include(R"(^\s*#\s*include\s+"([^"]+)/[^"/]+")");
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const std::string file = fs::relative(entry.path(), src).generic_string();
    const std::string folder = fs::relative(entry.path().parent_path(), src).generic_string();
    ASSERT_TRUE(arrows().count(folder)) << "a folder with no arrows: " << folder;
    const auto& allowed = arrows().at(kPrograms.count(file) ? "app" : folder);
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string to = m[1];
      EXPECT_TRUE(to == folder || allowed.count(to)) << file << ":" << number << " includes " << to << "/";
    }
  }
  EXPECT_GT(files, 0);
}

// With the sources listed by name in the build, a file left out of the lists
// would be left out of the program or of the tests without a word.
TEST(Layers, EverySourceFileIsInTheBuild) {
  const fs::path top = TAMRIK_SOURCE_DIR;
  std::string build;
  for (const char* file : {"CMakeLists.txt", "cmake/Web.cmake"}) {
    std::ifstream in(top / file);
    build.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  auto listed = [&](const std::string& name) {
    const std::regex word("(^|[\\s/\"])" + std::regex_replace(name, std::regex(R"([.])"), R"(\.)") + "($|[\\s\")])");
    return std::regex_search(build, word);
  };
  for (const char* folder : {"src"}) {
    for (const auto& entry : fs::recursive_directory_iterator(top / folder)) {
      const std::string ext = entry.path().extension().string();
      const std::string where = fs::relative(entry.path(), top).generic_string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      EXPECT_TRUE(listed(entry.path().filename().string())) << where << " is in no list of the build";
    }
  }
  for (const auto& entry : fs::directory_iterator(top / "tests")) {
    if (entry.path().extension() != ".cpp") continue;
    EXPECT_TRUE(listed(entry.path().filename().string())) << entry.path().filename() << " is in no list of the build";
  }
}

}  // namespace
}  // namespace tamrik
