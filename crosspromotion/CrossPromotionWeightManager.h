#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crosspromotion/MoreGame.h"
#include "engine/core/Component.h"

namespace engine {
class Engine;
}

// The stored weight of one promoted game.
struct CrossPromotionWeight {
  std::string GameName;
  std::int32_t Weight = 0;
  std::int32_t ConsecutiveShownTime = 0;  // shows since the last extra reduction
  bool operator==(const CrossPromotionWeight&) const = default;
};

struct CrossPromotionWeightWrapper {
  std::vector<CrossPromotionWeight> crossPromotionWeights;

  std::string ToJson() const;
  // None when the text is not a wrapper of sound weights (or is larger than any list we store).
  static std::optional<CrossPromotionWeightWrapper> FromJson(std::string_view text);
};

// Keeps the wall's weights in the preference store: each game starts at its list entry's start
// weight, loses weight per show and per click, and an extra amount after a run of shows; a newer
// list version resets them. Weights may fall below zero; they stop at the smallest whole number
// instead of wrapping around. The first instance is the one the wall uses.
class CrossPromotionWeightManager : public engine::Component {
 public:
  static constexpr std::int32_t intNull = -99999;
  static constexpr const char* kWeightKey = "CROSS_PROMOTION_WEIGHT";
  static constexpr const char* kInitKey = "CROSS_PROMOTION_INIT";
  static constexpr const char* kVersionKey = "CROSS_PROMOTION_VERSION";

  static CrossPromotionWeightManager* Instance(engine::Engine& engine);

  void Awake() override;

  // Takes the list's rules (when it has any) and rebuilds the weights when none are stored yet
  // or the list's version is newer than the stored one.
  void Init(const MoreGame& moreGame);
  // The stored weight of the first entry with that name, or intNull.
  std::int32_t GetWeight(std::string_view gameName) const;
  void ShowGame(std::string_view gameName);
  void ClickGame(std::string_view gameName);
  static CrossPromotionWeightWrapper ToCrossPromotionWeights(const MoreGame& moreGame);
  const CrossPromotionWeightWrapper& GetCrossPromotionWeights() const { return weights_; }
  const CrossPromotionConfig& Rules() const { return rules_; }

 private:
  CrossPromotionWeight* Find(std::string_view gameName);
  void Store();

  CrossPromotionConfig rules_;
  CrossPromotionWeightWrapper weights_;
  bool duplicate_ = false;
  bool storedUnreadable_ = false;
};
