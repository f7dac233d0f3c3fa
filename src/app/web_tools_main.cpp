// SPDX-License-Identifier: GPL-2.0-or-later
// The command line inside the web page: headless runs, world checks and the
// solver, for the page's tests and tools. It is a program of its own, fetched
// only when the page first runs a command line, so that the game's download
// carries none of it; it never waits, so it needs no Asyncify either. Its files
// are those of its own memory file system.
#include <emscripten.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/run.h"

namespace {
std::string runErrors;
}  // namespace

extern "C" {

// Runs the program for a command line, one argument a line. Returns the exit
// status; the messages follow.
EMSCRIPTEN_KEEPALIVE int tamrik_run(const char* lines) {
  // The usual file mask of a program started from a shell: under Emscripten's
  // own, 0777, the files a run writes could not be read back.
  ::umask(022);
  std::vector<std::string> args;
  std::istringstream in(lines);
  for (std::string arg; std::getline(in, arg);) args.push_back(arg);
  std::ostringstream out, err;
  const int status = tamrik::runTamrik(args, out, err);
  runErrors = err.str();
  return status;
}

EMSCRIPTEN_KEEPALIVE const char* tamrik_run_errors() { return runErrors.c_str(); }

}  // extern "C"
