#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace MenuText {
// A whole decimal number filling the whole text; none for empty, other or overflowing text.
std::optional<int> ParseIndex(std::string_view text);
// The title of a stored difficulty: its level's name, or the age band's own text ("16") for a
// band without a level of its own; empty outside the bands.
std::string DifficultyTitle(int index);
}  // namespace MenuText
