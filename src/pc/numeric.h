// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cmath>
#include <string>

namespace tamrik {

// Every value of the game is a 32-bit single-precision number.
using Single = float;

// Nearest whole number, halves to the even one: R(2.5) = 2, R(3.5) = 4.
// The game rounds every map index and pixel coordinate this way, applied to the
// whole expression. Values far outside any screen or table are clamped so the
// conversion stays defined; callers bound-check the result anyway.
inline long roundHalfEven(Single v) {
  if (std::isnan(v)) return 0;
  if (v > 1e9f) return 1000000000L;
  if (v < -1e9f) return -1000000000L;
  const Single f = std::floor(v);
  const Single d = v - f;  // exact for single precision
  long whole = static_cast<long>(f);  // exact: |f| <= 1e9
  if (d > 0.5f || (d == 0.5f && (whole & 1) != 0)) ++whole;
  return whole;
}

// The shortest decimal form of a value with at most 7 significant digits, as the
// game prints numbers and writes them to its save files: "-" for a negative
// value, no leading zero before a decimal point (".5"), exponent form with two
// digits from 10^7 up ("1.5E+07") and below 10^-7.
std::string formatNumber(Single v);

// The print-number form: a blank (or "-") before the number, one blank after.
std::string printNumberText(Single v);

}  // namespace tamrik
