// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "files/own_files.h"

namespace tamrik {

// An output file that is written whole or not at all. For a path that names a
// regular file or nothing yet, the bytes go into a new file of an unguessable
// name beside it (created exclusively, never through a link), which replaces
// the path (by a rename, or a swap of the two names) only once everything is
// written; a failed or abandoned write removes that new file and leaves what
// was there. A path that names a device, a pipe or another non-regular file is
// written into directly and never removed. The program unlinks nothing but its
// own new files and the old file they replace; a signal that ends it removes
// the new file too (files/own_files.h).
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // `mode`: the permissions of a new file before the umask. With `replaceOnly`
  // the path is always replaced by a new file, whatever it names now.
  bool open(const std::string& path, std::string& error, unsigned mode = 0644, bool replaceOnly = false);
  bool write(std::string_view bytes, std::string& error);
  // Writes out, optionally flushes to the disk, and puts the file in place.
  bool commit(std::string& error, bool sync = false);
  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // Gives up: the new file goes, what was there stays.
  void abandon();

 private:
  // Puts the new file in place of an existing regular file by swapping the
  // two names; false where that cannot be done, for a plain rename.
  bool exchangeWithOld();
  int fd_ = -1;
  bool direct_ = false;  // writing into a device or pipe
  std::string path_, temp_;
  OwnFile own_;  // the new file, removed by a signal that ends the program
};

// A stream onto an output file, buffered; the file is put in place by
// finish(), and a stream that never finishes leaves what was there.
class OutputStream : public std::ostream {
 public:
  OutputStream() : std::ostream(&buf_) {}
  bool open(const std::string& path, std::string& error);
  // Writes out what is buffered and puts the file in place; false with the
  // first fault of the whole stream.
  bool finish(std::string& error);
  // Opened and not yet finished (a failed write leaves it so, for finish()
  // to report).
  bool isOpen() const { return opened_; }

 private:
  bool opened_ = false;
  struct Buffer : std::streambuf {
    Buffer() : data(kSize) { setp(data.data(), data.data() + kSize); }
    int overflow(int c) override;
    int sync() override;
    bool drain();
    OutputFile file;
    std::string error;
    // On the heap: the program runs on a small stack.
    static constexpr std::size_t kSize = 1 << 16;
    std::vector<char> data;
  };
  Buffer buf_;
};

// The whole of `bytes` as the file `path`, by the rule above.
bool writeOutputFile(const std::string& path, std::string_view bytes, std::string& error, bool sync = false);

// Removes the new files that writes of the file `name` in `dir` left behind
// when their process was killed before the rename (".NAME.new<PID>.XXXXXX"
// of a process that is gone); those of a live process stay. With
// `olderForm`, also "NAME.new<PID>", as earlier versions named a save's.
void removeAbandonedNewFiles(const std::string& dir, const std::string& name, bool olderForm = false);

// True when the two paths name the same file: the same path, or the same
// device and inode of files that exist.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace tamrik
