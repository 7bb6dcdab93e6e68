#pragma once

#include <any>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cloud/ChatConnection.h"
#include "core/CloudMsgEnums.h"
#include "core/ManagerAccess.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "hosted/chat/ChatClient.h"

// The chat side of the network controller: the connection to the chat service and the
// challenge invitations it carries. An inviter's device sends an invitation naming its private
// room; this side shows the incoming-challenge popup, or refuses at once while the player is in
// a match, and sends refusals back the same way.
//
// Only what the chat service authenticated is trusted: the sender of a message is its inviter,
// whatever the record claims, and an invitation with values this game cannot play is dropped.
// A refusal answers the invitation it refuses, with the matching type, and only its sender.
class NetworkControllerChat : public engine::Component,
                              public hosted::ChatListener,
                              public NamedObjectManager<NetworkControllerChat> {
 public:
  static constexpr const char* kObjectName = "NetworkController";
  static constexpr const char* ROOM_NAME = "Public";
  static constexpr int kOnlineStatus = 5;
  // Seconds that must pass between two private invitations taken (strictly more).
  static constexpr double kInvitationPacingSeconds = 3.0;
  // Reconnection back-off: the first wait, doubled after each failed attempt up to the last.
  static constexpr double kFirstRetrySeconds = ChatReconnectPacing::kFirstRetrySeconds;
  static constexpr double kLongestRetrySeconds = ChatReconnectPacing::kLongestRetrySeconds;

  // Raised by the receipt rules with the received `Data`. Process-wide; subscribe while
  // enabled and unsubscribe when disabled.
  static inline engine::Signal<const std::any&> OnInvitationMessage;
  static inline engine::Signal<const std::any&> OnPrivateInvitationMessage;
  static inline engine::Signal<const std::any&> OnRefuseChallengeMessage;
  static inline engine::Signal<const std::any&> OnRefusePrivatelyChallengeMessage;

  // Chat user id of the inviter whose invitation is shown (or was shown last).
  static inline std::string _TempInviterID;

  // Whether incoming invitations are taken (false while the incoming-challenge popup is open).
  bool isInviteAvailable = true;
  // Game time at which the last private invitation was taken (the first run at start).
  double timeDelayEachInvitation = 0;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

  // ---- Connection ---------------------------------------------------------------------------
  // Connects the one chat client of this controller (made on first use) as the player's
  // numeric unique id, in the region "asia". At most one attempt is in flight; after a failed
  // one the next waits (1 s, doubling to 30 s). The argument is not used.
  void ConnectChat(const std::string& userId = {});
  int ChatStatus() const { return chatStatus_; }
  void SetChatStatus(int status) { chatStatus_ = status; }
  hosted::ChatClient* chatClient() { return chat_.client(); }
  // The player's chat user id: the unique id in decimal.
  static std::string OwnChatUserId();

  // ---- Sending ------------------------------------------------------------------------------
  // Sends one private message of `type` carrying this player's `Data`; false when nothing was
  // sent (no target, not connected).
  bool SendChatMessage(const std::string& target, CloudMsgEnums::Type type);
  void SendInvite(const std::string& target);
  // Remembers the target as the private opponent, then sends a private invitation.
  void SendInvitePrivately(const std::string& target);
  void Refuse(const std::string& target);
  // Invitations available again, then the private refusal to PlayerData::_TempOpponentID.
  void RefusePrivately();
  // Answers the invitation shown with the refusal of its type, to its sender, once; invitations
  // are taken again.
  void Refuse();
  // The invitation shown was accepted: it is answered, no refusal follows.
  void MarkInvitationAccepted();
  // Posts OnInviteRoom with the chat user id of the player to invite.
  void InviteRoom();
  bool InvitePublicly(const std::string& channel, const std::string& text);

  // ---- Receiving ----------------------------------------------------------------------------
  static bool IsInBlockInvitationScene();
  void HandleInvitationMessage(const std::any& payload);
  void HandleInvitationPrivatelyMessage(const std::any& payload);
  void HandleRefuseChallengeMessage(const std::any& payload);
  void HandleRefusePrivatelyChallengeMessage(const std::any& payload);

  // Bus listeners.
  void HandleInviteRoom(const std::any& payload);
  void HandleCancel(const std::any& payload);
  void HandleConfirm(const std::any& payload);

  // ---- Chat listener ------------------------------------------------------------------------
  void DebugReturn(int level, const std::string& message) override;
  void OnChatStateChange(hosted::ChatState state) override;
  void OnConnected() override;
  void OnDisconnected() override;
  void OnGetMessages(const std::string& channelName, const std::vector<std::string>& senders,
                     const std::vector<std::string>& messages) override;
  void OnPrivateMessage(const std::string& sender, const std::string& message,
                        const std::string& channelName) override;
  // A challenge record that came as a push, from the sender the push service authenticated:
  // the same receipt rules as a chat message (own sender dropped, the record's sender must be
  // the authenticated one, invitations paced), for the two types a push carries.
  void ReceivePush(const std::string& sender, const Data& data, CloudMsgEnums::Type type);
  void OnStatusUpdate(const std::string& user, int status, bool gotMessage,
                      const std::string& message) override;

 private:
  void ApplyReceiptRules(const std::string& sender, const Data& data, CloudMsgEnums::Type type,
                         bool pushed);
  void ShowOrRefuse(const Data& data, CloudMsgEnums::Type type);
  // The invisible room made for a challenge admits the player invited to it.
  void AdmitToOwnRoom(const std::string& target);
  // An invitation with values this game can play (question type, age band, region).
  static bool IsPlayable(const Data& data);

  // Online, then the public channel, on every connection.
  ChatConnection chat_{*this, {"[ChatController]", {kOnlineStatus}, {ROOM_NAME}}};
  int chatStatus_ = 0;
  // The invitation shown and not yet answered.
  bool awaitingAnswer_ = false;
  CloudMsgEnums::Type shownType_ = CloudMsgEnums::Type::Invitation;
  std::array<engine::ScopedConnection, 4> subscriptions_;
};
