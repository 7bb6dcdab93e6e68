#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/BaseDialog.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "hosted/realtime/RealtimeTypes.h"
#include "online/PreparationEnums.h"

class PreparationController;
namespace engine {
class Button;
class GameObject;
struct Image;
class Text;
class UiImage;
}  // namespace engine

// The preparation room's versus panel: the player on one side and, once someone is found, the
// opponent with their name, avatar, victories and defeats (read from the opponent's player
// properties, or drawn at random for the computer opponent), and a status line.
//
// What the other side sends is outside input: names are shown as plain text, victories and
// defeats only when they are whole numbers, avatars only by a known drawing name or through the
// cloud download (which checks the id).
class PreparationDialog : public BaseDialog {
 public:
  static constexpr const char* kWaitingTerm = "Text_desc_preparation_waiting";
  static constexpr const char* kStartingTerm = "Text_desc_preparation_starting";
  static constexpr const char* kVictoriesTerm = "Text_desc_victories";
  static constexpr const char* kDefeatsTerm = "Text_desc_defeats";
  // The most victories and defeats the computer opponent shows.
  static constexpr int kBotRecordMax = 300;

  // Where the panel's player stands; one for the whole game.
  static PreparationEnums::State& State();

  engine::Ref<engine::GameObject> searchButton;
  engine::Ref<engine::GameObject> player;
  engine::Ref<engine::GameObject> opponent;
  engine::Ref<PreparationController> preparationController;
  engine::Ref<engine::Text> networkStatus;
  engine::Ref<engine::Text> localName;
  engine::Ref<engine::Text> localVictoryDesc;
  engine::Ref<engine::Text> localDefeatDesc;
  engine::Ref<engine::Text> opponentNameDesc;
  engine::Ref<engine::Text> opponentVictoryDesc;
  engine::Ref<engine::Text> opponentDefeatDesc;
  engine::Ref<engine::UiImage> localAvatar;
  engine::Ref<engine::UiImage> opponentAvatar;
  // Everything below the banner's edge: it shrinks under a top banner.
  engine::Ref<engine::GameObject> content;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void EnableHud() override;
  void RefreshUI(const std::any& payload) override;
  void HandleBannerAdCompleted(int heightPixels) override;
  // Frees the banner's height at the top (at least 32, 50 or 90 by the banner's size).
  void AdaptBanner(float points) override;

  // A victory or defeat count sent by the other side: a whole number of at most nine digits.
  static std::optional<std::int32_t> ParseCount(const std::string& text);

  // A new connection starts a new search: whatever room this player stood in is left.
  void OnConnectedToMaster() override;
  void OnCreatedRoom() override;
  void OnJoinedRoom() override;
  void OnJoinRoomFailed(int returnCode, const std::string& message) override;
  void OnPlayerEnteredRoom(const hosted::realtime::Player& newPlayer) override;
  void OnPlayerLeftRoom(const hosted::realtime::Player& otherPlayer) override;

 private:
  void SetStatus(const char* term);
  void ShowSearchButton(bool shown);
  void ShowOpponent(const hosted::realtime::Player& other);
  void ShowBotOpponent();
  void ShowOpponentPanel(const std::string& name, const std::string& victories,
                         const std::string& defeats);
  void ShowOpponentAvatar(const engine::Image& picture);
  static std::string Count(const char* term, const std::string& value);

  engine::ScopedConnection bannerSubscription_;
  int bannerPixels_ = 0;
  // Counts the opponents shown: a download finishing for an earlier one is not shown.
  std::uint64_t opponentGeneration_ = 0;
};
