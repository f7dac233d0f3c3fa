// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc/numeric.h"

#include <cstdio>
#include <cstdlib>

namespace tamrik {

// Turns a single value into decimal text in three stages. NaN, the infinities and zero are
// answered at once, so the rest sees only finite values with a leading digit that is not 0. Trial
// printing then finds how many digits are needed, and the result is split into bare digits and a
// power of ten, from which one of three layouts is built. printNumberText puts the blanks around
// that text.
std::string formatNumber(Single v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Inf" : "Inf";
  if (v == 0.0f) return "0";
  // Fewest significant digits (1..7) that read back as the same single value.
  char buf[64];
  // Some single values need more than 7 digits to read back exactly; for them no trial matches and
  // this 7 stands.
  int digits = 7;
  for (int p = 1; p <= 7; ++p) {
    std::snprintf(buf, sizeof buf, "%.*e", p - 1, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) {
      digits = p;
      break;
    }
  }
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(v));
  // buf: [-]d[.ddd]e[+-]XX
  std::string s(buf);
  bool negative = s[0] == '-';
  if (negative) s.erase(0, 1);
  std::size_t e = s.find('e');
  std::string mant = s.substr(0, e);
  int exp = std::atoi(s.c_str() + e + 1);
  std::string digitsOnly;
  for (char c : mant)
    if (c != '.') digitsOnly += c;
  while (digitsOnly.size() > 1 && digitsOnly.back() == '0') digitsOnly.pop_back();
  std::string out;
  // 15000000 gives digits "15" and exponent 7, hence "1.5E+07".
  if (exp >= 7 || exp < -7) {
    out = digitsOnly.substr(0, 1);
    if (digitsOnly.size() > 1) out.append(".").append(digitsOnly, 1);
    char eb[16];
    std::snprintf(eb, sizeof eb, "E%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    out += eb;
  } else if (exp >= 0) {
    int intDigits = exp + 1;
    // 1200 gives digits "12" and exponent 3: four integer digits, so two zeros are added back.
    if (static_cast<int>(digitsOnly.size()) <= intDigits) {
      out = digitsOnly + std::string(intDigits - digitsOnly.size(), '0');
    } else {
      out = digitsOnly.substr(0, intDigits);
      out.append(".").append(digitsOnly, static_cast<std::size_t>(intDigits));
    }
  } else {
    // 0.05 gives digit "5" and exponent -2, so one zero follows the point: ".05".
    out = std::string(".").append(static_cast<std::size_t>(-exp - 1), '0').append(digitsOnly);
  }
  return negative ? std::string("-").append(out) : out;
}

std::string printNumberText(Single v) {
  std::string s = formatNumber(v);
  if (s[0] != '-') s.insert(0, 1, ' ');
  return s + " ";
}

}  // namespace tamrik
