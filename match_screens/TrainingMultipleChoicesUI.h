#pragma once

#include "match_screens/TrainingUI.h"

// The multiple-choice training screen: one clock for the whole match, and a bonus question
// every few questions that adds six seconds when answered right.
class TrainingMultipleChoicesUI : public TrainingUI {
 public:
  static constexpr float TIME_BONUS = 6.0f;

  engine::Ref<engine::GameObject> startPoint, endPoint;
  engine::Ref<engine::GameObject> movingTimer;  // carries the floating text
  engine::Ref<engine::GameObject> bonusTimeObject;
  int bonusIndex = 0;
  bool isBonusTime = false;
  engine::Ref<engine::GameObject> rainBowFx;
  engine::Ref<engine::Graphic> bonusCalculationText;
  engine::Ref<engine::GameObject> parent, header;  // not used

  void Awake() override;
  void Start() override;
  void InitParameters() override;
  void HandleCreateQuestion(const std::any& payload) override;
  void HandleCompleteQuestion(const std::any& payload) override;
  void RefreshUI(const std::any& payload) override;
  void InstanceFXBonusTime();

 private:
  void ShowBonus(bool shown);
};
