// SPDX-License-Identifier: GPL-2.0-or-later
// Speed of the game's own work on the headless back-end:
//   cmake --build build --target tamrik_bench && build/tamrik_bench
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "draw/effects.h"
#include "draw/animation.h"
#include "play/life.h"
#include "frontends/headless/headless_host.h"
#include "frontends/headless/script.h"
#include "pc/pc.h"
#include "pc/picture.h"
#include "frontends/scaler.h"
#include "files/trace_file.h"
#include "play/session.h"
#include "draw/sprites.h"
#include "draw/tiles.h"
#include "game/game.h"
#include "screens/screens.h"
#include "play/program.h"
#include "world/world.h"

namespace tamrik {
namespace {

std::vector<ScriptEvent> script(const std::string& text) {
  auto parsed = parseScript(text);
  if (std::holds_alternative<ScriptError>(parsed)) return {};
  return std::get<std::vector<ScriptEvent>>(parsed);
}

// A new game from room (1, 1), played for `ticks` ticks with `keys`: its frames.
std::size_t playFrames(const std::string& keys, std::uint64_t ticks) {
  HeadlessHost host(script(keys), ticks);
  Pc pc(host);
  Game game(pc);
  host.begin(pc);
  game.state.screenMode = 7;
  pc.screen.setMode(7);
  initWorld(game, buildSprites);
  pc.installKeyHandler();
  std::size_t frames = 0;
  try {
    runSession(game, 1, 1, 10, 10);
  } catch (const EndOfRun&) {
  }
  frames = static_cast<std::size_t>(host.tick());
  return frames;
}

void BM_PlayFrame(benchmark::State& state) {
  std::size_t frames = 0;
  for (auto _ : state) frames += playFrames("0 down right\n200 up right\n210 down left\n", 400);
  state.SetItemsProcessed(static_cast<std::int64_t>(frames));
  state.SetLabel("items: frames (one tick each)");
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMillisecond);

// The built-in world with room (1, 1) loaded on the headless back-end.
struct FirstRoom {
  FirstRoom() : host({}, 1000), pc(host), game(pc) {
    game.state.screenMode = 7;
    pc.screen.setMode(7);
    initWorld(game, buildSprites);
    loadRoom(game, 1, 1);
  }
  HeadlessHost host;
  Pc pc;
  Game game;
};

void BM_DrawRoom(benchmark::State& state) {
  FirstRoom room;
  for (auto _ : state) {
    drawRoom(room.game);
    benchmark::DoNotOptimize(room.pc.screen.revision());
  }
}
BENCHMARK(BM_DrawRoom)->Unit(benchmark::kMicrosecond);

void BM_ClosingDissolve(benchmark::State& state) {
  for (auto _ : state) {
    HeadlessHost host(script("1 tap space\n5 tap space\n"), 100);
    Pc pc(host);
    Game game(pc);
    host.begin(pc);
    game.state.screenMode = 7;
    pc.screen.setMode(7);
    initWorld(game, buildSprites);
    loadRoom(game, 9, 1);
    drawRoom(game);
    pc.installKeyHandler();
    try {
      closingScreen(game);
    } catch (const EndOfRun&) {
    }
  }
}
BENCHMARK(BM_ClosingDissolve)->Unit(benchmark::kMillisecond);

// The picture scaled to the window, as each changed picture is: the default
// window (960 x 720) and full screen on a 1920 x 1080 desktop (1440 x 1080).
void BM_ScalePicture(benchmark::State& state) {
  FirstRoom room;
  drawRoom(room.game);
  const std::vector<std::uint32_t> picture = shownPicture(room.pc.screen);
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  SharpScaler scaler;
  scaler.resize(w, h);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (auto _ : state) {
    scaler.scale(picture.data(), out.data(), static_cast<std::size_t>(w));
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ScalePicture)->Args({960, 720})->Args({1440, 1080})->Unit(benchmark::kMicrosecond);

// The script the replays play: demos/complete.txt when it is there.
std::filesystem::path replayScript() {
  const std::filesystem::path demo = std::filesystem::path(TAMRIK_SOURCE_DIR) / "demos" / "complete.txt";
  const std::filesystem::path fallback = std::filesystem::path(TAMRIK_SOURCE_DIR) / "bench" / "replay.txt";
  return std::filesystem::exists(demo) ? demo : fallback;
}

std::vector<ScriptEvent> replayEvents() {
  std::ifstream in(replayScript(), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return script(ss.str());
}

// What the replay tells its back-end, event by event, as the game told it.
const std::vector<GameEvent>& replayReached() {
  static const std::vector<GameEvent> reached = [] {
    const auto events = replayEvents();
    HeadlessHost host(events, (events.empty() ? 0 : events.back().tick) + 2000);
    host.keepEvents(true);
    Pc pc(host);
    Game game(pc);
    try {
      host.begin(pc);
      runProgram(game);
    } catch (const EndOfRun&) {
    }
    return host.keptEvents();
  }();
  return reached;
}

// The trace writer on its own: every event of the replay made into its line
// and written to a file, as a traced run does.
void BM_TraceWriter(benchmark::State& state) {
  const std::vector<GameEvent>& reached = replayReached();
  std::size_t lineBytes = 0;
  for (const GameEvent& e : reached) lineBytes += traceLineJson(e).size() + 1;
  const std::string path = (std::filesystem::temp_directory_path() / "tamrik-bench-trace.jsonl").string();
  std::size_t bytes = 0, count = 0;
  for (auto _ : state) {
    TraceFile file;
    std::string error;
    file.open(path, error);
    for (const GameEvent& e : reached) file.write(e);
    file.close(error);
    count += reached.size();
    bytes += lineBytes;
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(static_cast<std::int64_t>(count));
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.SetLabel("items: trace lines");
}
BENCHMARK(BM_TraceWriter)->Unit(benchmark::kMillisecond);

// The whole program replaying a script, drawing nothing as a headless run
// without pictures does; with the argument 1 it also writes the run's trace
// to a file, as `--trace` does, so that the two stand side by side in one run.
void BM_Replay(benchmark::State& state) {
  const bool traced = state.range(0) != 0;
  const auto path = replayScript();
  const auto events = replayEvents();
  const std::uint64_t maxTicks = (events.empty() ? 0 : events.back().tick) + 2000;
  const std::string tracePath = (std::filesystem::temp_directory_path() / "tamrik-bench-replay.jsonl").string();
  std::uint64_t ticks = 0;
  for (auto _ : state) {
    HeadlessHost host(events, maxTicks);
    TraceFile trace;
    std::string error;
    if (traced) {
      if (!trace.open(tracePath, error)) {
        state.SkipWithError(error.c_str());
        break;
      }
      host.setTrace(&trace);
    }
    Pc pc(host);
    // As `tamrik --headless` runs when it takes no picture.
    pc.screen.setDrawing(false);
    Game game(pc);
    try {
      host.begin(pc);
      runProgram(game);
    } catch (const EndOfRun&) {
    }
    if (traced && !trace.close(error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    ticks += host.tick();
  }
  if (traced) std::filesystem::remove(tracePath);
  // Ticks are frames of play; real time would take ticks / 18.2065 seconds.
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
  state.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(ticks) / 18.20648193359375, benchmark::Counter::kIsRate);
  state.SetLabel(path.filename().string() + (traced ? ", traced" : ""));
}
BENCHMARK(BM_Replay)->ArgName("trace")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamrik

BENCHMARK_MAIN();
