/*
 * Taps menu buttons in the booted game and checks what each tap brings about. A case builds a
 * button with Face, adds the component under test and lets frames run so that the caption is set.
 * Tap then clicks it by name and gathers posted events, a scene change, a panel, popups and logged
 * sounds into one Outcome for comparison. The constructor subscribes to five events that are
 * written to posted_, which Tap clears before each click. Boot has to come first, because Tap
 * reads the running menu's UIController.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "boot/GameBoot.h"
#include "core/EventDispatcher.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/SceneEnums.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/popup/Popups.h"
#include "engine/script/TestDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/ModeAssets.h"
#include "match_screens/AbandonPopup.h"
#include "menus/UIController.h"
#include "online/SubModeDialog.h"
#include "tests/core/CoreFixture.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuButtons.h"
#include "uikit/MenuWidgets.h"

namespace {

using EventEnums::EventID;
using S = SceneEnums::SceneID;

// The booted game on its start menu; each case puts one button on a canvas of its own above
// the menu (below the popup host's panel) and taps it through the input routing.
class MenuButtonsTest : public coretest::CoreTest {
 protected:
  MenuButtonsTest() : driver_(Engine()) {
    GameBoot::RegisterGame(Engine());
    for (const EventID id :
         {EventID::OnConfirm, EventID::OnCancel, EventID::OnYes, EventID::OnNo, EventID::OnQuit}) {
      // The five subscriptions share the owner `this`, and each takes a key address of its own
      // from keys_, picked by the event's value. The lambda copies id, so each callback records
      // the name of its own event.
      EventDispatcher::Instance().RegisterEvent(
          id, nullptr,
          EventCallback::Make(
              this, &keys_[static_cast<size_t>(id)],
              [this, id](const std::any&) { posted_.push_back(EventEnums::GetEventString(id)); },
              life_));
    }
  }
  // The cache is static state that outlasts the fixture, so it is emptied before the next case
  // boots.
  ~MenuButtonsTest() override { ModeAssets::ClearCache(); }

  void Boot() {
    GameServices::Prefs();
    // A stored band keeps the start menu from opening its first-start difficulty panel, which
    // would otherwise lie over the menu.
    PlayerData::SaveDifficulty(0);
    ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
    Frames(30);
    Home();
  }
  // Back on the start menu with nothing shown over it.
  void Home() {
    // A case may have left for another scene. The load is skipped when the start menu is already
    // active.
    if (Engine().Scenes().ActiveSceneName() != SceneEnums::GetSceneString(S::SceneStartMenu)) {
      Engine().Scenes().LoadScene(SceneEnums::GetSceneString(S::SceneStartMenu));
      Frames(10);
    }
    // Popups, a wall with its own BtnClose and the UIController's panels are closed by different
    // means, so all three are tried. A popup left open would spoil the next case, because Tap
    // lists every visible popup and not just new ones.
    engine::Popups::Of(Engine()).HideAll(true);
    if (driver_.IsActive("BtnClose")) (void)driver_.Click("BtnClose");
    if (UIController* host = UIController::Instance()) host->DisableCurrentActiveParts();
    Frames(10);
  }
  // A button face with a caption label "Text", on a canvas above the menu.
  engine::Button* Face(const std::string& name) {
    engine::GameObject* canvas = engine::ui::CreateCanvas(Engine(), "Buttons", 40);
    // The caption starts empty, so a kind of button that sets none still reads "" when the case
    // checks it.
    return MenuWidgets::Button(*canvas, name, {160, 560, 400, 120}, "", GamePalette::kIdle, 34);
  }
  static engine::Ref<engine::Text> CaptionOf(engine::Button* b) {
    return b->gameObject().Find("Text")->GetComponent<engine::Text>();
  }
  // What a tap brought about that a player could see or hear.
  struct Outcome {
    // Each part ends with a space, so expected strings carry it too: a tap that only posts OnQuit
    // gives "OnQuit ", and one that does nothing noticeable gives "".
    std::string result;  // posted events, the screen loaded, the panel or popup opened
    std::vector<std::string> sounds;
    bool pressLogged = false;
  };
  // Clicks the named button and compares the state afterwards with the state noted before. The
  // scene and the panel kind must therefore be read ahead of the click, and the log capture must
  // already exist by then.
  Outcome Tap(const std::string& name) {
    posted_.clear();
    const std::string before = Engine().Scenes().ActiveSceneName();
    const UIEnums::Popup kind = UIController::Instance()->CurrentPopUp;
    engine::LogCapture log;
    EXPECT_TRUE(driver_.Click(name)) << name;
    // Scene loads and popups may need several frames to show, so the outcome is read only after
    // ten.
    Frames(10);
    Outcome out;
    for (const std::string& e : posted_) out.result += e + " ";
    if (Engine().Scenes().ActiveSceneName() != before)
      out.result += "scene " + Engine().Scenes().ActiveSceneName() + " ";
    // The controller is fetched again, because a scene load during those frames may have replaced
    // the one read before the click.
    UIController* host = UIController::Instance();
    // A panel counts only if its kind changed and it is really shown. Opening the kind that was
    // already current would go unreported.
    if (host->CurrentPopUp != kind && host->main->activeInHierarchy())
      out.result += "panel " + std::to_string(static_cast<int>(host->CurrentPopUp)) + " ";
    for (engine::Popup* p : engine::Popups::Of(Engine()).Visible())
      out.result += "popup " + p->PopupName() + " ";
    for (const auto& line : log.Lines()) {
      const std::string prefix = "[SoundManager] Play sound ";
      // Only a prefix at position 0 counts. What follows it is the sound's name, so
      // "[SoundManager] Play sound TapOnButton" adds "TapOnButton". Sounds keep the order of the
      // log.
      if (line.text.rfind(prefix, 0) == 0) out.sounds.push_back(line.text.substr(prefix.size()));
      if (line.text.find(" clicked...") != std::string::npos) out.pressLogged = true;
    }
    return out;
  }

  engine::TestDriver driver_;
  std::vector<std::string> posted_;

 private:
  // Only the addresses matter; the contents are never read. An EventID used as an index has to
  // stay below 64.
  char keys_[64] = {};
  // Handed to each callback when it is registered. Declared after posted_, it is destroyed before
  // the list the callbacks write to.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// Each kind of button, usable and not: what a tap raises, its caption and its sounds. The
// panel buttons post their events whether or not a panel shows; a button that cannot be used
// does nothing and sounds unavailable.
TEST_F(MenuButtonsTest, EachKindRaisesItsEventWithItsCaptionAndSounds) {
  Boot();
  using Make = std::function<void(engine::Button*)>;
  struct Case {
    const char* name;
    // Adds the component under test to a fresh face and links its caption label where the kind has
    // one.
    Make make;
    std::string result;
    std::string caption;
    std::vector<std::string> sounds;
    // Expected whether or not the button is usable, unlike result and sounds.
    bool pressEffect;
  };
  const std::vector<std::string> tap = {"TapOnButton"};
  // The lists are compared in order, so the button's own tap sound must be logged before the
  // general one.
  const std::vector<std::string> tapTwice = {"sx_button_tap", "TapOnButton"};
  const Case cases[] = {
      {"Confirm",
       [](engine::Button* b) { b->gameObject().AddComponent<ConfimButton>()->desc = CaptionOf(b); },
       "OnConfirm ", "OK", tap, false},
      {"Continue",
       [](engine::Button* b) {
         // Continue posts the same event as Confirm; just the caption tells them apart.
         b->gameObject().AddComponent<ContinueButton>()->desc = CaptionOf(b);
       },
       "OnConfirm ", "Resume", tap, false},
      {"Cancel",
       [](engine::Button* b) { b->gameObject().AddComponent<CancelButton>()->desc = CaptionOf(b); },
       "OnCancel ", "Cancel", tap, false},
      {"Quit",
       [](engine::Button* b) { b->gameObject().AddComponent<QuitButton>()->desc = CaptionOf(b); },
       "OnQuit ", "Quit", tap, false},
      {"Yes",
       [](engine::Button* b) { b->gameObject().AddComponent<YesButton>()->title = CaptionOf(b); },
       "OnYes ", "Yes", tap, false},
      {"No",
       [](engine::Button* b) { b->gameObject().AddComponent<NoButton>()->title = CaptionOf(b); },
       "OnNo ", "No", tap, false},
      {"X", [](engine::Button* b) { b->gameObject().AddComponent<XButton>(); }, "OnCancel ", "",
       tap, true},
      {"Info", [](engine::Button* b) { b->gameObject().AddComponent<InfoButton>(); },
       "panel " + std::to_string(static_cast<int>(UIEnums::Popup::Infos)) + " ", "", tap, true},
      {"Options", [](engine::Button* b) { b->gameObject().AddComponent<OptionsButton>(); },
       "panel " + std::to_string(static_cast<int>(UIEnums::Popup::Options)) + " ", "", tap, true},
      {"Search",
       [](engine::Button* b) {
         b->gameObject().AddComponent<SearchOpponentButton>()->text = CaptionOf(b);
       },
       "panel " + std::to_string(static_cast<int>(UIEnums::Popup::SearchOpponent)) + " ",
       "Find a player", tap, true},
      {"Stats", [](engine::Button* b) { b->gameObject().AddComponent<StatsButton>(); },
       "scene " + SceneEnums::GetSceneString(S::SceneStatistic) + " ", "", tap, true},
      {"Navigate",
       [](engine::Button* b) {
         b->gameObject().AddComponent<NavigateSceneButton>()->scene = S::SceneLeaderboard;
       },
       "scene " + SceneEnums::GetSceneString(S::SceneLeaderboard) + " ", "", tap, true},
      {"Abandon", [](engine::Button* b) { b->gameObject().AddComponent<AbandonButton>(); },
       "popup Abandon ", "", tap, true},
      {"Pause", [](engine::Button* b) { b->gameObject().AddComponent<PauseButton>(); },
       "popup Pause ", "", tapTwice, true},
      {"Bot",
       [](engine::Button* b) { b->gameObject().AddComponent<BotButton>()->title = CaptionOf(b); },
       "", "Play with bot", tap, true},
      {"Cloud",
       [](engine::Button* b) {
         // The type is left at its default here, which the caption shows as RealtimeCloud. An
         // empty result means that the tap posts none of the five events and opens nothing, though
         // it still sounds.
         b->gameObject().AddComponent<NetworkButton>()->titleNetwork = CaptionOf(b);
       },
       "", "RealtimeCloud", tap, true},
      {"Offline",
       [](engine::Button* b) {
         auto* n = b->gameObject().AddComponent<NetworkButton>();
         // Set before any frame runs, so the caption is written for this type and not for the
         // default.
         n->type = NetworkEnums::Type::RealtimeOffline;
         n->titleNetwork = CaptionOf(b);
       },
       "", "Offline", tap, true},
  };
  for (const Case& c : cases) {
    for (const bool usable : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (usable ? " usable" : " not usable"));
      // The tap before this one may have changed the scene or opened something, so each round
      // starts from the bare menu again.
      Home();
      engine::Button* face = Face(c.name);
      // Held as a Ref and not as a plain pointer, so that it can be asked after the tap whether
      // the canvas still exists.
      const engine::Ref<engine::GameObject> canvas(face->gameObject().parent());
      c.make(face);
      // Gives the new component time to write its caption while the button is still usable. The
      // caption is then checked in both rounds.
      Frames(2);
      if (!usable) face->SetInteractable(false);
      if (c.caption.empty()) {
        EXPECT_EQ(CaptionOf(face)->text, "");
      } else {
        EXPECT_EQ(CaptionOf(face)->text, c.caption);
      }
      const Outcome out = Tap(c.name);
      EXPECT_EQ(out.result, usable ? c.result : "");
      EXPECT_EQ(out.sounds, usable ? c.sounds : std::vector<std::string>{"TapOnUnavailableButton"});
      // The expected value does not depend on `usable`: a button that cannot be used still logs
      // its press effect if its kind has one.
      EXPECT_EQ(out.pressLogged, c.pressEffect) << "the press effect and its analytics event";
      // A screen load has taken the canvas with it already.
      if (engine::GameObject* made = canvas.get()) engine::Destroy(made);
      // Lets the destruction take effect before the next round makes a button of the same name.
      Frames(1);
    }
  }
}

// The close button hides the topmost dialog shown, with its plain caption.
TEST_F(MenuButtonsTest, TheCloseButtonHidesTheTopmostDialog) {
  Boot();
  engine::GameObject* canvas = engine::ui::CreateCanvas(Engine(), "Dialogs", 40);
  engine::GameObject* below = Engine().CreateObject("Below", canvas);
  below->AddComponent<FooterDialog>();
  // Created after Below on the same canvas, so this is the topmost of the two dialogs.
  engine::GameObject* top = Engine().CreateObject("Top", canvas);
  top->AddComponent<FooterDialog>();
  engine::Button* face =
      MenuWidgets::Button(*top, "Close", {160, 560, 400, 120}, "", GamePalette::kFalse, 34);
  auto* close = face->gameObject().AddComponent<CloseButton>();
  close->titleClose = CaptionOf(face);
  // The caption follows this field, so the label reads "No" although the component is a close
  // button.
  close->textType = ButtonEnums::TextType::No;
  Frames(2);
  EXPECT_EQ(CaptionOf(face)->text, "No");
  const Outcome out = Tap("Close");
  // The dialog's own active flag is read: it is hidden, not destroyed, and the one beneath keeps
  // its flag.
  EXPECT_FALSE(top->activeSelf());
  EXPECT_TRUE(below->activeSelf());
  EXPECT_FALSE(out.pressLogged);
}

// In a room, the home button leaves the room's screen changes first: the start menu is this
// device's alone. The disconnect button leaves the service as well.
TEST_F(MenuButtonsTest, HomeInARoomLoadsTheStartMenuForThisDeviceOnly) {
  Boot();
  auto& realtime = GameServices::Realtime();
  // Offline mode is chosen before connecting, so the room needs no server. The frames after each
  // step let the connection and then the room come about before the next call relies on them.
  realtime.SetOfflineMode(true);
  ASSERT_TRUE(realtime.ConnectUsingSettings());
  Frames(3);
  ASSERT_TRUE(realtime.CreateRoom("RoomOffline", {}, {}));
  Frames(3);
  ASSERT_TRUE(realtime.InRoom());
  // Switched on here so that the home tap has something to turn off; the check after the tap
  // expects it to be false.
  realtime.SetAutomaticallySyncScene(true);
  // Home goes first, because the disconnect round ends the connection that was made once, above
  // the loop.
  for (const bool disconnect : {false, true}) {
    SCOPED_TRACE(disconnect ? "disconnect" : "home");
    // Starts away from the start menu, since Tap reports a scene only when it differs from the one
    // before the click.
    Engine().Scenes().LoadScene(SceneEnums::GetSceneString(S::SceneLeaderboard));
    Frames(5);
    engine::Button* face = Face(disconnect ? "Disconnect" : "Home");
    if (disconnect) {
      face->gameObject().AddComponent<DisconnectButton>()->title = CaptionOf(face);
    } else {
      face->gameObject().AddComponent<HomeButton>()->titleHome = CaptionOf(face);
    }
    Frames(2);
    EXPECT_EQ(CaptionOf(face)->text, disconnect ? "Cancel" : "Home");
    const Outcome out = Tap(disconnect ? "Disconnect" : "Home");
    EXPECT_EQ(out.result, "scene " + SceneEnums::GetSceneString(S::SceneStartMenu) + " ");
    EXPECT_FALSE(out.pressLogged) << "no press effect";
    if (disconnect) {
      EXPECT_FALSE(realtime.IsConnected());
    } else {
      EXPECT_FALSE(realtime.AutomaticallySyncScene());
      EXPECT_EQ(out.sounds, (std::vector<std::string>{"sx_button_tap", "TapOnButton"}));
    }
  }
}

}  // namespace
