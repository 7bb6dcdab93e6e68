#pragma once

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "core/RealtimeCallbacks.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vec.h"
#include "engine/render/Color.h"
#include "engine/ui/Graphic.h"

class ResultButton;
class SkeletonGraphic;

namespace engine {
class GameObject;
}

// The HUD of every match screen: shows the question, builds its answer buttons, shows the
// local player's score (in a warning colour near the points target outside training), runs the
// answer timer that counts PlayerData._TempTimer down and raises OnTimeUp when it runs out on
// the master client, and hands the match events of the bus to overridable handlers. It decides
// nothing: the match rules do.
class BaseUI : public RealtimeCallbacks {
 public:
  using ButtonList = std::vector<engine::Ref<ResultButton>>;
  static constexpr const char* TIMER_COROUTINE_TAG = "TIMER_COROUTINE_TAG";

  // ---- Set on the screen -----------------------------------------------------------------------
  engine::Ref<SkeletonGraphic> brain;
  engine::Color warningColor{243, 113, 61, 255};
  std::string resultPrefab;  // the answer button template
  engine::Ref<engine::GameObject> questionTitle;
  engine::Vec3 questionTitlePositions{};  // x rest, y shown, z exit (local x positions)
  engine::Ref<engine::GameObject> resultParent;
  engine::Ref<engine::Graphic> score;
  engine::Ref<engine::Graphic> questionNumberDesc;
  engine::Ref<engine::Graphic> statusDesc;
  engine::Ref<engine::Graphic> number1, symbol, number2;

  // ---- State
  // -------------------------------------------------------------------------------------
  ButtonList ListResultView;
  bool isHandleAnswer = false;
  bool isFirstStart = true;
  bool isCreateAnswer = false;
  engine::Vec3 startPosition{};
  float period = 1;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  virtual void SendEvent();
  virtual void InitParameters();
  virtual void HandlePause(const std::any& payload);
  virtual void HandleCreateQuestion(const std::any& payload);
  virtual void HandleResultUpdate(const std::any& payload);
  virtual void HandlePlayerAnswered(const std::any& payload);
  virtual void HandleCompleteQuestion(const std::any& payload);
  virtual void HandleEndGame(const std::any& payload);
  virtual void HandleTimeUp(const std::any& payload);
  virtual void RefreshUI(const std::any& payload);
  virtual void StartTimer(float countdown, float timerPeriod, const std::string& tag);
  virtual void KillTimer(const std::string& tag, const std::function<void()>& onComplete = {});
  virtual void PauseTimer(const std::string& tag);
  virtual void ResetTimer(float countdown, float timerPeriod, const std::string& tag,
                          bool isInfiniteTime);
  virtual void AddTimer(float value, float& timer);
  virtual void MinusTimer(float value, float& timer);
  virtual void ResumeTimer(const std::string& tag);
  virtual engine::Routine EnumeratorTimer(float duration, float timerPeriod,
                                          std::function<void()> onDone);
  virtual void DisableQuestionIndex();
  virtual void SetStatus(const std::string& text);
  virtual ButtonList CreateResultList(const std::vector<int>& results, float correctResult,
                                      engine::GameObject* parent, const std::string& templateName,
                                      bool isPlayer2, bool isDefault);
  void ShowCorrectAnswer();

  // The buttons a tap locks: the local player's list, or player 2's on the screens that have a
  // second player (null elsewhere).
  virtual ButtonList* SideButtons(bool isPlayer2) { return isPlayer2 ? nullptr : &ListResultView; }

  // Spacing before the operation symbol: five spaces when either number is below 10, four when
  // either is below 100, none otherwise.
  static std::string DoSpaceString(float first, float second);
  // A whole number as the question shows it ("12"), in its shortest form.
  static std::string NumberText(float number);

  // Locks every live button of a list.
  static void DisableAll(const ButtonList& buttons);

 private:
  void HandleQuestionTypeChanged(const std::any& /*payload*/) {}
};
