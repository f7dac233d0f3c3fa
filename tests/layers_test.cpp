// SPDX-License-Identifier: GPL-2.0-or-later
// The folders of the program include one another one way only, from the
// program flow down to the platform: app, then the shell (and the settings),
// play, save, effects, render, the shared game object, the world, and last the
// platform with its back-ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace tamrik {
namespace {

namespace fs = std::filesystem;

TEST(Layers, EveryIncludeRunsDownward) {
  const std::map<std::string, int> rank = {
      {"app", 9},    {"shell", 8},  {"settings", 8}, {"play", 7},  {"save", 6},
      {"effects", 5}, {"render", 4}, {"game", 3},     {"world", 2}, {"platform", 1},
  };
  const fs::path src = fs::path(TAMRIK_SOURCE_DIR) / "src";
  const std::regex include(R"(^\s*#\s*include\s+"([a-z_]+)/[^"]+")");
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const std::string folder = fs::relative(entry.path(), src).begin()->string();
    ASSERT_TRUE(rank.count(folder)) << "a folder without a place in the order: " << folder;
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string to = m[1];
      if (!rank.count(to)) continue;  // a header of the build tree (generated/)
      EXPECT_TRUE(to == folder || rank.at(to) < rank.at(folder))
          << fs::relative(entry.path(), src).string() << ":" << number << " includes " << to << "/";
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace tamrik
