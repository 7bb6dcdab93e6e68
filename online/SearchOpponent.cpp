/*
 * Turns a typed id into an invitation in two steps. Search starts a lookup whose reply is posted
 * as the OnInviteRoom event, and the panel hears its own event in HandleInviteRoom, which reports
 * either success or that nobody was found. The id found then stays in PlayerData, where a later
 * refusal is checked against it. The row of recent names is rebuilt at each opening, and its
 * buttons write into the same id field. Callbacks hold engine::Ref handles instead of raw
 * pointers, since they can run after their target is gone.
 */
#include "online/SearchOpponent.h"

#include "cloud/Data.h"
#include "cloud/NetworkControllerChat.h"
#include "core/EventDispatcher.h"
#include "core/GameMessages.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "core/SumoraUtils.h"
#include "core/ToastUI.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/popup/View.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "online/NetworkController.h"
#include "services/Analytics.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuWidgets.h"

using EventEnums::EventID;

namespace {

constexpr const char* kInviteSuccess = "InviteSuccess";

// Without a ToastUI instance the message is dropped silently.
void Toast(const char* term) {
  if (ToastUI* toast = ToastUI::Instance()) toast->Show(GameText::Translate(term, true));
}

}  // namespace

// ---- SearchOpponent ---------------------------------------------------------------------------

void SearchOpponent::OnEnable() {
  // A panel without a field still listens for the invitation and the refusal below.
  if (engine::InputField* field = inputName.get()) {
    if (GameText::IsRightToLeft()) {
      if (engine::Text* hint = field->placeholder.get())
        hint->alignment = engine::TextAlign::MiddleLeft;
    }
    // Each change of the field is copied to TempName, which Search and SearchedName read instead
    // of the field itself.
    valueListener_ = field->onValueChanged.Connect(
        [self = engine::Ref<SearchOpponent>(this)](const std::string& text) {
          if (SearchOpponent* search = self.get()) search->TempName = text;
        });
  }
  EventDispatcherExtension::RegisterListener<&SearchOpponent::HandleInviteRoom>(
      this, EventID::OnInviteRoom);
  refuseSubscription_ = NetworkControllerChat::OnRefuseChallengeMessage.Connect(
      [self = engine::Ref<SearchOpponent>(this)](const std::any& data) {
        if (SearchOpponent* search = self.get()) search->HandleRefuseMessage(data);
      });
  listening_ = true;
}

void SearchOpponent::OnDisable() {
  // True only between OnEnable and the next OnDisable, so a repeated disable, or one without an
  // enable before it, does not remove the listeners again.
  if (listening_) {
    valueListener_.Disconnect();
    EventDispatcherExtension::RemoveListener<&SearchOpponent::HandleInviteRoom>(
        this, EventID::OnInviteRoom);
    refuseSubscription_.Disconnect();
    listening_ = false;
  }
  timer_.Cancel();
}

void SearchOpponent::Search() {
  engine::Log::Debug("Unique ID: " + TempName);
  // Each search gets a new room name. It is stored before the lookup starts, so it is in place
  // when the reply posts the event.
  PlayerData::_TempCreatedPrivateRoom = "Room" + SumoraUtils::RandomID(20);
  engine::Log::Debug("[SearchOpponent] Name: " + TempName);
  PlayerData::_TempOpponentName = TempName;
  engine::Ref<SearchOpponent> self(this);
  // An id nobody holds comes back as an empty string. It is posted all the same, because
  // HandleInviteRoom is what tells the player.
  NetworkController::Instance().GetUserID("UniqueID", TempName, [self](const std::string& found) {
    engine::Log::Warning("[SearchOpponent] Id: " + found);
    // A panel taken away meanwhile sends no invitation.
    if (SearchOpponent* search = self.get())
      EventDispatcherExtension::PostEvent(search, EventID::OnInviteRoom, search, std::any(found));
  });
}

void SearchOpponent::HandleInviteRoom(const std::any& payload) {
  engine::Log::Debug("Handle Invite Room - Search Opponent");
  // The payload must hold exactly a std::string: any_cast on a pointer gives null for any other
  // type, even a const char*, and the event is then ignored.
  const std::string* found = std::any_cast<std::string>(&payload);
  if (!found) return;
  // Nobody was found: the stored invited id and the recent names stay as they were.
  if (found->empty()) {
    Toast("Text_desc_invitation_invalid_notfound");
    return;
  }
  // The refusal that may follow comes from this player.
  PlayerData::_TempIdWhoInvited = *found;
  // Sent after the invited id is stored, so a handler that reacts at once already finds it.
  GameMessages::Send(kInviteSuccess, &gameObject());
  PlayerData::AddRecentInvitedName(TempName);
  Analytics::LogEvent("invite_start");
}

// With "4711" invited, a refusal from "4711" shows the toast and one from "1234" does not. The
// test for an empty id comes before the comparison, because two empty ids would count as equal.
void SearchOpponent::HandleRefuseMessage(const std::any& data) {
  const Data* refusal = std::any_cast<Data>(&data);
  // Only the invited player's refusal is told; an older or stray one says nothing.
  if (!refusal || refusal->userId.empty() || refusal->userId != PlayerData::_TempIdWhoInvited)
    return;
  Toast("Text_desc_invitation_invalid_notavailable");
}

// ---- RecentInvitedNamesView -------------------------------------------------------------------

void RecentInvitedNamesView::ShowName() {
  const std::vector<std::string> names = PlayerData::RecentInvitedNames();
  engine::Log::Debug("ShowName" + std::to_string(names.size()));
  engine::Engine& e = engine();
  for (std::size_t i = 0; i < names.size(); ++i) {
    engine::Log::Debug("i: " + std::to_string(i));
    engine::GameObject* object = e.Templates().Instantiate(namePrefab, &gameObject());
    // The later names need the same template, so the loop ends here; buttons already made stay in
    // names_.
    if (!object) {
      engine::Log::Error("[RecentInvitedNamesView] No name template " + namePrefab);
      return;
    }
    // The click handler captures its own copy, since the vector is gone when the button is tapped.
    const std::string name = names[i];
    if (engine::GameObject* label = object->Find("Text"))
      MenuWidgets::SetLabel(label->GetComponent<engine::Text>(), name);
    if (auto* button = object->GetComponent<engine::Button>()) {
      button->onClick.ConnectPersistent([holder = nameHolder, name] {
        engine::Log::Debug("Assign Recent Name: " + name);
        if (engine::InputField* field = holder.get()) field->SetText(name);
      });
    }
    // Remembered so that DestroyNames removes just these buttons and leaves other children of the
    // row alone.
    names_.emplace_back(object);
  }
}

// Does nothing on an empty list. An entry whose button is already gone yields null and is skipped.
void RecentInvitedNamesView::DestroyNames() {
  for (const engine::Ref<engine::GameObject>& name : names_)
    if (engine::GameObject* object = name.get()) engine().Destroy(object);
  names_.clear();
}

void RecentInvitedNamesView::AddText() {
  engine::InputField* field = nameHolder.get();
  engine::Log::Debug("SetText: " + (field ? field->text() : std::string()));
  if (field) field->SetText("HAHHA");
}

// ---- The panel's layout -----------------------------------------------------------------------

namespace {

// Three name buttons and the two gaps of 10 between them fill the part's width exactly: 3 x 176 +
// 2 x 10 = 548. A change to one of these numbers, or to the row's spacing, has to keep that sum.
constexpr float kPartWidth = 548;
constexpr float kNameWidth = 176;
constexpr float kNameHeight = 56;
// A unique id is a non-negative 32-bit number: at most ten digits.
constexpr int kIdDigits = 10;

// Makes the button behind kNameTemplate. The label starts empty because ShowName sets it for each
// name, and the position is left at 0, 0 because the row's layout group places the button.
engine::GameObject* BuildNameButton(engine::Engine&, engine::GameObject* parent) {
  if (!parent) return nullptr;
  engine::Button* button = MenuWidgets::Button(
      *parent, "RecentName", {0, 0, kNameWidth, kNameHeight}, "", GamePalette::kIdle, 28);
  return &button->gameObject();
}

// Refreshes the recent names each time the panel opens.
class RecentNamesRefresh : public engine::Component {
 public:
  engine::Ref<RecentInvitedNamesView> view;
  void OnEnable() override {
    if (RecentInvitedNamesView* names = view.get()) {
      names->DestroyNames();
      names->ShowName();
    }
  }
  void OnDisable() override {
    if (RecentInvitedNamesView* names = view.get()) names->DestroyNames();
  }
};

}  // namespace

namespace SearchOpponentPanel {

void RegisterNameTemplate(engine::Engine& engine) {
  // The templates belong to the engine, not to the panel, so an earlier Build may already have
  // registered this one.
  if (!engine.Templates().Has(RecentInvitedNamesView::kNameTemplate))
    engine.Templates().Register(RecentInvitedNamesView::kNameTemplate, BuildNameButton);
}

void Build(engine::GameObject& part) {
  engine::Engine& e = part.engine();
  RegisterNameTemplate(e);
  engine::InputField* field =
      engine::ui::CreateInputField(part, "NameField", {0, 0, kPartWidth, 90}, "");
  field->SetContentType(engine::ContentType::IntegerNumber);
  field->SetCharacterLimit(kIdDigits);
  // Lets through the digits 0 to 9 alone, so a minus sign is refused as well.
  field->SetCharFilter(
      [](char32_t c, const std::u32string&, size_t) { return c >= U'0' && c <= U'9'; });
  if (auto* face = field->GetComponent<engine::UiImage>()) {
    face->cornerRadius = 30;
    face->outlineWidth = 3;
    face->outlineColor = GamePalette::kLocked;
  }
  if (engine::Text* text = field->textComponent.get()) {
    text->fontSize = 40;
    text->SetColor(GamePalette::kInk);
  }
  if (engine::Text* hint = field->placeholder.get()) {
    hint->fontSize = 28;
    MenuWidgets::SetLabel(hint, GameText::Translate("enter_a_friend_id", true));
  }

  engine::GameObject* row = engine::ui::CreatePanel(part, "RecentNames", {0, 100, kPartWidth, 60});
  row->AddComponent<engine::View>();
  auto* layout = row->AddComponent<engine::HorizontalLayoutGroup>();
  layout->spacing = 10;
  auto* names = row->AddComponent<RecentInvitedNamesView>();
  names->nameHolder = field;
  // The view is assigned once AddComponent has returned; until then the refresher's OnEnable and
  // OnDisable find no view and do nothing.
  row->AddComponent<RecentNamesRefresh>()->view = names;

  auto* search = part.AddComponent<SearchOpponent>();
  search->inputName = field;
  search->recentInvites = row->GetComponent<engine::View>();
  // Enter in the field searches, as the panel's confirm button does.
  engine::Ref<SearchOpponent> target(search);
  field->onSubmit.ConnectPersistent([target](const std::string&) {
    if (SearchOpponent* s = target.get()) s->Search();
  });
}

}  // namespace SearchOpponentPanel
