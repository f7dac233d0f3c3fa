// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/options.h"

namespace tamrik {

// Runs the program for a command line; returns the exit status.
int runTamrik(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// A headless run as the command line gives it.
int runHeadless(const Options& options, std::ostream& err);

// A game in a window.
int runWindow(const Options& options, std::ostream& err);

// --check-world: the rules of every world, and the fixed facts of the built-in one.
int checkWorld(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace tamrik
