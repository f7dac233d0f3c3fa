// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace tamrik {

// Standard output or standard error as the program writes them: bytes go to
// the descriptor with write(2), and the first write that fails is kept with
// its reason, so that the program can say at the end that its output did not
// arrive ("cannot write standard output: No space left on device") instead of
// ending as if it had.
class StandardStream : public std::ostream {
 public:
  enum class Use {
    Output,    // the program's output: buffered, written as it is
    Messages,  // messages: written at once, each byte that is not printable
               // ASCII or a line end shown as \xHH, as messages show the bytes
               // of a file, so that a name given on the command line can never
               // carry a terminal's control sequence into them
  };
  StandardStream(int fd, Use use);
  ~StandardStream() override;
  // Writes out what is buffered; false when any byte of the stream failed to
  // reach the descriptor, with the reason of the first failure.
  bool finish(std::string& reason);

 private:
  struct Buffer : std::streambuf {
    int overflow(int c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;
    void put(const char* s, std::size_t n);
    bool drain();
    int fd = -1;
    bool escape = false;
    int failure = 0;  // errno of the first failed write
    std::vector<char> data;
  };
  Buffer buf_;
};

}  // namespace tamrik
