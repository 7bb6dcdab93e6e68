#pragma once

#include <any>
#include <string>
#include <vector>

#include "match_screens/BaseUI.h"

struct QuestionMessage;

// The HUD of a match between two people on one device, each on a half of the screen. The base's
// question panel, buttons and score serve player 1; the clone panel, buttons and score serve
// player 2, whose buttons answer as actor 222. Both halves show the same question; the first
// right answer wins it. A tap locks only its own half, so the other player may still answer
// after a wrong answer. One mascot punches for whoever answered right.
class TwoPlayerUI : public BaseUI {
 public:
  static inline const std::vector<std::string> AnimIdlePlayer = {"idle1", "idle2", "idle3"};
  static inline const std::vector<std::string> AnimPunchPlayer1List = {"Xanh_action1",
                                                                       "Xanh_action2"};
  static inline const std::vector<std::string> AnimPunchPlayer2List = {"Vang_action1",
                                                                       "Vang_action2"};

  // ---- Player 2's half, set on the screen -------------------------------------------------
  std::string cloneResultPrefab;
  engine::Ref<engine::GameObject> cloneQuestionTitle;
  engine::Vec3 cloneQuestionTitlePositions{};  // x rest, y not used, z exit (local x)
  engine::Ref<engine::GameObject> cloneResultParent;
  engine::Ref<engine::Graphic> cloneScore;
  engine::Ref<engine::Graphic> cloneNumber1, cloneSymbol, cloneNumber2;

  engine::Vec3 startPosition2{};
  ButtonList ListResultViewClone;

  void Start() override;
  void InitParameters() override;
  void HandleCreateQuestion(const std::any& payload) override;
  void HandlePlayerAnswered(const std::any& payload) override;
  void HandleCompleteQuestion(const std::any& payload) override;
  void HandleTimeUp(const std::any& payload) override;
  void HandleEndGame(const std::any& payload) override;
  void RefreshUI(const std::any& payload) override;
  ButtonList* SideButtons(bool isPlayer2) override {
    return isPlayer2 ? &ListResultViewClone : &ListResultView;
  }

  void PlayBothIdle();
  void PlayAnimPlayer1Correct();
  void PlayAnimPlayer2Correct();
  // A uniform pick of the list (empty for an empty list).
  std::string RandomAnim(const std::vector<std::string>& names);

 protected:
  // The leaf's analytics event at the first run.
  virtual const char* StartEvent() const = 0;
  virtual bool HidesCloneUntilFirstQuestion() const { return false; }
  // Player 2's copy of the operation symbol.
  virtual std::string CloneSymbolText(const QuestionMessage& message) const;
  // Player 2's copy of the question, then player 2's panel moved in.
  virtual void ShowCloneQuestion(const QuestionMessage& message);

 private:
  void PlayOnMascot(const std::vector<std::string>& names, bool loop);
};

// The true/false two-player screen: each half shows the statement with its result.
class TwoPlayerTrueFalseUI : public TwoPlayerUI {
 public:
  engine::Ref<engine::Graphic> result;
  engine::Ref<engine::Graphic> cloneResult;

  void Awake() override;

 protected:
  const char* StartEvent() const override { return "mode_twoplayer_truefalse_start"; }
  bool HidesCloneUntilFirstQuestion() const override { return true; }
  std::string CloneSymbolText(const QuestionMessage& message) const override;
  void ShowCloneQuestion(const QuestionMessage& message) override;
};

// The multiple-choice two-player screen: four offered numbers on each half.
class TwoPlayerMultipleChoicesUI : public TwoPlayerUI {
 public:
  void Awake() override;

 protected:
  const char* StartEvent() const override { return "mode_twoplayer_multiplechoice_start"; }
};
