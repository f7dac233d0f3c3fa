// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/options.h"

#include "frontends/headless/script.h"
#include "solver/solver.h"
#include "text/language.h"

#include <charconv>
#include <set>

namespace tamrik {

namespace {

// A solve cannot use more threads: more asked for are refused here, before
// anything runs.
constexpr unsigned kMaxSolveThreads = kMostSolverThreads;

// True only when the whole string is one number that fits T. "12x" stops before the end, " 12" and
// "+12" do not start with a digit, and a value too large sets ec; a minus sign is refused when T
// is unsigned. After a false result `out` may already hold a number, as with "12x", so callers use
// it only after true.
template <typename T>
bool parseWhole(const std::string& s, T& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

// The languages come from languageList(), but the limits and defaults are plain text here. A
// change to kMaxSolveThreads or to the range of --scale reaches this text only by hand.
std::string usageText() {
  return "Usage: tamrik [OPTIONS]\n"
         "Tamrik, the pyramid platform game.\n"
         "\n"
         "Playing in a window:\n"
         "  tamrik                      play in a window\n"
         "  --fullscreen                start full-screen (Alt+Enter or F11 toggles)\n"
         "  --scale N                   window of N times 320x240 (default 3)\n"
         "  --save-dir DIR              keep the save files Spiel.T11..T13 in DIR\n"
         "                              (default $XDG_DATA_HOME/tamrik, ~/.local/share/tamrik;\n"
         "                              a headless run without it saves into an empty\n"
         "                              directory of its own, removed at the end)\n"
         "  --world FILE                play another world text of the built-in format\n"
         "  --record FILE               write every key event as a script\n"
         "  --language CODE             the language of the game's texts: " + languageList() + "\n"
         "                              (default de; in the window it is remembered in\n"
         "                              the settings file, headless runs are German\n"
         "                              unless it is given)\n"
         "\n"
         "Settings: $XDG_CONFIG_HOME/tamrik/tamrik.conf (~/.config/tamrik/tamrik.conf)\n"
         "holds the window's size, full screen, the language, the save directory and the\n"
         "keys and controller buttons of play. A game in the window reads it (what the\n"
         "command line gives counts first) and keeps there the full screen and window\n"
         "size chosen while playing.\n"
         "$XDG_DATA_HOME and $XDG_CONFIG_HOME count only as absolute paths, and ~ is\n"
         "$HOME only as one, else the home in the password database; without a home the\n"
         "window keeps no saves or screenshots (unless --save-dir is given) nor settings.\n"
         "  --write-config [FILE]       write every setting with its default and what it\n"
         "                              does into the settings file (or FILE, - for\n"
         "                              standard output); a file that exists stays\n"
         "\n"
         "Headless runs (no window, virtual clock):\n"
         "  --headless --script FILE    run with the keys of a script\n"
         "  --trace FILE                one JSON line per frame and event\n"
         "  --shot TICK:FILE.png        the picture when the clock reaches TICK\n"
         "  --shot-event NAME[#N]:FILE.png  the picture at the Nth event NAME\n"
         "  --final-shot FILE.png       the picture when the run ends\n"
         "  --seed N                    seed every random number of the game\n"
         "  --max-ticks N               end the run when the clock reaches N\n"
         "\n"
         "Tools:\n"
         "  --dump-world                write the built-in world text to standard output\n"
         "  --check-world [FILE]        check a world text (the built-in one without FILE)\n"
         "  --atlas FILE.png            draw all 50 rooms into one picture\n"
         "  --solve --out SCRIPT        search for a winning key script over the game itself\n"
         "  --solve --report            say which rooms can be entered and which items taken\n"
         "  --out-dir DIR               with --solve --report: a game showing each \"yes\", into DIR\n"
         "  --solve --tour --out SCRIPT a game that also enters every room of play\n"
         "  -j N                        with --solve: N threads, 1 to 64 (default: every\n"
         "                              core, at most 64)\n"
         "  --help, --version\n"
         "\n"
         "Script lines: TICK down|up|tap KEY, ticks at 18.2065 per second; KEY is a name\n"
         "(esc, 0..9, a..z, space, enter, up, left, kp7, f1, ...), sc:N or char:C.\n";
}

// Works in two passes: the loop reads the arguments from left to right, storing values and noting
// which kinds of option were seen; the checks after it pick the mode and refuse combinations that
// do not fit. The first problem found ends the parse with r.error set, and the options may then be
// half filled, so the error has to be looked at before they are used.
ParseResult parseOptions(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  // `window` is set by options that make sense only with a window, `headlessOutput` by those that
  // need --headless. Options that suit both kinds of game run, such as --trace and --save-dir, set
  // neither and are checked by name further down.
  bool headless = false, window = false, dump = false, check = false, atlas = false, solve = false;
  bool help = false, version = false, writeConfig = false;
  bool headlessOutput = false;
  // Tells an empty file name given on the command line from no file name at all; o.checkFile is
  // empty in both cases.
  bool checkFileGiven = false;
  auto fail = [&](const std::string& msg) {
    r.error = msg;
    return r;
  };
  // Options that take a value: each is given once (only pictures may be asked
  // for many times), and its value never starts with "--", so that a
  // forgotten value never swallows the next option.
  static const std::set<std::string, std::less<>> kValued = {
      "--scale",      "--save-dir",   "--world", "--record",    "--language", "--script", "--trace",  "--shot",
      "--shot-event", "--final-shot", "--seed",  "--max-ticks", "--out",      "-j",       "--atlas", "--check-world"};
  static const std::set<std::string, std::less<>> kRepeatable = {"--shot", "--shot-event"};
  std::set<std::string, std::less<>> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // "-j4" and "-j 4" count as the same option, so "-j4 -j 2" is refused as given twice.
    const std::string name = a.rfind("-j", 0) == 0 ? "-j" : a;
    if (kValued.count(name) && !kRepeatable.count(name) && !given.insert(name).second)
      return fail(name + " is given twice; it takes one value");
    // Looks up `a`, not `name`: "-j4" already carries its value, so an option may follow it.
    // --check-world is left out because its file is optional, and "--check-world --world FILE" is
    // a valid call.
    if (kValued.count(a) && a != "--check-world" && i + 1 < args.size() && args[i + 1].rfind("--", 0) == 0)
      return fail(a + " needs a value, not the option '" + args[i + 1] + "' (./" + args[i + 1] +
                  " names a file of that name)");
    // Takes the next argument and moves i past it, so the loop does not read the value as an
    // option. At the end of the list it returns false and leaves `out` alone.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--version") {
      version = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = window = true;
    } else if (a == "--scale") {
      int n = 0;
      if (!value(v) || !parseWhole(v, n) || n < 1 || n > 16)
        return fail("--scale needs a whole number from 1 to 16");
      o.scale = n;
      o.scaleGiven = window = true;
    } else if (a == "--save-dir") {
      if (!value(o.saveDir) || o.saveDir.empty()) return fail("--save-dir needs a directory");
    } else if (a == "--world") {
      if (!value(o.worldFile) || o.worldFile.empty()) return fail("--world needs a file");
    } else if (a == "--record") {
      if (!value(o.recordFile) || o.recordFile.empty()) return fail("--record needs a file");
      window = true;
    } else if (a == "--language") {
      if (!value(o.language) || !findLanguage(o.language))
        return fail("--language needs one of " + languageList());
    } else if (a == "--write-config") {
      writeConfig = true;
      // The file is optional: what follows is an option when it starts with "-" (but "-" itself).
      if (i + 1 < args.size() && (args[i + 1] == "-" || args[i + 1].rfind("-", 0) != 0)) {
        o.configOut = args[++i];
        // An empty argument does not start with "-" and so is taken as the file. It has to be
        // refused here, since an empty configOut later stands for no file given.
        if (o.configOut.empty()) return fail("--write-config needs a file name, - or nothing");
      }
    } else if (a == "--headless") {
      headless = true;
    } else if (a == "--script") {
      if (!value(o.scriptFile) || o.scriptFile.empty()) return fail("--script needs a file");
      headlessOutput = true;
    } else if (a == "--trace") {
      if (!value(o.traceFile) || o.traceFile.empty()) return fail("--trace needs a file");
    } else if (a == "--shot") {
      if (!value(v)) return fail("--shot needs TICK:FILE.png");
      // Splits at the first colon, so the file name may hold more of them: "120:a:b.png" is tick
      // 120 and file "a:b.png". An empty tick fails in parseWhole, an empty file name in the
      // length test.
      auto colon = v.find(':');
      std::uint64_t t = 0;
      if (colon == std::string::npos || !parseWhole(v.substr(0, colon), t) || colon + 1 >= v.size())
        return fail("--shot needs TICK:FILE.png, not '" + v + "'");
      o.shots.push_back({t, v.substr(colon + 1)});
      headlessOutput = true;
    } else if (a == "--shot-event") {
      if (!value(v)) return fail("--shot-event needs NAME[#N]:FILE.png");
      auto colon = v.find(':');
      if (colon == std::string::npos || colon == 0 || colon + 1 >= v.size())
        return fail("--shot-event needs NAME[#N]:FILE.png, not '" + v + "'");
      std::string name = v.substr(0, colon);
      // Without "#N" the first event of that name is meant. "foo#3:x.png" gives name "foo", n = 3;
      // "foo#:x.png" fails for its empty number and "#3:x.png" for its empty name.
      int n = 1;
      auto hash = name.find('#');
      if (hash != std::string::npos) {
        if (!parseWhole(name.substr(hash + 1), n) || n < 1 || hash == 0)
          return fail("--shot-event needs NAME[#N]:FILE.png with N from 1, not '" + v + "'");
        name = name.substr(0, hash);
      }
      o.eventShots.push_back({name, n, v.substr(colon + 1)});
      headlessOutput = true;
    } else if (a == "--final-shot") {
      if (!value(o.finalShot) || o.finalShot.empty()) return fail("--final-shot needs a file");
      headlessOutput = true;
    } else if (a == "--seed") {
      // The 32-bit type sets the upper limit: 4294967296 does not fit, so parseWhole refuses it.
      std::uint32_t s = 0;
      if (!value(v) || !parseWhole(v, s)) return fail("--seed needs a whole number from 0 to 4294967295");
      o.seed = s;
    } else if (a == "--max-ticks") {
      std::uint64_t t = 0;
      if (!value(v) || !parseWhole(v, t) || t > kMaxScriptTick)
        return fail("--max-ticks needs a whole number up to " + std::to_string(kMaxScriptTick));
      o.maxTicks = t;
      headlessOutput = true;
    } else if (a == "--dump-world") {
      dump = true;
    } else if (a == "--check-world") {
      check = true;
      // Anything starting with "-" is left for the loop to read as an option, even "-" alone,
      // which has no meaning here as it has for --write-config. A file whose name starts with a
      // dash can be given as "./-name".
      if (i + 1 < args.size() && args[i + 1].rfind("-", 0) != 0) {
        o.checkFile = args[++i];
        checkFileGiven = true;
      }
    } else if (a == "--solve") {
      solve = true;
    } else if (a == "--out") {
      if (!value(o.solveOut) || o.solveOut.empty()) return fail("--out needs a file");
    } else if (a == "--out-dir") {
      if (!value(o.solveOutDir) || o.solveOutDir.empty()) return fail("--out-dir needs a folder");
    } else if (a == "--report") {
      o.solveReport = true;
    } else if (a == "--tour") {
      o.solveTour = true;
    } else if (a == "-j" || (a.rfind("-j", 0) == 0 && a.size() > 2)) {
      unsigned n = 0;
      // The joined form takes the text after "-j". When no argument follows a bare "-j", v stays
      // empty and parseWhole refuses it, so a missing number gives the same message as a bad one.
      if (a.size() > 2) v = a.substr(2);
      else if (!value(v)) v.clear();
      if (!parseWhole(v, n) || n < 1 || n > kMaxSolveThreads)
        return fail("-j needs a number of threads from 1 to " + std::to_string(kMaxSolveThreads));
      o.solveThreads = n;
    } else if (a == "--atlas") {
      if (!value(o.atlasFile) || o.atlasFile.empty()) return fail("--atlas needs FILE.png");
      atlas = true;
    } else {
      return fail("unknown argument '" + a + "' (see tamrik --help)");
    }
  }
  // Help, then version, win over the checks of combinations below, so "--help --solve" shows the
  // help. Errors found in the loop still come first: "--help --bogus" is refused.
  if (help) {
    o.mode = Options::Mode::Help;
    return r;
  }
  if (version) {
    o.mode = Options::Mode::Version;
    return r;
  }
  int modes = (headless ? 1 : 0) + (dump ? 1 : 0) + (check ? 1 : 0) + (atlas ? 1 : 0) + (solve ? 1 : 0) +
              (writeConfig ? 1 : 0);
  if (modes > 1)
    return fail("--headless, --dump-world, --check-world, --atlas, --solve and --write-config exclude each other");
  if (writeConfig) {
    // Counting the arguments is enough to rule out everything else: one for the option itself, two
    // with a file. "--write-config --write-config" has two arguments but no file, so it is refused
    // too.
    if (args.size() != (o.configOut.empty() ? 1u : 2u)) return fail("--write-config takes no other options");
    o.mode = Options::Mode::WriteConfig;
    return r;
  }
  if (!o.language.empty() && (dump || check || atlas || solve)) return fail("--language is for game runs");
  // A thread count of 0 means -j was not given, as the loop refuses "-j 0".
  if ((!o.solveOut.empty() || !o.solveOutDir.empty() || o.solveReport || o.solveTour || o.solveThreads != 0) && !solve)
    return fail("--out, --out-dir, --report, --tour and -j go with --solve");
  if (solve) {
    // --language has been refused for a solve already, so it is not tested again.
    if (window || headlessOutput || !o.traceFile.empty() || !o.saveDir.empty())
      return fail("--solve takes only --world, --seed, --out, --out-dir, --report, --tour and -j");
    // --tour alone is not enough; it needs one of these two beside it.
    if (o.solveOut.empty() && !o.solveReport) return fail("--solve needs --out SCRIPT or --report");
    if (!o.solveOutDir.empty() && !o.solveReport) return fail("--out-dir goes with --report");
    o.mode = Options::Mode::Solve;
    return r;
  }
  if (headless) {
    if (window) return fail("--fullscreen, --scale and --record are for the window, not --headless");
    if (o.scriptFile.empty()) return fail("--headless needs --script FILE");
    o.mode = Options::Mode::Headless;
    return r;
  }
  // Reached only without --headless, as that branch has returned. It also stands before the tools,
  // so "--atlas x.png --script s.txt" gets this message.
  if (headlessOutput) return fail("--script, --shot, --shot-event, --final-shot and --max-ticks need --headless");
  if (dump || check || atlas) {
    if (window) return fail("--fullscreen, --scale and --record are for the window");
    if (!o.traceFile.empty()) return fail("--trace is for game runs");
    if (!o.saveDir.empty()) return fail("--save-dir is for game runs");
    // An atlas may take a seed because its rooms are drawn from a newly started game, which is
    // given one.
    if (o.seed && !atlas) return fail("--seed is for game runs, --atlas and --solve");
    if (dump && !o.worldFile.empty()) return fail("--dump-world writes the built-in world and takes no --world");
    if (check) {
      if (checkFileGiven && o.checkFile.empty())
        return fail("--check-world needs a file name, or none for the built-in world");
      if (!o.worldFile.empty()) {
        // "--check-world --world FILE" checks FILE.
        if (checkFileGiven && o.checkFile != o.worldFile) return fail("--check-world checks one world at a time");
        // From here on only checkFile says what to check; empty means the built-in world. The same
        // name given both ways passes.
        o.checkFile = o.worldFile;
      }
    }
    // At most one of the three is set, since more than one mode was refused above, so the order of
    // the tests does not matter.
    o.mode = dump ? Options::Mode::DumpWorld : check ? Options::Mode::CheckWorld : Options::Mode::Atlas;
    return r;
  }
  // No mode option was given, so the game is played in a window, also when there are no arguments
  // at all.
  o.mode = Options::Mode::Window;
  return r;
}

}  // namespace tamrik
