#pragma once

#include <any>
#include <cstdint>
#include <set>
#include <string>

#include "core/BaseButton.h"
#include "core/BaseDialog.h"
#include "engine/core/Scheduler.h"
#include "engine/render/Color.h"

class SkeletonGraphic;
class RevengeButton;

namespace engine {
class Graphic;
class GameObject;
}  // namespace engine

// The result of an online duel: both scores, both rating changes, the opponent's name, victory
// or defeat (a tie is a defeat; the opponent's abandonment is a victory), the mascots, and the
// rematch that both sides must accept. Against the bot, the bot asks for the rematch or answers
// the player's request after a delay, less and less willing as the bot matches of this run add
// up.
class GameOverDialogOnline : public BaseDialog {
 public:
  static constexpr const char* ASK_COROUTINE_TAG = "ASK_COROUTINE_TAG";
  static constexpr std::int32_t kBotActor = 999;

  // Chances in percent, by the number of bot matches played in this run.
  static int BotAskChance(int botMatches);
  static int BotRespondChance(int botMatches);
  // A draw from 1 to 100 at most the chance.
  bool GenerateBotAsk(int botMatches);
  bool GenerateBotRespond(int botMatches);

  // ---- Set on the screen -----------------------------------------------------------------------
  engine::Ref<engine::Graphic> opponentPlayerName;
  engine::Ref<engine::Graphic> localPlayerName;  // the player's own name, over its side
  engine::Ref<engine::Graphic> localGameOverTitle, rivalGameOverTitle;
  engine::Ref<engine::Graphic> localPlayerScoreDesc, rivalPlayerScoreDesc;
  engine::Ref<engine::Graphic> opponentAbandonDesc;
  engine::Ref<engine::Graphic> localPlayerEloDelta, opponentEloDelta;
  engine::Ref<engine::GameObject> revengeButton;
  engine::Ref<engine::GameObject> newMatchButton, bigShareButton;  // not used
  engine::Ref<SkeletonGraphic> localBrain, rivalBrain;
  std::string localVictory = "xanh_win", localLose = "xanh_loser";
  std::string enemyVictory = "tim_win", enemyLose = "tim_loser";
  // The titles' colours: the winner's side and the loser's side read apart at a glance.
  engine::Color colorVictory{255, 193, 69, 255};
  engine::Color colorDefeat{255, 92, 98, 255};

  // ---- State
  // -------------------------------------------------------------------------------------
  int acceptCount = 0;
  bool botAsked = false;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void EnableHud() override;
  void RefreshUI(const std::any& payload) override;

  void HandleRetry(const std::any& payload);
  void HandleAcceptReplay(const std::any& payload);
  void SetVictoryText(const engine::Ref<engine::Graphic>& text);
  void SetDefeatText(const engine::Ref<engine::Graphic>& text);

  // Whether an acceptance may come from this actor: the local player, the bot in a bot match,
  // or the other player of the room in a duel.
  static bool IsRematchActor(const engine::Component* caller, std::int32_t actor);
  bool IsVictory() const;

 private:
  engine::Routine AskRoutine(double delay);
  RevengeButton* Revenge() const;
  void StartRematch();

  std::set<std::int32_t> accepted_;
  bool botResponding_ = false;
  bool rematchStarted_ = false;
  engine::RoutineHandle botAnswer_;
};

// The rematch button: locks on the tap, tells both sides, shows the other side's acceptance
// and turns to "has left" when the opponent or the connection goes.
class RevengeButton : public BaseButton {
 public:
  engine::Ref<engine::Graphic> revengeTitle;
  bool isBlink = false;  // the button's blinking animation
  int acceptCount = 0;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void Interact() override;
  void RefreshUI() override;

  void HandleAcceptReplay(const std::any& payload);
  void HandlePlayerLeftRoom();
  void SetRevengeDesc(const std::string& status);
  bool HasLeft() const { return hasLeft_; }

  void OnPlayerLeftRoom(const hosted::realtime::Player& otherPlayer) override;
  void OnDisconnected(hosted::realtime::DisconnectCause cause) override;

 private:
  void SetCaption(const char* term, int lineLimit);
  bool hasLeft_ = false;
};

// Leaves the result for the online lobby.
class RetryButton : public BaseButton {
 public:
  engine::Ref<engine::Graphic> title;

  void Interact() override;
  void RefreshUI() override;
};
