// SPDX-License-Identifier: GPL-2.0-or-later
#include <cmath>
#include <cstdio>

#include "platform/host.h"

namespace tamrik {

namespace {

// Builds one trace line as a JSON object. The typed setters turn their value into JSON text and
// hand it to raw, which keeps it with its key in call order; json then joins the pairs.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  // Unsigned, so that bytes from 0x80 up pass through unchanged instead of counting as control
  // characters.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

TraceLine& TraceLine::raw(const std::string& key, const std::string& json) {
  fields_.emplace_back(key, json);
  return *this;
}

TraceLine& TraceLine::text(const std::string& key, const std::string& value) {
  return raw(key, quoted(value));
}

TraceLine& TraceLine::number(const std::string& key, double value) {
  char buf[64];
  // JSON has no infinity or NaN. Below, 1234567890 stays whole, where %.9g would write
  // 1.23456789e+09.
  if (!std::isfinite(value)) return raw(key, "null");
  if (value == std::floor(value) && std::fabs(value) < 1e15)
    std::snprintf(buf, sizeof buf, "%.0f", value);
  else
    std::snprintf(buf, sizeof buf, "%.9g", value);
  return raw(key, buf);
}

TraceLine& TraceLine::integer(const std::string& key, long long value) {
  return raw(key, std::to_string(value));
}

TraceLine& TraceLine::boolean(const std::string& key, bool value) {
  return raw(key, value ? "true" : "false");
}

// The first field wins when a key occurs twice, and a text comes back with its quotes.
std::string TraceLine::get(const std::string& key) const {
  for (const auto& [k, v] : fields_)
    if (k == key) return v;
  return {};
}

std::string TraceLine::json() const {
  std::string out = "{";
  bool first = true;
  for (const auto& [k, v] : fields_) {
    if (!first) out += ',';
    first = false;
    out += quoted(k) + ":" + v;
  }
  return out + "}";
}

}  // namespace tamrik
