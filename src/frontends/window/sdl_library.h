// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <SDL.h>

#include <string>

struct SDL_SysWMinfo;

// The functions of libSDL2 that the window uses, by their names without the
// "SDL_" prefix.
#define TAMRIK_SDL_FUNCTIONS(X)                                                                          \
  X(ConvertPixels) X(CreateRGBSurfaceWithFormat) X(CreateWindow) X(Delay) X(DestroyWindow) X(EventState) \
  X(FillRect) X(FreeSurface) X(GameControllerClose) X(GameControllerGetButtonFromString)                 \
  X(GameControllerGetJoystick) X(GameControllerOpen) X(GetCurrentVideoDriver) X(GetDisplayBounds)       \
  X(GetDisplayUsableBounds) X(GetWindowBordersSize) X(MaximizeWindow) X(SetWindowIcon) X(SetWindowPosition)  \
  X(SetWindowSize)                                                                                      \
  X(GetError) X(GetKeyFromScancode) X(GetKeyboardFocus) X(GetNumVideoDrivers) X(GetPerformanceCounter)  \
  X(GetPerformanceFrequency) X(GetScancodeFromName) X(GetTicks64) X(GetVideoDriver)                     \
  X(GetWindowDisplayIndex) X(GetWindowFlags) X(GetWindowID) X(GetWindowSize) X(GetWindowSurface)        \
  X(Init) X(InitSubSystem) X(IsGameController) X(JoystickAttachVirtualEx) X(JoystickClose)              \
  X(JoystickDetachVirtual) X(JoystickInstanceID) X(JoystickOpen) X(JoystickSetVirtualAxis)              \
  X(JoystickSetVirtualButton) X(LoadFunction) X(LoadObject) X(LockSurface) X(MapRGB) X(PollEvent)       \
  X(PushEvent) X(Quit) X(SetHint) X(SetWindowFullscreen) X(SetWindowMinimumSize) X(ShowCursor) X(StartTextInput)      \
  X(UnloadObject) X(UnlockSurface) X(UpdateWindowSurface) X(UpdateWindowSurfaceRects) X(UpperBlit)      \
  X(WaitEventTimeout)

namespace tamrik::sdl {

// libSDL2, loaded when a window is first wanted rather than when the program
// starts: a headless run, a replay or the solver then never pays for loading
// it and the dozens of libraries it brings (sound, X11, Wayland), which is
// most of a short run's time.
struct Library {
#define TAMRIK_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
  TAMRIK_SDL_FUNCTIONS(TAMRIK_SDL_POINTER)
#undef TAMRIK_SDL_POINTER
  SDL_bool(SDLCALL* GetWindowWMInfo)(SDL_Window*, SDL_SysWMinfo*) = nullptr;
};

// Loads the library once; false with the reason when it is missing or lacks
// a function.
bool load(std::string& error);

// The loaded library. Called where loading has not succeeded, it stops the
// program with the reason: every way to a window loads it first.
const Library& api();

}  // namespace tamrik::sdl
