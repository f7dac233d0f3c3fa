// SPDX-License-Identifier: GPL-2.0-or-later
// The inputs kept under fuzz/: the seed files are real files and must read;
// every file that once broke a reader is read again and must give a result
// or an error with its reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <variant>

#include "frontends/headless/script.h"
#include "screens/slot_screens.h"
#include "files/slot_file.h"
#include "files/slot_store.h"
#include "files/home.h"
#include "files/settings.h"
#include "world/world_text.h"
#include "test_support.h"

namespace tamrik {
namespace {

namespace fs = std::filesystem;
using test::slurp;

// Common shape for the results of four readers that report failure differently, so one loop can
// judge them all. The error is only looked at when accepted is false.
struct Outcome {
  bool accepted;
  std::string error;
};

// readWorld hands back an error that tests false on success, hence the negation. The world it
// fills is dropped, as only the verdict counts here.
Outcome readAsWorld(std::string_view text) {
  WorldData w;
  auto e = readWorld(text, w);
  return {!e, e ? e->reason : ""};
}

Outcome readAsSave(std::string_view text) {
  std::string error;
  auto g = readSaveFile(text, error);
  return {g.has_value(), error};
}

// get_if gives null when the variant holds a parsed script, so a null pointer means the text was
// accepted.
Outcome readAsScript(std::string_view text) {
  auto parsed = parseScript(text);
  auto* e = std::get_if<ScriptError>(&parsed);
  return {!e, e ? e->reason : ""};
}

// Reading settings yields an object in every case, with its complaints listed beside it. A single
// problem counts as a refusal, and the first message stands for them all.
Outcome readAsSettings(std::string_view text) {
  const SettingsFile f = SettingsFile::read(text);
  return {f.problems().empty(), f.problems().empty() ? "" : f.problems()[0].message};
}

struct Reader {
  const char* folder;  // under fuzz/corpus/ and fuzz/regressions/
  std::function<Outcome(std::string_view)> read;
};

const Reader kReaders[] = {
    {"world", readAsWorld}, {"save", readAsSave}, {"script", readAsScript}, {"settings", readAsSettings}};

// A missing folder gives an empty list, not an exception, so a reader without regression files
// simply has nothing to check. The sort is needed because directory_iterator promises no order.
std::vector<fs::path> filesIn(const fs::path& dir) {
  std::vector<fs::path> out;
  if (fs::is_directory(dir))
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file()) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

const fs::path kFuzz = fs::path(TAMRIK_SOURCE_DIR) / "fuzz";

TEST(FuzzInputs, SeedFilesAreReadWithoutComplaint) {
  for (const Reader& r : kReaders) {
    auto files = filesIn(kFuzz / "corpus" / r.folder);
    // Without this check a renamed or missing corpus folder would let the test pass with nothing
    // read.
    EXPECT_FALSE(files.empty()) << "no seed files for the " << r.folder << " reader";
    for (const auto& f : files) {
      Outcome o = r.read(slurp(f));
      EXPECT_TRUE(o.accepted) << f << ": " << o.error;
    }
  }
}

TEST(FuzzInputs, OnceBrokenFilesGiveAResultOrAReason) {
  for (const Reader& r : kReaders) {
    for (const auto& f : filesIn(kFuzz / "regressions" / r.folder)) {
      SCOPED_TRACE(f.string());
      Outcome o = r.read(slurp(f));
      // Both verdicts are fine for these files. What fails is a refusal with an empty reason, or a
      // reader that does not return at all.
      if (!o.accepted) {
        EXPECT_FALSE(o.error.empty());
      }
    }
  }
}

}  // namespace
}  // namespace tamrik
