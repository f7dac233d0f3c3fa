// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/run.h"

#include "app/atlas.h"
#include "solver/solver.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "frontends/headless/headless_host.h"
#include "frontends/headless/script.h"
#include "files/input_file.h"
#include "files/output_file.h"
#include "files/own_files.h"
#include "pc/pc.h"
#include "pc/shown_bytes.h"
#include "pc/picture.h"
#include "draw/sprites.h"
#include "files/png_file.h"
#ifndef TAMRIK_WEB
#include "frontends/window/sdl_host.h"
#endif
#include "screens/slot_screens.h"
#include "files/slot_file.h"
#include "files/slot_store.h"
#include "files/home.h"
#include "files/settings.h"
#include "text/language.h"
#include "game/game.h"
#include "screens/screens.h"
#include "play/program.h"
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
// with everything in it when the run ends, or by a signal that ends it (its
// slot files first, then the directory).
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
    for (int slot = 1; slot <= 3; ++slot)
      slots_[slot - 1].mark((std::filesystem::path(path_) / DirectorySaveStore::fileName(slot)).string());
    own_.mark(path_, OwnFile::Kind::Directory);
    return true;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  OwnFile slots_[3], own_;
};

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

#ifndef TAMRIK_WEB  // the window's: a web page keeps its saves in the browser
// The save directory of the window, which keeps the screenshots too:
// --save-dir (or the setting), else the one of the home rule; "" where there
// is none, which is told once here.
std::string saveDirectory(const Options& o, std::ostream& err) {
  if (!o.saveDir.empty()) return o.saveDir;
  if (std::optional<std::string> dir = folderFor(HomeUse::Saves, processEnvironment())) return *dir;
  err << "tamrik: " << noFolderReason(HomeUse::Saves) << " (give one with --save-dir DIR)\n";
  return "";
}

// The save slots of a window's game. Without a directory every save is
// refused with a line that says why, and play goes on.
std::unique_ptr<SaveStore> saveStore(const std::string& dir) {
  if (dir.empty()) return std::make_unique<NoSaveStore>(kNoSaveDirectory);
  return std::make_unique<DirectorySaveStore>(dir);
}
#endif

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
  // A sink such as /dev/null may take any number of outputs. Each path is
  // known by its name and, where it exists, by its file: one look at each,
  // however many outputs there are.
  auto sink = [](const struct stat& st) { return S_ISCHR(st.st_mode); };
  std::map<std::string, std::size_t> inputByName, outputByName;
  std::map<std::pair<dev_t, ino_t>, std::size_t> inputByFile, outputByFile;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    inputByName.emplace(inputs[i].second, i);
    struct stat st {};
    if (::stat(inputs[i].second.c_str(), &st) == 0) inputByFile.emplace(std::pair(st.st_dev, st.st_ino), i);
  }
  auto clash = [](const std::pair<std::string, std::string>& a, const std::pair<std::string, std::string>& b) {
    return a.first + " " + a.second + " is the file of " + b.first + " " + b.second;
  };
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const std::string& path = outputs[i].second;
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && sink(st)) continue;
    const std::optional<std::pair<dev_t, ino_t>> file =
        exists ? std::optional(std::pair(st.st_dev, st.st_ino)) : std::nullopt;
    if (auto it = inputByName.find(path); it != inputByName.end()) return clash(outputs[i], inputs[it->second]);
    if (file)
      if (auto it = inputByFile.find(*file); it != inputByFile.end()) return clash(outputs[i], inputs[it->second]);
    if (auto it = outputByName.find(path); it != outputByName.end()) return clash(outputs[i], outputs[it->second]);
    if (file)
      if (auto it = outputByFile.find(*file); it != outputByFile.end()) return clash(outputs[i], outputs[it->second]);
    outputByName.emplace(path, i);
    if (file) outputByFile.emplace(*file, i);
  }
  return "";
}

#ifndef TAMRIK_WEB
// Writes into the settings file what the player chose while playing (full
// screen, the window's size) and the language given on the command line. The
// file is read again first: what the player wrote into it meanwhile stays.
// False where a change could not be kept, which is told.
bool rememberChoices(const PlayerSettings& settings, const Options& o, const WindowOptions& opened,
                     const WindowChoice& choice, std::ostream& err) {
  std::vector<SettingChange> changes;
  if (choice.fullscreen != opened.fullscreen) changes.push_back({"fullscreen", choice.fullscreen ? "yes" : "no"});
  if (choice.resized) changes.push_back({"window-size", windowSizeText(choice.width, choice.height)});
  if (choice.maximized != opened.maximized) changes.push_back({"window-maximized", choice.maximized ? "yes" : "no"});
  if (!o.language.empty() && o.language != settings.file.settings().language)
    changes.push_back({"language", o.language});
  // A file that could not be read is never written over (that was told at start-up).
  if (changes.empty() || !settings.writable) return true;
  std::string error;
  if (keepSettings(settings.path, changes, error)) return true;
  err << "tamrik: cannot keep the settings: " << error << '\n';
  return false;
}
#endif

}  // namespace

PlayerSettings readPlayerSettings(std::ostream& err) {
  PlayerSettings p;
  const std::optional<std::string> path = settingsPath(processEnvironment());
  if (!path) {
    // Nowhere to keep settings: the game plays with the defaults.
    err << "tamrik: " << noFolderReason(HomeUse::Settings) << "; settings such as --language will not be kept\n";
    p.writable = false;
    return p;
  }
  p.path = *path;
  // The folders of the settings are made in the home where missing, never
  // the home itself (an account's home such as /nonexistent).
  if (const std::optional<std::string> home = homeOf(HomeUse::Settings, processEnvironment())) {
    std::error_code ec;
    if (!std::filesystem::is_directory(*home, ec)) {
      err << "tamrik: the home directory " << *home
          << " does not exist; settings such as --language will not be kept\n";
      p.writable = false;
      return p;
    }
  }
  // Where there is no file yet, the first choice kept writes one with every setting.
  FoundSettings found = findSettings(p.path);
  if (found.source == FoundSettings::Source::Device || found.source == FoundSettings::Source::Refused) {
    err << "tamrik: " << found.message << '\n';
    p.writable = false;
    return p;
  }
  p.file = std::move(found.file);
  // A file of many bad lines is told of by its first few.
  constexpr std::size_t kToldProblems = 20;
  const std::vector<SettingsProblem>& problems = p.file.problems();
  for (std::size_t i = 0; i < problems.size() && i < kToldProblems; ++i)
    err << "tamrik: " << p.path << ":" << problems[i].line << ": " << problems[i].message << '\n';
  if (problems.size() > kToldProblems)
    err << "tamrik: " << p.path << ": " << problems.size() - kToldProblems << " more such lines are not shown\n";
  for (const std::string& clash : p.file.settings().bindings.clashes())
    err << "tamrik: " << p.path << ": " << clash << '\n';
  return p;
}

Options withSettings(Options o, const Settings& s) {
  if (!o.scaleGiven) o.scale = s.scale;
  o.fullscreen = o.fullscreen || s.fullscreen;
  if (o.saveDir.empty()) o.saveDir = s.saveDir;
  return o;
}

int writeConfig(const Options& o, std::ostream& out, std::ostream& err) {
  const std::string text = defaultSettingsText();
  if (o.configOut == "-") {
    out << text;
    out.flush();
    return out ? 0 : 2;
  }
  const std::string path = o.configOut.empty() ? settingsPath(processEnvironment()).value_or("") : o.configOut;
  if (path.empty()) {
    err << "tamrik: " << noFolderReason(HomeUse::Settings) << "; give a FILE or -\n";
    return 2;
  }
  std::error_code ec;
  if (std::filesystem::exists(path, ec) || std::filesystem::is_symlink(path, ec)) {
    err << "tamrik: " << path << " exists already and stays as it is (remove it first, or give another file)\n";
    return 2;
  }
  std::string error;
  if (!writeSettingsFile(path, text, error)) {
    err << "tamrik: " << error << '\n';
    return 2;
  }
  err << "tamrik: wrote " << path << '\n';
  return 0;
}

int runHeadless(const Options& o, std::ostream& err) {
  // The machine (its two screen pages alone are 128 KB), the game and a world
  // read from a file live on the heap: the program runs on a small stack.
  auto worldStorage = std::make_unique<WorldData>();
  const WorldData* world = chooseWorld(o, *worldStorage, err);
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

  TraceFile trace;
  if (!o.traceFile.empty() && !trace.open(o.traceFile, error)) {
    err << "tamrik: " << error << '\n';
    return 2;
  }
  HeadlessHost host(std::move(events), maxTicks);
  if (trace.isOpen()) host.setTrace(&trace);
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
  auto machine = std::make_unique<Pc>(host);
  Pc& pc = *machine;
  // A run that takes no picture never looks at one: the game's drawing is
  // left out, and what it plays and traces stays the same.
  if (o.shots.empty() && o.eventShots.empty() && o.finalShot.empty()) pc.screen.setDrawing(false);
  auto play = std::make_unique<Game>(pc, o.seed ? *o.seed : Random::kDefaultSeed, *world);
  Game& game = *play;
  // German unless the run asks for another language: traces and pictures of
  // scripts stay as they are whatever a player has chosen for the window.
  if (!o.language.empty()) game.language = findLanguage(o.language);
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
  if (trace.isOpen() && !trace.close(error)) {
    err << "tamrik: " << error << '\n';
    status = 2;
  }
  return status;
}

int runWindow(const Options& o, std::ostream& err, const PlayerSettings* settings) {
#ifdef TAMRIK_WEB
  // In the browser the page is the window and plays the game itself.
  (void)o;
  (void)settings;
  err << "tamrik: this build plays in its web page, not in a window\n";
  return 2;
#else
  // Large objects on the heap, as in runHeadless.
  auto worldStorage = std::make_unique<WorldData>();
  const WorldData* world = chooseWorld(o, *worldStorage, err);
  if (!world) return 2;
  WindowOptions w;
  w.scale = o.scale;
  w.fullscreen = o.fullscreen;
  const Settings defaults;
  const Settings& chosen = settings ? settings->file.settings() : defaults;
  if (!o.scaleGiven && chosen.windowWidth > 0) {
    w.width = chosen.windowWidth;
    w.height = chosen.windowHeight;
  }
  // A window of the size --scale asks for is not maximized.
  w.maximized = !o.scaleGiven && chosen.windowMaximized;
  // The window's icon: the world's figure, as on the desktop.
  constexpr int kIconSide = 64;
  w.iconSide = kIconSide;
  for (const std::uint32_t rgb : figureIcon(world->sprites, kIconSide)) w.icon.push_back(0xFF000000u | rgb);
  w.bindings = &chosen.bindings;
  const Language* language = findLanguage(o.language.empty() ? chosen.language : o.language);
  if (!language) language = &germanLanguage();
  w.language = language;
  std::string error;
  OutputStream trace;
  if (!o.traceFile.empty()) {
    if (!trace.open(o.traceFile, error)) {
      err << "tamrik: " << error << '\n';
      return 2;
    }
    w.trace = &trace;
  }
  OutputStream record;
  if (!o.recordFile.empty()) {
    if (!record.open(o.recordFile, error)) {
      err << "tamrik: " << error << '\n';
      return 2;
    }
    record << "# Tamrik: keys of a game played in the window, as the game saw them.\n"
           << "# Replay: tamrik --headless --script " << o.recordFile;
    if (o.seed) record << " --seed " << *o.seed;
    if (!o.worldFile.empty()) record << " --world " << o.worldFile;
    if (language->code() != germanLanguage().code()) record << " --language " << language->code();
    record << "\n";
    w.record = &record;
  }
  w.saveDir = saveDirectory(o, err);
  w.messages = &err;
  w.startedAt = kStartedAt;
  auto host = SdlHost::open(w, error);
  if (!host) {
    err << "tamrik: cannot open the window: " << error << '\n';
    return 2;
  }
  auto machine = std::make_unique<Pc>(*host);
  Pc& pc = *machine;
  auto play = std::make_unique<Game>(pc, o.seed ? *o.seed : Random::kDefaultSeed, *world);
  Game& game = *play;
  game.language = language;
  auto saves = saveStore(w.saveDir);
  game.saves = saves.get();
  game.warn = [&err](const std::string& message) { err << "tamrik: " << message << '\n'; };
  try {
    runProgram(game);
  } catch (const EndOfRun&) {
    // The window was closed: the program ends at once, from any screen.
    pc.event(EventName::Exit);
  }
  // A change of the settings that could not be kept fails the run, as a
  // trace that could not be written does.
  int status = 0;
  if (settings && !rememberChoices(*settings, o, w, host->windowChoice(), err)) status = 2;
  // The trace and the recording are put in place only when written whole.
  for (OutputStream* s : {&trace, &record}) {
    if (s->isOpen() && !s->finish(error)) {
      err << "tamrik: " << error << '\n';
      status = 2;
    }
  }
  return status;
#endif
}

int checkWorld(const Options& o, std::ostream& out, std::ostream& err) {
  auto stored = std::make_unique<WorldData>();
  WorldData& storage = *stored;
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
  // The name is shown as messages show names: no control byte reaches a terminal.
  if (faults.empty())
    out << (o.checkFile.empty() ? "the built-in world" : shownBytes(o.checkFile, o.checkFile.size()))
        << ": no faults\n";
  return faults.empty() ? 0 : 1;
}

int runTamrik(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ParseResult r = parseOptions(args);
  if (!r.error.empty()) {
    err << "tamrik: " << r.error << '\n';
    return 2;
  }
  // A game in the window plays with the player's settings; every other run
  // is the same on every machine.
  PlayerSettings player;
  if (r.options.mode == Options::Mode::Window) {
    player = readPlayerSettings(err);
    r.options = withSettings(r.options, player.file.settings());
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
  if (o.mode == Options::Mode::DumpWorld) {
    out.write(kBuiltInWorldText.data(), static_cast<std::streamsize>(kBuiltInWorldText.size()));
    out.flush();
    return out ? 0 : 2;
  }
  if (o.mode == Options::Mode::CheckWorld) return checkWorld(o, out, err);
  if (o.mode == Options::Mode::Solve) {
    auto storage = std::make_unique<WorldData>();
    const WorldData* world = chooseWorld(o, *storage, err);
    if (!world) return 2;
    // The script's new file is made before the search, as a headless run
    // opens its trace before it plays: a --out that cannot be written (a
    // directory, a folder that is missing or closed) is told at once, not
    // after the search. What stands at the path stays until a winning
    // script takes its place.
    OutputFile script;
    if (!o.solveOut.empty()) {
      std::string error;
      if (!script.open(o.solveOut, error)) {
        err << "tamrik: " << error << '\n';
        return 2;
      }
    }
    SolveOptions so;
    so.seed = o.seed ? *o.seed : Random::kDefaultSeed;
    so.log = &err;
    so.tour = o.solveTour;
    so.threads = o.solveThreads;
    SolveResult result;
    try {
      result = solveWorld(*world, so, o.solveReport);
    } catch (const std::bad_alloc&) {
      err << "tamrik: the solver stopped: out of memory\n";
      return 2;
    } catch (const std::length_error& e) {
      // A table of the search is full: the world needs more than it can keep.
      err << "tamrik: the solver stopped: " << e.what() << '\n';
      return 2;
    }
    // Only a game that wins is a script: one that does not leaves the file as it was.
    if (script.isOpen() && result.won) {
      std::string error;
      if (!script.write(result.script, error) || !script.commit(error)) {
        err << "tamrik: " << error << '\n';
        return 2;
      }
    }
    script.abandon();
    if (!o.solveOutDir.empty()) {
      std::error_code made;
      std::filesystem::create_directories(o.solveOutDir, made);
      for (std::size_t i = 0; i < result.showNames.size(); ++i) {
        if (result.showNames[i].empty()) continue;
        std::string error;
        if (!writeOutputFile((std::filesystem::path(o.solveOutDir) / result.showNames[i]).string(), result.showScripts[i], error)) {
          err << "tamrik: " << error << '\n';
          return 2;
        }
      }
    }
    for (std::size_t i = 0; i < result.report.size(); ++i)
      out << result.report[i] << (result.showNames[i].empty() || o.solveOutDir.empty() ? "" : "  (" + result.showNames[i] + ")") << '\n';
    if (result.won)
      err << "tamrik: won after " << result.frames << " frames with " << formatNumber(static_cast<Single>(result.finalScore))
          << " points\n";
    else
      err << "tamrik: not won: " << result.whyNot << "; the game found goes " << result.frames << " frames, to "
          << formatNumber(static_cast<Single>(result.finalScore)) << " points\n";
    if (!result.won && !o.solveOut.empty()) err << "tamrik: no script written to " << o.solveOut << '\n';
    return result.won ? 0 : 1;
  }
  if (o.mode == Options::Mode::Atlas) {
    auto storage = std::make_unique<WorldData>();
    const WorldData* world = chooseWorld(o, *storage, err);
    if (!world) return 2;
    std::string error;
    if (!writePng(o.atlasFile, drawAtlas(*world, o.seed ? *o.seed : Random::kDefaultSeed), error)) {
      err << "tamrik: " << error << '\n';
      return 2;
    }
    return 0;
  }
  if (o.mode == Options::Mode::WriteConfig) return writeConfig(o, out, err);
  if (o.mode == Options::Mode::Headless) return runHeadless(o, err);
  return runWindow(o, err, &player);
}

}  // namespace tamrik
