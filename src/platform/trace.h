// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "platform/output_file.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tamrik {

// The numbers of a trace line as the trace writes them. Each writes into
// `out` (at least 32 characters) and returns the end of what it wrote.
// Whole values as integers ("-3", "-0"), others with 9 significant digits (the
// C library's "%.9g" in the "C" locale), infinities and NaN as null.
char* writeTraceNumber(char* out, double value);
char* writeTraceInteger(char* out, long long value);

// One line of the run's trace: a JSON object with its fields in order. The
// line is written as JSON while it is built, into one buffer; the fields are
// found again by where they stand in it. A line of the size of a frame line
// lives wholly inside the object, without any allocation.
class TraceLine {
 public:
  TraceLine() { inline_[0] = '{'; }
  TraceLine(const TraceLine& other) { *this = other; }
  TraceLine& operator=(const TraceLine& other);
  ~TraceLine() = default;

  TraceLine& text(std::string_view key, std::string_view value);
  TraceLine& number(std::string_view key, double value);
  TraceLine& integer(std::string_view key, long long value);
  TraceLine& boolean(std::string_view key, bool value);
  // A value already written as JSON.
  TraceLine& raw(std::string_view key, std::string_view json);
  // Every field of `other` whose key is not `skipA` or `skipB`, in its order.
  TraceLine& append(const TraceLine& other, std::string_view skipA = {}, std::string_view skipB = {});

  // The same for keys written in the program as they stand ("roomX"): made
  // where they are called, the key's letters known while compiling. A frame
  // line has 25 such fields, every frame.
  template <std::size_t N>
  [[gnu::always_inline]] TraceLine& number(const char (&key)[N], double value) {
    if (char* p = literalField(key, kNumberRoom)) endField(writeSmallNumber(p, value));
    else number(std::string_view(key), value);
    return *this;
  }
  template <std::size_t N>
  [[gnu::always_inline]] TraceLine& text(const char (&key)[N], std::string_view value) {
    if (char* p = literalField(key, value.size() * 6 + 2)) endField(writeQuoted(p, value));
    else text(std::string_view(key), value);
    return *this;
  }
  template <std::size_t N>
  [[gnu::always_inline]] TraceLine& integer(const char (&key)[N], long long value) {
    if (char* p = literalField(key, kNumberRoom)) endField(writeSmallInteger(p, value));
    else integer(std::string_view(key), value);
    return *this;
  }

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The key of field i as written in the line (without its quotes), and its value as written.
  std::string_view key(std::size_t i) const;
  std::string_view value(std::size_t i) const;
  // The value of a field as written, or "" when absent.
  std::string get(std::string_view key) const;
  std::string json() const;
  // The line as JSON and a line end, added to `out`.
  void appendLine(std::string& out) const { out.append(data(), used_).append("}\n", 2); }

 private:
  static constexpr std::size_t kInlineBytes = 448;
  static constexpr std::size_t kInlineFields = 32;
  static constexpr std::size_t kNumberRoom = 32;
  // Where a field stands in the line: its key (after the opening quote) and
  // its value (after the colon). The key ends two bytes before the value,
  // the value one byte before the next field's opening quote.
  struct Field {
    std::uint32_t key, value;
  };

  const char* data() const { return base_; }
  // At least n bytes free at the end of the line.
  [[gnu::always_inline]] char* room(std::size_t n) {
    if (used_ + n > capacity_) grow(n);
    return base_ + used_;
  }
  void grow(std::size_t n);
  [[gnu::always_inline]] void note(Field f) {
    if (count_ < kInlineFields) fields_[count_] = f;
    else moreFields_.push_back(f);
    ++count_;
  }
  // Writes `,"key":` (the comma from the second field on) and notes the field;
  // the value is then written at the returned place and ended with endField.
  char* beginField(std::string_view key, std::size_t valueRoom);
  // A text as a JSON string, quotes and escapes included.
  static char* writeQuoted(char* out, std::string_view text);
  void endField(char* end) { used_ = static_cast<std::uint32_t>(end - base_); }
  Field field(std::size_t i) const { return i < kInlineFields ? fields_[i] : moreFields_[i - kInlineFields]; }
  std::size_t end(std::size_t i) const;

  // The same as beginField for a key that stands in the program: nothing when
  // it is not a plain key of N - 1 letters (a text in a character array).
  template <std::size_t N>
  [[gnu::always_inline]] char* literalField(const char (&key)[N], std::size_t valueRoom) {
    constexpr std::size_t n = N - 1;
    // Unrolled, the check of a literal's letters is done while compiling.
#pragma GCC unroll 32
    for (std::size_t i = 0; i < n; ++i) {
      const auto c = static_cast<unsigned char>(key[i]);
      if (c < 0x20 || c == '"' || c == '\\') return nullptr;
    }
    if (key[n] != '\0') return nullptr;
    char* const start = room(n + valueRoom + 4);
    char* p = start;
    if (count_ != 0) *p++ = ',';
    *p++ = '"';
    const auto keyAt = used_ + static_cast<std::uint32_t>(p - start);
    note({keyAt, keyAt + static_cast<std::uint32_t>(n) + 2});
    std::memcpy(p, key, n);
    p += n;
    *p++ = '"';
    *p++ = ':';
    return p;
  }
  // Small whole numbers where they are written; the rest in the .cpp.
  [[gnu::always_inline]] static char* writeSmallInteger(char* out, long long value) {
    if (value >= 0 && value < 1000) {
      const auto v = static_cast<unsigned>(value);
      if (v < 10) {
        *out = static_cast<char>('0' + v);
        return out + 1;
      }
      if (v < 100) {
        out[0] = static_cast<char>('0' + v / 10);
        out[1] = static_cast<char>('0' + v % 10);
        return out + 2;
      }
      out[0] = static_cast<char>('0' + v / 100);
      out[1] = static_cast<char>('0' + v / 10 % 10);
      out[2] = static_cast<char>('0' + v % 10);
      return out + 3;
    }
    return writeTraceInteger(out, value);
  }
  [[gnu::always_inline]] static char* writeSmallNumber(char* out, double value) {
    if (value >= 0 && value < 1000 && !std::signbit(value)) {
      const auto v = static_cast<int>(value);
      if (v == value) return writeSmallInteger(out, v);
    }
    return writeTraceNumber(out, value);
  }

  std::uint32_t used_ = 1;  // "{" and the fields so far
  std::uint32_t count_ = 0;
  std::uint32_t capacity_ = kInlineBytes;
  char* base_ = inline_;  // inline_, or heap_ once the line outgrows it
  char inline_[kInlineBytes];
  std::unique_ptr<char[]> heap_;
  Field fields_[kInlineFields];
  std::vector<Field> moreFields_;
};

// The trace file of a run: lines gather in one buffer that goes to the file
// in large writes, so that a trace of thousands of lines costs few system
// calls. Nothing of the locale or of the stream library is involved. The file
// is an output file: put in place whole at the end, or not at all.
class TraceFile {
 public:
  // Writes the buffer at this size.
  static constexpr std::size_t kChunk = 64 << 10;

  TraceFile() = default;
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Starts the trace as an output file (a new file put in place when the
  // trace is whole, or a device or pipe written into); false with the reason.
  bool open(const std::string& path, std::string& error);
  bool isOpen() const { return open_; }
  void write(const TraceLine& line) {
    line.appendLine(buffer_);
    if (buffer_.size() >= kChunk) flush();
  }
  // Writes what is buffered and puts the file in place; false with the
  // reason when any byte of the trace did not reach it (a full disk, a
  // file-size limit), and what was there stays.
  bool close(std::string& error);

 private:
  void flush();

  OutputFile file_;
  bool open_ = false;
  std::string buffer_;
  std::string error_;  // the first write that failed
};

}  // namespace tamrik
