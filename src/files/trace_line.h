// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace tamrik {

// The numbers of a trace line as the trace writes them. Each writes into
// `out` (at least 32 characters) and returns the end of what it wrote.
// Whole values as integers ("-3", "-0"), others with 9 significant digits (the
// C library's "%.9g" in the "C" locale), infinities and NaN as null.
char* writeTraceNumber(char* out, double value);
char* writeTraceInteger(char* out, long long value);

// One line of the run's trace: a JSON object with its fields in order. The
// line is written as JSON while it is built, into one buffer, and nothing else
// is kept. A line of the size of a frame line lives wholly inside the object,
// without any allocation.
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

  // Fields one after another, with keys written in the program as they stand
  // ("roomX"): the letters of each key are known while compiling, and the
  // end of the line is kept in a register while the fields are written
  // rather than read back from the line after every byte. The fields are the
  // line's once the chain ends. A frame line has 25 such fields, every frame.
  class Fields;
  Fields fields();
  template <std::size_t N>
  TraceLine& number(const char (&key)[N], double value);
  template <std::size_t N>
  TraceLine& text(const char (&key)[N], std::string_view value);
  template <std::size_t N>
  TraceLine& integer(const char (&key)[N], long long value);

  bool empty() const { return used_ == 1; }
  std::string json() const;
  // The line as JSON and a line end, added to `out`.
  void appendLine(std::string& out) const { out.append(data(), used_).append("}\n", 2); }

 private:
  static constexpr std::size_t kInlineBytes = 448;
  static constexpr std::size_t kNumberRoom = 32;

  const char* data() const { return base_; }
  // At least n bytes free at the end of the line.
  [[gnu::always_inline]] char* room(std::size_t n) {
    if (used_ + n > capacity_) grow(n);
    return base_ + used_;
  }
  void grow(std::size_t n);
  // Writes `,"key":` (the comma from the second field on); the value is then
  // written at the returned place and ended with endField.
  char* beginField(std::string_view key, std::size_t valueRoom);
  // A text as a JSON string, quotes and escapes included.
  static char* writeQuoted(char* out, std::string_view text);
  void endField(char* end) { used_ = static_cast<std::uint32_t>(end - base_); }

  // Whether a key in a character array is plain, to be written as it
  // stands: unrolled, the check of a literal's letters is done while compiling.
  template <std::size_t N>
  [[gnu::always_inline]] static bool plainLiteral(const char (&key)[N]) {
    constexpr std::size_t n = N - 1;
#pragma GCC unroll 32
    for (std::size_t i = 0; i < n; ++i) {
      const auto c = static_cast<unsigned char>(key[i]);
      if (c < 0x20 || c == '"' || c == '\\') return false;
    }
    return key[n] == '\0';
  }
  // Small whole numbers where they are written; the rest in the .cpp.
  static constexpr char kTwoDigits[] =
      "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
      "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";
  // One or two digits of v < 100, both bytes written and the end moved by as
  // many as the number has.
  [[gnu::always_inline]] static char* writeUpTo2(char* out, unsigned v) {
    const char* d = kTwoDigits + 2 * v;
    const unsigned two = v >= 10;
    out[0] = d[1 - two];
    out[1] = d[1];
    return out + 1 + two;
  }
  // Exactly four digits of v < 10000, zeros in front.
  [[gnu::always_inline]] static char* writeFour(char* out, unsigned v) {
    std::memcpy(out, kTwoDigits + 2 * (v / 100), 2);
    std::memcpy(out + 2, kTwoDigits + 2 * (v % 100), 2);
    return out + 4;
  }
  // Frame counts, ticks and scores stay below a million.
  [[gnu::always_inline]] static char* writeSmallInteger(char* out, long long value) {
    const auto u = static_cast<unsigned long long>(value);
    if (u < 100) return writeUpTo2(out, static_cast<unsigned>(u));
    if (u < 10000) {
      const auto v = static_cast<unsigned>(u);
      out = writeUpTo2(out, v / 100);
      std::memcpy(out, kTwoDigits + 2 * (v % 100), 2);
      return out + 2;
    }
    if (u < 1000000) {
      const auto v = static_cast<unsigned>(u);
      return writeFour(writeUpTo2(out, v / 10000), v % 10000);
    }
    return writeTraceInteger(out, value);
  }
  [[gnu::always_inline]] static char* writeSmallNumber(char* out, double value) {
    if (value >= 0 && value < 1000000) {
      const auto v = static_cast<int>(value);
      // A negative zero is "-0", which the .cpp writes.
      if (v == value && (v != 0 || !std::signbit(value))) return writeSmallInteger(out, v);
    }
    return writeTraceNumber(out, value);
  }

  std::uint32_t used_ = 1;  // "{" and the fields so far
  std::uint32_t capacity_ = kInlineBytes;
  char* base_ = inline_;  // inline_, or heap_ once the line outgrows it
  char inline_[kInlineBytes];
  std::unique_ptr<char[]> heap_;
};

class TraceLine::Fields {
 public:
  explicit Fields(TraceLine& line)
      : line_(line), p_(line.base_ + line.used_), end_(line.base_ + line.capacity_), first_(line.used_ == 1) {}
  Fields(const Fields&) = delete;
  Fields& operator=(const Fields&) = delete;
  ~Fields() { line_.endField(p_); }

  template <std::size_t N>
  [[gnu::always_inline]] Fields& number(const char (&key)[N], double value) {
    if (char* p = begin(key, kNumberRoom)) p_ = writeSmallNumber(p, value);
    else slowly([&](TraceLine& l) { l.number(std::string_view(key), value); });
    return *this;
  }
  template <std::size_t N>
  [[gnu::always_inline]] Fields& integer(const char (&key)[N], long long value) {
    if (char* p = begin(key, kNumberRoom)) p_ = writeSmallInteger(p, value);
    else slowly([&](TraceLine& l) { l.integer(std::string_view(key), value); });
    return *this;
  }
  template <std::size_t N>
  [[gnu::always_inline]] Fields& text(const char (&key)[N], std::string_view value) {
    if (char* p = begin(key, value.size() * 6 + 2)) p_ = writeQuoted(p, value);
    else slowly([&](TraceLine& l) { l.text(std::string_view(key), value); });
    return *this;
  }

 private:
  // Writes `,"key":` (the comma from the second field of the line on) with
  // room after it for the value; nothing when the key is not plain.
  template <std::size_t N>
  [[gnu::always_inline]] char* begin(const char (&key)[N], std::size_t valueRoom) {
    if (!plainLiteral(key)) return nullptr;
    constexpr std::size_t n = N - 1;
    if (static_cast<std::size_t>(end_ - p_) < n + valueRoom + 4) grow(n + valueRoom + 4);
    char* p = p_;
    if (!first_) *p++ = ',';
    first_ = false;
    *p++ = '"';
    std::memcpy(p, key, n);
    p += n;
    *p++ = '"';
    *p++ = ':';
    return p;
  }
  void grow(std::size_t n) {
    line_.endField(p_);
    p_ = line_.room(n);
    end_ = line_.base_ + line_.capacity_;
  }
  // A field written the general way, into the line brought up to date.
  template <class Write>
  void slowly(const Write& write) {
    line_.endField(p_);
    write(line_);
    first_ = false;
    p_ = line_.base_ + line_.used_;
    end_ = line_.base_ + line_.capacity_;
  }

  TraceLine& line_;
  char* p_;
  char* end_;
  bool first_;
};

inline TraceLine::Fields TraceLine::fields() { return Fields(*this); }

template <std::size_t N>
TraceLine& TraceLine::number(const char (&key)[N], double value) {
  fields().number(key, value);
  return *this;
}
template <std::size_t N>
TraceLine& TraceLine::text(const char (&key)[N], std::string_view value) {
  fields().text(key, value);
  return *this;
}
template <std::size_t N>
TraceLine& TraceLine::integer(const char (&key)[N], long long value) {
  fields().integer(key, value);
  return *this;
}

}  // namespace tamrik
