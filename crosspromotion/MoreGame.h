#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One promoted game of the "more games" wall.
struct ItemPromotionalWall {
  std::string name;  // key of its weight, click log and analytics events; "Icon": maker's page
  std::string anim;  // animation name; file names use it lower-cased
  std::string downloadLink;     // store link, computed by the wall
  std::string downloadAndroid;  // store package id
  std::string downloadiOS;      // not used
  std::int32_t startWeight = 0;
  bool showOnIOS = false;  // not used

  bool operator==(const ItemPromotionalWall&) const = default;
};

struct LanguageConfig {
  std::vector<ItemPromotionalWall> items;
  bool operator==(const LanguageConfig&) const = default;
};

// The weighting rules of the wall.
struct CrossPromotionConfig {
  std::int32_t numberOfShownItems = 0;
  std::int32_t showWeightToReduce = 0;
  std::int32_t clickWeightToReduce = 0;
  std::int32_t consecutiveShowTimeToMassReduce = 0;
  std::int32_t consecutiveShowWeightToReduce = 0;
  bool operator==(const CrossPromotionConfig&) const = default;
};

// The whole wall: its list version, its games and its rules (the rules may be missing).
struct MoreGame {
  std::int32_t version = 0;
  LanguageConfig English;
  std::optional<CrossPromotionConfig> config;
  bool operator==(const MoreGame&) const = default;
};

// The JSON form of the records. The settings come from a remote configuration, so a text is
// taken only when it is whole and sound: a JSON object of bounded size and item count whose
// fields have their types and lie in their ranges; game and animation names are plain names
// (they become file names and analytics event names) and package ids are plain package ids
// (they become store links). Anything else is refused with a log line naming the fault.
namespace MoreGameJson {

inline constexpr std::size_t kMaxTextBytes = 64 * 1024;
inline constexpr std::size_t kMaxItems = 32;
inline constexpr std::size_t kMaxNameLength = 32;
inline constexpr std::size_t kMaxPackageLength = 128;
inline constexpr std::int32_t kMaxWeight = 1'000'000;  // start weights and reductions
inline constexpr std::int32_t kMaxShowCount = 10'000;  // consecutive shows before a reduction

std::optional<MoreGame> Parse(std::string_view text);
std::string ToJson(const MoreGame& moreGame);

// Letters, digits, '_' and '-' (an animation name, also the name of its folder).
bool IsPlainName(std::string_view name);
// A store package id: letters, digits, '_' and '.'.
bool IsPackageId(std::string_view id);

}  // namespace MoreGameJson
