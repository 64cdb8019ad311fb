// Emscripten 3.1.6 (Debian 12) ships libc++ 13, which lacks a C++20 function the
// libraries use. Included ahead of every source of the page build only when the
// compiler's library does not have it (web/CMakeLists.txt checks).
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace std {

template <class T>
requires is_unbounded_array_v<T> unique_ptr<T> make_unique_for_overwrite(size_t count) {
  return unique_ptr<T>(new remove_extent_t<T>[count]);
}

}  // namespace std
