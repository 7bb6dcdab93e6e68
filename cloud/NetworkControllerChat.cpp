/*
 * Turns incoming chat messages and pushes into challenge invitations and refusals, and sends this
 * player's own. A received record passes from OnPrivateMessage or ReceivePush into
 * ApplyReceiptRules, which emits one of four static signals; the handlers connected in OnEnable
 * then store the challenge and show the popup, or send a refusal. Outgoing records leave through
 * SendChatMessage, which fills a Data from the stored player state and the current region.
 * isInviteAvailable decides whether invitations are let in, while awaitingAnswer_ and shownType_
 * tie one refusal to the invitation shown last.
 */
#include "cloud/NetworkControllerChat.h"

#include <algorithm>
#include <charconv>

#include "cloud/ChallengeRefusalView.h"
#include "cloud/Data.h"
#include "core/AgeCategoriesEnums.h"
#include "core/EventDispatcher.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/PopupHost.h"
#include "core/SceneEnums.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/realtime/RealtimeClient.h"
#include "hosted/realtime/RoomService.h"
#include "match/ModeControllerExtension.h"

namespace {

using CloudMsgEnums::Type;
using EventEnums::EventID;

// The refusal that answers an invitation of this type.
Type RefusalOf(Type invitation) {
  // Whatever is not a private invitation gets the public refusal, so callers must pass one of the
  // two invitation types, as ShowOrRefuse and Refuse() do.
  return invitation == Type::PrivateInvitation ? Type::RefusePrivatelyChallenge
                                               : Type::RefuseChallenge;
}

// Accepts a text only if the whole of it is a decimal int. "12" gives 12 and "-1" gives -1; "1x"
// stops before the end, and " 1", "+1", an empty text or a number too large for int fail in
// from_chars, so all of these give nullopt.
std::optional<int> ParseInt(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

// The pointer form of any_cast returns null on another payload type instead of throwing. The
// result points into the payload, so it must not be kept beyond the handler call.
const Data* AsData(const std::any& payload) {
  return std::any_cast<Data>(&payload);
}

}  // namespace

// ---- Lifecycle ------------------------------------------------------------------------------

void NetworkControllerChat::Awake() {
  WakeNamedManager();
}

void NetworkControllerChat::Start() {
  ConnectChat(OwnChatUserId());
  // Starting the clock here means that a paced invitation arriving within the first three seconds
  // after start is dropped too.
  timeDelayEachInvitation = engine().Time().time();
}

void NetworkControllerChat::OnEnable() {
  // The signals are static and can outlive this component, so each callback reaches it through a
  // Ref that is tested before use.
  subscriptions_ = {
      OnInvitationMessage.Connect(
          [self = engine::Ref<NetworkControllerChat>(this)](const std::any& data) {
            if (auto* me = self.get()) me->HandleInvitationMessage(data);
          }),
      OnPrivateInvitationMessage.Connect(
          [self = engine::Ref<NetworkControllerChat>(this)](const std::any& data) {
            if (auto* me = self.get()) me->HandleInvitationPrivatelyMessage(data);
          }),
      OnRefuseChallengeMessage.Connect(
          [self = engine::Ref<NetworkControllerChat>(this)](const std::any& data) {
            if (auto* me = self.get()) me->HandleRefuseChallengeMessage(data);
          }),
      OnRefusePrivatelyChallengeMessage.Connect(
          [self = engine::Ref<NetworkControllerChat>(this)](const std::any& data) {
            if (auto* me = self.get()) me->HandleRefusePrivatelyChallengeMessage(data);
          }),
  };
  // Each registration has its mirror in OnDisable, with the same method and the same event id; a
  // listener added here needs its removal there.
  EventDispatcherExtension::RegisterListener<&NetworkControllerChat::HandleInviteRoom>(
      this, EventID::OnInviteRoom);
  EventDispatcherExtension::RegisterListener<&NetworkControllerChat::HandleCancel>(
      this, EventID::OnCancel);
  EventDispatcherExtension::RegisterListener<&NetworkControllerChat::HandleConfirm>(
      this, EventID::OnConfirm);
  // Enabling opens the gate again, whatever state it was in when the component was disabled.
  isInviteAvailable = true;
}

void NetworkControllerChat::OnDisable() {
  for (engine::ScopedConnection& subscription : subscriptions_) subscription.Disconnect();
  EventDispatcherExtension::RemoveListener<&NetworkControllerChat::HandleInviteRoom>(
      this, EventID::OnInviteRoom);
  EventDispatcherExtension::RemoveListener<&NetworkControllerChat::HandleCancel>(this,
                                                                                 EventID::OnCancel);
  EventDispatcherExtension::RemoveListener<&NetworkControllerChat::HandleConfirm>(
      this, EventID::OnConfirm);
}

void NetworkControllerChat::Update() {
  chat_.Update(engine());
}

void NetworkControllerChat::OnApplicationQuit() {
  chat_.Quit();
}

void NetworkControllerChat::OnDestroy() {
  chat_.Close();
}

// ---- Connection -----------------------------------------------------------------------------

std::string NetworkControllerChat::OwnChatUserId() {
  // This text goes out as Data::userId and is compared character by character with the sender on
  // receipt. If its format differed from the id the chat service reports, the receiving side would
  // drop this player's records.
  return ChatConnection::OwnUserId();
}

void NetworkControllerChat::ConnectChat(const std::string& /*userId*/) {
  chat_.Connect(engine());
}

// ---- Chat listener --------------------------------------------------------------------------

void NetworkControllerChat::DebugReturn(int level, const std::string& message) {
  engine::Log::Debugf("[ChatController] {} {} ", level, message);
}

void NetworkControllerChat::OnChatStateChange(hosted::ChatState state) {
  // A lost connection is connected again by the chat connection, from the next frame.
  engine::Log::Debugf("[ChatController] {} ", hosted::ChatStateName(state));
}

void NetworkControllerChat::OnConnected() {
  // The chat connection has set the online status and subscribed the public channel.
  engine::Log::Debug("[ChatController] Connected...");
  // This is the local value behind ChatStatus(). OnDisconnected does not reset it, so read it as
  // the last status set, not as a sign of a live connection.
  chatStatus_ = kOnlineStatus;
}

void NetworkControllerChat::OnDisconnected() {
  engine::Log::Debug("[ChatController] Disconnected...");
}

void NetworkControllerChat::OnGetMessages(const std::string&, const std::vector<std::string>&,
                                          const std::vector<std::string>&) {
  // Channel messages are only noted in the log; challenges come in through OnPrivateMessage.
  engine::Log::Debug("[ChatController] On Get Messages");
}

void NetworkControllerChat::OnStatusUpdate(const std::string& user, int status, bool gotMessage,
                                           const std::string& message) {
  engine::Log::Debugf("[ChatController] User: {}, Status: {}, GotMessage: {}, Message: {}", user,
                      status, gotMessage, message);
}

// An invitation passes this check in ApplyReceiptRules and again in ShowOrRefuse, because the
// signals are public and other code can emit them without the receipt rules.
bool NetworkControllerChat::IsPlayable(const Data& data) {
  // Only the numbers 0 and 1 pass, which is what lets ShowOrRefuse cast the value to the question
  // enum; "2" or an empty text is dropped.
  const std::optional<int> questionType = ParseInt(data.questionType);
  if (!questionType || (*questionType != 0 && *questionType != 1)) {
    engine::Log::Warning("[ChatController] Dropped an invitation with the question type \"" +
                         data.questionType + "\"");
    return false;
  }
  // A missing difficulty is allowed. One that is present must lie from 0 to the count minus one:
  // with a count of 4, 3 passes and 4 does not.
  const int bands = AgeCategoriesEnums::kAgeCategoryCount;
  if (data.difficulty && (*data.difficulty < 0 || *data.difficulty >= bands)) {
    engine::Log::Warningf("[ChatController] Dropped an invitation with the difficulty {}",
                          *data.difficulty);
    return false;
  }
  // The list comes from a default-constructed settings object, and a region has to equal one of
  // its entries exactly, letter case included.
  const std::vector<std::string> regions = hosted::realtime::RoomServiceSettings{}.regions;
  if (std::find(regions.begin(), regions.end(), data.region) == regions.end()) {
    engine::Log::Warning("[ChatController] Dropped an invitation from the unknown region \"" +
                         data.region + "\"");
    return false;
  }
  return true;
}

void NetworkControllerChat::OnPrivateMessage(const std::string& sender, const std::string& message,
                                             const std::string& /*channelName*/) {
  std::optional<std::pair<Data, Type>> record = ChatConnection::ReadRecord(message);
  if (!record) return;
  const auto& [data, type] = *record;
  if (type != Type::Invitation && type != Type::PrivateInvitation &&
      type != Type::RefuseChallenge && type != Type::RefusePrivatelyChallenge)
    return;  // friend messages travel on the friend service's own connection
  ApplyReceiptRules(sender, data, type, false);
}

void NetworkControllerChat::ReceivePush(const std::string& sender, const Data& data,
                                        CloudMsgEnums::Type type) {
  // The private types are not taken from a push; they end here without a log entry.
  if (type != Type::Invitation && type != Type::RefuseChallenge) return;
  ApplyReceiptRules(sender, data, type, true);
}

void NetworkControllerChat::ApplyReceiptRules(const std::string& sender, const Data& data,
                                              CloudMsgEnums::Type type, bool pushed) {
  // The service authenticated the sender; a record that names someone else is forged.
  if (data.userId != sender) {
    engine::Log::Warning("[ChatController] Dropped a message whose record names another sender");
    return;
  }
  // Without this, a record that came back to its own sender would show players their own
  // challenge.
  if (sender == OwnChatUserId()) return;

  // Invitations that must keep their distance: private ones, and every one that came as a push
  // (the push path has no popup of its own to hold them back).
  auto paced = [&] {
    const double now = engine().Time().time();
    // With the last one taken at 10.0, an invitation at 12.5 is dropped, and so is one at exactly
    // 13.0, because the comparison includes equality; 13.1 passes.
    if (now - timeDelayEachInvitation <= kInvitationPacingSeconds) {
      engine::Log::Debug("[ChatController] Dropped an invitation that came too soon");
      return false;
    }
    // Only an accepted invitation moves the mark, so a stream of dropped ones cannot put off the
    // next. Private and pushed invitations share this one clock.
    timeDelayEachInvitation = now;
    return true;
  };
  switch (type) {
    case Type::Invitation:
      if (!isInviteAvailable || !IsPlayable(data)) return;
      // Pacing is tested last because it moves the clock: an unplayable invitation must not use up
      // the interval. For a chat invitation the test is skipped entirely, so it neither waits nor
      // moves the clock.
      if (pushed && !paced()) return;
      OnInvitationMessage.Emit(data);
      return;
    case Type::PrivateInvitation: {
      if (!isInviteAvailable || !IsPlayable(data)) return;
      if (!paced()) return;
      // Stored before the signal is raised, so a listener that ends in RefusePrivately already
      // finds the right opponent.
      PlayerData::_TempOpponentID = sender;
      OnPrivateInvitationMessage.Emit(data);
      return;
    }
    case Type::RefuseChallenge:
      // Refusals pass neither the gate nor the pacing, so an inviter hears the answer even while
      // its own invitations are shut off.
      OnRefuseChallengeMessage.Emit(data);
      return;
    case Type::RefusePrivatelyChallenge:
      OnRefusePrivatelyChallengeMessage.Emit(data);
      return;
    default:
      return;
  }
}

// ---- Sending --------------------------------------------------------------------------------

bool NetworkControllerChat::SendChatMessage(const std::string& target, CloudMsgEnums::Type type) {
  if (target.empty()) {
    engine::Log::Warning("[ChatController] No chat user id to send to");
    return false;
  }
  // The room is asked to admit the player before the message leaves, so that an invited player who
  // joins quickly is already expected.
  if (type == Type::Invitation || type == Type::PrivateInvitation) AdmitToOwnRoom(target);
  // This only sets a connection going. The message is not queued for it: the send below is tried
  // at once, and its failure shows in the return value.
  if (!chat_.CanChat()) ConnectChat();
  Data data;
  data.nickName = PlayerData::LoadNickName();
  data.userId = OwnChatUserId();
  data.room = PlayerData::_TempCreatedPrivateRoom;
  // Travels as the enum's number in decimal, the form that IsPlayable parses on the other side.
  data.questionType =
      std::to_string(static_cast<int>(ModeControllerExtension::GetCurrentQuestionType(this)));
  data.difficulty = PlayerData::LoadDifficulty();
  data.msgType = std::to_string(static_cast<int>(type));
  data.region = GameServices::Realtime().CloudRegion();
  hosted::ChatClient* client = chat_.client();
  const bool sent = client && client->SendPrivateMessage(target, data.ToJson(), false);
  engine::Log::Debug(std::string("Send Private Message Is Success: ") + (sent ? "True" : "False"));
  return sent;
}

void NetworkControllerChat::AdmitToOwnRoom(const std::string& target) {
  hosted::realtime::RealtimeClient& client = GameServices::Realtime();
  const hosted::realtime::Room* room = client.CurrentRoom();
  // Only the invisible room this player made for the challenge the invitation names.
  if (!room || room->isVisible || !client.IsMasterClient() ||
      room->name != PlayerData::_TempCreatedPrivateRoom)
    return;
  // SetExpectedUsers takes the complete list, so the present one is copied and extended; sending
  // the target alone would lose earlier guests. With "7" expected, inviting "12" sends "7" and
  // "12"; inviting "12" again sends nothing.
  std::vector<std::string> expected = room->expectedUsers;
  if (std::find(expected.begin(), expected.end(), target) != expected.end()) return;
  expected.push_back(target);
  if (!client.SetExpectedUsers(expected))
    engine::Log::Warning("[ChatController] The room cannot admit the invited player");
}

void NetworkControllerChat::SendInvite(const std::string& target) {
  SendChatMessage(target, Type::Invitation);
}

void NetworkControllerChat::SendInvitePrivately(const std::string& target) {
  // RefusePrivately sends to this id, which a received private invitation overwrites as well; it
  // names the latest private opponent, whichever side began.
  PlayerData::_TempOpponentID = target;
  SendChatMessage(target, Type::PrivateInvitation);
}

void NetworkControllerChat::Refuse(const std::string& target) {
  // Unlike the overload without a target, this leaves the gate and the pending answer as they are.
  SendChatMessage(target, Type::RefuseChallenge);
}

void NetworkControllerChat::RefusePrivately() {
  isInviteAvailable = true;
  SendChatMessage(PlayerData::_TempOpponentID, Type::RefusePrivatelyChallenge);
}

void NetworkControllerChat::Refuse() {
  // Comes before the early return, so that closing an invitation already answered still lets new
  // ones in.
  isInviteAvailable = true;
  if (!awaitingAnswer_) return;  // answered already: one answer per invitation
  // Cleared before sending, so a send that fails still counts as the one answer and is not
  // repeated.
  awaitingAnswer_ = false;
  SendChatMessage(_TempInviterID, RefusalOf(shownType_));
}

void NetworkControllerChat::MarkInvitationAccepted() {
  // From here on Refuse() still opens the gate but sends nothing, so a late cancel cannot refuse a
  // challenge already accepted.
  awaitingAnswer_ = false;
}

void NetworkControllerChat::InviteRoom() {
  // The sending is done by HandleInviteRoom, which hears this event only while the component is
  // enabled and takes only a std::string payload.
  EventDispatcherExtension::PostEvent(this, EventID::OnInviteRoom, this,
                                      std::any(PlayerData::_TempIdWhoInvited));
}

bool NetworkControllerChat::InvitePublicly(const std::string& channel, const std::string& text) {
  hosted::ChatClient* client = chat_.client();
  return client && client->PublishMessage(channel, text);
}

// ---- Receiving ------------------------------------------------------------------------------

bool NetworkControllerChat::IsInBlockInvitationScene() {
  using SceneEnums::SceneID;
  // A new match scene has to be added here, or invitations would open their popup during play.
  static constexpr SceneID kBlocked[] = {
      SceneID::SceneOnlineTrueFalse,         SceneID::SceneOnlineMultipleChoice,
      SceneID::SceneTrainingTrueFalse,       SceneID::SceneTrainingMultipleChoice,
      SceneID::SceneTwoPlayerMultipleChoice, SceneID::SceneTwoPlayerTrueFalse};
  const std::string& active = GameServices::Engine().Scenes().ActiveSceneName();
  return std::any_of(std::begin(kBlocked), std::end(kBlocked),
                     [&](SceneID id) { return SceneEnums::GetSceneString(id) == active; });
}

void NetworkControllerChat::ShowOrRefuse(const Data& data, CloudMsgEnums::Type type) {
  engine::Log::Debug(std::string("Is Invite Available: ") + (isInviteAvailable ? "True" : "False"));
  if (!IsPlayable(data)) return;
  if (IsInBlockInvitationScene()) {
    // In a match: the inviter hears at once that this player is busy.
    SendChatMessage(data.userId, RefusalOf(type));
    return;
  }
  // One invitation is held at a time. These fields are set before the popup opens, because its
  // cancel leads to Refuse(), which reads all three.
  _TempInviterID = data.userId;
  shownType_ = type;
  awaitingAnswer_ = true;
  PlayerData::InvitationQuestionType =
      static_cast<QuestionEnums::Type>(ParseInt(data.questionType).value_or(0));
  PlayerData::_TempOpponentRegion = data.region;
  PlayerData::_TempPrivateRoomName = data.room;
  // Playable bands start at 0, so -1 marks an invitation that gave no difficulty.
  PlayerData::_TempInvitationDifficulty = data.difficulty.value_or(-1);
  if (IPopupHost* host = PopupHost::Instance(engine())) {
    host->ShowInvitation(data.nickName, data.room);
  } else {
    engine::Log::Warning("[ChatController] No popup host to show the invitation");
  }
}

void NetworkControllerChat::HandleInvitationMessage(const std::any& payload) {
  // The type follows from which signal was raised, not from the record's own msgType.
  if (const Data* data = AsData(payload)) ShowOrRefuse(*data, Type::Invitation);
}

void NetworkControllerChat::HandleInvitationPrivatelyMessage(const std::any& payload) {
  if (const Data* data = AsData(payload)) ShowOrRefuse(*data, Type::PrivateInvitation);
}

void NetworkControllerChat::HandleRefuseChallengeMessage(const std::any& payload) {
  if (!AsData(payload)) return;
  // The flag tells the view whether a private challenge was refused. The record's content is not
  // used, and without a registered view nothing is shown.
  if (auto* view = engine().Service<IChallengeRefusalView>()) view->ShowRefusal(false);
}

void NetworkControllerChat::HandleRefusePrivatelyChallengeMessage(const std::any& payload) {
  if (!AsData(payload)) return;
  if (auto* view = engine().Service<IChallengeRefusalView>()) view->ShowRefusal(true);
}

void NetworkControllerChat::HandleInviteRoom(const std::any& payload) {
  engine::Log::Debug("HandleInviteRoom");
  const std::string* target = std::any_cast<std::string>(&payload);
  // The target is null when the payload holds something other than a std::string.
  if (!target || target->empty()) {
    engine::Log::Debug("String Empty");
    return;
  }
  engine::Log::Debug("Send invite to: " + *target);
  SendChatMessage(*target, Type::Invitation);
}

void NetworkControllerChat::HandleCancel(const std::any& /*payload*/) {
  IPopupHost* host = PopupHost::Held(engine());
  // The cancel event is not tied to one popup, so without this check cancelling something else
  // would refuse the pending challenge.
  if (host && host->CheckActivePopup(UIEnums::Popup::Invitation)) Refuse();
}

void NetworkControllerChat::HandleConfirm(const std::any& /*payload*/) {
  IPopupHost* host = PopupHost::Held(engine());
  // Confirming only lets new invitations in. The pending answer stays open until
  // MarkInvitationAccepted clears it.
  if (host && host->CheckActivePopup(UIEnums::Popup::Invitation)) isInviteAvailable = true;
}
