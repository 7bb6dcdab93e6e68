#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// A list of common first names (one per line in a text file) to name bots and guests.
class FirstNames {
 public:
  // Inclusive range draw: returns a whole number in [low, high].
  using RangeFunction = std::function<int(int low, int high)>;

  FirstNames() = default;
  explicit FirstNames(std::vector<std::string> names) : names_(std::move(names)) {}
  // Blank lines and lines starting with '#' are skipped; a missing file gives an empty list.
  static FirstNames Load(const std::filesystem::path& file);

  const std::vector<std::string>& Names() const { return names_; }
  // A name drawn with `range`; "Player" when the list is empty or the draw is out of range.
  std::string Pick(const RangeFunction& range) const;

 private:
  std::vector<std::string> names_;
};

}  // namespace engine
