// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "frontends/window/sdl_host.h"

namespace tamrik::test {

// Opens a small window (scale 1) for a test; null where there is no display,
// which fails the test when TAMRIK_REQUIRE_DISPLAY is set (as in CI).
inline std::unique_ptr<SdlHost> openTestWindow(WindowOptions o = {}) {
  o.scale = 1;
  std::string why;
  auto host = SdlHost::open(o, why);
  if (!host && std::getenv("TAMRIK_REQUIRE_DISPLAY")) ADD_FAILURE() << "no window: " << why;
  return host;
}

}  // namespace tamrik::test
