// SPDX-License-Identifier: GPL-2.0-or-later
#include <string>
#include <vector>

#include "app/run.h"
#include "app/standard_stream.h"
#include "files/own_files.h"

int main(int argc, char** argv) {
  tamrik::removeOwnFilesOnEndingSignals();
  std::vector<std::string> args(argv + 1, argv + argc);
  tamrik::StandardStream out(1, tamrik::StandardStream::Use::Output);
  tamrik::StandardStream err(2, tamrik::StandardStream::Use::Messages);
  int status = tamrik::runTamrik(args, out, err);
  // Output that did not arrive fails the run, whatever else it did.
  std::string reason;
  if (!out.finish(reason)) {
    err << "tamrik: cannot write standard output: " << reason << '\n';
    status = 2;
  }
  // A message that could not be written cannot be told, but it fails the run too.
  if (!err.finish(reason)) status = 2;
  return status;
}
