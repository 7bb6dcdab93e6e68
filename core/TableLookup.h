#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

// Bounds-checked reads of the game's parallel text tables. Ids reach these tables from received
// messages, room properties and stored values, so an id out of range falls back (to an empty text
// or to entry 0) with a log line instead of reading past the table.
namespace TableLookup {

inline bool InRange(int index, size_t size) {
  return index >= 0 && static_cast<size_t>(index) < size;
}

template <typename T, size_t N>
const T& At(const std::array<T, N>& table, int index, std::string_view what, size_t fallback) {
  if (InRange(index, N)) return table[static_cast<size_t>(index)];
  engine::Log::Warningf("[Enums] {} id {} is out of range, using entry {}", what, index, fallback);
  return table[fallback];
}

template <size_t N>
const std::string& TextAt(const std::array<std::string, N>& table, int index,
                          std::string_view what) {
  static const std::string empty;
  if (InRange(index, N)) return table[static_cast<size_t>(index)];
  engine::Log::Warningf("[Enums] {} id {} is out of range, using an empty text", what, index);
  return empty;
}

}  // namespace TableLookup
