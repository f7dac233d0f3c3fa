// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tamrik {

// What the command line asks for.
struct Options {
  enum class Mode { Window, Headless, DumpWorld, CheckWorld, Atlas, Solve, WriteConfig, Help, Version };
  Mode mode = Mode::Window;

  // window
  bool fullscreen = false;
  int scale = 3;
  bool scaleGiven = false;  // --scale was given: it counts before the settings file
  std::string recordFile;

  // any mode
  std::string saveDir;
  std::string worldFile;
  std::optional<std::uint32_t> seed;
  std::string traceFile;
  std::string language;  // --language CODE; "": not given

  // headless
  std::string scriptFile;
  struct Shot {
    std::uint64_t tick;
    std::string path;
  };
  struct EventShot {
    std::string name;
    int occurrence;
    std::string path;
  };
  std::vector<Shot> shots;
  std::vector<EventShot> eventShots;
  std::string finalShot;
  std::optional<std::uint64_t> maxTicks;

  // tools
  std::string checkFile;  // --check-world FILE (empty: the built-in world)
  std::string atlasFile;
  std::string solveOut;   // --solve --out SCRIPT
  std::string solveOutDir;  // --solve --report --out-dir DIR
  bool solveReport = false;  // --solve --report
  bool solveTour = false;    // --solve --tour
  std::string configOut;     // --write-config [FILE]; "": the settings file, "-": standard output
  unsigned solveThreads = 0; // --solve -j N (0: one for each core)
};

struct ParseResult {
  Options options;
  std::string error;  // not empty: a bad call
};

ParseResult parseOptions(const std::vector<std::string>& args);

// The usage text of --help.
std::string usageText();

inline constexpr const char* kVersion = "0.1.0";

}  // namespace tamrik
