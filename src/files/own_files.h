// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <string>

namespace tamrik {

// The program's own files that must not outlive it: the new file of an output
// before it is put in place, a headless run's save directory. A signal that
// ends the program (SIGINT, SIGTERM, SIGHUP) removes each of them first, from
// a list of paths built beforehand, with nothing but unlink(2) and rmdir(2):
// the handler allocates, locks and prints nothing.
//
// A path is kept from the moment it is marked until release(); a path longer
// than the list's room, or more paths at once than it holds, are not kept
// (they are removed as ever when the program ends by itself).
class OwnFile {
 public:
  enum class Kind { File, Directory };  // directories go after the files in them
  OwnFile() = default;
  OwnFile(const std::string& path, Kind kind = Kind::File) { mark(path, kind); }
  OwnFile(const OwnFile&) = delete;
  OwnFile& operator=(const OwnFile&) = delete;
  ~OwnFile() { release(); }
  void mark(const std::string& path, Kind kind = Kind::File);
  // The path is no longer the program's to remove (renamed into place, or removed).
  void release();
  bool marked() const { return slot_ >= 0; }

 private:
  int slot_ = -1;
};

// From now on SIGINT, SIGTERM and SIGHUP remove the program's own files and
// end it by that signal (the shell's status 130, 143 or 129), and SIGPIPE is
// ignored: a write into a pipe nobody reads fails with EPIPE and is reported
// as any failed write is.
void removeOwnFilesOnEndingSignals();

// While a window is open, an ending signal does not end the program at once:
// it asks the window to close, as closing it does, and the program ends as
// after any game in the window (the recording and the trace put in place, the
// settings kept). takeEndingSignal() is the signal that asked since it was
// last called, 0 for none.
void endingSignalsCloseTheWindow(bool close);
int takeEndingSignal();

}  // namespace tamrik
