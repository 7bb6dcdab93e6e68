/*
 * Shows one generic panel as different popups by switching its parts on and off, and turns the
 * panel's button events into what the shown kind needs. A panel's Show method passes its parts to
 * SetCurrents, which stores the kind, swaps the parts and writes the texts; a later bus event
 * reaches a handler that looks at CurrentPopUp. Hiding must leave that kind in place, because some
 * handlers hide first and read it afterwards. Named popups take another path: they come from
 * engine::Popups by name, and their own signals carry the result back. Listeners are registered
 * only after a successful wake step.
 */
#include "menus/UIController.h"

#include <utility>

#include "core/EventDispatcher.h"
#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "core/PopupHost.h"
#include "core/RealtimeNetworkExtension.h"
#include "core/SceneEnums.h"
#include "core/SceneExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/LinkOpener.h"
#include "engine/locale/Localization.h"
#include "engine/popup/Popups.h"
#include "engine/text/RichText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "friends/InviteRoomPopup.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/ModeController.h"
#include "match/ModeControllerExtension.h"
#include "match_screens/InMatchPopups.h"
#include "menus/UIControllerTemplate.h"
#include "menus/URLController.h"
#include "online/PrivacyEnums.h"
#include "online/RoomState.h"
#include "uikit/BasePopup.h"
#include "uikit/HudText.h"

using EventEnums::EventID;
using UIEnums::Popup;

namespace {

// Looks through the part's children too, so T can be an interface implemented by some widget
// inside it. A missing part or component gives null, and each caller has its own fallback for
// that.
template <typename T>
T* FindOnPart(const engine::Ref<engine::GameObject>& part) {
  engine::GameObject* object = part.get();
  return object ? object->GetComponentInChildren<T>(true) : nullptr;
}

// Looks at the part itself and not below it, unlike FindOnPart: a part whose button sits on a
// child gets no click action.
engine::Button* ButtonOf(const engine::Ref<engine::GameObject>& part) {
  engine::GameObject* object = part.get();
  return object ? object->GetComponent<engine::Button>() : nullptr;
}

}  // namespace

void UIController::Awake() {
  RealtimeCallbacks::Awake();
  // Kept in a field because OnEnable and OnDisable test it again; a host whose wake step failed
  // does not register itself as the popup host.
  woken_ = WakeTemplateManager();
  // A host built by hand (not from the template) is found the same way.
  if (woken_) RegisterPopupHost(engine());
}

void UIController::OnEnable() {
  // A second host (one brought in with a screen) destroys itself in its wake step and must not
  // touch the panel or the events meanwhile.
  if (!woken_ || !IsHeldInstance()) return;
  RealtimeCallbacks::OnEnable();
  using namespace EventDispatcherExtension;
  // Each handler is named as a template argument, and OnDisable names the same pairs to remove
  // them. A listener added here needs its counterpart there.
  RegisterListener<&UIController::HandleConfirm>(this, EventID::OnConfirm);
  RegisterListener<&UIController::HandleCancel>(this, EventID::OnCancel);
  RegisterListener<&UIController::HandleNo>(this, EventID::OnNo);
  RegisterListener<&UIController::HandleQuit>(this, EventID::OnQuit);
  // Every enabling starts from a blank panel of kind None, so a confirmation or cancel that
  // arrives before the first Show runs just the default case.
  Init();
}

void UIController::OnDisable() {
  // The same test as in OnEnable, so a host that registered nothing does not try to remove
  // anything.
  if (!woken_ || !IsHeldInstance()) return;
  RealtimeCallbacks::OnDisable();
  RemoveInfoActions();
  using namespace EventDispatcherExtension;
  RemoveListener<&UIController::HandleConfirm>(this, EventID::OnConfirm);
  RemoveListener<&UIController::HandleCancel>(this, EventID::OnCancel);
  RemoveListener<&UIController::HandleNo>(this, EventID::OnNo);
  RemoveListener<&UIController::HandleQuit>(this, EventID::OnQuit);
}

void UIController::Init() {
  engine::Log::Debug("[UIController] Init...");
  DisableAllParts();
  // DisableAllParts works from AllParts and leaves this list as it was; without the clearing, the
  // old parts would still count as active.
  CurrentActiveParts.clear();
}

// ---- Panels ---------------------------------------------------------------------------------

void UIController::SetCurrents(const Parts& parts, Popup kind) {
  // The kind has to be set before RefreshLanguage, which chooses the texts by it.
  CurrentPopUp = kind;
  CurrentActiveParts = EnableParts(parts);
  RefreshLanguage();
}

void UIController::ShowAgeCategoriesPopup() {
  SetCurrents({title, desc, ageCategorySlider, bigConfirmButton}, Popup::AgeCategory);
}

void UIController::ShowOptions() {
  SetCurrents({title, flagLanguage, sfxList, bigConfirmButton}, Popup::Options);
}

void UIController::ShowInfo() {
  // SetCurrents comes first: on its way through SwitchOff it removes the click actions, so actions
  // added earlier would be lost again.
  SetCurrents({title, desc, infoIcons, xButton, policyButton, termOfUseButton}, Popup::Infos);
  // A tap beside the panel cancels it; the two links open the configured pages.
  AddInfoActions();
}

void UIController::ShowPlayerProfile() {
  SetCurrents({title, pictureAndNameEdit, difficultySelector, cancelButton, confirmButton},
              Popup::EditProfile);
}

void UIController::ShowSearchOpponentPopup() {
  SetCurrents({title, searchOpponent, cancelButton, confirmButton}, Popup::SearchOpponent);
  // Opening the search makes the room private; HandleCancel posts Normal to undo it. Confirming
  // leaves it private.
  EventDispatcherExtension::PostEvent(this, EventID::OnRoomPrivacyChanged, this,
                                      std::any(PrivacyEnums::PrivacyState::Private));
}

void UIController::ShowDifficultyPopup() {
  SetCurrents({title, descWithoutBestFit, difficultySelector, bigConfirmButton}, Popup::Difficulty);
}

UIController::Parts UIController::EnableParts(const Parts& parts) {
  // The old parts go off before the new ones come on, so a part in both sets, such as the title
  // when Options gives way to Infos, ends up on. In the other order it would end up off.
  SwitchOff(CurrentActiveParts);
  Parts result;
  result.reserve(parts.size() + 4);
  for (const auto& part : parts) {
    if (engine::GameObject* object = part.get()) object->SetActive(true);
    // Empty Refs are kept in the result too; SwitchOff tests each one again.
    result.push_back(part);
  }
  // The basic parts join the result, so hiding the current parts also takes the backdrop away.
  for (const auto& part : GetBasicParts()) result.push_back(part);
  return result;
}

// Switches the basic parts on as well as listing them, so it is no plain getter: calling it brings
// up the backdrop. EnableParts reserves four extra places for this list.
UIController::Parts UIController::GetBasicParts() {
  Parts basics{blackScreen, listButton, main, popUpParent};
  for (const auto& part : basics) {
    if (engine::GameObject* object = part.get()) object->SetActive(true);
  }
  return basics;
}

// The list itself is kept, so hiding twice just switches the same parts off again.
void UIController::DisableCurrentActiveParts() {
  SwitchOff(CurrentActiveParts);
}

void UIController::DisableAllParts() {
  // Every part goes off, each by itself: what lies below a part keeps its own state, so a part
  // switched on later shows its contents as they were left.
  SwitchOff(AllParts());
  CurrentPopUp = Popup::None;
}

// A part added to the panel must be listed here as well, or Init leaves it in whatever state it
// already had.
UIController::Parts UIController::AllParts() const {
  return {blackScreen,
          listButton,
          main,
          popUpParent,
          title,
          desc,
          descWithoutBestFit,
          countDown,
          ageCategorySlider,
          pictureAndNameEdit,
          flagLanguage,
          infoIcons,
          sfxList,
          searchOpponent,
          adDemand,
          difficultySelector,
          continueButton,
          policyButton,
          termOfUseButton,
          cancelButton,
          yesButton,
          noButton,
          quitButton,
          confirmButton,
          bigConfirmButton,
          bigQuitButton,
          retryButton,
          xButton};
}

void UIController::SwitchOff(const Parts& parts) {
  // The Infos panel's extra click actions live only while that panel shows.
  RemoveInfoActions();
  for (const auto& part : parts) {
    if (engine::GameObject* object = part.get()) object->SetActive(false);
  }
}

void UIController::AddInfoActions() {
  // Starting from an empty list keeps a repeated ShowInfo from opening a link twice per click.
  RemoveInfoActions();
  if (engine::Button* backdrop = ButtonOf(blackScreen)) {
    // Calls the handler directly instead of posting OnCancel, so other listeners of that event do
    // not hear of the tap. The connection is stored in this object, which is why capturing this is
    // enough.
    infoActions_.push_back({backdrop, backdrop->onClick.Connect([this] { HandleCancel({}); })});
  }
  // Takes the function that yields the address, not the address: it is called at click time, so a
  // value that changed while the panel was open is the one used.
  const auto addLink = [this](const engine::Ref<engine::GameObject>& part, std::string (*url)()) {
    engine::Button* button = ButtonOf(part);
    if (!button) return;
    infoActions_.push_back(
        {button, button->onClick.Connect([url] { URLController::Open(url()); })});
  };
  addLink(policyButton, &GameConfig::REMOTE_PP_URL);
  addLink(termOfUseButton, &GameConfig::REMOTE_TOU_URL);
}

void UIController::RemoveInfoActions() {
  infoActions_.clear();  // disconnects them
}

namespace {

// Font sizes the panel's texts ask for are in units of half the design frame.
constexpr float kPanelFontScale = 2;

std::string Term(std::string_view term, bool rtlFix = true) {
  return GameText::Translate(term, rtlFix);
}

// Gives an empty Ref when the part or its label is missing, so SetLabel can be called for any part
// without a test.
engine::Ref<engine::Graphic> LabelOf(const engine::Ref<engine::GameObject>& part) {
  engine::GameObject* object = part.get();
  return engine::Ref<engine::Graphic>(object ? object->GetComponentInChildren<engine::Text>(true)
                                             : nullptr);
}

// The font size a part's label has now (0 without a label).
float LabelSize(const engine::Ref<engine::GameObject>& part) {
  engine::GameObject* object = part.get();
  const auto* label = object ? object->GetComponentInChildren<engine::Text>(true) : nullptr;
  return label ? label->fontSize : 0;
}

void SetLabel(const engine::Ref<engine::GameObject>& part, const std::string& text,
              int style = engine::kStyleNormal, float size = 0, const GameFont* font = nullptr,
              bool hindiFix = true) {
  HudText::SetText(LabelOf(part), text, style, size, font, hindiFix);
}

}  // namespace

void UIController::RefreshLanguage() {
  // Everything follows from CurrentPopUp, so this can run again whenever the language changes.
  // Each case writes just the labels its kind shows, and kinds without a case, None among them,
  // change no text.
  switch (CurrentPopUp) {
    case Popup::AgeCategory:
      SetDesc(Term("Text_desc_popup_createprofile"));
      // 25 units times kPanelFontScale give a font size of 50; the Difficulty description gets 12
      // times 2, which is 24.
      SetLabel(title, Term("Text_title_popup_createprofile"), engine::kStyleBold,
               25 * kPanelFontScale);
      break;
    case Popup::Options:
      SetTitle(Term("Text_title_popup_options"));
      break;
    case Popup::Infos:
      SetTitle(Term("Text_title_popup_infos"));
      SetLabel(desc, Term("Text_desc_popup_infos"), engine::kStyleNormal, 0,
               &GameConfig::EnglishFont(), false);
      // Underlined at the caption's own size.
      SetLabel(policyButton, Term("Text_desc_button_privacypolicy"), engine::kStyleUnderline,
               LabelSize(policyButton));
      SetLabel(termOfUseButton, Term("Text_desc_button_termofuse"), engine::kStyleUnderline,
               LabelSize(termOfUseButton));
      break;
    case Popup::EditProfile:
      SetTitle(Term("Text_title_popup_editprofile"));
      break;
    case Popup::SearchOpponent:
      SetTitle(Term("Text_title_button_searchopponent"));
      break;
    case Popup::Difficulty:
      // This kind switches on descWithoutBestFit instead of desc, so SetDesc would write to a
      // label that is off.
      SetLabel(descWithoutBestFit, Term("Text_desc_difficulty"), engine::kStyleNormal,
               12 * kPanelFontScale);
      SetTitle(Term("Text_title_difficultyselect"));
      break;
    case Popup::OpponentDisconnected:
      SetTitle(Term("Text_title_popup_opponentdisconnected"));
      // Both terms are fetched without the right-to-left fix and joined into one text of two
      // lines.
      SetDesc(Term("Text_desc_popup_opponentdisconnected", false) + "\n" +
              Term("Text_desc_pleasewait", false));
      break;
    case Popup::OpponentDisconnectedForever:
      SetTitle(Term("Text_title_popup_opponentdisconnected"));
      SetDesc(Term("Text_desc_popup_opponentdisconnected"));
      break;
    case Popup::Pause:
      SetTitle(Term("Text_title_popup_pause"));
      SetDesc(Term("Text_desc_popup_pause"));
      break;
    case Popup::Abandon:
      SetTitle(Term("Text_title_popup_abandon"));
      SetDesc(Term("Text_desc_popup_abandon"));
      break;
    case Popup::NetworkRetry:
      SetTitle(Term("Text_title_popup_networkerror"));
      SetDesc(Term("Text_desc_popup_networkerror"));
      break;
    case Popup::Invitation:
      SetTitle(Term("Text_title_invitation"));
      break;
    case Popup::RewardedAd: {
      std::string text = Term("Text_title_popup_watchad");
      if (GameText::CurrentLanguageCode() == "fa") {
        // Presentation forms of a final yeh and a meem that a Persian text should not carry.
        const std::string forms = "\uFBFF\uFEE3";
        // In UTF-8 the pair takes six bytes and its replacement two, so each hit shortens the text
        // by four. The search resumes at the same offset, where the replacement itself cannot
        // match, so the loop ends.
        for (size_t at = text.find(forms); at != std::string::npos; at = text.find(forms, at)) {
          text.replace(at, forms.size(), "\u06CC");
        }
      }
      SetTitle(text);
      break;
    }
    default:
      break;
  }
}

void UIController::SetTitle(const std::string& text) {
  SetLabel(title, text);
}

void UIController::SetDesc(const std::string& text) {
  SetLabel(desc, text);
}

void UIController::BackToHome() {
  auto& realtime = GameServices::Realtime();
  // The connection is dropped before the scene load is requested. Without a connection this step
  // is skipped and the load goes ahead all the same.
  if (realtime.IsConnected()) realtime.Disconnect();
  SceneExtension::LoadLevel(this, SceneEnums::SceneID::SceneStartMenu,
                            engine::LoadSceneMode::Single);
}

void UIController::ShowAvatarTab() {
  engine::GameObject* window = engine().Templates().Instantiate(avatarTab, &gameObject());
  if (!window) return;
  // Scale and position are relative to the parent, this host, so they are set once the window
  // hangs below it.
  window->transform().localScale = {1, 1, 1};
  window->transform().localPosition = {-6.5f, -39.0f, 0.0f};
}

// ---- Named popups -------------------------------------------------------------------------------

namespace {

// The result may be null; callers that need the popup's behaviour test it first.
engine::Popup* OpenPopup(engine::Engine& e, std::string_view name, bool instant = false) {
  return engine::Popups::Of(e).Show(name, instant);
}

}  // namespace

void UIController::ShowNetworkDisconnectPopUp() {
  OpenPopup(engine(), NetworkErrorPopup::kName, true);
  engine::Log::Debug("Show Network Disconnect Popup");
  // The network service is optional: without it the popup still shows and the match still pauses.
  if (auto* network = engine().Service<IPopupHostNetwork>()) network->SetCheckInternet(false);
  PostPause(true);
}

void UIController::ShowPausePopUp() {
  // Posted before the popup is looked up, so the match pauses even if there is no popup to show.
  // ShowPause, by contrast, opens the popup without posting a pause.
  PostPause(true);
  engine::Popup* popup = engine::Popups::Of(engine()).Get(PausePopup::kName);
  if (!popup) return;
  popup->gameObject().SetAsLastSibling();
  if (auto* pause = popup->GetComponent<PausePopup>()) {
    pause->Show();
  } else {
    popup->Show();
  }
}

void UIController::ShowPause() {
  OpenPopup(engine(), PausePopup::kName);
}

void UIController::ShowAbandonPopUp() {
  engine::Popup* popup = OpenPopup(engine(), "Abandon");
  if (auto* behaviour = popup ? popup->GetComponent<BasePopup>() : nullptr) behaviour->Show();
}

void UIController::ShowRewardAdPopup() {
  OpenPopup(engine(), "AdDemand", true);
  PostPause(true);
}

void UIController::ShowRewardAd2048Popup() {
  OpenPopup(engine(), "AdDemand2048", true);
  PostPause(true);
}

void UIController::ShowInvitation(const std::string& name, const std::string& room) {
  engine::Log::Debug("Show Invite Popup");
  engine::Popup* popup = OpenPopup(engine(), InviteRoomPopup::kPopupName);
  // Name and room are filled in through the opened popup, so this follows the Show. Without an
  // InviteRoomPopup on it, the invitation reaches only the log.
  if (auto* content = popup ? popup->GetComponent<InviteRoomPopup>() : nullptr) {
    content->UpdateInfo(name, room);
  } else {
    engine::Log::Debugf("[UIController] Invitation from {} to {}", name, room);
  }
}

void UIController::ShowOpponentDisconnectedPopup() {
  engine::Popup* popup = OpenPopup(engine(), OpponentDisconnectedPopup::kName);
  auto* behaviour = popup ? popup->GetComponent<OpponentDisconnectedPopup>() : nullptr;
  if (!behaviour) return;
  // Each showing starts with an empty countdown-end list, as a new popup would.
  behaviour->OnCountDownEnd.DisconnectAll();
  // Remembered so that HideOpponentDisconnectedPopup can close it before the countdown ends.
  oppPopup = popup;
  engine::Ref<UIController> self(this);
  engine::Ref<engine::Popup> shown(popup);
  // Listeners of the abandonment run first and may bring down the host or the popup, so both Refs
  // are looked up again after it. The remembered popup is forgotten only if it is still this one,
  // so another one stored meanwhile is kept.
  behaviour->OnCountDownEnd.Connect([self, shown] {
    if (UIController* host = self.get()) host->PostAbandonByOpponent();
    if (engine::Popup* p = shown.get()) p->Hide();
    if (UIController* host = self.get(); host && host->oppPopup == shown) host->oppPopup.reset();
  });
}

engine::Popup* UIController::ShowOpponentDisconnectedPopUp(
    const std::function<void()>& /*onDone*/) {
  engine::Popup* popup = OpenPopup(engine(), OpponentDisconnectedPopup::kName);
  auto* behaviour = popup ? popup->GetComponent<OpponentDisconnectedPopup>() : nullptr;
  if (!behaviour) return popup;
  // Both methods open the popup by the same name, so a handler left by
  // ShowOpponentDisconnectedPopup could still be attached. Dropping it keeps this countdown from
  // posting an abandonment.
  behaviour->OnCountDownEnd.DisconnectAll();
  engine::Ref<engine::Popup> shown(popup);
  behaviour->OnCountDownEnd.Connect([shown] {
    if (engine::Popup* p = shown.get()) p->Hide();
  });
  return popup;
}

// Acts on the remembered popup alone and does nothing when there is none. The countdown handlers
// are cut before hiding, so a countdown still running cannot post an abandonment for a popup
// closed early.
void UIController::HideOpponentDisconnectedPopup() {
  engine::Popup* popup = oppPopup.get();
  if (!popup) return;
  if (auto* behaviour = popup->GetComponent<OpponentDisconnectedPopup>()) {
    behaviour->OnCountDownEnd.DisconnectAll();
  }
  popup->Hide();
  oppPopup.reset();
}

void UIController::ShowOpponentDisconnectedForeverPopUp() {
  engine::Popup* popup = OpenPopup(engine(), OpponentDisconnectedForeverPopup::kName);
  auto* behaviour = popup ? popup->GetComponent<OpponentDisconnectedForeverPopup>() : nullptr;
  if (!behaviour) return;
  // One abandonment per confirmation, however often the popup was shown.
  forgoneListener_.Disconnect();
  engine::Ref<UIController> self(this);
  // Replaces this host's own listener and leaves others on OnConfirm alone, which DisconnectAll
  // would not.
  forgoneListener_ = behaviour->OnConfirm.Connect([self] {
    if (UIController* host = self.get()) host->PostAbandonByOpponent();
  });
}

// ---- Panel button events --------------------------------------------------------------------

void UIController::PostPause(bool paused) {
  EventDispatcherExtension::PostEvent(this, EventID::OnPause, this, std::any(paused));
}

void UIController::PostAbandonByOpponent() {
  // std::any_cast needs the exact type, so the payload is spelled int32_t; changing the type means
  // changing the listeners that unpack it.
  EventDispatcherExtension::PostEvent(this, EventID::OnAbandon, this, std::any(int32_t{999}));
}

// The payload is ignored: the kind decides what was confirmed, and the values are read from the
// panel's own parts.
void UIController::HandleConfirm(const std::any& /*payload*/) {
  switch (CurrentPopUp) {
    case Popup::AgeCategory: {
      Hide();
      const IAgeCategoryValue* slider = FindOnPart<IAgeCategoryValue>(ageCategorySlider);
      // The cast drops a fraction, so 2.7 would become 2. Without a slider the value is 0.
      const int value = slider ? static_cast<int>(slider->SliderValue()) : 0;
      engine::Log::Debug("[UIController] Slider Value: " + std::to_string(value));
      // Like every band change, the age-category event clears the operation switches and
      // reloads them for the new band.
      EventDispatcherExtension::PostEvent(this, EventID::OnChangedAgeCategory, this,
                                          std::any(int32_t{value}));
      LoadProfilesThenStartMenu(value);
      break;
    }
    case Popup::Options:
    case Popup::AvatarOption:
    case Popup::Infos:
      Hide();
      break;
    case Popup::EditProfile:
      // The edits are read and stored before the parts go off; the panel closes even if no editor
      // was found.
      ConfirmProfile();
      Hide();
      break;
    case Popup::OpponentDisconnectedForever:
      Hide();
      PostAbandonByOpponent();
      // Only the online selection scene is left from here; in other scenes the event above is all
      // that this case sends.
      if (PlayerData::CurrentScene == SceneEnums::SceneID::SceneOnlineSelect) BackToHome();
      break;
    case Popup::Pause:
      Hide();
      BackToHome();
      break;
    case Popup::Abandon: {
      Hide();
      auto& realtime = GameServices::Realtime();
      // In a room the master client is told who gave up, and no end of game is posted here.
      // Outside a room there is no master client to tell, so the game is ended on the local bus
      // with the same actor number.
      if (realtime.IsConnected() && realtime.InRoom()) {
        RealtimeNetworkExtension::RaiseEvent(
            this, EventID::OnAbandon, std::any(realtime.LocalPlayer().actorNumber),
            hosted::realtime::SendOptions{}, hosted::realtime::ReceiverGroup::MasterClient);
      } else {
        EventDispatcherExtension::PostEvent(this, EventID::OnEndGame, this,
                                            std::any(realtime.LocalPlayer().actorNumber));
      }
      break;
    }
    case Popup::SearchOpponent: {
      const ISearchName* field = FindOnPart<ISearchName>(searchOpponent);
      const std::string name = field ? field->SearchedName() : std::string();
      engine::Log::Debug("[UIController] Name: " + name);
      IPopupHostNetwork* network = engine().Service<IPopupHostNetwork>();
      if (!network) {
        engine::Log::Warning("[UIController] No network controller to look the player up");
        break;
      }
      // The answer may arrive after this host is gone, so the callback holds a Ref. The panel is
      // not hidden in this case and stays up during the lookup.
      engine::Ref<UIController> self(this);
      network->GetUserID("UniqueID", name, [self](const std::string& id) {
        engine::Log::Warning("[UIController] Id: " + id);
        if (UIController* host = self.get()) {
          // The invitation names the room this player creates and the player it is for. The
          // name is fresh and random: it is the private room's only key.
          PlayerData::_TempCreatedPrivateRoom = RoomState::NewRoomName();
          PlayerData::_TempIdWhoInvited = id;
          // Posted last, so a listener finds the room name and the invited id already stored.
          EventDispatcherExtension::PostEvent(host, EventID::OnInviteRoom, host, std::any(id));
        }
      });
      break;
    }
    case Popup::Difficulty: {
      const IDifficultyIndex* selector = FindOnPart<IDifficultyIndex>(difficultySelector);
      // Without a selector the saved difficulty is used again.
      const int index = selector ? selector->GetActiveIndex() : PlayerData::LoadDifficulty();
      // Clears the operation switches and reloads them for the chosen band.
      ModeController::Instance().ChangeCurrentDifficulty(index);
      // Requested after the difficulty change, so the start menu loads with the new one in effect.
      SceneExtension::LoadLevelSynced(SceneEnums::SceneID::SceneStartMenu);
      Hide();
      break;
    }
    default:
      // OpponentDisconnected, Invitation, RewardedAd, None, Network2Btn, Network1Btn and
      // NetworkRetry keep their parts: other listeners act on the confirmation.
      break;
  }
}

void UIController::HandleCancel(const std::any& /*payload*/) {
  // Runs for every kind and leaves CurrentPopUp alone, so the switch below still sees which panel
  // was cancelled.
  Hide();
  switch (CurrentPopUp) {
    case Popup::OpponentDisconnected:
    case Popup::Pause:
      PostPause(false);
      break;
    case Popup::SearchOpponent:
      EventDispatcherExtension::PostEvent(this, EventID::OnRoomPrivacyChanged, this,
                                          std::any(PrivacyEnums::PrivacyState::Normal));
      break;
    case Popup::Invitation:
      PostPause(false);
      // Cancelling an invitation drops the opponent region stored for it and lets new invitations
      // in again.
      PlayerData::_TempOpponentRegion.clear();
      if (auto* network = engine().Service<IPopupHostNetwork>()) network->SetInviteAvailable(true);
      break;
    case Popup::RewardedAd:
      PostPause(false);
      // Raised over the network to everyone in the room, not posted on the local bus, because
      // turning the ad down ends the game for all of them.
      RealtimeNetworkExtension::RaiseEvent(this, EventID::OnEndGame, std::any{},
                                           hosted::realtime::SendOptions{},
                                           hosted::realtime::ReceiverGroup::All);
      break;
    default:
      break;
  }
}

void UIController::HandleNo(const std::any& /*payload*/) {
  Hide();
  // Pause is the one kind with something to undo here; the others just close.
  if (CurrentPopUp == Popup::Pause) PostPause(false);
}

// Does not look at CurrentPopUp: quitting leads to the start menu from any kind.
void UIController::HandleQuit(const std::any& /*payload*/) {
  Hide();
  BackToHome();
}

// Handles avatar, difficulty and name one after the other, each with its own condition and event,
// so one of them can be skipped without affecting the rest.
void UIController::ConfirmProfile() {
  const IProfileEdits* editor = FindOnPart<IProfileEdits>(pictureAndNameEdit);
  if (!editor) {
    engine::Log::Warning("[UIController] The profile panel has no editor");
    return;
  }
  const std::string avatarName = editor->AvatarName();
  const std::string userId = PlayerData::LoadUserId();
  // An own photo chosen before the cloud sign-in carries the (still empty) user id as its name.
  const bool ownPicture =
      editor->OwnPictureChosen() || (!avatarName.empty() && avatarName == userId);
  // Two empty names do not count as a match, since the comparison also asks for a non-empty avatar
  // name. With nothing picked the avatar therefore stays as it is, while an own photo with an
  // empty name still gets in through OwnPictureChosen.
  if (!avatarName.empty() || ownPicture) {
    if (!ownPicture) {
      PlayerData::SaveAvatarName(avatarName);
      PlayerData::SaveAvatar(editor->AvatarPicture(), false);
    } else {
      // An own photo is stored under one fixed name, whatever the editor called it. It is saved
      // before the upload is requested, because UploadAvatar receives the user id and not the
      // picture.
      PlayerData::SaveAvatarName(PlayerData::kCustomAvatarName);
      PlayerData::SaveAvatar(editor->AvatarPicture(), true);
      if (auto* network = engine().Service<IPopupHostNetwork>()) network->UploadAvatar(userId);
    }
    // Follows the saving, so listeners can read the new avatar from PlayerData; the event carries
    // no payload.
    EventDispatcherExtension::PostEvent(this, EventID::OnAvatarChanged, this);
  }
  const IDifficultyIndex* selector = FindOnPart<IDifficultyIndex>(difficultySelector);
  // Posted on a real change only: the event clears and reloads the operation switches, which a
  // mere name edit should not cause.
  if (selector && selector->GetActiveIndex() != PlayerData::LoadDifficulty()) {
    EventDispatcherExtension::PostEvent(this, EventID::OnChangedAgeCategory, this,
                                        std::any(int32_t{selector->GetActiveIndex()}));
  }
  // An empty name is not posted even if the editor calls it valid. The name is not stored here;
  // the event hands it on.
  if (editor->NameValid() && !editor->EditedName().empty()) {
    EventDispatcherExtension::PostEvent(this, EventID::OnNameChanged, this,
                                        std::any(editor->EditedName()));
  }
}

void UIController::LoadProfilesThenStartMenu(int index) {
  // The scene load is passed as a callback instead of following the call, so it waits for
  // LoadProfiles to run it. It captures nothing and does not depend on this host still being
  // there.
  ModeControllerExtension::LoadProfiles(
      this, index, [] { SceneExtension::LoadLevelSynced(SceneEnums::SceneID::SceneStartMenu); });
}
