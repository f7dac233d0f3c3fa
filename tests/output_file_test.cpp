// SPDX-License-Identifier: GPL-2.0-or-later
#include "files/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace tamrik {
namespace {

// A path that can't be opened gives an empty string rather than an error, so a missing file fails
// a comparison with "new" or "kept". Links are followed.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream closes at the end of the statement, so the bytes are written out before the
// next step looks at the file.
void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Directory order is unspecified, hence the sort; a temporary file left behind would show up here
// as an extra name.
std::vector<std::string> names(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// What stands at the output's path before it is written, and what else the
// directory holds then; the new bytes must replace the path and nothing else.
TEST(OutputFile, ANewFileReplacesWhatStandsAtThePathAndNothingElse) {
  const fs::path dir = fs::path(::testing::TempDir()) / "tamrik-output-file";
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> before;
    // Compared with the sorted result of names(), so this list must be in order too: "other" comes
    // before "out".
    std::vector<std::string> after;  // the directory's names once written
  };
  const std::vector<Case> cases = {
      {"nothing", [](const fs::path&) {}, {"out"}},
      {"a file", [](const fs::path& d) { put(d / "out", "old text, longer than the new"); }, {"out"}},
      {"a link to another file",
       [](const fs::path& d) {
         put(d / "other", "kept");
         fs::create_symlink(d / "other", d / "out");
       },
       {"other", "out"}},
      {"a second name of another file",
       [](const fs::path& d) {
         put(d / "other", "kept");
         fs::create_hard_link(d / "other", d / "out");
       },
       {"other", "out"}},
  };
  for (const bool sync : {false, true}) {
    for (const Case& c : cases) {
      // Each case starts from an empty directory, or the "other" of one case would be counted in
      // the next.
      fs::remove_all(dir);
      fs::create_directories(dir);
      c.before(dir);
      std::string error;
      ASSERT_TRUE(writeOutputFile((dir / "out").string(), "new", error, sync)) << c.what << ": " << error;
      EXPECT_EQ(slurp(dir / "out"), "new") << c.what;
      // Reading follows a link, so the content check alone would also pass if the bytes had gone
      // through the link into "other".
      EXPECT_FALSE(fs::is_symlink(dir / "out")) << c.what;
      EXPECT_EQ(names(dir), c.after) << c.what << (sync ? ", flushed" : "");
      if (fs::exists(dir / "other")) {
        EXPECT_EQ(slurp(dir / "other"), "kept") << c.what;
      }
      struct stat st {};
      ASSERT_EQ(::stat((dir / "out").c_str(), &st), 0);
      // The hard link case starts with a count of 2; writing in place would keep it at 2 and
      // change "other" as well.
      EXPECT_EQ(st.st_nlink, 1u) << c.what;
    }
  }
  fs::remove_all(dir);
}

TEST(OutputFile, ADirectoryAtThePathIsLeftAsItIs) {
  const fs::path dir = fs::path(::testing::TempDir()) / "tamrik-output-dir";
  fs::remove_all(dir);
  fs::create_directories(dir / "out");
  put(dir / "out" / "inside", "kept");
  std::string error;
  EXPECT_FALSE(writeOutputFile((dir / "out").string(), "new", error));
  EXPECT_NE(error.find("is a directory"), std::string::npos) << error;
  // Asked to replace whatever stands there, the swap must not move it away.
  OutputFile f;
  // Opening and writing succeed even with a directory at the path; only the commit is expected to
  // fail.
  ASSERT_TRUE(f.open((dir / "out").string(), error, 0644, true)) << error;
  ASSERT_TRUE(f.write("new", error)) << error;
  EXPECT_FALSE(f.commit(error));
  EXPECT_EQ(slurp(dir / "out" / "inside"), "kept");
  // After the failed commit nothing but the directory itself may remain, not even a temporary
  // file.
  EXPECT_EQ(names(dir), std::vector<std::string>{"out"});
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tamrik
