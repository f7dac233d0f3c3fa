// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/run.h"

#include "app/atlas.h"
#include "app/solver.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/headless/headless_host.h"
#include "platform/headless/script.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
#include "platform/pc.h"
#include "platform/picture.h"
#include "platform/png_file.h"
#ifndef TAMRIK_WEB
#include "platform/sdl/sdl_host.h"
#endif
#include "save/save.h"
#include "shell/game.h"
#include "shell/shell.h"
#include "world/world_check.h"
#include "world/world_text.h"

namespace tamrik {

namespace {

bool readFile(const std::string& path, std::size_t cap, std::string& text, std::string& error) {
  auto bytes = readInputFile(path, cap, error);
  if (!bytes) return false;
  text = std::move(*bytes);
  return true;
}

bool writeScreen(const DrawingSurface& screen, const std::string& path, std::string& error) {
  RgbPicture p{DrawingSurface::kWidth, DrawingSurface::kHeight, shownPicture(screen)};
  return writePng(path, p, error);
}

// A directory made empty for this run under $TMPDIR (or /tmp) and removed
// with everything in it when the run ends.
class ScratchDirectory {
 public:
  ScratchDirectory() = default;
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  bool make(std::string& error) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string name = (base / "tamrik-saves-XXXXXX").string();
    if (!::mkdtemp(name.data())) {
      error = "cannot make a save directory for the run in " + base.string() + ": " + std::strerror(errno);
      return false;
    }
    path_ = name;
    return true;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Options whose features this build does not have yet.
std::string missingFeature(const Options&) { return ""; }

// The moment the program started, for the "ms" of a window's trace lines.
const std::chrono::steady_clock::time_point kStartedAt = std::chrono::steady_clock::now();

// Reads a world text file; on a fault says where and why.
bool loadWorldFile(const std::string& path, WorldData& world, std::ostream& err) {
  std::string text, error;
  if (!readFile(path, kMaxWorldBytes, text, error)) {
    err << "tamrik: " << error << '\n';
    return false;
  }
  if (auto e = readWorld(text, world)) {
    err << "tamrik: " << path;
    if (e->line) err << ":" << e->line;
    if (e->column) err << ":" << e->column;
    err << ": " << e->reason << '\n';
    return false;
  }
  return true;
}

// The world a game plays: the built-in one or the one of --world.
const WorldData* chooseWorld(const Options& o, WorldData& storage, std::ostream& err) {
  if (o.worldFile.empty()) return &builtInWorld();
  return loadWorldFile(o.worldFile, storage, err) ? &storage : nullptr;
}

// An output that is an input or another output would destroy what the run
// reads or has written: the first such pair, or "".
std::string clashingFiles(const Options& o) {
  std::vector<std::pair<std::string, std::string>> inputs, outputs;  // option, path
  if (!o.scriptFile.empty()) inputs.push_back({"--script", o.scriptFile});
  if (!o.worldFile.empty()) inputs.push_back({"--world", o.worldFile});
  if (!o.checkFile.empty()) inputs.push_back({"--check-world", o.checkFile});
  if (!o.saveDir.empty())
    for (int slot = 1; slot <= 3; ++slot)
      inputs.push_back({"--save-dir", (std::filesystem::path(o.saveDir) / DirectorySaveStore::fileName(slot)).string()});
  if (!o.traceFile.empty()) outputs.push_back({"--trace", o.traceFile});
  if (!o.recordFile.empty()) outputs.push_back({"--record", o.recordFile});
  for (const auto& s : o.shots) outputs.push_back({"--shot", s.path});
  for (const auto& s : o.eventShots) outputs.push_back({"--shot-event", s.path});
  if (!o.finalShot.empty()) outputs.push_back({"--final-shot", o.finalShot});
  if (!o.atlasFile.empty()) outputs.push_back({"--atlas", o.atlasFile});
  if (!o.solveOut.empty()) outputs.push_back({"--out", o.solveOut});
  // A sink such as /dev/null may take any number of outputs.
  auto sink = [](const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
  };
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (sink(outputs[i].second)) continue;
    for (const auto& in : inputs)
      if (sameFile(outputs[i].second, in.second))
        return outputs[i].first + " " + outputs[i].second + " is the file of " + in.first + " " + in.second;
    for (std::size_t j = 0; j < i; ++j)
      if (sameFile(outputs[i].second, outputs[j].second))
        return outputs[i].first + " " + outputs[i].second + " is the file of " + outputs[j].first + " " +
               outputs[j].second;
  }
  return "";
}

}  // namespace

int runHeadless(const Options& o, std::ostream& err) {
  WorldData worldStorage;
  const WorldData* world = chooseWorld(o, worldStorage, err);
  if (!world) return 2;
  std::string text, error;
  if (!readFile(o.scriptFile, kMaxScriptBytes, text, error)) {
    err << "tamrik: " << error << '\n';
    return 2;
  }
  auto parsed = parseScript(text);
  if (auto* e = std::get_if<ScriptError>(&parsed)) {
    err << "tamrik: " << o.scriptFile << ":" << e->line << ": " << e->reason << '\n';
    return 2;
  }
  auto events = std::get<std::vector<ScriptEvent>>(std::move(parsed));
  std::uint64_t maxTicks = o.maxTicks ? *o.maxTicks : (events.empty() ? 0 : events.back().tick) + 2000;

  std::ofstream trace;
  if (!o.traceFile.empty()) {
    trace.open(o.traceFile, std::ios::binary | std::ios::trunc);
    if (!trace) {
      err << "tamrik: " << o.traceFile << ": cannot write the trace\n";
      return 2;
    }
  }
  HeadlessHost host(std::move(events), maxTicks);
  if (trace.is_open()) host.setTrace(&trace);
  host.setPictureWriter(writeScreen);
  for (const auto& s : o.shots) host.addShot({s.tick, s.path});
  for (const auto& s : o.eventShots) host.addEventShot({s.name, s.occurrence, s.path});

  // A replayed script must never touch the player's saved games: without
  // --save-dir the run saves into an empty directory of its own.
  ScratchDirectory scratch;
  if (o.saveDir.empty() && !scratch.make(error)) {
    err << "tamrik: " << error << '\n';
    return 2;
  }
  Pc pc(host);
  Game game(pc, o.seed ? *o.seed : Random::kDefaultSeed, *world);
  DirectorySaveStore saves(o.saveDir.empty() ? scratch.path() : o.saveDir);
  game.saves = &saves;
  game.warn = [&err](const std::string& message) { err << "tamrik: " << message << '\n'; };
  try {
    host.begin(pc);
    runProgram(game);
  } catch (const EndOfRun&) {
    // The script ran out while the game waited, or the tick limit was reached.
  }
  if (!o.finalShot.empty()) {
    if (!writeScreen(pc.screen, o.finalShot, error)) err << "tamrik: " << error << '\n';
  }
  trace.flush();
  int status = 0;
  for (const auto& f : host.failures()) {
    err << "tamrik: " << f << '\n';
    status = 2;
  }
  if (!error.empty()) status = 2;
  for (const auto& m : host.missedPictures()) {
    err << "tamrik: " << m << '\n';
    if (status == 0) status = 1;
  }
  if (trace.is_open() && !trace) {
    err << "tamrik: " << o.traceFile << ": cannot write the trace\n";
    status = 2;
  }
  return status;
}

int runWindow(const Options& o, std::ostream& err) {
#ifdef TAMRIK_WEB
  // In the browser the page is the window and plays the game itself.
  (void)o;
  err << "tamrik: this build plays in its web page, not in a window\n";
  return 2;
#else
  WorldData worldStorage;
  const WorldData* world = chooseWorld(o, worldStorage, err);
  if (!world) return 2;
  std::ofstream trace;
  WindowOptions w;
  w.scale = o.scale;
  w.fullscreen = o.fullscreen;
  if (!o.traceFile.empty()) {
    trace.open(o.traceFile, std::ios::binary | std::ios::trunc);
    if (!trace) {
      err << "tamrik: " << o.traceFile << ": cannot write the trace\n";
      return 2;
    }
    w.trace = &trace;
  }
  std::ofstream record;
  if (!o.recordFile.empty()) {
    record.open(o.recordFile, std::ios::binary | std::ios::trunc);
    if (!record) {
      err << "tamrik: " << o.recordFile << ": cannot write the recording\n";
      return 2;
    }
    record << "# Tamrik: keys of a game played in the window, as the game saw them.\n"
           << "# Replay: tamrik --headless --script " << o.recordFile;
    if (o.seed) record << " --seed " << *o.seed;
    if (!o.worldFile.empty()) record << " --world " << o.worldFile;
    record << "\n";
    w.record = &record;
  }
  w.saveDir = o.saveDir.empty() ? defaultSaveDirectory() : o.saveDir;
  w.messages = &err;
  w.startedAt = kStartedAt;
  std::string error;
  auto host = SdlHost::open(w, error);
  if (!host) {
    err << "tamrik: cannot open the window: " << error << '\n';
    return 2;
  }
  Pc pc(*host);
  Game game(pc, o.seed ? *o.seed : Random::kDefaultSeed, *world);
  DirectorySaveStore saves(o.saveDir.empty() ? defaultSaveDirectory() : o.saveDir);
  game.saves = &saves;
  game.warn = [&err](const std::string& message) { err << "tamrik: " << message << '\n'; };
  try {
    runProgram(game);
  } catch (const EndOfRun&) {
    // The window was closed: the program ends at once, from any screen.
    pc.event("exit");
  }
  return 0;
#endif
}

int checkWorld(const Options& o, std::ostream& out, std::ostream& err) {
  WorldData storage;
  const WorldData* world = &builtInWorld();
  bool builtIn = true;
  if (!o.checkFile.empty()) {
    std::string text, error;
    if (!readFile(o.checkFile, kMaxWorldBytes, text, error)) {
      err << "tamrik: " << error << '\n';
      return 2;
    }
    // Read once: the file may be a pipe.
    if (auto e = readWorld(text, storage)) {
      err << "tamrik: " << o.checkFile;
      if (e->line) err << ":" << e->line;
      if (e->column) err << ":" << e->column;
      err << ": " << e->reason << '\n';
      return 2;
    }
    world = &storage;
    // A copy of the built-in text is the built-in world and answers for its facts too.
    builtIn = text == kBuiltInWorldText;
  }
  auto faults = checkWorldRules(*world);
  if (builtIn) {
    auto facts = checkBuiltInFacts(*world);
    faults.insert(faults.end(), facts.begin(), facts.end());
  }
  for (const auto& f : faults) out << f << '\n';
  if (faults.empty()) out << (o.checkFile.empty() ? "the built-in world" : o.checkFile) << ": no faults\n";
  return faults.empty() ? 0 : 1;
}

int runTamrik(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ParseResult r = parseOptions(args);
  if (!r.error.empty()) {
    err << "tamrik: " << r.error << '\n';
    return 2;
  }
  const Options& o = r.options;
  if (const std::string clash = clashingFiles(o); !clash.empty()) {
    err << "tamrik: " << clash << '\n';
    return 2;
  }
  if (o.mode == Options::Mode::Help) {
    out << usageText();
    return 0;
  }
  if (o.mode == Options::Mode::Version) {
    out << "tamrik " << kVersion << '\n';
    return 0;
  }
  if (auto missing = missingFeature(o); !missing.empty()) {
    err << "tamrik: " << missing << " is not available in this build yet\n";
    return 2;
  }
  if (o.mode == Options::Mode::DumpWorld) {
    out.write(kBuiltInWorldText.data(), static_cast<std::streamsize>(kBuiltInWorldText.size()));
    out.flush();
    return out ? 0 : 2;
  }
  if (o.mode == Options::Mode::CheckWorld) return checkWorld(o, out, err);
  if (o.mode == Options::Mode::Solve) {
    WorldData storage;
    const WorldData* world = chooseWorld(o, storage, err);
    if (!world) return 2;
    SolveOptions so;
    so.seed = o.seed ? *o.seed : Random::kDefaultSeed;
    so.log = &err;
    // The built-in world comes with the plan of its way through the rooms.
    so.route = world == &builtInWorld();
    so.tour = o.solveTour;
    const SolveResult result = solveWorld(*world, so, o.solveReport);
    if (!o.solveOut.empty()) {
      std::string error;
      if (!writeOutputFile(o.solveOut, result.script, error)) {
        err << "tamrik: " << error << '\n';
        return 2;
      }
    }
    for (const auto& line : result.report) out << line << '\n';
    err << "tamrik: " << (result.won ? "won" : "not won") << " after " << result.frames << " frames with "
        << formatNumber(static_cast<Single>(result.finalScore)) << " points\n";
    if (o.solveTour) return 0;
    return result.won && (!o.solveReport || result.allReachable) ? 0 : 1;
  }
  if (o.mode == Options::Mode::Atlas) {
    WorldData storage;
    const WorldData* world = chooseWorld(o, storage, err);
    if (!world) return 2;
    std::string error;
    if (!writePng(o.atlasFile, drawAtlas(*world, o.seed ? *o.seed : Random::kDefaultSeed), error)) {
      err << "tamrik: " << error << '\n';
      return 2;
    }
    return 0;
  }
  if (o.mode == Options::Mode::Headless) return runHeadless(o, err);
  return runWindow(o, err);
}

}  // namespace tamrik
