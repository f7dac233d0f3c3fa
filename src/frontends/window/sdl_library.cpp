// SPDX-License-Identifier: GPL-2.0-or-later
#include "frontends/window/sdl_library.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace tamrik::sdl {

// Opens libSDL2 at first use and fills a table of function pointers from it. load() and api() both
// go through loaded(), which keeps the one result of loadOnce(), so a failure is remembered and
// not retried. A non-empty error marks failure: load() hands it back, while api() prints it and
// aborts. The assertion here checks the one pointer type that the header writes out by hand.
static_assert(std::is_same_v<decltype(Library::GetWindowWMInfo), decltype(&::SDL_GetWindowWMInfo)>);

namespace {

// The name the library's package installs it under, for SDL 2.
constexpr const char* kSoname = "libSDL2-2.0.so.0";

struct Loaded {
  Library library;
  std::string error;
};

template <class F>
bool take(void* object, F& f, const char* name, std::string& error) {
  f = reinterpret_cast<F>(::dlsym(object, name));
  if (!f) error = std::string(kSoname) + " has no " + name + " (SDL 2.24 or later is needed)";
  return f != nullptr;
}

Loaded loadOnce() {
  Loaded l;
  // Never unloaded: SDL's own threads and handlers live as long as the program.
  void* object = ::dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (!object) {
    const char* why = ::dlerror();
    l.error = std::string("cannot load ") + kSoname + (why ? std::string(": ") + why : std::string());
    return l;
  }
  std::string& e = l.error;
  Library& lib = l.library;
  bool ok = take(object, lib.GetWindowWMInfo, "SDL_GetWindowWMInfo", e);
// Once one lookup fails, `ok &&` skips the rest, so the error names the first function that is
// lacking.
#define TAMRIK_SDL_TAKE(name) ok = ok && take(object, lib.name, "SDL_" #name, e);
  TAMRIK_SDL_FUNCTIONS(TAMRIK_SDL_TAKE)
#undef TAMRIK_SDL_TAKE
  if (!ok) l.library = Library{};
  return l;
}

const Loaded& loaded() {
  // C++ initializes a local static once, even when several threads arrive together.
  static const Loaded l = loadOnce();
  return l;
}

}  // namespace

bool load(std::string& error) {
  if (loaded().error.empty()) return true;
  error = loaded().error;
  return false;
}

const Library& api() {
  if (!loaded().error.empty()) {
    std::fprintf(stderr, "tamrik: %s\n", loaded().error.c_str());
    std::abort();
  }
  return loaded().library;
}

}  // namespace tamrik::sdl
