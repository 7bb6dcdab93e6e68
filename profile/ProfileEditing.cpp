/*
 * Checks, edits and shows the player's nickname and avatar, and captions the profile menu. Both
 * name editors send each change of their field through ShowVerdict, which applies NameRules and
 * sets the rule message, and keep the result in TempValid and TempName. NameEdit saves by itself
 * when editing ends; ProfileEditor only gathers name and picture in its fields. The header redraws
 * on name and age category events and the menu on language events, both between OnEnable and
 * OnDisable. Handlers connected to widgets hold a Ref to their component and check it on every
 * call.
 */
#include "profile/ProfileEditing.h"

#include "cloud/BackendController.h"
#include "core/EventDispatcher.h"
#include "core/GameConfig.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "core/PopupHost.h"
#include "core/SumoraUtils.h"
#include "core/TextExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/text/Unicode.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "hosted/cloud/CloudTypes.h"
#include "online/NetworkController.h"
#include "profile/ProfileHooks.h"
#include "profile/ProfileWidgets.h"

using EventEnums::EventID;

// ---- NameRules ------------------------------------------------------------------------------

namespace NameRules {

// Accepts the ASCII letters only: a digit, a space or "#" fails, and so does "é", whose UTF-8
// bytes lie outside both ranges. An empty name fails as well.
bool CheckLetters(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

// The first rule broken decides the verdict: with a minimum of 3, "a1" is TooShort and "ab1" is
// NotLetters. Empty is tested before the length, so an untouched field draws no complaint about
// being short.
Verdict Check(std::string_view name, int minLength) {
  if (name.empty()) return Verdict::Empty;
  // Counted in characters, not bytes.
  if (static_cast<int>(engine::unicode::Decode(name).size()) < minLength) return Verdict::TooShort;
  if (!CheckLetters(name)) return Verdict::NotLetters;
  return Verdict::Valid;
}

// Gives an empty view for Empty and Valid, which ShowVerdict turns into an empty message.
std::string_view MessageTerm(Verdict verdict) {
  switch (verdict) {
    case Verdict::TooShort:
      return "Text_desc_invalid_letters";
    case Verdict::NotLetters:
      return "Text_desc_invalid_lettersalphabet";
    case Verdict::Empty:
    case Verdict::Valid:
      break;
  }
  return {};
}

}  // namespace NameRules

namespace {

// Sets the rule message of a verdict; the message of an empty name is nothing.
bool ShowVerdict(engine::Text* message, std::string_view name, int minLength) {
  const NameRules::Verdict verdict = NameRules::Check(name, minLength);
  const std::string_view term = NameRules::MessageTerm(verdict);
  // Keeps the label's own font size; 0 is used only when there is no label to ask.
  const float size = message ? message->fontSize : 0;
  TextExtension::SetText(message, term.empty() ? std::string() : GameText::Translate(term, true),
                         engine::kStyleNormal, size, nullptr, true);
  // An empty name also shows no message but still returns false, so a caller can't take a blank
  // message for a valid name.
  return verdict == NameRules::Verdict::Valid;
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool on) {
  if (engine::GameObject* o = object.get()) o->SetActive(on);
}

}  // namespace

// ---- NameEdit -------------------------------------------------------------------------------

void NameEdit::OnEnable() {
  // A field assigned beforehand wins; otherwise the one on this object is used.
  if (!playerNameField) playerNameField = GetComponent<engine::InputField>();
  engine::InputField* field = playerNameField.get();
  // The nickname is the player's text: inside the placeholder's markup it stays plain text.
  TextExtension::SetRichText(placeHolder.get(),
                             ProfileWidgets::EscapeMarkup(PlayerData::LoadNickName()) +
                                 "<color=silver>#" + std::to_string(PlayerData::UniqueId()) +
                                 "</color>",
                             &GameConfig::RichEnglishFont(), engine::kStyleNormal, 0, false);
  // SaveName turns rich text off on this label, so it has to be on again for the colour tag of the
  // id.
  if (engine::Text* p = placeHolder.get()) p->richText = true;
  // The empty name stands for "nothing typed yet" and clears a message left from earlier.
  ShowVerdict(validCheck.get(), "", minLength);
  TempName.clear();
  if (field) {
    engine::Ref<NameEdit> self(this);
    valueListener_ = field->onValueChanged.Connect([self](const std::string& text) {
      if (NameEdit* n = self.get()) n->HandleValueChanged(text);
    });
    // The text passed by the signal is ignored; SaveName works from TempName, which the value
    // listener has kept up to date.
    endListener_ = field->onEndEdit.Connect([self](const std::string&) {
      if (NameEdit* n = self.get()) n->SaveName();
    });
  }
  ShowTick(false);
  ShowCopy(true);
}

void NameEdit::OnDisable() {
  valueListener_.Disconnect();
  endListener_.Disconnect();
}

// Can hide the tick but never shows it; HandleValueChanged does that beforehand.
bool NameEdit::CheckUserName(const std::string& name) {
  const bool valid = ShowVerdict(validCheck.get(), name, minLength);
  if (!valid) ShowTick(false);
  return valid;
}

void NameEdit::HandleValueChanged(const std::string& text) {
  ShowCopy(false);
  // The order matters: the tick is shown first and CheckUserName then hides it for an invalid
  // name. The other way round, it would stay on for every name.
  ShowTick(true);
  TempValid = CheckUserName(text);
  engine::Log::Debug(std::string("[NameEdit] Valid: ") + (TempValid ? "True" : "False"));
  TempName = text;
}

// Saves the last typed name if it passed the rules. In either case the field is then emptied and
// the placeholder shows the stored nickname, so a rejected name simply disappears.
void NameEdit::SaveName() {
  if (TempValid && !TempName.empty()) {
    engine::Log::Debug("Save Username" + TempName);
    PlayerData::SaveNickName(TempName);
    // Reads the nickname back from PlayerData after saving, so the database gets the name as
    // stored.
    NetworkController::Instance().UpdateDatabase(
        PlayerData::LoadUserId(), hosted::Fields{{"NickName_", PlayerData::LoadNickName()}});
    // The back-end's display name follows, when logged in; the friends are told after it.
    if (BackendController* backend = BackendController::Held()) {
      // The callback captures nothing and looks up the hook when it runs, so it does not depend on
      // this component still existing. The hook may be unset.
      backend->SetDisplayName([] {
        if (const auto& changed = ProfileHooks::Current().displayNameChanged) changed();
      });
    }
  }
  // Cleared without a change notice: the rule message stays until the next change.
  if (engine::InputField* field = playerNameField.get()) field->SetTextWithoutNotify("");
  if (engine::Text* p = placeHolder.get()) {
    // With rich text off, the nickname needs no escaping here, unlike in OnEnable.
    p->richText = false;
    p->text = PlayerData::LoadNickName();
  }
  ShowCopy(true);
  ShowTick(false);
}

// Filled without notice, so TempName, TempValid, the tick and the copy button keep their state.
void NameEdit::DisplayCurrentNickname() {
  if (engine::InputField* field = playerNameField.get())
    field->SetTextWithoutNotify(PlayerData::LoadNickName());
}

void NameEdit::ShowCopy(bool on) {
  SetActive(copyButton, on);
}

void NameEdit::ShowTick(bool on) {
  SetActive(validMark, on);
}

// ---- ProfileEditor --------------------------------------------------------------------------

void ProfileEditor::OnEnable() {
  engine::InputField* field = playerNameField.get();
  engine::Log::Debug("[ProfileEditor] Get Text..." + (field ? field->text() : std::string()));
  if (field) field->SetTextWithoutNotify("");
  avatarName.clear();
  ownPicture_ = false;
  // Starts from the stored avatar. With avatarName empty and ownPicture_ false, the fields say
  // that nothing new has been chosen.
  ShowPicture(
      std::make_shared<const engine::Image>(PlayerData::LoadAvatar(PlayerData::AvatarPath())));
  const std::string nick = PlayerData::LoadNickName();
  if (field) {
    if (engine::Text* placeholder = field->placeholder.get()) {
      placeholder->richText = false;
      // Shows the part before "#": "Ann#123" gives "Ann". Without a "#", find returns npos and
      // substr keeps the whole name.
      TextExtension::SetText(placeholder, nick.substr(0, nick.find('#')), engine::kStyleNormal, 0,
                             &GameConfig::EnglishFont(), false);
    }
  }
  ShowVerdict(validCheck.get(), "", minLength);
  TempValid = false;
  // Drawn once per enabling, so the suffix stays the same while the player types.
  randId = SumoraUtils::RandomID(6);
  TempName.clear();
  engine::Ref<ProfileEditor> self(this);
  if (field) {
    valueListener_ = field->onValueChanged.Connect([self](const std::string& text) {
      if (ProfileEditor* e = self.get()) e->HandleValueChanged(text);
    });
  }
  if (engine::Button* edit = editImageButton.get()) {
    editListener_ = edit->onClick.Connect([self] {
      if (ProfileEditor* e = self.get()) e->ShowAvatarTab();
    });
  }
}

// The chooser's connection is dropped too, so a chooser window still open no longer changes this
// editor.
void ProfileEditor::OnDisable() {
  editListener_.Disconnect();
  valueListener_.Disconnect();
  tabsListener_.Disconnect();
}

bool ProfileEditor::CheckUserName(const std::string& name) {
  return ShowVerdict(validCheck.get(), name, minLength);
}

// The rules are applied to the bare text, because the "#" of the suffix would fail the letters
// check. With a randId of 123456, "Ann" becomes "Ann#123456". An empty text still gives "#123456",
// so TempValid, not an empty TempName, tells whether the name can be used.
void ProfileEditor::HandleValueChanged(const std::string& text) {
  TempValid = CheckUserName(text);
  engine::Log::Debug(std::string("[ProfileEditor] Valid: ") + (TempValid ? "True" : "False"));
  TempName = text + "#" + randId;
}

void ProfileEditor::ShowAvatarTab() {
  IPopupHost* host = PopupHost::Instance(engine());
  engine::GameObject* parent = host ? &host->HostObject() : nullptr;
  engine::GameObject* window = engine().Templates().Instantiate(avatarTab, parent);
  Tabs* chooser = window ? window->GetComponentInChildren<Tabs>(true) : nullptr;
  if (!chooser) {
    engine::Log::Warning("[ProfileEditor] No avatar chooser \"" + avatarTab + "\"");
    return;
  }
  // Only the chooser opened last may change the avatar; the connection to an earlier one is cut
  // first.
  tabsListener_.Disconnect();
  tabs = chooser;
  engine::Ref<ProfileEditor> self(this);
  tabsListener_ = chooser->OnChangeAvatar.Connect([self](const AvatarChoice& choice) {
    if (ProfileEditor* e = self.get()) e->HandleChangedAvatar(choice);
  });
  // Hands over the picture shown now, which may be an earlier choice not yet stored.
  chooser->SetImage(picture_);
  // Added to the position the window already has, so the result depends on where the template
  // places it.
  window->transform().localPosition.x += -7.3f;
  window->transform().localPosition.y += -49.0f;
}

// Takes either the name of a built-in drawing or a photo. Picture, avatarName and ownPicture_
// change together, and a choice that can't be used leaves all three as they were.
void ProfileEditor::HandleChangedAvatar(const AvatarChoice& choice) {
  if (const std::string* name = std::get_if<std::string>(&choice)) {
    std::optional<engine::Image> drawing = PlayerData::LoadDefaultAvatar(*name);
    if (!drawing) {
      // An unknown name would store a name that does not match the picture kept.
      engine::Log::Warning("[ProfileEditor] No drawing named " + *name);
      return;
    }
    ShowPicture(std::make_shared<const engine::Image>(std::move(*drawing)));
    avatarName = *name;
    ownPicture_ = false;
  } else if (const PicturePtr* photo = std::get_if<PicturePtr>(&choice)) {
    // The pointer is tested before the image it points to; a missing or invalid photo is ignored
    // without a warning.
    if (!*photo || !(*photo)->Valid()) return;
    ShowPicture(*photo);
    // A photo has no drawing name, so the user id takes its place, and ownPicture_ tells the two
    // cases apart.
    avatarName = PlayerData::LoadUserId();
    ownPicture_ = true;
  }
}

// Returns a copy, or a default-constructed image when no picture is held.
engine::Image ProfileEditor::AvatarPicture() const {
  return picture_ ? *picture_ : engine::Image{};
}

// The picture is kept even without an avatar widget, because AvatarPicture and ShowAvatarTab read
// it from here.
void ProfileEditor::ShowPicture(std::shared_ptr<const engine::Image> picture) {
  picture_ = std::move(picture);
  if (engine::UiImage* image = avatar.get()) image->SetPixels(picture_);
}

// ---- Header ---------------------------------------------------------------------------------

std::string Header::Decorated(const std::string& name) {
  // Colours everything from the first "#" on: "Ann#123" becomes "Ann", then "#123" inside a colour
  // tag. The two parts are escaped separately, before the tag is added, so markup typed into a
  // name stays text while the tag itself works.
  const size_t hash = name.find('#');
  if (hash == std::string::npos) return ProfileWidgets::EscapeMarkup(name);
  return ProfileWidgets::EscapeMarkup(name.substr(0, hash)) + "<color=" + kSuffixColour + ">" +
         ProfileWidgets::EscapeMarkup(name.substr(hash)) + "</color>";
}

void Header::OnEnable() {
  if (!label) label = GetComponent<engine::Text>();
  RefreshUI(PlayerData::LoadNickName());
  // Each listener registered here needs its matching removal in OnDisable, with the same method
  // and event.
  EventDispatcherExtension::RegisterListener<&Header::HandleNameChanged>(this,
                                                                         EventID::OnNameChanged);
  EventDispatcherExtension::RegisterListener<&Header::HandleChangedAgeCategory>(
      this, EventID::OnChangedAgeCategory);
}

void Header::OnDisable() {
  EventDispatcherExtension::RemoveListener<&Header::HandleNameChanged>(this,
                                                                       EventID::OnNameChanged);
  EventDispatcherExtension::RemoveListener<&Header::HandleChangedAgeCategory>(
      this, EventID::OnChangedAgeCategory);
}

void Header::HandleNameChanged(const std::any& payload) {
  // The pointer form of any_cast gives null for a payload of another type instead of throwing; the
  // stored nickname is shown then.
  const std::string* name = std::any_cast<std::string>(&payload);
  RefreshUI(name ? *name : PlayerData::LoadNickName());
}

void Header::HandleChangedAgeCategory(const std::any& /*payload*/) {
  RefreshUI(PlayerData::LoadNickName());
}

void Header::RefreshUI(const std::string& name) {
  engine::Text* t = label.get();
  // Decorated relies on rich text; without it the colour tag would appear as letters.
  if (t) t->richText = true;
  TextExtension::SetRichText(t, Decorated(name), &GameConfig::RichEnglishFont(),
                             engine::kStyleNormal, 0, false);
}

// ---- ProfileMenu ----------------------------------------------------------------------------

void ProfileMenu::OnEnable() {
  // Catches up with a language change that happened while the menu was disabled.
  RefreshText();
  EventDispatcherExtension::RegisterListener<&ProfileMenu::HandleLanguageChanged>(
      this, EventID::OnLanguageChanged);
}

void ProfileMenu::OnDisable() {
  EventDispatcherExtension::RemoveListener<&ProfileMenu::HandleLanguageChanged>(
      this, EventID::OnLanguageChanged);
}

void ProfileMenu::HandleLanguageChanged(const std::any& /*payload*/) {
  RefreshText();
}

void ProfileMenu::RefreshText() {
  ProfileWidgets::SetTerm(ourGame.get(), "Text_title_ourgames");
  // Holds pointers to the Ref members, so the loop reads the labels themselves. A new caption
  // needs one more pair here; two labels may share a term, as the select_avatar ones do.
  const std::pair<engine::Ref<engine::Text>*, const char*> captions[] = {
      {&iSpeak, "i_speak"},
      {&myNameIs, "my_name_is"},
      {&soundEffects, "sound_effects"},
      {&music, "music"},
      {&vibrations, "vibrations"},
      {&rateUs, "Text_desc_buttton_rateus"},
      {&privacyPolicy, "Text_desc_button_privacypolicy"},
      {&termOfUse, "Text_desc_button_termofuse"},
      {&takePhotoTitle, "take_photo"},
      {&selectProfilePictureTitle, "select_profile_picture"},
      {&selectAvatarButtonTitle, "select_avatar"},
      {&selectAvatarTitle, "select_avatar"}};
  for (const auto& [label, term] : captions) {
    engine::Text* t = label->get();
    ProfileWidgets::SetRichTerm(t, term, t ? t->style : engine::kStyleNormal);
  }
}

// ---- EditButton -----------------------------------------------------------------------------

void EditButton::Interact() {
  // Without a popup host the tap does nothing.
  if (IPopupHost* host = PopupHost::Instance(engine())) host->ShowPlayerProfile();
}
