#pragma once

#include <string>
#include <vector>

#include "match/Profile.h"

// One age band: its id (a whole number as text, the band's index) and one operand profile per
// operation.
struct AgeCategory {
  std::string id;
  std::vector<Profile> profiles;

  bool operator==(const AgeCategory&) const = default;
};
