#pragma once

#include "match_screens/TrainingUI.h"

// The true/false training screen: every question gets the full time, and a wrong answer ends
// the match except for the one second chance.
class TrainingTrueFalseUI : public TrainingUI {
 public:
  // The result the statement shows after the equals sign.
  engine::Ref<engine::Graphic> result;

  void Awake() override;
  void Start() override;
  void HandlePlayerAnswered(const std::any& payload) override;
  void HandleCompleteQuestion(const std::any& payload) override;
  void RefreshUI(const std::any& payload) override;
};
