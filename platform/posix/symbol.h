// An entry point by name from a library dlopen() gave (libX11, libxcb,
// libwayland-client).
#pragma once

#include <dlfcn.h>

#include <cstring>

namespace screen::posix {

// Sets `function` to the library's `name` and says whether it is there; a
// library that did not load (null) has nothing. Copied, not cast: C++ leaves
// the cast from dlsym's object pointer to a function pointer open.
template <typename F>
bool find_symbol(void* library, const char* name, F& function) {
  void* symbol = library != nullptr ? dlsym(library, name) : nullptr;
  if (symbol != nullptr) std::memcpy(&function, &symbol, sizeof function);
  return symbol != nullptr;
}

}  // namespace screen::posix
