/*
 * Connects the settings controls to the stored preferences, the current game mode and the device
 * services. Icon buttons and slide toggles share two small bases that read a flag, show it and
 * write it back; for sound and music both go through the same helper functions, so the two styles
 * agree. The caption and summary components fill themselves when enabled and again on a language
 * change, and drop their listeners when disabled. The remaining controls show the rows a selection
 * screen needs, open store pages, and copy or share the player's identity.
 */
#include "profile/SettingsControls.h"

#include "core/DifficultyEnums.h"
#include "core/EventDispatcher.h"
#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "core/GameText.h"
#include "core/MenuText.h"
#include "core/OperationEnums.h"
#include "core/PlayerData.h"
#include "core/SceneEnums.h"
#include "core/SoundManager.h"
#include "core/SumoraUtils.h"
#include "core/TextExtension.h"
#include "core/ToastUI.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/locale/Format.h"
#include "engine/popup/Popups.h"
#include "engine/popup/ProgressIndicator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiImage.h"
#include "match/ModeController.h"
#include "match/ModeControllerExtension.h"
#include "profile/ProfileWidgets.h"
#include "services/Analytics.h"

// ---- The switches ---------------------------------------------------------------------------

// Sound and music each have two stored flags, the icon buttons' preference and the slide
// toggles' save-file value, and are heard only while both are on. Both styles show that one
// state and set both flags, so neither can show "on" while the other has silenced the sound.
namespace {

// Both flags must be on. With one on and the other off this gives false, so the next flip asks for
// true and SetSoundHeard brings the two into step.
bool SoundHeard() {
  return Contains::IsSoundOn() && SoundManager::SFXOn();
}
// The two flags are stored before SetStateSound is called, so whatever reads them from then on
// finds the new value. A new place that changes the sound should come through here, or the flags
// can part again.
void SetSoundHeard(const engine::Component* caller, bool on) {
  Contains::SetIsSoundOn(on);
  SoundManager::SetSFXOn(on);
  SoundManagerExtension::SetStateSound(caller, on);
}
bool MusicHeard() {
  return Contains::IsMusicOn() && SoundManager::MusicOn();
}
// The music counterpart of SetSoundHeard, with the same order: both flags first, then the state
// call.
void SetMusicHeard(const engine::Component* caller, bool on) {
  Contains::SetIsMusicOn(on);
  SoundManager::SetMusicOn(on);
  SoundManagerExtension::SetStateMusic(caller, on);
}

}  // namespace

// ---- Icon buttons ---------------------------------------------------------------------------

void SwitchIconButton::OnEnable() {
  BaseButton::OnEnable();
  RefreshIcon();
}

void SwitchIconButton::RefreshIcon() {
  // The flag is read afresh instead of being passed in, so the icon shows what was really stored.
  // A button without an icon is left alone.
  if (engine::UiImage* image = icon.get()) image->SetPixels(Flag() ? activeIcon : deactiveIcon);
}

// The new value is worked out once, before SetFlag, because Flag() gives the changed state
// afterwards. Apply comes last, when the flag and the icon already agree.
void SwitchIconButton::Flip() {
  const bool on = !Flag();
  SetFlag(on);
  RefreshIcon();
  Apply(on);
}

bool SoundButton::Flag() const {
  return SoundHeard();
}
void SoundButton::SetFlag(bool on) {
  SetSoundHeard(this, on);
}

bool MusicButton::Flag() const {
  return MusicHeard();
}
void MusicButton::SetFlag(bool on) {
  SetMusicHeard(this, on);
}

bool VibrationButton::Flag() const {
  return Contains::IsVibrationOn();
}
void VibrationButton::SetFlag(bool on) {
  Contains::SetIsVibrationOn(on);
}

// ---- Slide toggles --------------------------------------------------------------------------

void SettingToggle::OnEnable() {
  engine::Toggle* t = toggle.get();
  if (!t) return;
  // The handler holds a Ref and looks the component up on each call, so a signal that outlives the
  // component does not reach a dead object.
  engine::Ref<SettingToggle> self(this);
  const auto listen = [&] {
    t->onValueChanged.Connect([self](bool value) {
      if (SettingToggle* s = self.get()) {
        s->Changed(value);
        s->ShowProgress(value);
      }
    });
  };
  // The order decides whether the first SetIsOn can reach Changed. Sound and music connect
  // afterwards, so merely showing their state does not write both flags; vibration connects first,
  // and a change raised here would store the value just read.
  if (ListensFirst()) listen();
  const bool stored = Stored();
  t->SetIsOn(stored);
  // Set directly, because a toggle that connects late, or already has the stored value, may bring
  // no change event to move the fill.
  ShowProgress(stored);
  if (!ListensFirst()) listen();
}

void SettingToggle::OnDisable() {
  // OnEnable keeps no handle to its connection, so the signal is cleared as a whole. Without this,
  // each new enable would add another handler and one tap would run Changed several times.
  if (engine::Toggle* t = toggle.get()) t->onValueChanged.DisconnectAll();
}

void SettingToggle::ShowProgress(bool on) {
  if (engine::ProgressIndicator* p = progress.get()) p->SetProgress(on ? 1.0f : 0.0f);
}

bool SoundToggle::Stored() const {
  return SoundHeard();
}
void SoundToggle::Changed(bool value) {
  SetSoundHeard(this, value);
  engine::Log::Debug(std::string("Toggle SFX: ") + (SoundManager::SFXOn() ? "True" : "False"));
}

bool MusicToggle::Stored() const {
  return MusicHeard();
}
void MusicToggle::Changed(bool value) {
  engine::Log::Debug(std::string("Toggle Music: ") + (SoundManager::MusicOn() ? "True" : "False"));
  SetMusicHeard(this, value);
}

bool VibrationToggle::Stored() const {
  return Contains::IsVibrationOn();
}
void VibrationToggle::Changed(bool value) {
  Contains::SetIsVibrationOn(value);
}

// ---- SettingsButton -------------------------------------------------------------------------

void SettingsButton::OnEnable() {
  // The payload is not used, so an empty one serves for the first fill.
  RefreshCaption({});
  EventDispatcherExtension::RegisterListener<&SettingsButton::RefreshCaption>(
      this, EventEnums::EventID::OnLanguageChanged);
  // The button is optional: without one the caption still follows the language, but a tap does
  // nothing.
  if (auto* button = GetComponent<engine::Button>()) {
    engine::Ref<SettingsButton> self(this);
    clickId_ = button->onClick.Connect([self] {
      if (SettingsButton* s = self.get()) s->GoToSettings();
    });
  }
}

void SettingsButton::OnDisable() {
  EventDispatcherExtension::RemoveListener<&SettingsButton::RefreshCaption>(
      this, EventEnums::EventID::OnLanguageChanged);
  // Ends the click connection made in OnEnable, so the next enable starts with a single one.
  clickId_.Disconnect();
}

void SettingsButton::RefreshCaption(const std::any& /*payload*/) {
  if (engine::Text* label = text.get()) ProfileWidgets::SetRichTerm(label, "settings");
}

void SettingsButton::GoToSettings() {
  engine::Popups::Of(engine()).Show(kPopupName);
}

// ---- SettingsInfo ---------------------------------------------------------------------------

void SettingsInfo::OnEnable() {
  UpdateInfo();
  // OnDisable has to remove this same method and object pair, or the summary would still be called
  // while disabled.
  EventDispatcherExtension::RegisterListener<&SettingsInfo::HandleLanguageChanged>(
      this, EventEnums::EventID::OnLanguageChanged);
}

void SettingsInfo::OnDisable() {
  EventDispatcherExtension::RemoveListener<&SettingsInfo::HandleLanguageChanged>(
      this, EventEnums::EventID::OnLanguageChanged);
}

void SettingsInfo::HandleLanguageChanged(const std::any& /*payload*/) {
  UpdateInfo();
}

std::string SettingsInfo::MathSymbols() {
  const ModeController& modes = ModeController::Instance();
  const bool online = modes.CurrentMode == ModeEnums::Type::Online;
  std::string symbols;
  int count = 0;
  for (const OperationEntity& entity : modes.CurrentOperations) {
    // Online, all the mode's operations are listed, whatever their activation; in other modes the
    // inactive ones are left out. With "+" and "-" active and a third operation inactive, an
    // offline mode gives "+ - ".
    if (!online && !entity.IsActivate()) continue;
    symbols += OperationEnums::GetOperationSymbol(entity.operation) + " ";
    ++count;
  }
  if (online) {
    engine::Log::Debug("Count Operation: " + std::to_string(count));
    engine::Log::Debug("Difficulty: " + modes.CurrentAgeCategory.id);
  }
  return symbols;
}

void SettingsInfo::UpdateInfo() {
  ProfileWidgets::SetRichTerm(settings.get(), "settings", engine::kStyleBold);
  ProfileWidgets::SetRichTerm(gameModeTitle.get(), "game_mode");
  ProfileWidgets::SetRichTerm(canculationTypeTitle.get(), "calculation_type");
  const ModeController& modes = ModeController::Instance();
  const auto set = [](const engine::Ref<engine::Text>& label, std::string text) {
    engine::Text* t = label.get();
    // An absent label goes on as null, so its size must not be read; 0 stands in for it.
    TextExtension::SetRichText(t, std::move(text), nullptr, engine::kStyleNormal,
                               t ? t->fontSize : 0, true);
  };
  set(difficulty,
      MenuText::DifficultyTitle(MenuText::ParseIndex(modes.CurrentAgeCategory.id).value_or(-1)));
  set(gameMode, QuestionEnums::GetTypeString(modes.CurrentQuestionType()));
  TextExtension::SetRichTextEnglish(mathSymbols.get(), MathSymbols(), engine::kStyleNormal);
}

// ---- SettingsMenu ---------------------------------------------------------------------------

namespace {

// Rows that a screen does not have are skipped, so the callers need no checks of their own.
void ShowObject(const engine::Ref<engine::GameObject>& object, bool on) {
  if (engine::GameObject* o = object.get()) o->SetActive(on);
}

}  // namespace

void SettingsMenu::Start() {
  ProfileWidgets::SetRichTerm(calculationTypeTitle.get(), "calculation_type");
  const ModeController& modes = ModeController::Instance();
  engine::Log::Debug("Get Mode: " + ModeEnums::GetModeName(modes.CurrentMode));
  if (engine::Text* t = difficultyTitle.get()) {
    TextExtension::SetRichText(t, ModeEnums::GetModeString(modes.CurrentMode), nullptr,
                               engine::kStyleNormal, t->fontSize, true);
  }
  const std::string ops = ModeControllerExtension::ConvertCurrentOpEntityToString(this);
  // The difficulty value's own name; a band without a level of its own reports its id.
  static const char* const kDifficultyNames[] = {"Elementary", "Intermediate", "Advance"};
  const auto index = MenuText::ParseIndex(modes.CurrentAgeCategory.id);
  // An id that parses to 1 is reported as "Intermediate"; one that does not parse, or lies outside
  // the range, is reported as it stands. The count must not exceed the three names, or the lookup
  // would run past the array.
  const std::string difficultyName =
      index && *index >= 0 && *index < DifficultyEnums::kDifficultyCount
          ? kDifficultyNames[*index]
          : modes.CurrentAgeCategory.id;
  const std::string typeName = QuestionEnums::GetTypeName(modes.CurrentQuestionType());
  engine::Log::Debug("Current Op: " + ops + "Difficulty: " + difficultyName +
                     "Question Type: " + typeName);
  Analytics::LogEvent(
      "setting", {{"operators", ops}, {"difficulty", difficultyName}, {"question_type", typeName}});
}

void SettingsMenu::OnEnable() {
  const ModeController& modes = ModeController::Instance();
  for (int i = 0; i < 2; ++i)
    engine::Log::Debug("Mode Type: " + ModeEnums::GetModeName(modes.CurrentMode));
  // All three rows are hidden first, so a panel enabled again after a change of mode keeps no row
  // from the last time.
  ShowObject(banner2048, false);
  ShowObject(operationQuestion, false);
  ShowObject(GameDuration, false);
  const std::string& scene = engine().Scenes().ActiveSceneName();
  const auto is = [&scene](SceneEnums::SceneID id) {
    return scene == SceneEnums::GetSceneString(id);
  };
  const QuestionEnums::Type type = modes.CurrentQuestionType();
  // On the training screen the 2048 game shows just its banner, and the chronometer shows the
  // duration and the operations. Other question types there, and all other scenes but the online
  // selection, show the operations alone; the online selection shows none of the three.
  if (is(SceneEnums::SceneID::SceneTrainingSelect) && type == QuestionEnums::Type::Minigame2048) {
    ShowObject(banner2048, true);
  } else if (is(SceneEnums::SceneID::SceneTrainingSelect) &&
             type == QuestionEnums::Type::Chronometer) {
    ShowObject(GameDuration, true);
    ShowObject(operationQuestion, true);
  } else if (!is(SceneEnums::SceneID::SceneOnlineSelect)) {
    ShowObject(operationQuestion, true);
  }
}

// ---- RateUsButton ---------------------------------------------------------------------------

void RateUsButton::OnEnable() {
  BaseButton::OnEnable();
  RefreshUI();
}

void RateUsButton::RefreshUI() {
  ProfileWidgets::SetRichTerm(text.get(), "Text_desc_buttton_rateus", engine::kStyleBold);
}

void RateUsButton::RateUs() {
  if (runsOnAndroid) {
    OpenPlayStoreURL();
  } else {
    OpenAppStoreURL();
  }
}

namespace {

void OpenLink(const std::string& url) {
  // The opener may be absent on a device; the tap then leaves a warning in the log and opens
  // nothing.
  if (auto& links = GameServices::Device().links) {
    links->Open(url);
  } else {
    engine::Log::Warning("[RateUsButton] No link opener");
  }
}

}  // namespace

void RateUsButton::OpenPlayStoreURL() {
  OpenLink(GameConfig::REMOTE_ANDROID_URL());
}

void RateUsButton::OpenAppStoreURL() {
  OpenLink(GameConfig::REMOTE_IOS_URL());
}

// ---- CopyArea -------------------------------------------------------------------------------

void CopyArea::OnPointerDown(engine::PointerEventData& /*event*/) {
  // Unscaled time measures the real length of the press, even while the game's own time is slowed
  // or stopped.
  pressStart_ = engine().Time().unscaledTime();
  holding_ = true;
}

void CopyArea::OnPointerUp(engine::PointerEventData& /*event*/) {
  holding_ = false;
}

void CopyArea::Update() {
  // With the default of 0.5, a press begun at 10.0 does nothing at 10.4 and copies on the first
  // update at 10.5 or later. A release before that clears holding_ and cancels it.
  if (!holding_ || engine().Time().unscaledTime() - pressStart_ < holdTime) return;
  // Cleared before copying, so one press copies once, however long the finger stays down.
  holding_ = false;
  SumoraUtils::CopyToClipboard(PlayerData::LoadNickName());
  if (ToastUI* toast = ToastUI::Instance())
    toast->Show(GameText::Translate("Text_desc_copy", true));
}

// ---- CopyButton -----------------------------------------------------------------------------

void CopyButton::Interact() {
  // Only the number is copied here; Share sends the nickname together with it.
  SumoraUtils::CopyToClipboard(std::to_string(PlayerData::UniqueId()));
  if (ToastUI* toast = ToastUI::Instance())
    toast->Show(GameText::Translate("Text_desc_copy", true));
  engine::Popups::Of(engine()).Show(kSharingPopup, true);
}

void CopyButton::Share() {
  // The nickname "Player" with id 42 gives "Player#42".
  const std::string identity =
      PlayerData::LoadNickName() + "#" + std::to_string(PlayerData::UniqueId());
  // The nickname is an argument, never part of the format.
  const std::string message = engine::Format(GameText::Translate("add_id_on_sumora", false),
                                             identity, GameConfig::StoreURL());
  engine::Log::Debug("[CopyButton] Share: " + message);
  const auto& share = GameServices::Device().share;
  if (!share) {
    engine::Log::Warning("[CopyButton] No share sheet");
    return;
  }
  const engine::ShareResult result = share->ShareText(message, "");
  // A failed share is only logged; the player sees no message from here.
  if (!result.ok) engine::Log::Warning("[CopyButton] Share failed: " + result.message);
}

void CopyButton::ApplyText(engine::Text* label) {
  ProfileWidgets::SetRichTerm(label, "share_with_friends", engine::kStyleBold);
}
