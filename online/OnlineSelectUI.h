#pragma once

#include <any>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "online/RoomState.h"
#include "online/SelectUI.h"

class ConnectPlayerPopup;
class RoomStateHost;
namespace engine {
class Text;
}

// The online lobby (screen SceneOnlineSelect): the carousel of the online question types, the
// player's own id, a random opponent and a challenge to a friend by id. It carries the room
// state host (the live holder of the matchmaking state, which receives every real-time callback
// while the lobby is enabled) and turns the search result of the id field, an accepted
// invitation and a refused challenge into the next state and the connection popup's looks.
class OnlineSelectUI : public SelectUI {
 public:
  static constexpr const char* CANCEL_MATCHING_EVENT = "CancelMatchingEvent";

  // The lobby while it is enabled (null otherwise).
  static OnlineSelectUI* Instance();
  // The kind of the current state (the host's); survives screen changes.
  static RoomType& currentRoomType();

  engine::Ref<RoomStateHost> host;
  engine::Ref<engine::Text> playWithFriendTitle;
  engine::Ref<engine::Text> playARandomTitle;
  engine::Ref<engine::Text> myPlayerIDTitle;
  engine::Ref<engine::Text> enterAFriendIDTitle;
  engine::Ref<engine::Text> numberID;
  // The connection popup opened by PlayRandom (null until then, or when none can be shown).
  engine::Ref<ConnectPlayerPopup> connectPlayerPopup;
  // Everything the lobby shows but its background; it shrinks below a banner at the top edge.
  engine::Ref<engine::GameObject> content;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void HandleItemChanged(int index) override;

  // ---- Operations -----------------------------------------------------------------------------
  void SetToDefault();
  void ChangeState(RoomType roomType);
  void ChangeQuestionType(int index);
  // Opens the connection popup searching and prepares a bot match for the entry in focus.
  void PlayRandom();
  // Connects a random search (after PlayRandom).
  void StartNormal();
  void HandlePlayerNotAccept();

  // ---- Handlers -------------------------------------------------------------------------------
  void HandleSearchComplete(const std::any& payload);
  // The id could not be looked up at all: the connection popup shows its failed look.
  void HandleSearchFailed();
  void HandleAcceptInvitation(const std::any& payload);
  void HandleRefuseMessage(const std::any& payload);
  // A banner this tall (design pixels; 0: none) came up at the top edge: the contents shrink
  // towards the bottom so that no control lies under it.
  void AdaptBanner(int heightPixels);

  // Name of the current state and of the last real-time callback (diagnostics).
  const std::string& debugRoomState() const;
  const std::string& debugCallback() const;

 protected:
  ModeEnums::Type ScreenMode() const override { return ModeEnums::Type::Online; }

 private:
  ConnectPlayerPopup* HeldPopup() const;
  // A private-room connection left from an invitation accepted on another screen.
  void DestroyPrivateConnection();

  // Whether the last search opened a connection popup (its handle reads null once destroyed).
  bool connectPlayerPopupHeld_ = false;
  engine::ScopedConnection refuseSubscription_;
  engine::ScopedConnection bannerSubscription_;
  bool listening_ = false;
};
