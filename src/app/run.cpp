// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/run.h"

#include "app/atlas.h"
#include "app/solver.h"

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/headless/headless_host.h"
#include "platform/pc.h"
#include "platform/picture.h"
#include "platform/png_file.h"
#include "platform/sdl/sdl_host.h"
#include "save/save.h"
#include "shell/game.h"
#include "shell/shell.h"
#include "world/world_check.h"
#include "world/world_text.h"

namespace tamrik {

namespace {

bool readFile(const std::string& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the file";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    error = path + ": cannot read the file";
    return false;
  }
  text = ss.str();
  return true;
}

bool writeScreen(const DrawingSurface& screen, const std::string& path, std::string& error) {
  RgbPicture p{DrawingSurface::kWidth, DrawingSurface::kHeight, shownPicture(screen)};
  return writePng(path, p, error);
}

// Options whose features this build does not have yet.
std::string missingFeature(const Options&) { return ""; }

// The moment the program started, for the "ms" of a window's trace lines.
const std::chrono::steady_clock::time_point kStartedAt = std::chrono::steady_clock::now();

// Reads a world text file; on a fault says where and why.
bool loadWorldFile(const std::string& path, WorldData& world, std::ostream& err) {
  std::string text, error;
  if (!readFile(path, text, error)) {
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

}  // namespace

int runHeadless(const Options& o, std::ostream& err) {
  WorldData worldStorage;
  const WorldData* world = chooseWorld(o, worldStorage, err);
  if (!world) return 2;
  std::string text, error;
  if (!readFile(o.scriptFile, text, error)) {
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

  TraceFile trace;
  if (!o.traceFile.empty() && !trace.open(o.traceFile)) {
    err << "tamrik: " << o.traceFile << ": cannot write the trace\n";
    return 2;
  }
  HeadlessHost host(std::move(events), maxTicks);
  if (trace.isOpen()) host.setTrace(&trace);
  host.setPictureWriter(writeScreen);
  for (const auto& s : o.shots) host.addShot({s.tick, s.path});
  for (const auto& s : o.eventShots) host.addEventShot({s.name, s.occurrence, s.path});

  Pc pc(host);
  // A run that takes no picture never looks at one: the game's drawing is
  // left out, and what it plays and traces stays the same.
  if (o.shots.empty() && o.eventShots.empty() && o.finalShot.empty()) pc.screen.setDrawing(false);
  Game game(pc, o.seed ? *o.seed : Random::kDefaultSeed, *world);
  DirectorySaveStore saves(o.saveDir.empty() ? defaultSaveDirectory() : o.saveDir);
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
  const bool traced = trace.isOpen();
  const bool traceWritten = trace.close();
  int status = 0;
  for (const auto& f : host.failures()) {
    err << "tamrik: " << f << '\n';
    status = 2;
  }
  if (!error.empty()) status = 2;
  if (traced && !traceWritten) {
    err << "tamrik: " << o.traceFile << ": cannot write the trace\n";
    status = 2;
  }
  return status;
}

int runWindow(const Options& o, std::ostream& err) {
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
}

int checkWorld(const Options& o, std::ostream& out, std::ostream& err) {
  WorldData storage;
  const WorldData* world = &builtInWorld();
  bool builtIn = true;
  if (!o.checkFile.empty()) {
    std::string text, error;
    if (!readFile(o.checkFile, text, error)) {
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
  return faults.empty() ? 0 : 1;
}

int runTamrik(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ParseResult r = parseOptions(args);
  if (!r.error.empty()) {
    err << "tamrik: " << r.error << '\n';
    return 2;
  }
  const Options& o = r.options;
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
    so.threads = o.solveThreads;
    const SolveResult result = solveWorld(*world, so, o.solveReport);
    if (!o.solveOut.empty()) {
      std::ofstream script(o.solveOut, std::ios::binary | std::ios::trunc);
      script << result.script;
      if (!script.flush()) {
        err << "tamrik: " << o.solveOut << ": cannot write the script\n";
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
