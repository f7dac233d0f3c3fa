// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/run.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/headless/headless_host.h"
#include "platform/pc.h"
#include "platform/picture.h"
#include "platform/png_file.h"
#include "platform/sdl/sdl_host.h"
#include "shell/game.h"
#include "shell/shell.h"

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
std::string missingFeature(const Options& o) {
  if (!o.worldFile.empty()) return "--world";
  if (!o.saveDir.empty()) return "--save-dir";
  if (!o.recordFile.empty()) return "--record";
  switch (o.mode) {
    case Options::Mode::DumpWorld: return "--dump-world";
    case Options::Mode::CheckWorld: return "--check-world";
    case Options::Mode::Atlas: return "--atlas";
    default: return "";
  }
}

}  // namespace

int runHeadless(const Options& o, std::ostream& err) {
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

  Pc pc(host);
  Game game(pc, o.seed ? *o.seed : Random::kDefaultSeed);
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
  if (trace.is_open() && !trace) {
    err << "tamrik: " << o.traceFile << ": cannot write the trace\n";
    status = 2;
  }
  return status;
}

int runWindow(const Options& o, std::ostream& err) {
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
  std::string error;
  auto host = SdlHost::open(w, error);
  if (!host) {
    err << "tamrik: cannot open the window: " << error << '\n';
    return 2;
  }
  Pc pc(*host);
  Game game(pc, o.seed ? *o.seed : Random::kDefaultSeed);
  try {
    runProgram(game);
  } catch (const EndOfRun&) {
    // The window was closed.
  }
  return 0;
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
  if (o.mode == Options::Mode::Headless) return runHeadless(o, err);
  return runWindow(o, err);
}

}  // namespace tamrik
