/*
 * Loads names from a text file and picks one with a random function the caller supplies. Every
 * failure ends in a usable result: an empty list, or the name "Player".
 */
#include "engine/device/FirstNames.h"

#include <fstream>

#include "engine/core/Log.h"

namespace engine {

FirstNames FirstNames::Load(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) {
    Log::Warningf("[Device] No first-name list at {}", file.string());
    return {};
  }
  std::vector<std::string> names;
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line[start] == '#') continue;
    names.push_back(line.substr(start));
  }
  return FirstNames(std::move(names));
}

std::string FirstNames::Pick(const RangeFunction& range) const {
  if (names_.empty() || !range) return "Player";
  // Both ends are inclusive, so three names ask for 0 to 2; the empty check above keeps the upper
  // end from becoming -1.
  const int index = range(0, static_cast<int>(names_.size()) - 1);
  if (index < 0 || index >= static_cast<int>(names_.size())) {
    Log::Warningf("[Device] Name draw {} outside 0..{}", index, names_.size() - 1);
    return "Player";
  }
  return names_[static_cast<size_t>(index)];
}

}  // namespace engine
