/*
 * Fills the versus panel from the player's saved data and from the real-time callbacks.
 * OnCreatedRoom marks InOwnRoom and has to run before OnJoinedRoom, which takes a join in any
 * other state as entering someone else's room. In an own room the opponent comes through
 * OnPlayerEnteredRoom; in another's room OnJoinedRoom picks them from the members already there.
 * ShowOpponent and ShowBotOpponent fill the card, and opponentGeneration_ ties a running avatar
 * download to the opponent it was started for. Banner heights take a separate path: they are
 * stored when reported and scale the content group in AdaptBanner.
 */
#include "online/PreparationDialog.h"

#include <algorithm>
#include <utility>

#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "core/PopupHost.h"
#include "core/SumoraUtils.h"
#include "core/TextExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/locale/Format.h"
#include "engine/storage/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/ModeController.h"
#include "online/NetworkController.h"
#include "online/PreparationController.h"
#include "services/AdController.h"
#include "services/Analytics.h"
#include "services/AnalyticsEvents.h"
#include "services/TavlinAdvertising.h"
#include "uikit/MenuWidgets.h"

namespace rt = hosted::realtime;
using PreparationEnums::State;
using PrivacyEnums::PrivacyState;

namespace {

constexpr const char* kTag = "[PreparationDialog] ";
// Matches the height of the Content group built in PreparationRoomScreen; the scale worked out in
// AdaptBanner is only right while the two agree.
constexpr float kScreenHeight = 1280;

// The height of the banner reported last (0: none).
int& LastBannerPixels() {
  // Kept outside the dialog so that one created later can still read it. thread_local gives each
  // thread its own copy, so it must be written and read on the same thread.
  static thread_local int pixels = 0;
  return pixels;
}

// The result points into the player's own property map and must not outlive `player`. A missing
// key gives nullptr, a key with an empty text gives a pointer to that empty text; ShowOpponent
// tests for both.
const std::string* Property(const rt::Player& player, const char* key) {
  auto it = player.customProperties.find(key);
  return it == player.customProperties.end() ? nullptr : &it->second;
}

std::shared_ptr<const engine::Image> Share(engine::Image picture) {
  return std::make_shared<const engine::Image>(std::move(picture));
}

}  // namespace

// The state outlives the dialog, which is why EnableHud sets it back to Waiting. Inside the class
// the plain name State finds this method, so the variable's type is spelled out in full; before
// `::`, as in State::Waiting, functions are ignored and the enum is found.
State& PreparationDialog::State() {
  static thread_local PreparationEnums::State state = PreparationEnums::State::Waiting;
  return state;
}

// The limit is nine digits because 999999999 fits in 32 bits and a ten-digit number may not, so
// the sum below cannot overflow. Signs and spaces are refused; leading zeros are accepted, so
// "042" gives 42.
std::optional<std::int32_t> PreparationDialog::ParseCount(const std::string& text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string PreparationDialog::Count(const char* term, const std::string& value) {
  return engine::Format(GameText::Translate(term, true), value);
}

// ---- Lifecycle ----------------------------------------------------------------------------------

void PreparationDialog::Awake() {
  // RefreshUI shows the nickname read back from the client, so it has to be set there first.
  GameServices::Realtime().SetNickName(PlayerData::LoadNickName());
}

void PreparationDialog::OnEnable() {
  BaseDialog::OnEnable();
  // Subscribed first: a banner that is loaded already reports its height at once.
  bannerSubscription_ = TavlinAdvertising::BannerAdCompleted().Connect(
      [self = engine::Ref<PreparationDialog>(this)](int height) {
        if (PreparationDialog* dialog = self.get()) dialog->HandleBannerAdCompleted(height);
      });
  AdController::ShowBannerAds("default", AdController::Position::Top);
  // A banner shown before and hidden since comes back without a new report of its height: the
  // room makes room for the height reported last.
  if (bannerPixels_ == 0 && LastBannerPixels() > 0) HandleBannerAdCompleted(LastBannerPixels());
}

void PreparationDialog::OnDisable() {
  BaseDialog::OnDisable();
  // bannerPixels_ keeps its value, so enabling the same dialog again does not apply the last
  // height a second time.
  bannerSubscription_.Disconnect();
  // The banner goes with the room: the match screens have no room for one at the top.
  AdController::HideBannerAds("default");
}

void PreparationDialog::Start() {
  BaseDialog::Start();
  Analytics::SetCurrentScreen(AnalyticsScreens::kPreparationMenu);
}

void PreparationDialog::EnableHud() {
  BaseDialog::EnableHud();
  PlayerData::_TempMatchWithBotCount = 0;
  if (engine::GameObject* panel = opponent.get()) panel->SetActive(false);
  State() = State::Waiting;
  SetStatus(kWaitingTerm);
}

void PreparationDialog::RefreshUI(const std::any& payload) {
  BaseDialog::RefreshUI(payload);
  if (engine::Text* name = localName.get()) {
    // Markup is switched off before the text is set, so a nickname containing tags shows them as
    // typed.
    name->richText = false;
    TextExtension::SetText(name, GameServices::Realtime().NickName(), name->style, name->fontSize,
                           &GameConfig::EnglishFont(), false);
  }
  const ModeController& modes = ModeController::Instance();
  // Victories and defeats are stored by mode and question type; both labels below must use the
  // same pair.
  const QuestionEnums::Type type = modes.CurrentQuestionType();
  if (engine::Text* label = localVictoryDesc.get()) {
    MenuWidgets::SetLabel(
        label,
        Count(kVictoriesTerm, std::to_string(PlayerData::LoadVictory(modes.CurrentMode, type))));
  }
  if (engine::Text* label = localDefeatDesc.get()) {
    MenuWidgets::SetLabel(
        label,
        Count(kDefeatsTerm, std::to_string(PlayerData::LoadDefeat(modes.CurrentMode, type))));
  }
  // The player's own picture, or the drawing they chose (the picture file is only theirs when
  // they took one).
  if (engine::UiImage* avatar = localAvatar.get()) {
    const bool custom = PlayerData::LoadAvatarName() == PreparationController::kCustomAvatarName;
    avatar->SetPixels(Share(custom ? PlayerData::LoadAvatar(PlayerData::AvatarPath())
                                   : PlayerData::CurrentAvatar()));
  }
}

// A negative height counts as 0, meaning no banner. The height is kept twice: in bannerPixels_,
// which AdaptBanner reads, and in LastBannerPixels() for a dialog enabled later.
void PreparationDialog::HandleBannerAdCompleted(int heightPixels) {
  BaseDialog::HandleBannerAdCompleted(heightPixels);
  bannerPixels_ = std::max(0, heightPixels);
  LastBannerPixels() = bannerPixels_;
  isAdapted = false;
}

void PreparationDialog::AdaptBanner(float points) {
  BaseDialog::AdaptBanner(points);
  // The step is raised to the reported height, then capped at a quarter of the screen (320). With
  // 60 points and 75 reported pixels, the step 50 becomes 75 and the scale 1205 / 1280, about
  // 0.94.
  float shift = points >= 90 ? 90.0f : points >= 50 ? 50.0f : 32.0f;
  // A banner taller than the step would still cover the top controls: free its whole height.
  shift = std::clamp(std::max(shift, static_cast<float>(bannerPixels_)), 0.0f, kScreenHeight / 4);
  engine::GameObject* group = content.get();
  if (!group) return;
  // The group's pivot is its bottom edge: shrinking it moves its top edge down by `shift`
  // while its lowest controls stay on the screen.
  const float scale = (kScreenHeight - shift) / kScreenHeight;
  group->transform().localScale = {scale, scale, 1};
}

// ---- Panel --------------------------------------------------------------------------------------

void PreparationDialog::SetStatus(const char* term) {
  if (engine::Text* status = networkStatus.get()) {
    MenuWidgets::SetLabel(status, GameText::Translate(term, true));
  }
}

void PreparationDialog::ShowSearchButton(bool shown) {
  if (engine::GameObject* button = searchButton.get()) button->SetActive(shown);
}

// `victories` and `defeats` must be checked by the caller: both callers pass digits made by
// std::to_string or a plain "0", so no raw text from the other player reaches these two labels.
void PreparationDialog::ShowOpponentPanel(const std::string& name, const std::string& victories,
                                          const std::string& defeats) {
  if (engine::GameObject* panel = opponent.get()) panel->SetActive(true);
  if (engine::Text* label = opponentNameDesc.get()) {
    // The other side's nickname is shown as it stands, never read as markup.
    label->richText = false;
    TextExtension::SetText(label, name, label->style, label->fontSize, &GameConfig::EnglishFont(),
                           false);
  }
  if (engine::Text* label = opponentVictoryDesc.get()) {
    MenuWidgets::SetLabel(label, Count(kVictoriesTerm, victories));
  }
  if (engine::Text* label = opponentDefeatDesc.get()) {
    MenuWidgets::SetLabel(label, Count(kDefeatsTerm, defeats));
  }
}

// The picture is copied into shared ownership, since callers pass temporaries. The same copy goes
// to PlayerData and to the panel, and PlayerData gets it even when the image widget is gone.
void PreparationDialog::ShowOpponentAvatar(const engine::Image& picture) {
  auto shared = std::make_shared<engine::Image>(picture);
  PlayerData::_TempOpponentAvatar = shared;
  if (engine::UiImage* avatar = opponentAvatar.get()) avatar->SetPixels(shared);
}

void PreparationDialog::ShowBotOpponent() {
  // Outdates any avatar download still running for a human opponent, which would otherwise replace
  // the computer opponent's picture.
  ++opponentGeneration_;
  ShowSearchButton(false);
  SetStatus(kStartingTerm);
  PlayerData::_TempOpponentName = SumoraUtils::GenerateDefaultPlayerName();
  const std::string victories = std::to_string(SumoraUtils::RandomNumber(kBotRecordMax));
  const std::string defeats = std::to_string(SumoraUtils::RandomNumber(kBotRecordMax));
  ShowOpponentPanel(PlayerData::_TempOpponentName, victories, defeats);
  ShowOpponentAvatar(PlayerData::LoadRandomDefaultAvatar());
}

void PreparationDialog::ShowOpponent(const rt::Player& other) {
  // Each opponent shown gets a new number, and so does a departure. If A is shown as 1, leaves (2)
  // and B arrives as 3, A's late download still carries 1 and is dropped.
  const std::uint64_t generation = ++opponentGeneration_;
  auto count = [&other](const char* key) {
    // A missing count is shown as 0 silently; one that ParseCount refuses, such as "12a", is also
    // shown as 0 but logged.
    const std::string* text = Property(other, key);
    if (!text) return std::string("0");
    if (std::optional<std::int32_t> value = ParseCount(*text)) return std::to_string(*value);
    engine::Log::Warning(std::string(kTag) + "The opponent's " + key + " is not a count");
    return std::string("0");
  };
  ShowOpponentPanel(other.nickName, count(PreparationController::VICTORY_KEY),
                    count(PreparationController::DEFEAT_KEY));

  // The avatar URL wins over the drawing name, which is read only when the URL is missing or
  // empty.
  const std::string* url = Property(other, PreparationController::AVATAR_URL_KEY);
  if (!url || url->empty()) {
    const std::string* name = Property(other, PreparationController::DEFAULT_AVATAR_KEY);
    std::optional<engine::Image> drawing;
    if (name && !name->empty()) drawing = PlayerData::LoadDefaultAvatar(*name);
    if (name && !name->empty() && !drawing) {
      engine::Log::Warning(std::string(kTag) + "Unknown opponent avatar; showing the default");
    }
    ShowOpponentAvatar(drawing ? *drawing : PlayerData::DefaultAvatar());
    return;
  }
  // Shown before the download starts, so the previous opponent's picture does not stay on the card
  // meanwhile.
  ShowOpponentAvatar(PlayerData::DefaultAvatar());
  engine::Ref<PreparationDialog> self(this);
  NetworkController::Instance().DownloadOpponentAvatar(
      *url,
      [self, generation] {
        PreparationDialog* dialog = self.get();
        // The callback may come after the dialog is destroyed or the opponent has changed, so both
        // are checked before the panel is touched.
        if (!dialog || dialog->opponentGeneration_ != generation) return;
        dialog->ShowOpponentAvatar(PlayerData::LoadAvatar(PlayerData::AvatarOpponentPath()));
      },
      [self, generation] {
        engine::Log::Warning(std::string(kTag) + "Download Opponent Avatar Failed!");
        PreparationDialog* dialog = self.get();
        if (!dialog || dialog->opponentGeneration_ != generation) return;
        dialog->ShowOpponentAvatar(PlayerData::DefaultAvatar());
      });
}

// ---- Real-time callbacks ------------------------------------------------------------------------

void PreparationDialog::OnConnectedToMaster() {
  BaseDialog::OnConnectedToMaster();
  State() = State::Waiting;
}

void PreparationDialog::OnCreatedRoom() {
  BaseDialog::OnCreatedRoom();
  SetStatus(kWaitingTerm);
  State() = State::InOwnRoom;
}

void PreparationDialog::OnJoinedRoom() {
  BaseDialog::OnJoinedRoom();
  // Creating a room also ends in this callback; the InOwnRoom set by OnCreatedRoom must survive
  // it, or the player would be treated as a guest in their own room.
  if (State() != State::InOwnRoom) State() = State::EnterSomeOneRoom;
  const rt::RealtimeClient& client = GameServices::Realtime();
  const rt::Room* room = client.CurrentRoom();
  if (const std::string* type =
          room ? room->GetText(PreparationController::QUESTION_TYPE_KEY) : nullptr) {
    PlayerData::_TempQuestionType = *type;
  }
  // Tested before the room and state checks, so the computer opponent appears whether the room is
  // the player's own, another's or missing.
  if (ModeController::Instance().IsBot) {
    ShowBotOpponent();
    return;
  }
  if (State() != State::EnterSomeOneRoom || !room) return;
  ShowSearchButton(false);
  const rt::Player* owner = nullptr;
  // The local player is among the members too and is skipped by actor number; the first other
  // member met is taken as the opponent.
  for (const auto& [actor, member] : room->players) {
    if (actor == client.LocalPlayer().actorNumber) continue;
    owner = &member;
    break;
  }
  if (!owner) {
    engine::Log::Warning(std::string(kTag) + "Joined a room with nobody else in it");
    return;
  }
  if (!owner->nickName.empty()) PlayerData::_TempOpponentName = owner->nickName;
  SetStatus(kStartingTerm);
  ShowOpponent(*owner);
}

void PreparationDialog::OnJoinRoomFailed(int returnCode, const std::string& message) {
  BaseDialog::OnJoinRoomFailed(returnCode, message);
  // The popup belongs to joining a friend's room by name; in the other privacy states a failed
  // join changes nothing on this panel.
  if (NetworkController::PrivacyStateMachine().CurrentState != PrivacyState::JoinPrivateRoom)
    return;
  if (IPopupHost* ui = PopupHost::Instance(engine())) ui->ShowOpponentDisconnectedForeverPopUp();
}

void PreparationDialog::OnPlayerEnteredRoom(const rt::Player& newPlayer) {
  BaseDialog::OnPlayerEnteredRoom(newPlayer);
  PlayerData::_TempOpponentName = newPlayer.nickName;
  const rt::RealtimeClient& client = GameServices::Realtime();
  if (NetworkController::PrivacyStateMachine().CurrentState == PrivacyState::JoinPrivateRoom &&
      client.CountOfPlayersInRooms() <= 1) {
    if (IPopupHost* ui = PopupHost::Instance(engine())) ui->ShowOpponentDisconnectedForeverPopUp();
  }
  ShowSearchButton(false);
  // In someone else's room the card already shows the member found by OnJoinedRoom, so only an own
  // room takes the newcomer as the opponent.
  if (State() == State::InOwnRoom) {
    SetStatus(kStartingTerm);
    ShowOpponent(newPlayer);
  }
}

void PreparationDialog::OnPlayerLeftRoom(const rt::Player& otherPlayer) {
  BaseDialog::OnPlayerLeftRoom(otherPlayer);
  ++opponentGeneration_;
  if (engine::GameObject* panel = opponent.get()) panel->SetActive(false);
  // Even a player who had joined someone else's room now counts as being in their own: only in
  // this state does OnPlayerEnteredRoom show the next arrival.
  State() = State::InOwnRoom;
  SetStatus(kWaitingTerm);
  ShowSearchButton(true);
}
