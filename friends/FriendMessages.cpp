// Friend messages, the friend requests stored as back-end user data, and presence.
#include <algorithm>

#include "cloud/BackendController.h"
#include "cloud/Data.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "friends/FriendController.h"
#include "friends/FriendIdentity.h"
#include "hosted/backend/BackendClient.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/ModeControllerExtension.h"
#include "services/Analytics.h"
#include "services/HostedServices.h"

namespace {

using CloudMsgEnums::Type;
namespace Id = FriendIdentity;

// Longest identity a record may name: the longest back-end display name.
constexpr size_t kMaxIdentityLength = 64;

// Whether a nickname written in a record makes a usable identity: not empty, short enough to
// be a display name, and free of "." (which would make its request key read as a sent one)
// and of control characters.
bool IsUsableNickName(const std::string& nickName, const std::string& sender) {
  // The 1 counts the "#" that Make later puts between the two parts. With a four-digit sender, 59
  // bytes of nickname still fit: 59 + 1 + 4 = 64.
  if (nickName.empty() || nickName.size() + 1 + sender.size() > kMaxIdentityLength) return false;
  // The bytes are compared as unsigned: as signed chars, the UTF-8 bytes of accented letters would
  // be negative and count as control characters.
  return std::none_of(nickName.begin(), nickName.end(),
                      [](unsigned char c) { return c == '.' || c < 0x20 || c == 0x7f; });
}

// The identity named by a received request key, or empty: a received request is a key without
// "."; a sent one is the identity and "Send" joined by one ".".
std::string ReceivedRequest(const std::string& key, const hosted::UserDataRecord& record) {
  // The player's user data may hold records of other kinds, so the value is tested before the key
  // is read as an identity.
  if (record.value != FriendController::kRequestValue) return {};
  return key.find('.') == std::string::npos ? key : std::string();
}

// The counterpart of ReceivedRequest: "Alice#12.Send" gives "Alice#12", and a key without "."
// gives an empty text.
std::string SentRequest(const std::string& key, const hosted::UserDataRecord& record) {
  if (record.value != FriendController::kRequestValue) return {};
  const size_t dot = key.find('.');
  // A second "." makes the split ambiguous, so a key such as "A.B#12.Send" is refused rather than
  // cut to "A".
  if (dot == std::string::npos || key.find('.', dot + 1) != std::string::npos) return {};
  return key.substr(0, dot);
}

}  // namespace

// ---- Sending ----------------------------------------------------------------------------------

Data FriendController::MakeRecord(CloudMsgEnums::Type type, const std::string& room) const {
  Data data;
  // The type travels as its number in text form; OnGetMessages turns the same field back into a
  // type.
  data.msgType = std::to_string(static_cast<int>(type));
  data.nickName = PlayerData::LoadNickName();
  // The receiver's OnPrivateMessage compares this id with the sender named by the chat service and
  // drops the message when they differ.
  data.userId = NetworkControllerChat::OwnChatUserId();
  data.room = room;
  data.questionType =
      std::to_string(static_cast<int>(ModeControllerExtension::GetCurrentQuestionType(this)));
  data.difficulty = 0;
  data.region = GameServices::Realtime().CloudRegion();
  return data;
}

// The target is a bare chat user id, not a whole identity, so callers cut the id out with IdPart
// first. False means that nothing was handed to the chat client, or that the client refused it.
bool FriendController::SendChatMessage(const std::string& target, CloudMsgEnums::Type type) {
  if (target.empty()) return false;
  if (!chat_.CanChat()) {
    // One connection, started again with its back-off; this message is not kept.
    ConnectChat();
    return false;
  }
  // Private messages carry the room name held in PlayerData at the moment of the call; a public
  // message carries the name of the public channel.
  const Data data = MakeRecord(type, PlayerData::_TempCreatedPrivateRoom);
  return chat_.client()->SendPrivateMessage(target, data.ToJson(), false);
}

bool FriendController::SendPublicMessage(CloudMsgEnums::Type type) {
  // Unlike SendChatMessage, this starts no connection when the chat is down; the message is simply
  // not sent.
  if (!chat_.CanChat()) return false;
  const Data data = MakeRecord(type, PlayerList_PublicRoom);
  return chat_.client()->PublishMessage(PlayerList_PublicRoom, data.ToJson());
}

void FriendController::SendRequestAddFriend(const std::string& identity) {
  if (!Id::IsIdentity(identity)) return;
  // From here on the player is known by id alone, so the test against the own id works whatever
  // nickname the identity carries.
  const std::string target(Id::IdPart(identity));
  if (target == NetworkControllerChat::OwnChatUserId()) return;
  // The request is kept as the player's user data, so its answer can be told from a forged
  // one; without the back-end nothing is sent.
  if (!IsBackendLoggedIn()) {
    engine::Log::Warning("[FriendController] No friend request without the back-end");
    return;
  }
  engine::Log::Debug("[FriendController] Send friend request to " + target);
  SendChatMessage(target, Type::RequestMakeFriend);
  // Without this record the answer would be dropped, because WithSentRequest accepts an answer
  // just for a request it finds in the list or in the user data.
  StoreSendInvitation(identity);
  Analytics::LogEvent("social_send_add_friend");
}

void FriendController::SendUnfriend(const std::string& identity) {
  if (!Id::IsIdentity(identity)) return;
  engine::Log::Debug("[FriendController] Send unfriend to " + identity);
  SendChatMessage(std::string(Id::IdPart(identity)), Type::Unfriend);
}

// Tells the other player that the request was accepted. AcceptInvitation calls it once the stored
// request keys are gone; the friendship itself is made there, not here.
void FriendController::SendAcceptAddFriend(const std::string& identity) {
  if (!Id::IsIdentity(identity)) return;
  engine::Log::Debug("[FriendController] Send acceptance to " + identity);
  SendChatMessage(std::string(Id::IdPart(identity)), Type::AcceptFriend);
  Analytics::LogEvent("social_accepted_friend");
}

void FriendController::SendRefuseAddFriend(const std::string& identity) {
  if (!Id::IsIdentity(identity)) return;
  engine::Log::Debug("[FriendController] Send refusal to " + identity);
  SendChatMessage(std::string(Id::IdPart(identity)), Type::RefuseFriend);
}

// ---- Requests as user data --------------------------------------------------------------------

void FriendController::StoreSendInvitation(const std::string& identity) {
  if (!IsBackendLoggedIn()) return;
  // The list is changed before the back-end replies, so an answer that comes back quickly already
  // finds its request in memory.
  AddPlayerIntoList(_tempSentAddFriend, identity);
  // The first argument holds the pairs to write and the second the keys to remove. The suffix
  // marks the direction: this key is a request sent, the bare identity a request received.
  HostedServices::Backend().UpdateUserData(
      {{identity + kSentSuffix, kRequestValue}}, {},
      [identity] { engine::Log::Debug("[FriendController] Sent request stored: " + identity); },
      [](const hosted::BackendErrorInfo& error) {
        engine::Log::Error("[Backend] StoreSendInvitation Fail. Error: " + error.ErrorReport());
      });
}

// Writes just the stored record of a received request. The list in memory and the events are the
// caller's part, see HandleFriendMessage.
void FriendController::StoreInvitation(const std::string& identity) {
  if (!IsBackendLoggedIn()) return;
  HostedServices::Backend().UpdateUserData(
      {{identity, kRequestValue}}, {},
      [identity] { engine::Log::Debug("[FriendController] Request stored: " + identity); },
      [](const hosted::BackendErrorInfo& error) {
        engine::Log::Error("[Backend] StoreInvitation Fail. Error: " + error.ErrorReport());
      });
}

void FriendController::GetOtherInvitations() {
  if (!IsBackendLoggedIn()) return;
  // The reply can arrive after the controller is gone. The Ref then gives null, which a captured
  // "this" could not show.
  engine::Ref<FriendController> self(this);
  HostedServices::Backend().GetUserData(
      myID, {},
      [self](const std::map<std::string, hosted::UserDataRecord>& data) {
        FriendController* me = self.get();
        if (!me) return;
        // The stored requests are added to the list without emptying it first, so one that arrived
        // by chat during the loading is kept.
        for (const auto& [key, record] : data) {
          const std::string identity = ReceivedRequest(key, record);
          if (identity.empty()) continue;
          AddPlayerIntoList(me->_tempInvitations, identity);
          engine::Log::Debug("[FriendController] Request from " + identity);
        }
        OnGetInvitationsComplete.Emit(me->_tempInvitations);
        OnInvitationCountChange.Emit();
        // FriendUI's RebuildInvitations polls this flag before it reads _tempInvitations, so it
        // must not be set before the list is filled. A failed load does not set it here.
        me->_tempDataReady[BackendDataReadyEnum::OtherInvitation] = true;
      },
      [self](const hosted::BackendErrorInfo& error) {
        engine::Log::Error("[Backend] GetOtherInvitations Fail. Error: " + error.ErrorReport());
        if (FriendController* me = self.get()) me->RaiseFailure(BackendApiType::OtherInvitation);
      });
}

// Reads the same user data as GetOtherInvitations but picks the keys of sent requests. No event is
// raised; the ready flag is the sign that the list is loaded.
void FriendController::GetMyInvitations() {
  if (!IsBackendLoggedIn()) return;
  engine::Ref<FriendController> self(this);
  HostedServices::Backend().GetUserData(
      myID, {},
      [self](const std::map<std::string, hosted::UserDataRecord>& data) {
        FriendController* me = self.get();
        if (!me) return;
        for (const auto& [key, record] : data) {
          const std::string identity = SentRequest(key, record);
          if (identity.empty()) continue;
          AddPlayerIntoList(me->_tempSentAddFriend, identity);
          engine::Log::Debug("[FriendController] Request sent to " + identity);
        }
        me->_tempDataReady[BackendDataReadyEnum::MyInvitation] = true;
      },
      [self](const hosted::BackendErrorInfo& error) {
        engine::Log::Error("[Backend] GetMyInvitations Fail. Error: " + error.ErrorReport());
        if (FriendController* me = self.get()) me->RaiseFailure(BackendApiType::MyInvitation);
      });
}

// Deletes both forms of the key, since a request may have gone either way between the two players.
// The callback runs on success alone, so after a failed removal no answer is sent to the other
// player.
void FriendController::RemoveRequestKeys(const std::string& identity,
                                         std::function<void()> onRemoved) {
  HostedServices::Backend().UpdateUserData(
      {}, {identity, identity + kSentSuffix},
      [identity, onRemoved = std::move(onRemoved)] {
        engine::Log::Debug("[FriendController] Request keys removed: " + identity);
        // An empty std::function throws when called, hence the test.
        if (onRemoved) onRemoved();
      },
      [](const hosted::BackendErrorInfo& error) {
        engine::Log::Error("[Backend] RemoveRequest Fail. Error: " + error.ErrorReport());
      });
}

// ---- Answers and unfriending ------------------------------------------------------------------

void FriendController::AcceptInvitation(const std::string& identity, bool fromSender) {
  if (!Id::IsIdentity(identity)) return;
  AddFriend(identity);
  AddPlayerIntoList(_tempStrangerAndFriend, identity);
  // A new friend starts as offline. The status watch started below, or the friend's own ping,
  // moves the entry to the online list.
  AddPlayerIntoList(_tempFriendOffline, identity);
  AddPlayerIntoList(_tempFriend, identity);
  // Both request lists are cleared, because the same function serves requests received and
  // requests sent.
  Id::RemovePlayerFromList(_tempInvitations, identity);
  Id::RemovePlayerFromList(_tempSentAddFriend, identity);
  AddFriendsToGetStatus(_tempFriendOffline);
  OnInvitationCountChange.Emit();
  engine::Ref<FriendController> self(this);
  RemoveRequestKeys(identity, [self, identity, fromSender] {
    FriendController* me = self.get();
    // An answer is sent just when this player gave it. Answering an answer would send the other
    // player a message without a pending request.
    if (me && !fromSender) me->SendAcceptAddFriend(identity);
  });
}

// Drops the request in the same order as AcceptInvitation, lists first and stored keys after, but
// makes no friend entry.
void FriendController::RefuseInvitation(const std::string& identity, bool fromSender) {
  if (!Id::IsIdentity(identity)) return;
  engine::Log::Debug("[FriendController] Refuse " + identity);
  Id::RemovePlayerFromList(_tempInvitations, identity);
  Id::RemovePlayerFromList(_tempSentAddFriend, identity);
  OnInvitationCountChange.Emit();
  engine::Ref<FriendController> self(this);
  RemoveRequestKeys(identity, [self, identity, fromSender] {
    FriendController* me = self.get();
    if (me && !fromSender) me->SendRefuseAddFriend(identity);
  });
}

void FriendController::AcceptInvitationFriend(const std::string& identity) {
  // Only a request this player received can be accepted, and only with the back-end, which
  // keeps both the friendship and the request.
  if (!Id::FindById(_tempInvitations, Id::IdPart(identity)) || !IsBackendLoggedIn()) {
    engine::Log::Warning("[FriendController] No request to accept from " + identity);
    return;
  }
  AcceptInvitation(identity, false);
}

void FriendController::RefuseInvitationFriend(const std::string& identity) {
  if (!Id::FindById(_tempInvitations, Id::IdPart(identity)) || !IsBackendLoggedIn()) {
    engine::Log::Warning("[FriendController] No request to refuse from " + identity);
    return;
  }
  // False marks the refusal as this player's own, so the other player is told once the keys are
  // removed.
  RefuseInvitation(identity, false);
}

// Ends a friendship from either side. isSender is true when this player ends it and false when the
// other player's Unfriend message arrived.
void FriendController::Unfriend(const std::string& identity, bool isSender) {
  if (!Id::IsIdentity(identity)) return;
  if (isSender && !IsBackendLoggedIn()) {
    engine::Log::Warning("[FriendController] No unfriending without the back-end");
    return;
  }
  // The former friend goes into the directory list, which also holds strangers, before leaving the
  // friend lists.
  AddPlayerIntoList(_tempStrangerAndFriend, identity);
  for (IdentityList* list : {&_tempFriendOffline, &_tempFriendOnline, &_tempFriend,
                             &_tempSentChallenge, &_tempSentAddFriend})
    Id::RemovePlayerFromList(*list, identity);
  // Just the side that ends the friendship sends the message; if the receiver sent one too, the
  // two would go on answering each other.
  if (isSender) SendUnfriend(identity);
  // The friend is found in the back-end's list by its chat user id, so a friend who changed
  // nickname since is removed as well.
  hosted::BackendClient& backend = HostedServices::Backend();
  // The callback keeps a reference to the client, so the client must outlive the request. The
  // friend is removed in a second call, because RemoveFriend needs the back-end's player id and
  // the identity does not hold it.
  backend.GetFriendsList(
      [identity, &backend](const std::vector<hosted::FriendInfo>& friends) {
        for (const hosted::FriendInfo& info : friends) {
          if (!Id::SameId(info.titleDisplayName, identity)) continue;
          backend.RemoveFriend(
              info.friendPlayerId,
              [identity] { engine::Log::Debug("[FriendController] Unfriended " + identity); },
              [](const hosted::BackendErrorInfo& error) {
                engine::Log::Error("[Backend] RemoveFriend Fail. Error: " + error.ErrorReport());
              });
        }
      },
      [](const hosted::BackendErrorInfo& error) {
        engine::Log::Error("[Backend] Unfriend Fail. Error: " + error.ErrorReport());
      });
}

// ---- Receiving --------------------------------------------------------------------------------

void FriendController::WhenLoggedIn(std::function<void()> action) {
  if (IsBackendLoggedIn()) {
    action();
    return;
  }
  CallAfterBackendLogin.AppendOnce(std::move(action));
}

// Runs onPending if this player has a request open to senderId: from memory at once, else after
// the user data is read. Callers must cope with both timings, and with no call at all when nothing
// is found.
void FriendController::WithSentRequest(const std::string& senderId,
                                       std::function<void()> onPending) {
  if (Id::FindById(_tempSentAddFriend, senderId)) {
    onPending();
    return;
  }
  // Not loaded yet, or never sent: the stored requests decide.
  engine::Ref<FriendController> self(this);
  WhenLoggedIn([self, senderId, onPending = std::move(onPending)] {
    FriendController* me = self.get();
    if (!me) return;
    HostedServices::Backend().GetUserData(
        me->myID, {},
        [senderId, onPending](const std::map<std::string, hosted::UserDataRecord>& data) {
          for (const auto& [key, record] : data) {
            // The string made by SentRequest lives until the end of this condition, and IdPart's
            // view points into it; keeping the view in a variable would leave it dangling.
            // "Alice#12.Send" is compared as "12".
            if (Id::IdPart(SentRequest(key, record)) == senderId) {
              onPending();
              // Stops at the first match, so two stored records with the same id, under an old and
              // a new nickname, still run onPending once.
              return;
            }
          }
          engine::Log::Warning("[FriendController] Dropped an answer from " + senderId +
                               ": no request was sent to that player");
        },
        [](const hosted::BackendErrorInfo& error) {
          engine::Log::Error("[Backend] GetMyInvitations Fail. Error: " + error.ErrorReport());
        });
  });
}

// A friend may be in just one of the three lists, so all of them are searched, and by id, since
// the nickname may have changed.
bool FriendController::IsFriendId(const std::string& id) const {
  return Id::FindById(_tempFriend, id) || Id::FindById(_tempFriendOffline, id) ||
         Id::FindById(_tempFriendOnline, id);
}

void FriendController::MoveOnline(const std::string& identity) {
  // The add comes first: OnStatusUpdate passes a reference to the entry inside _tempFriendOffline,
  // which the removal destroys.
  AddPlayerIntoList(_tempFriendOnline, identity);
  Id::RemovePlayerFromList(_tempFriendOffline, identity);
}

// The gate for private messages: what passes the tests below reaches HandleFriendMessage with an
// identity built here.
void FriendController::OnPrivateMessage(const std::string& sender, const std::string& message,
                                        const std::string& /*channelName*/) {
  std::optional<std::pair<Data, Type>> record = ChatConnection::ReadRecord(message);
  if (!record) return;
  const auto& [data, type] = *record;
  // This range relies on the order of the enumerators: the friend messages lie between
  // RequestMakeFriend and Refresh, and other records are left alone.
  if (type < Type::RequestMakeFriend || type > Type::Refresh) return;
  if (sender == ChatConnection::OwnUserId()) return;  // the service's copy of what this player sent
  // The chat service authenticated the sender; a record that names someone else is forged.
  if (data.userId != sender) {
    engine::Log::Warning("[FriendController] Dropped a message whose record names another sender");
    return;
  }
  if (!IsUsableNickName(data.nickName, sender)) {
    engine::Log::Warning("[FriendController] Dropped a message with an unusable nickname from " +
                         sender);
    return;
  }
  // The id part comes from the chat service's sender and just the nickname from the record, so the
  // record cannot choose whose id is acted on.
  HandleFriendMessage(type, Id::Make(data.nickName, sender));
}

void FriendController::HandleFriendMessage(CloudMsgEnums::Type type, const std::string& sender) {
  engine::Ref<FriendController> self(this);
  const std::string senderId(Id::IdPart(sender));
  switch (type) {
    case Type::RequestMakeFriend:
      // Storing needs the back-end and may have to wait for the login; the list and the events
      // below do not wait for it.
      WhenLoggedIn([self, sender] {
        if (FriendController* me = self.get()) me->StoreInvitation(sender);
      });
      // The list is filled before the events are raised, because listeners such as the invitation
      // badge read its size.
      AddPlayerIntoList(_tempInvitations, sender);
      OnOtherInvitationCome.Emit(sender);
      OnInvitationCountChange.Emit();
      return;
    case Type::AcceptFriend:
    case Type::RefuseFriend: {
      const bool accepted = type == Type::AcceptFriend;
      // An answer counts only for a request this player sent to that very player.
      WithSentRequest(senderId, [self, sender, accepted] {
        FriendController* me = self.get();
        if (!me) return;
        me->WhenLoggedIn([self, sender, accepted] {
          FriendController* service = self.get();
          if (!service) return;
          if (accepted) {
            service->AcceptInvitation(sender, true);
          } else {
            service->RefuseInvitation(sender, true);
          }
        });
        // AcceptInvitation and RefuseInvitation remove this entry as well, but they may still be
        // waiting for the login. Here it goes at once.
        Id::RemovePlayerFromList(me->_tempSentAddFriend, sender);
        // The first character is the answer and the rest the identity: "0Alice#12" is an
        // acceptance, "1Alice#12" a refusal.
        OnReplyInvitationCome.Emit((accepted ? "0" : "1") + sender);
      });
      return;
    }
    case Type::Unfriend:
      WhenLoggedIn([self, sender] {
        // False: the friendship is cleared on this side without a message back.
        if (FriendController* me = self.get()) me->Unfriend(sender, false);
      });
      OnOtherInvitationCome.Emit(sender);
      return;
    case Type::CheckRoute:
      // A friend counts as online because its own pings arrive; nobody else is listed.
      if (!IsFriendId(senderId)) {
        engine::Log::Debug("[FriendController] Ignored a ping from " + senderId +
                           ", who is no friend");
        return;
      }
      MoveOnline(sender);
      // FriendUI answers this event with Reload, so the list must have changed before it is
      // raised.
      OnRefresh.Emit();
      return;
    case Type::Refresh:
      WhenLoggedIn([self] {
        if (FriendController* me = self.get()) me->RefreshData();
      });
      return;
    default:
      return;
  }
}

void FriendController::OnGetMessages(const std::string& channelName,
                                     const std::vector<std::string>& senders,
                                     const std::vector<std::string>& messages) {
  engine::Log::Debug("[FriendController]: OnGetMessages.");
  bool reload = false;
  const std::string own = NetworkControllerChat::OwnChatUserId();
  for (size_t i = 0; i < messages.size(); ++i) {
    // The two arrays are matched by index; a message without a matching sender gets an empty one
    // instead of a read past the end.
    const std::string sender = i < senders.size() ? senders[i] : std::string();
    std::optional<Data> data = Data::FromJson(messages[i]);
    if (!data) {
      engine::Log::Debug("[PublicDebug][" + channelName + "]:(" + sender + "): " + messages[i]);
      continue;
    }
    const std::optional<Type> type = CloudMsgEnums::GetType(data->msgType);
    // An unknown type gives an empty optional, which compares unequal to Refresh. The player's own
    // refresh is skipped, since it would reload data for a change made here.
    if (type == Type::Refresh && sender != own) reload = true;
  }
  // However many refreshes one batch carried, the directory is reloaded once.
  if (!reload) return;
  GetAllPlayers();
  BackendController::Instance().GetEloLeaderboard();
  engine::Log::Debug("[FriendController]: Reload players");
}

// ---- Presence ---------------------------------------------------------------------------------

void FriendController::AddFriendsToGetStatus(const IdentityList& list) {
  std::vector<std::string> ids;
  for (const std::string& identity : list) {
    // Entries without an id have nothing to watch and are left out.
    if (!Id::IsIdentity(identity)) continue;
    engine::Log::Debug("[FriendController] Watch the status of " + identity);
    ids.emplace_back(Id::IdPart(identity));
  }
  chat_.Watch(ids);
}

// Moves a friend between the online and offline lists. Any status other than kStatusOffline counts
// as online; a user in neither list is not added, but the event is still raised.
void FriendController::OnStatusUpdate(const std::string& user, int status, bool /*gotMessage*/,
                                      const std::string& /*message*/) {
  engine::Log::Debugf("[FriendController]: OnStatusUpdate {0} to {1}.", user, status);
  if (status != kStatusOffline) {
    if (const std::string* entry = Id::FindById(_tempFriendOffline, user)) MoveOnline(*entry);
  } else if (const std::string* entry = Id::FindById(_tempFriendOnline, user)) {
    // A copy is needed: the removal on the next line destroys the string that entry points to, and
    // the add still needs its text.
    const std::string identity = *entry;
    Id::RemovePlayerFromList(_tempFriendOnline, identity);
    AddPlayerIntoList(_tempFriendOffline, identity);
  }
  // Listeners get the id and the status joined by ".", so user "12" with status 2 gives "12.2".
  OnStatusFriendChange.Emit(user + "." + std::to_string(status));
}

void FriendController::SendToCheckFriendIsOnline() {
  // Copies: a send may reconnect, and a callback may change the lists.
  const IdentityList offline = _tempFriendOffline;
  const IdentityList online = _tempFriendOnline;
  // Offline friends are pinged as well: it is the arrival of a ping that makes the receiver list
  // this player as online.
  for (const IdentityList* list : {&offline, &online}) {
    for (const std::string& identity : *list) {
      if (Id::IsIdentity(identity))
        SendChatMessage(std::string(Id::IdPart(identity)), Type::CheckRoute);
    }
  }
}

void FriendController::SendSignalWhenLogin() {
  // Sends one private Refresh to each identity in the directory, on whose arrival the receiver
  // reloads its data. The copy keeps the loop valid if a send changes the list.
  const IdentityList directory = _tempStrangerAndFriend;
  for (const std::string& identity : directory) {
    if (Id::IsIdentity(identity)) SendChatMessage(std::string(Id::IdPart(identity)), Type::Refresh);
  }
}

engine::Routine FriendController::PresenceLoop() {
  for (;;) {
    // The wait comes first, so the first ping goes out one period after the start. The loop has no
    // exit of its own and runs until the routine is stopped from outside.
    co_await engine::Wait(kPingSeconds);
    SendToCheckFriendIsOnline();
  }
}
