#pragma once

#include <any>
#include <array>
#include <string>
#include <vector>

#include "core/EmotionType.h"
#include "match/MatchMessages.h"
#include "match_screens/BaseUI.h"

namespace engine {
class Button;
class Slider;
}  // namespace engine

// The HUD of an online duel, against a person on another device or against the bot. On top of
// the base it shows the opponent's name and score and a time bar, mirrors the opponent's answer
// buttons in a second, locked set and colours the opponent's picks as they arrive, animates a
// mascot standing for one of the two sides, sends and shows emotions, pauses while the opponent
// is away from the app, makes the room invisible once the match runs, and plays against the bot
// when the screen starts without a connection. The match itself belongs to the match rules.
class OnlineUI : public BaseUI {
 public:
  enum class AnimIdleSides { Local = 0, Enemy = 1 };
  // Seconds of game time that must pass between two emotions sent.
  static constexpr double kEmotionInterval = 2.0;

  // ---- Set on the screen -----------------------------------------------------------------------
  engine::Ref<engine::Slider> timeSlider;
  std::string cloneResultPrefab;  // the template of the opponent's mirrored buttons
  engine::Ref<engine::Graphic> opponentName;
  engine::Ref<engine::Graphic> rivalScore;
  engine::Ref<engine::GameObject> cloneResultParent;
  engine::Ref<engine::Button> FearButton, FearButton2, AngerButton, AngerButton2, HappinessButton,
      HappinessButton2, SadnessButton, SadnessButton2, ExcitementButton, ExcitementButton2,
      ProudButton, ProudButton2;
  engine::Ref<engine::GameObject> SpawnMyEmotionPlace, SpawnOpponentEmotionPlace;
  std::string EmotionPrefab = "EmotionEffect";

  // ---- State
  // -------------------------------------------------------------------------------------
  ButtonList ListResultViewClone;
  std::string animEnemyIdle = "idle_tim", animEnemyCorrect = "tim_dung", animEnemyWrong = "tim_sai";
  std::string animLocalIdle = "idle_xanh", animLocalCorrect = "xanh_dung",
              animLocalWrong = "xanh_sai";
  AnimIdleSides animIdleSides = AnimIdleSides::Local;
  double lastClickTime = 0;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

  void InitParameters() override;
  void RefreshUI(const std::any& payload) override;
  void HandleCreateQuestion(const std::any& payload) override;
  void HandlePlayerAnswered(const std::any& payload) override;
  void HandleTimeUp(const std::any& payload) override;
  void HandleCompleteQuestion(const std::any& payload) override;
  void HandleEndGame(const std::any& payload) override;
  virtual void HandleHangIn(const std::any& payload);

  void OnEmotionBtnClick(EmotionType type);
  void SpawnMyEmotion(EmotionType type);
  void SpawnOpponentEmotion(EmotionType type);
  void SpawnEmotion(engine::GameObject* holder, EmotionType type);
  void DisplayOpponentName();
  void PlayIdle();
  void PlayWin();
  void PlayFailed();
  std::string RandomAnim(const std::vector<std::string>& list);
  void RegisterEmotionButtonEvent();

  // The twelve emotion buttons in emotion order (Fear first, Proud2 last).
  std::array<engine::Ref<engine::Button>*, 12> EmotionButtons();

 protected:
  // The mirrored button standing for the opponent's answer (null when none matches).
  virtual ResultButton* FindMirror(const AnswerMessage& answer) = 0;
  bool IsOpponentAnswer(const AnswerMessage& answer) const;
  // The opponent's wrong first pick shown at once; its deciding answer after the base.
  void ShowOpponentWrongPick(const std::any& payload);
  void ShowOpponentAnswer(const std::any& payload);

 private:
  void PlaySide(const std::string& local, const std::string& enemy, bool loop);
  void HandleHangInEvent(const std::any& payload) { HandleHangIn(payload); }

  int emotionHandle_ = 0;
  bool emotionButtonsRegistered_ = false;
};

// The online true/false screen: the statement shows the question's first result.
class OnlineTrueFalseUI : public OnlineUI {
 public:
  engine::Ref<engine::Graphic> result;

  void Awake() override;
  void Start() override;
  void RefreshUI(const std::any& payload) override;
  void HandlePlayerAnswered(const std::any& payload) override;
  void HandleResultUpdate(const std::any& payload) override;

 protected:
  ResultButton* FindMirror(const AnswerMessage& answer) override;
};

// The online multiple-choice screen.
class OnlineMultipleChoicesUI : public OnlineUI {
 public:
  void Awake() override;
  void Start() override;
  void HandlePlayerAnswered(const std::any& payload) override;
  void HandleResultUpdate(const std::any& payload) override;

 protected:
  ResultButton* FindMirror(const AnswerMessage& answer) override;
};
