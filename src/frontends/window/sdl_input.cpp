// SPDX-License-Identifier: GPL-2.0-or-later
// The window's news: keys and typed text, the window's own events, game
// controllers and their stick, and the screenshots F12 asks for.
#include <SDL.h>

#include <ctime>
#include <filesystem>
#include <iostream>

#include "files/own_files.h"
#include "files/png_file.h"
#include "frontends/window/sdl_host_impl.h"
#include "frontends/window/sdl_library.h"
#include "pc/picture.h"

namespace tamrik {

namespace {

// Turns SDL events into calls on the live input and into window actions. pump() drains the queue
// through handle(), and waitForEvent() sleeps until a first event before doing the same. Open
// controllers and stick positions are both kept by SDL's instance id. A closed window or an ending
// signal leaves by throwing EndOfRun, so callers of either function must expect it. Screenshot
// presses are only counted during event handling, and takeScreenshots() works the count off once
// it is given a screen.
constexpr int kPictureWidth = DrawingSurface::kWidth;
constexpr int kPictureHeight = DrawingSurface::kHeight;

// "tamrik-2026-12-22-134501" for the local time `t`.
std::string screenshotStem(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char buf[64];
  std::strftime(buf, sizeof buf, "tamrik-%Y-%m-%d-%H%M%S", &local);
  return buf;
}

}  // namespace

void SdlHost::Impl::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: throw EndOfRun(EndOfRun::Reason::WindowClosed);
    case SDL_KEYDOWN: {
      const SDL_Keysym& k = e.key.keysym;
      // KMOD_MODE is AltGr. Num Lock and Caps Lock are left out, so they do not stop a number-row
      // key from typing its digit.
      const bool modifier = (k.mod & (KMOD_SHIFT | KMOD_CTRL | KMOD_ALT | KMOD_MODE | KMOD_GUI)) != 0;
      const bool digitWanted = sdl::numberRowTypesDigit(k.scancode, sdl::api().GetKeyFromScancode(k.scancode), modifier);
      const PortKey action = live.input().keyDown(sdl::pcKeyOf(k.scancode), (k.mod & KMOD_NUM) != 0,
                                                  (k.mod & KMOD_ALT) != 0, e.key.repeat != 0, digitWanted);
      if (action == PortKey::ToggleFullScreen) toggleFullScreen();
      // Two presses before the next takeScreenshots() give two files.
      if (action == PortKey::Screenshot) ++screenshotsWanted;
      break;
    }
    case SDL_KEYUP: live.input().keyUp(sdl::pcKeyOf(e.key.keysym.scancode)); break;
    case SDL_TEXTINPUT: live.input().text(e.text.text); break;
    case SDL_WINDOWEVENT:
      // The switch below handles RESIZED too, so one resize first updates the windowed size and
      // then measures and redraws.
      if (e.window.event == SDL_WINDOWEVENT_RESIZED) noteWindowSize();
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: live.input().focusLost(); break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
          // The area or the pixels may have changed; the flag makes the next showIfNeeded() redraw
          // the whole window, bars included.
          measure();
          windowNeedsPresent = true;
          break;
        default: break;
      }
      break;
    // For an added controller `which` is a device index; in the other controller events it is the
    // instance id.
    case SDL_CONTROLLERDEVICEADDED: openController(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: closeController(e.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      live.input().padButton(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERAXISMOTION: stick(e.caxis.which, e.caxis.axis, e.caxis.value); break;
    default: break;
  }
}

void SdlHost::Impl::pump() {
  // SIGINT, SIGTERM or SIGHUP (a closed terminal, a logout) close the window.
  if (takeEndingSignal() != 0) throw EndOfRun(EndOfRun::Reason::WindowClosed);
  SDL_Event e;
  while (sdl::api().PollEvent(&e)) handle(e);
  // 0 means that no deadline is pending. A request made at tick 12000 with a wait of 500 ms falls
  // due at the first pump() from tick 12500 on, and clearing the deadline first makes that happen
  // once per request.
  if (fullScreenDueAt != 0 && sdl::api().GetTicks64() >= fullScreenDueAt) {
    fullScreenDueAt = 0;
    coverScreen();
  }
}

void SdlHost::Impl::waitForEvent(std::uint32_t ms) {
  SDL_Event e;
  // SDL takes this event off the queue, so it must be handled here before pump() goes on with the
  // rest.
  if (sdl::api().WaitEventTimeout(&e, static_cast<int>(ms))) {
    handle(e);
    pump();
  } else if (takeEndingSignal() != 0) {
    throw EndOfRun(EndOfRun::Reason::WindowClosed);
  }
}

void SdlHost::Impl::openController(int deviceIndex) {
  if (!sdl::api().IsGameController(deviceIndex)) return;
  SDL_GameController* pad = sdl::api().GameControllerOpen(deviceIndex);
  if (!pad) return;
  const SDL_JoystickID id = sdl::api().JoystickInstanceID(sdl::api().GameControllerGetJoystick(pad));
  // SDL counts the opens of a device, so closing the extra one leaves the handle in the map valid.
  if (controllers.count(id)) {
    sdl::api().GameControllerClose(pad);  // already open: SDL reports present controllers again
    return;
  }
  controllers[id] = pad;
}

// The live input and the stick position are cleared before the lookup, so this also happens for an
// id that has no open handle.
void SdlHost::Impl::closeController(SDL_JoystickID id) {
  live.input().padRemoved(id);
  sticks.erase(id);
  const auto it = controllers.find(id);
  if (it == controllers.end()) return;
  sdl::api().GameControllerClose(it->second);
  controllers.erase(it);
}

void SdlHost::Impl::stick(SDL_JoystickID id, Uint8 axis, Sint16 value) {
  // An event carries one axis only, so the other half of the position comes from the last event. A
  // value of 16384 becomes about 0.5, and -32768 becomes about -1.00003, slightly past -1.
  auto& [x, y] = sticks[id];
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) x = value / 32767.0;
  if (axis == SDL_CONTROLLER_AXIS_LEFTY) y = value / 32767.0;
  if (axis == SDL_CONTROLLER_AXIS_LEFTX || axis == SDL_CONTROLLER_AXIS_LEFTY) live.input().padStick(id, x, y);
}

std::ostream& SdlHost::Impl::messages() const { return options.messages ? *options.messages : std::cerr; }

void SdlHost::Impl::takeScreenshots(const DrawingSurface& screen) {
  for (; screenshotsWanted > 0; --screenshotsWanted) {
    // Without a folder the request is dropped: `continue` still runs the loop's decrement.
    if (options.saveDir.empty()) continue;
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(options.saveDir) / "screenshots";
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::string stem = screenshotStem(std::time(nullptr));
    // The stem changes once a second. Two pictures within one second get the counts 1 and 2, named
    // with the plain stem and with "-2"; the next second starts at 1 again.
    lastScreenshotCount = stem == lastScreenshotStem ? lastScreenshotCount + 1 : 1;
    lastScreenshotStem = stem;
    fs::path file;
    for (;; ++lastScreenshotCount) {
      file = dir / (lastScreenshotCount == 1 ? stem + ".png"
                                            : stem + "-" + std::to_string(lastScreenshotCount) + ".png");
      // Skips names already on disk, from an earlier run for instance. If the check itself fails,
      // exists() returns false, which ends the search and leaves the outcome to writePng().
      if (!fs::exists(file, ec)) break;
    }
    const RgbPicture picture{kPictureWidth, kPictureHeight, shownPicture(screen)};
    std::string error;
    const bool written = writePng(file.string(), picture, error);
    if (written)
      messages() << "tamrik: screenshot " << file.string() << '\n';
    else
      messages() << "tamrik: no screenshot: " << error << '\n';
    live.noteScreenshot(written);
    messages().flush();
  }
}

}  // namespace tamrik
