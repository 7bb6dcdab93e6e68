/*
 * Checks the popup that a player sees while a rival is being sought, in a booted game and with the
 * popup registered the way the game does it. The fixture opens it through UIController, finds its
 * parts under the Card object and taps them with pointer events sent through the UI's input. The
 * tests cover each look, the cancel button, closing by a scene load, and pictures saved for
 * viewing. Boot has to come before Open, which needs the UIController of a running scene.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/GameBoot.h"
#include "core/GameMessages.h"
#include "core/GameText.h"
#include "core/SceneEnums.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputRouter.h"
#include "engine/popup/Popups.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "match/ModeAssets.h"
#include "match_screens/SkeletonGraphic.h"
#include "menus/UIController.h"
#include "online/ConnectPlayerPopup.h"
#include "online/RoomStateHost.h"
#include "tests/core/CoreFixture.h"

namespace {

using S = SceneEnums::SceneID;

// A booted game with the connection popup as the game registers it.
class ConnectionPopupTest : public coretest::CoreTest {
 protected:
  // Registration comes before any Boot, since it is what makes the game's scenes and popups known
  // to the engine. The ModeAssets cache belongs to no single engine, so it is emptied after each
  // test.
  ConnectionPopupTest() { GameBoot::RegisterGame(Engine()); }
  ~ConnectionPopupTest() override { ModeAssets::ClearCache(); }

  void Boot() {
    ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
    Frames(3);
  }
  ConnectPlayerPopup* Open() {
    UIController* host = UIController::Instance();
    // A plain expectation, because the fatal kind cannot be used in a function that returns a
    // value. Callers get null when there is no host and must check for it.
    EXPECT_NE(host, nullptr);
    ConnectPlayerPopup* popup = host ? host->ShowConnectPlayerPopup() : nullptr;
    Frames(20);  // past the show animation
    return popup;
  }
  engine::GameObject* Part(ConnectPlayerPopup& popup, const std::string& name) {
    return popup.gameObject().Find("Card/" + name);
  }
  bool Shown() { return engine::Popups::Of(Engine()).IsVisible(ConnectPlayerPopup::kPopupName); }
  std::string Scene() { return Engine().Scenes().ActiveSceneName(); }
  void Tap(engine::GameObject* object) {
    ASSERT_NE(object, nullptr);
    // The rectangle is only right after a layout pass, as the popup may have just been shown or
    // changed. The tap goes to its centre: a rectangle at 100, 40 that is 60 by 20 is hit at 130,
    // 50.
    engine::UiSystem::Of(Engine()).UpdateLayout();
    const engine::RectF r = object->GetComponent<engine::RectTransform>()->ScreenRect();
    for (auto type : {engine::InputEventType::PointerDown, engine::InputEventType::PointerUp}) {
      engine::InputEvent e;
      e.type = type;
      e.button = 1;
      e.pressed = type == engine::InputEventType::PointerDown;
      e.position = {r.x + r.w / 2, r.y + r.h / 2};
      engine::UiSystem::Of(Engine()).Input().Inject(e);
      // Press and release each get a frame of their own, so the button sees them one after the
      // other as from a real finger.
      Frame();
    }
    Frames(3);
  }
  void Save(const std::string& name) {
    auto renderer = engine::Renderer::CreateOffscreen();
    ASSERT_NE(renderer, nullptr);
    engine::UiSystem::Of(Engine()).RenderFrame(*renderer);
    const auto dir = std::filesystem::path(ARENA_TEST_BINARY_DIR) / "screens";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(renderer->Screenshot(dir / name));
  }
};

TEST_F(ConnectionPopupTest, TheGameRegistersBothChallengePopups) {
  Boot();
  engine::Popups& popups = engine::Popups::Of(Engine());
  EXPECT_TRUE(popups.IsRegistered("InviteRoom"));
  ConnectPlayerPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(popup->gameObject().name(), "Connection");
  for (const char* name : {"Status", "Loading", "BackButton", "Brain"}) {
    EXPECT_NE(Part(*popup, name), nullptr) << name;
  }
  EXPECT_EQ(ConnectPlayerPopup::Find(), popup);
}

// Every look, played one after another on one opening: the mascot's animation, the indicator,
// the status line and the cancel control.
TEST_F(ConnectionPopupTest, LooksSetTheMascotIndicatorStatusAndCancel) {
  Boot();
  ConnectPlayerPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  struct Case {
    void (ConnectPlayerPopup::*play)();
    ConnectPlayerPopup::Look look;
    const char* animation;
    bool loop;
    bool loadingShown;
    const char* term;
    float cancelAlpha;
  };
  using L = ConnectPlayerPopup::Look;
  // The three failures share one animation and differ in their status term. Only searching loops
  // and keeps the cancel button visible; the indicator shows for searching and success.
  const Case cases[] = {
      {&ConnectPlayerPopup::PlaySearching, L::Searching, "search_1", true, true,
       "Text_desc_pleasewait", 1},
      {&ConnectPlayerPopup::PlaySuccess, L::Success, "search_2", false, true,
       "Text_desc_preparation_starting", 0},
      {&ConnectPlayerPopup::PlayFail, L::Fail, "search_3", false, false,
       "Text_desc_popup_opponentdisconnected", 0},
      {&ConnectPlayerPopup::PlayFailInvite, L::FailInvite, "search_3", false, false,
       "Text_desc_invitation_invalid_notavailable", 0},
      {&ConnectPlayerPopup::PlayFailSearch, L::FailSearch, "search_3", false, false,
       "Text_desc_invitation_invalid_notfound", 0},
  };
  auto* brain = Part(*popup, "Brain")->GetComponent<SkeletonGraphic>();
  auto* status = Part(*popup, "Status")->GetComponent<engine::Text>();
  // All looks run on the same opening, so each must also undo what the one before it left behind.
  // Searching comes first and is the only one with the cancel button in sight.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    (popup->*c.play)();
    EXPECT_EQ(popup->CurrentLook(), c.look);
    ASSERT_NE(brain->Track(0), nullptr);
    EXPECT_EQ(brain->Track(0)->animation, c.animation);
    EXPECT_EQ(brain->Track(0)->loop, c.loop);
    EXPECT_EQ(Part(*popup, "Loading")->activeSelf(), c.loadingShown);
    EXPECT_EQ(popup->StatusTerm(), c.term);
    EXPECT_EQ(status->text, GameText::Translate(c.term, true));
    EXPECT_EQ(Part(*popup, "BackButton")->GetComponent<engine::CanvasGroup>()->alpha,
              c.cancelAlpha);
  }
  // The next opening starts afresh: indicator turning, cancel control in sight, searching.
  popup->Hide();
  // Gives the hide animation time to finish. Hiding keeps the object alive, so the same pointer
  // can be shown again.
  Frames(20);
  EXPECT_FALSE(Shown());
  popup->Show();
  Frames(20);
  EXPECT_TRUE(Part(*popup, "Loading")->activeSelf());
  EXPECT_EQ(Part(*popup, "BackButton")->GetComponent<engine::CanvasGroup>()->alpha, 1);
  EXPECT_EQ(popup->CurrentLook(), L::Searching);
}

TEST_F(ConnectionPopupTest, CancelOnTheStartMenuCancelsTheSearchAndGoesHome) {
  Boot();
  // Moves to another scene first, so that ending on the start menu can only be the work of the
  // cancel button.
  Engine().Scenes().LoadScene(SceneEnums::GetSceneString(S::SceneTrainingSelect));
  Frames(3);
  int cancels = 0;
  // The listener writes to a local counter. Expecting exactly 1 also catches a tap that cancels
  // twice, once for the press and once for the release.
  GameMessages::AddListener(RoomStateHost::CANCEL_MATCHING_EVENT, nullptr,
                            [&](const GameMessage&) { ++cancels; });
  ConnectPlayerPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  Tap(Part(*popup, "BackButton"));
  Frames(20);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(Scene(), SceneEnums::GetSceneString(S::SceneStartMenu));
  EXPECT_FALSE(Shown());
}

TEST_F(ConnectionPopupTest, AScreenLoadClosesThePopupAndEndsItsGiveUp) {
  Boot();
  ConnectPlayerPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  // Nothing hides the popup here; the scene load alone has to close it. Afterwards Find gives
  // null, so the pointer from Open must no longer be used.
  Engine().Scenes().LoadScene(SceneEnums::GetSceneString(S::SceneTrainingSelect));
  Frames(3);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(ConnectPlayerPopup::Find(), nullptr);
}

// Saves the popup as a player sees it over the start menu, searching, found and failed.
TEST_F(ConnectionPopupTest, RendersTheConnectionLooks) {
  Boot();
  ConnectPlayerPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  popup->PlaySearching();
  Frames(10);
  Save("connection-searching.png");
  popup->PlayFailInvite();
  Frames(30);
  Save("connection-fail-invite.png");
  // Success follows a failure on purpose of the sequence: the failure hid the indicator, and this
  // look has to bring it back for the picture.
  popup->PlaySuccess();
  Frames(30);
  Save("connection-success.png");
}

}  // namespace
