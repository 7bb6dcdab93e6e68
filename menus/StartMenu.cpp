/*
 * Builds the start menu and runs it while it is shown. Build puts the header, mode cards, footer
 * and overlays on one canvas and wires their components together. StartMenu then resets match
 * state on each enable and, on its first run, calls the installed hooks, drops a live real-time
 * connection and opens the first-start dialog if no difficulty is stored. The identity text is
 * rewritten through StartMenuDialog when a name event arrives or the settings popup hides. Mode
 * cards lay themselves out again on a language change and load their scene on a click.
 */
#include "menus/StartMenu.h"

#include "core/AudioEnums.h"
#include "core/CoreHooks.h"
#include "core/EventDispatcher.h"
#include "core/GameServices.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "core/SceneEnums.h"
#include "core/SoundManager.h"
#include "core/TextExtension.h"
#include "crosspromotion/MoreGamesWall.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/popup/Popups.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "friends/FooterMenuButtons.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/ModeController.h"
#include "menus/HelpMenu.h"
#include "menus/MenuPanels.h"
#include "menus/TopBar.h"
#include "menus/UIController.h"
#include "profile/ProfileWidgets.h"
#include "profile/SettingsControls.h"
#include "profile/StartMenuEntries.h"
#include "services/Analytics.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuButtons.h"
#include "uikit/MenuWidgets.h"
#include "uikit/MirroredRow.h"
#include "uikit/UiKit.h"

using EventEnums::EventID;

namespace {
// A mode card (580 wide): the badge's inset from the card's leading edge, and the title's
// margins from the leading edge (past the badge) and from the far edge.
constexpr float kCardBadgeInset = 22;
// The badge is 106 wide and inset by 22, so it ends at 128; 160 leaves a gap of 32 before the
// title.
constexpr float kCardTextNear = 160;
constexpr float kCardTextFar = 20;
}  // namespace

// Runs on every enable, unlike Start, so the opponent region, question type and bot flag of an
// earlier match don't carry over into the next one.
void StartMenu::OnEnable() {
  PlayerData::_TempOpponentRegion.clear();
  PlayerData::_TempQuestionType.clear();
  SoundManager::Instance().PlayMusic(MusicName::Menu);
  ModeController::Instance().IsBot = false;
}

void StartMenu::Start() {
  // Hooks are optional: each one is tested first, and an unset one is skipped.
  if (CoreHooks::Current().showInterstitial) CoreHooks::Current().showInterstitial("default");
  Analytics::SetCurrentScreen("scene_StartMenu");
  const StartMenuHooks& hooks = StartMenuHooks::Current();
  if (hooks.backendInit) hooks.backendInit();
  if (hooks.friendInit) hooks.friendInit();
  auto& realtime = GameServices::Realtime();
  // Entering the menu ends a real-time session that is still connected; an idle client is left as
  // it is.
  if (realtime.IsConnected()) realtime.Disconnect();
  // The panels are filled before the first-start dialog below can ask the controller for the
  // difficulty popup.
  if (UIController* host = UIController::Instance()) MenuPanels::Fill(*host);
  if (!PlayerData::CheckIfDifficultyExists()) {
    engine::Log::Debug("[StartMenu] No difficulty stored: first start");
    // Its first run opens the difficulty panel.
    if (engine::GameObject* dialog = firstStart.get()) dialog->SetActive(true);
  }
}

// The id is appended in decimal: nickname "Ann" with id 42 gives "Ann#42".
std::string StartMenuDialog::IdentityString() {
  return PlayerData::LoadNickName() + "#" + std::to_string(PlayerData::UniqueId());
}

void StartMenuDialog::OnEnable() {
  BaseDialog::OnEnable();
  Analytics::SetCurrentScreen("Scene_StartMenu");
  SoundManagerExtension::PlayAudioMusic(this, AudioEnums::MusicId::Menu, true, false);
  engine::Log::Debug("Scene Name " + engine().Scenes().ActiveSceneName() + ", Scene Class " +
                     TypeName());
  // The payload is ignored by RefreshUI, so an empty one will do. Writing the texts on each enable
  // also picks up changes made while the menu was disabled.
  RefreshUI({});
}

// Either label may be unset and is then skipped, so the two texts are refreshed independently.
void StartMenuDialog::RefreshUI(const std::any& /*payload*/) {
  if (engine::Text* label = ourGamesDesc.get()) {
    TextExtension::SetText(label, GameText::Translate("Text_title_ourgames", true),
                           engine::kStyleBold, 25, nullptr, true);
  }
  // Nicknames are the player's own text: shown as typed, never as markup.
  if (engine::Text* label = identity.get()) {
    label->richText = false;
    label->text = IdentityString();
    engine::Log::Debug("[StartMenu] Identity: " + label->text);
  }
}

// A button assigned beforehand is kept, as ModeCard does; otherwise the one on the same object is
// used. The closing RefreshUI catches a language change that happened while disabled, when no
// listener was registered.
void GoToModeSceneButton::OnEnable() {
  EventDispatcherExtension::RegisterListener<&GoToModeSceneButton::HandleLanguageChanged>(
      this, EventID::OnLanguageChanged);
  if (!button) button = GetComponent<engine::Button>();
  if (engine::Button* b = button.get()) {
    clickId_ = b->onClick.Connect([this] { GoToScene(); });
  }
  RefreshUI();
}

void GoToModeSceneButton::OnDisable() {
  EventDispatcherExtension::RemoveListener<&GoToModeSceneButton::HandleLanguageChanged>(
      this, EventID::OnLanguageChanged);
  if (engine::Button* b = button.get()) b->onClick.DisconnectAll();
}

void GoToModeSceneButton::HandleLanguageChanged(const std::any& /*payload*/) {
  RefreshUI();
}

// Lays out the card for the current reading direction and writes the mode's name. Both directions
// set every value they touch, so it can run repeatedly and switch back and forth. Without a title
// label nothing is done, and the badge isn't moved either.
void GoToModeSceneButton::RefreshUI() {
  engine::Text* label = titleMode.get();
  if (!label) return;
  const bool rtl = GameText::IsRightToLeft();
  label->alignment = rtl ? engine::TextAlign::MiddleRight : engine::TextAlign::MiddleLeft;
  // A right-to-left language reads the card from the right: the badge leads at the right end,
  // the title beside it.
  if (auto* rect = label->GetComponent<engine::RectTransform>())
    rect->SetStretch(rtl ? engine::Margins{kCardTextFar, 4, kCardTextNear, 4}
                         : engine::Margins{kCardTextNear, 4, kCardTextFar, 4});
  // Found by the name ModeCard gives it. A card without a badge still gets its title.
  engine::GameObject* badge = gameObject().Find("Badge");
  auto* badgeRect = badge ? badge->GetComponent<engine::RectTransform>() : nullptr;
  auto* cardRect = GetComponent<engine::RectTransform>();
  if (badgeRect && cardRect) {
    const float width = cardRect->sizeDelta.x;
    const engine::Vec2 at = badgeRect->anchoredPosition();
    // On a 580 wide card, right-to-left puts the badge at 580 - 22 - 106 = 452. The title then
    // spans 20 to 420, keeping the same gap of 32. The vertical position is left unchanged.
    badgeRect->SetAnchoredPosition(
        {rtl ? width - kCardBadgeInset - badgeRect->sizeDelta.x : kCardBadgeInset, at.y});
  }
  TextExtension::SetRichText(label, ModeEnums::GetModeString(modeType), nullptr, engine::kStyleBold,
                             label->fontSize, true);
}

// The interstitial hook, if set, is called before the scene load is requested. `scene` must
// already hold a scene name; ModeCard fills it from the entry.
void GoToModeSceneButton::GoToScene() {
  if (CoreHooks::Current().showInterstitial) CoreHooks::Current().showInterstitial("default");
  engine().Scenes().LoadScene(scene);
}

void StartMenuIdentity::OnEnable() {
  EventDispatcherExtension::RegisterListener<&StartMenuIdentity::HandleNameChanged>(
      this, EventEnums::EventID::OnNameChanged);
  // The popup is looked up at enable time. If it isn't there yet, only the name event refreshes
  // the identity until the next enable.
  if (engine::Popup* popup = engine::Popups::Of(engine()).Get(SettingsButton::kPopupName)) {
    // The handler holds a Ref rather than `this` and tests it when called, so it does nothing once
    // the Ref yields null.
    engine::Ref<StartMenuIdentity> self(this);
    hiddenListener_ = popup->onHidden.Connect([self] {
      if (StartMenuIdentity* s = self.get()) s->Refresh();
    });
  }
}

// Undoes both subscriptions of OnEnable, so enabling again doesn't lead to double refreshes.
void StartMenuIdentity::OnDisable() {
  EventDispatcherExtension::RemoveListener<&StartMenuIdentity::HandleNameChanged>(
      this, EventEnums::EventID::OnNameChanged);
  hiddenListener_.Disconnect();
}

void StartMenuIdentity::HandleNameChanged(const std::any& /*payload*/) {
  Refresh();
}

void StartMenuIdentity::Refresh() {
  // The dialog is looked up on the same object, which is why Build adds both components to the
  // canvas.
  if (auto* dialog = GetComponent<StartMenuDialog>()) dialog->RefreshUI({});
}

namespace StartMenuScreen {
namespace {

// What sets one mode card apart from the others. `face` colours both the card and the glyph on its
// badge; `shortcut` is handed to the button.
struct ModeEntry {
  ModeEnums::Type mode;
  SceneEnums::SceneID scene;
  engine::Color face;
  const char* glyph;
  const char* shortcut;
};

// Makes one card, 150 high, with its top at `top`. The object names "Badge" and "Text" matter,
// because the badge and title are found by them.
void ModeCard(engine::GameObject& canvas, const ModeEntry& entry, float top) {
  const std::string name = "ModeButton" + ModeEnums::GetModeName(entry.mode);
  engine::Button* button =
      MenuWidgets::Button(canvas, name, {70, top, 580, 150}, "", entry.face, 44, entry.shortcut);
  engine::GameObject& object = button->gameObject();
  // The corner value 53 is half of the 106 side.
  engine::UiImage* badge =
      MenuWidgets::Card(object, "Badge", {kCardBadgeInset, 22, 106, 106}, GamePalette::kCard, 53);
  badge->shape = engine::ImageShape::Circle;
  UiKit::Label(badge->gameObject(), "Glyph", {0, 0, 106, 106}, 50, entry.face, UiKit::kMenuText,
               entry.glyph);
  auto* go = object.AddComponent<GoToModeSceneButton>();
  go->modeType = entry.mode;
  go->scene = SceneEnums::GetSceneString(entry.scene);
  go->button = button;
  if (engine::GameObject* text = object.Find("Text")) {
    // Starts with the left-to-right margins; RefreshUI replaces them if the language calls for it.
    text->GetComponent<engine::RectTransform>()->SetStretch({kCardTextNear, 4, kCardTextFar, 4});
    go->titleMode = text->GetComponent<engine::Text>();
  }
}

}  // namespace

// The order matters in places: the profile button must exist before the top bar and its drawer
// refer to it, the captions before the dialog that writes them, and the first-start object before
// StartMenu stores it.
void Build(engine::Engine& e) {
  engine::Engine::BuildScope batch(e);
  engine::GameObject* canvas = MenuWidgets::Screen(e, "StartMenu");

  // The top bar: the player's card with the identity string (its profile button opens the
  // profile drawer), the help, information and options buttons.
  engine::UiImage* header =
      MenuWidgets::Card(*canvas, "Header", {30, 40, 660, 130}, GamePalette::kCard, 40);
  engine::UiImage* avatar =
      MenuWidgets::Card(header->gameObject(), "Avatar", {18, 15, 100, 100}, GamePalette::kTime);
  avatar->shape = engine::ImageShape::Circle;
  avatar->gradientTo = GamePalette::kTimeDeep;
  // A clear button over the caption and identity area. Both labels turn off raycastTarget, so a
  // tap on the text reaches this button.
  engine::Button* profile = engine::ui::CreateButton(
      header->gameObject(), "ProfileButton", {128, 10, 292, 110}, "", engine::colors::kClear);
  ProfileWidgets::TermText(header->gameObject(), "Caption", {136, 16, 284, 40}, "Text_desc_player",
                           26, GamePalette::kInkSoft, engine::TextAlign::MiddleLeft)
      ->raycastTarget = false;
  engine::Text* identity =
      UiKit::Label(header->gameObject(), "Identity", {136, 52, 284, 64}, 38, GamePalette::kInk,
                   {.align = engine::TextAlign::MiddleLeft, .shrinkTo = 0, .wrap = false});
  // A long nickname shrinks from size 38 down to 18 to fit the box, as wrapping is off.
  identity->bestFit = true;
  identity->maxSize = 38;
  identity->minSize = 18;
  identity->raycastTarget = false;
  engine::Button* help = MenuWidgets::Button(header->gameObject(), "HelpButton", {424, 27, 68, 76},
                                             "?", GamePalette::kIdle, 40, "F2");
  // The click handler keeps this pointer, so the engine must outlive the button.
  engine::Engine* engineOfMenu = &e;
  help->onClick.ConnectPersistent([engineOfMenu] { HelpMenu::Open(*engineOfMenu); });
  MenuWidgets::Button(header->gameObject(), "InfoButton", {500, 27, 68, 76}, "i",
                      GamePalette::kIdle, 40, "F1")
      ->gameObject()
      .AddComponent<InfoButton>();
  MenuWidgets::Button(header->gameObject(), "OptionsButton", {576, 27, 68, 76}, "=",
                      GamePalette::kIdle, 40, "O")
      ->gameObject()
      .AddComponent<OptionsButton>();
  // In a right-to-left language the card reads from the right: the picture and the identity at
  // the right end, the buttons at the left.
  auto* row = header->gameObject().AddComponent<MirroredRow>();
  // 660 is the header's width. A new header element has to be added to this list to change sides
  // with the others.
  row->Set({&avatar->gameObject(), &profile->gameObject(), header->gameObject().Find("Caption"),
            &identity->gameObject(), &help->gameObject(), header->gameObject().Find("InfoButton"),
            header->gameObject().Find("OptionsButton")},
           660);
  // Only the profile button is set now; the drawer follows once it has been built, further down.
  auto* bar = header->gameObject().AddComponent<TopBar>();
  bar->profileButton = profile;

  // Title.
  engine::Text* title = UiKit::Label(*canvas, "Title", {40, 190, 640, 120}, 110,
                                     GamePalette::kOnDark, UiKit::kMenuText, "Arena");
  title->style = engine::kStyleBold;
  UiKit::Label(*canvas, "Tagline", {40, 306, 640, 46}, 38, GamePalette::kTime, UiKit::kMenuText,
               "12 x 4 = ?");

  // The three ways of playing.
  ModeCard(*canvas,
           {ModeEnums::Type::Training, SceneEnums::SceneID::SceneTrainingSelect, GamePalette::kTrue,
            "1", "1"},
           384);
  // Cards step by 160, which is 150 of height and a gap of 10: tops at 384, 544 and 704.
  ModeCard(*canvas,
           {ModeEnums::Type::TwoPlayer, SceneEnums::SceneID::SceneTwoPlayerSelect,
            GamePalette::kIdle, "2", "2"},
           544);
  ModeCard(*canvas,
           {ModeEnums::Type::Online, SceneEnums::SceneID::SceneOnlineSelect, GamePalette::kFalse,
            "@", "3"},
           704);

  // The more-games button; its caption is set with the menu's texts.
  engine::Text* ourGames = MoreGamesWall::AddButton(*canvas);
  // AddButton returns the caption, so it is the caption's parent that gets placed. The last mode
  // card ends at 854, leaving 20 above this button. Without a caption the placement is skipped.
  if (auto* rect = ourGames ? ourGames->gameObject().parent()->GetComponent<engine::RectTransform>()
                            : nullptr)
    rect->SetTopLeft(70, 874, 580, 84);
  auto* dialog = canvas->AddComponent<StartMenuDialog>();
  dialog->ourGamesDesc = ourGames;
  dialog->identity = identity;
  ProfileEntries::AddStartMenuButtons(*canvas);
  canvas->AddComponent<StartMenuIdentity>();
  FooterMenuButtons::Build(*canvas);
  bar->profileDrawer = TopBar::BuildProfileDrawer(*canvas, *profile);

  engine::GameObject* first = e.CreateObject("FirstStartDialog", canvas);
  first->AddComponent<FirstStartDialog>();
  // Kept inactive so that the dialog doesn't open by itself; StartMenu::Start activates it when no
  // difficulty is stored.
  first->SetActive(false);
  auto* menu = canvas->AddComponent<StartMenu>();
  menu->firstStart = first;
  // Last, so the wall draws over the whole menu.
  MoreGamesWall::AddWall(*canvas);
}

}  // namespace StartMenuScreen

// ---- FirstStartDialog --------------------------------------------------------------------------

void FirstStartDialog::EnableHud() {
  BaseDialog::EnableHud();
  Analytics::SetCurrentScreen("Scene_FirstChooseDifficultyMenu");
  UIController* host = UIController::Instance();
  if (!host) return;
  MenuPanels::Fill(*host);
  host->ShowDifficultyPopup();
}
