// The training match's second chance through a rewarded advert, played as a player would: the
// whole game booted headless over a deterministic ad SDK, taps through the input routing.

#include <gtest/gtest.h>

#include <filesystem>

#include "boot/GameBoot.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "core/ToastUI.h"
#include "engine/device/DeviceServices.h"
#include "engine/render/Renderer.h"
#include "engine/script/TestDriver.h"
#include "engine/storage/Preferences.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiSystem.h"
#include "hosted/ads/AdSdk.h"
#include "hosted/ads/BannerView.h"
#include "match/ModeAssets.h"
#include "match/ModeController.h"
#include "match/QuestionController.h"
#include "match_screens/GameOverDialogTraining.h"
#include "menus/UIController.h"
#include "minigame2048/AdDemand2048.h"
#include "minigame2048/GameController_2048Minigame.h"
#include "minigame2048/Minigame2048AdSeams.h"
#include "services/AdController.h"
#include "services/AdDemand.h"
#include "services/AdOverlay.h"
#include "services/AdsManager.h"
#include "services/AdsState.h"
#include "services/TavlinAdvertising.h"
#include "services/TavlinBaseAds.h"
#include "tests/match_screens/game/ScreenFixture.h"
#include "tests/minigame2048/game/Minigame2048Fixture.h"
#include "tests/support/TestPaths.h"

using EventEnums::EventID;
using hudtest::BusRecorder;
using SceneEnums::SceneID;

namespace {

class SecondChanceTest : public screentest::ScreenTest {
 protected:
  SecondChanceTest() : driver(Engine(), kStep) {
    hosted::ads::AdSdkSettings settings;
    settings.deterministic = true;
    settings.pixelsPerDp = 2.0f;
    auto network = GameServices::Device().network;
    settings.isOnline = [network] { return network->IsReachable(); };
    sdk = hosted::ads::AdSdk::Create(std::move(settings));
    AdsState::UseSdk(Engine(), sdk, true);
  }

  // Boots the game (the service object with it), then plays true/false training up to the
  // first wrong answer, which opens the offer.
  void PlayToTheOffer() {
    if (!booted_) {
      PlayerData::SaveDifficulty(0);  // a returning player: no first-start dialog
      ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
      booted_ = true;
      Seconds(1.0);
    }
    Load(SceneID::SceneTrainingTrueFalse);
    ASSERT_TRUE(StepUntil([&] { return QuestionOpen(); }, 8)) << "no first question";
    Seconds(0.5);
    Tap(ButtonWith(false)->gameObject());
    Seconds(0.3);
    ASSERT_TRUE(PopupVisible(AdDemand::kName));
  }

  float Bar() {
    engine::GameObject* bar = driver.Find("AdDemand/Card/Slider");
    return bar ? bar->GetComponent<engine::Slider>()->value() : -1.0f;
  }
  AdOverlay& Overlay() { return *Engine().FindObjectOfType<AdOverlay>(true); }
  // Two taps within one frame, quicker than the advert can cover the button.
  void DoubleTap(const std::string& path) {
    const auto centre = driver.CentreOf(path);
    ASSERT_TRUE(centre) << path;
    engine::InputRouter& input = engine::UiSystem::Of(Engine()).Input();
    for (int tap = 0; tap < 2; ++tap) {
      for (const bool down : {true, false}) {
        engine::InputEvent e;
        e.pointerId = engine::InputEvent::kMousePointer;
        e.button = 1;
        e.position = *centre;
        e.type = down ? engine::InputEventType::PointerDown : engine::InputEventType::PointerUp;
        e.pressed = down;
        input.Inject(e);
      }
    }
    Step();
  }
  // Renders the frame to build/<preset>/screens/<name> and hands it back.
  engine::Image SavePicture(const std::string& name) {
    auto renderer = engine::Renderer::CreateOffscreen();
    EXPECT_NE(renderer, nullptr);
    if (!renderer) return {};
    engine::UiSystem::Of(Engine()).RenderFrame(*renderer);
    const auto folder = testsupport::BinaryDir() / "screens";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(renderer->Screenshot(folder / name));
    auto frame = renderer->ReadFrame();
    EXPECT_TRUE(frame && frame->width == 720 && frame->height == 1280);
    return frame ? *frame : engine::Image{};
  }
  std::string Training() { return SceneEnums::GetSceneString(SceneID::SceneTrainingTrueFalse); }
  std::string Result() { return SceneEnums::GetSceneString(SceneID::SceneGameOverTraining); }

  engine::TestDriver driver;
  std::shared_ptr<hosted::ads::AdSdk> sdk;
  bool booted_ = false;
};

TEST_F(SecondChanceTest, AWatchedAdvertGrantsTheContinueAndTheMatchGoesOn) {
  BusRecorder bus({EventID::OnEndGame, EventID::OnCompleteQuestion, EventID::OnCreateQuestion,
                   EventID::OnTimeUp});
  PlayToTheOffer();
  Seconds(1.0);
  ASSERT_TRUE(driver.Click("AdDemand/Card/WatchAdButton"));
  Seconds(0.3);
  ASSERT_TRUE(Overlay().FullScreenVisible()) << "the rewarded advert is drawn over the game";
  const float frozen = Bar();
  EXPECT_NEAR(frozen, 3.7f, 0.15f) << "tapped 1.3 s into the offer";
  Seconds(4.0);
  EXPECT_EQ(Bar(), frozen) << "the offer waits while the advert plays";
  EXPECT_FALSE(driver.Click("AdDemand/Card/WatchAdButton")) << "the advert covers the game";
  Seconds(1.5);  // the reward comes at the end of the advert's countdown
  EXPECT_FALSE(PopupVisible(AdDemand::kName)) << "the offer closes on the reward";
  // The player leaves the advert up a while after its reward: the match waits behind it.
  const size_t created = bus.Count(EventID::OnCreateQuestion);
  Seconds(7.0);
  EXPECT_EQ(bus.Count(EventID::OnCreateQuestion), created) << "no question behind the advert";
  EXPECT_EQ(bus.Count(EventID::OnTimeUp), 0u);
  ASSERT_TRUE(driver.Click("AdClose"));
  Seconds(0.5);

  EXPECT_FALSE(Overlay().FullScreenVisible());
  EXPECT_FALSE(PopupVisible(AdDemand::kName));
  EXPECT_EQ(bus.Count(EventID::OnEndGame), 0u);
  EXPECT_EQ(TavlinBaseAds::GetInstance(Engine())->GetWatchRewardAdsNumberToday(), 1);
  ASSERT_TRUE(StepUntil([&] { return QuestionOpen(); }, 5)) << "the match goes on";
  const float timer = PlayerData::_TempTimer;
  auto* rules = Engine().FindObjectOfType<QuestionController>();
  ASSERT_NE(rules, nullptr);
  const float clock = rules->timeSinceEnterMatch;
  Seconds(1.0);
  EXPECT_LT(PlayerData::_TempTimer, timer) << "with its clock running";
  EXPECT_GT(rules->timeSinceEnterMatch, clock + 0.9f) << "and the match's own clock resumed";

  // Once per match: the next wrong answer ends it.
  Tap(ButtonWith(false)->gameObject());
  EXPECT_EQ(bus.Count(EventID::OnEndGame), 1u);
  EXPECT_TRUE(StepUntil([&] { return ActiveScene() == Result(); }, 3));
}

// Two taps in one frame on the watch button: one advert is asked for and plays to its reward;
// the offer's bar stays frozen and the match is not ended behind the advert.
TEST_F(SecondChanceTest, TwoQuickTapsOnTheWatchButtonAskForOneAdvert) {
  BusRecorder bus({EventID::OnEndGame});
  PlayToTheOffer();
  DoubleTap("AdDemand/Card/WatchAdButton");
  Seconds(0.3);
  ASSERT_TRUE(Overlay().FullScreenVisible());
  const float frozen = Bar();
  Seconds(4.0);
  EXPECT_EQ(Bar(), frozen) << "no second request resumed the countdown";
  Seconds(1.5);
  EXPECT_EQ(bus.Count(EventID::OnEndGame), 0u);
  EXPECT_FALSE(PopupVisible(AdDemand::kName)) << "the advert on screen reached its reward";
  ASSERT_TRUE(driver.Click("AdClose"));
  Seconds(0.5);
  EXPECT_EQ(GameServices::Prefs().GetInt(TavlinBaseAds::kVideoShownKey), 1);
  EXPECT_EQ(TavlinBaseAds::GetInstance(Engine())->GetWatchRewardAdsNumberToday(), 1);
  EXPECT_TRUE(StepUntil([&] { return QuestionOpen(); }, 5)) << "the match goes on";
  EXPECT_EQ(bus.Count(EventID::OnEndGame), 0u);
}

// Where the time runs over the whole match (multiple choice), the second chance refills it and
// it runs down again to the end of the match.
TEST_F(SecondChanceTest, InMultipleChoiceTheRefilledTimeRunsDownToTheEnd) {
  // A 6-second match; the assets are read again from their files afterwards.
  struct ReloadAssets {
    ~ReloadAssets() { ModeAssets::ClearCache(); }
  } reload;
  ASSERT_TRUE(ModeAssets::SetQuestionTypeTime(ModeEnums::Type::Training,
                                              QuestionEnums::Type::Chronometer, 6));
  BusRecorder bus({EventID::OnEndGame, EventID::OnTimeUp});
  PlayerData::SaveDifficulty(0);
  ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
  Seconds(1.0);
  Load(SceneID::SceneTrainingMultipleChoice);
  ASSERT_TRUE(StepUntil([&] { return PopupVisible(AdDemand::kName); }, 15)) << "the time ran out";
  ASSERT_TRUE(driver.Click("AdDemand/Card/WatchAdButton"));
  Seconds(5.7);
  ASSERT_TRUE(driver.Click("AdClose"));
  Seconds(0.5);
  ASSERT_FALSE(PopupVisible(AdDemand::kName));
  const float refilled = PlayerData::_TempTimer;
  Seconds(1.0);
  EXPECT_LT(PlayerData::_TempTimer, refilled) << "the refilled time runs down";
  EXPECT_TRUE(StepUntil([&] { return bus.Count(EventID::OnEndGame) == 1; }, 8))
      << "and its end ends the match";
  EXPECT_EQ(bus.Count(EventID::OnTimeUp), 2u);
  EXPECT_TRUE(StepUntil([&] { return ActiveScene() == Result(); }, 3));
}

// The 2048 undo offer over the whole advertising layer: without a loaded advert one tap gives
// one toast; with one, two quick taps ask for one advert, which takes back one move.
TEST_F(SecondChanceTest, TheUndoOfferAsksForOneAdvertAndToastsOnce) {
  auto rewarded = sdk->KindSettings(hosted::ads::AdKind::Rewarded);
  rewarded.fill = false;
  sdk->SetKindSettings(hosted::ads::AdKind::Rewarded, rewarded);
  PlayerData::SaveDifficulty(1);
  ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
  Seconds(1.0);
  ModeController::Instance().CurrentMode = ModeEnums::Type::Training;
  ModeController::Instance().SetCurrentQuestionType(QuestionEnums::Type::Minigame2048);
  const auto offerAfterOneMove = [&] {
    using minigametest::E;
    PlayerData::SaveState2048(
        minigametest::StateOf({{2, E, E, 4}, {E, 8, E, E}, {E, E, 16, E}, {32, E, E, E}}, 0));
    PlayerData::CurrentScene = SceneID::SceneTrainingMinigame2048;
    Load(SceneID::SceneTrainingMinigame2048);
    Seconds(0.3);
    Key("Left");
    Seconds(0.5);
    UIController::Instance()->ShowRewardAd2048Popup();
    Seconds(0.3);
  };
  offerAfterOneMove();
  ToastUI* toast = ToastUI::Instance();
  ASSERT_NE(toast, nullptr);
  const int toasts = toast->ShownCount();
  ASSERT_TRUE(driver.Click("WatchAdButton"));
  Seconds(0.3);
  EXPECT_EQ(toast->ShownCount(), toasts + 1) << "one tap, one toast";
  EXPECT_EQ(toast->GetText()->text, GameText::Translate("Text_title_ad_notready", true));

  rewarded.fill = true;
  sdk->SetKindSettings(hosted::ads::AdKind::Rewarded, rewarded);
  TavlinBaseAds::GetInstance(Engine())->IsRewardedAdReady();  // asks for a load
  Seconds(1.0);
  offerAfterOneMove();
  auto* flow = GameController_2048Minigame::Instance();
  ASSERT_NE(flow, nullptr);
  ASSERT_EQ(flow->grid->gridController->UndoCount(), 1);
  const int shown = GameServices::Prefs().GetInt(TavlinBaseAds::kVideoShownKey);
  DoubleTap("WatchAdButton");
  Seconds(0.3);
  ASSERT_TRUE(Overlay().FullScreenVisible());
  Seconds(5.5);
  ASSERT_TRUE(driver.Click("AdClose"));
  Seconds(0.5);
  EXPECT_EQ(GameServices::Prefs().GetInt(TavlinBaseAds::kVideoShownKey), shown + 1);
  EXPECT_FALSE(PopupVisible(AdDemand2048::kPopupName));
  EXPECT_EQ(flow->grid->gridController->UndoCount(), 0) << "the move is taken back";
  EXPECT_TRUE(flow->isPlaying);
}

// A match never runs behind a full-screen advert: the interstitial asked for on the way to a
// match screen is still up when the screen opens; nothing counts down, no clock runs and no
// question comes until it is closed, and then the match starts as usual.
TEST_F(SecondChanceTest, AMatchStartsOnlyOnceTheInterstitialHasClosed) {
  PlayerData::SaveDifficulty(0);
  ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
  Seconds(1.0);
  TavlinBaseAds* policy = TavlinBaseAds::GetInstance(Engine());
  policy->SetDurationShowInterstitial(0);
  const struct {
    const char* label;
    SceneID screen;
  } cases[] = {{"training", SceneID::SceneTrainingTrueFalse},
               {"two players", SceneID::SceneTwoPlayerTrueFalse},
               {"online, against the bot", SceneID::SceneOnlineTrueFalse}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Load(SceneID::SceneStartMenu);
    Seconds(1.5);  // the next interstitial has loaded
    AdsState::Of(Engine()).timeLastShowIntertitial = policy->GetTimeStamp() + 5;
    BusRecorder bus({EventID::OnCountdownCompleted, EventID::OnCreateQuestion, EventID::OnTimeUp,
                     EventID::OnEndGame});
    // As a selection screen does: the advert, then the match screen in the same frame.
    TavlinAdvertising::ShowInterstitialAd("default");
    Engine().Scenes().LoadScene(SceneEnums::GetSceneString(c.screen));
    Seconds(9.0);
    ASSERT_TRUE(Overlay().FullScreenVisible()) << "the advert waits to be closed";
    EXPECT_EQ(bus.Count(EventID::OnCountdownCompleted), 0u);
    EXPECT_EQ(bus.Count(EventID::OnCreateQuestion), 0u);
    EXPECT_EQ(bus.Count(EventID::OnTimeUp), 0u);
    EXPECT_EQ(bus.Count(EventID::OnEndGame), 0u);
    ASSERT_TRUE(driver.Click("AdClose"));
    EXPECT_TRUE(StepUntil([&] { return QuestionOpen(); }, 7)) << "the match starts after it";
    EXPECT_EQ(bus.Count(EventID::OnEndGame), 0u);
  }
}

// The top banner belongs to the screen that asks for it: the online result shows it, the match
// of a rematch (which asks for none) takes it away, and the next result shows it again.
TEST_F(SecondChanceTest, NoBannerStaysOverAScreenThatAsksForNone) {
  PlayerData::SaveDifficulty(0);
  ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
  Seconds(1.0);
  ModeController::Instance().CurrentMode = ModeEnums::Type::Online;
  ModeController::Instance().SetCurrentQuestionType(QuestionEnums::Type::Boolean);
  PlayerData::_TempScoreLocalPlayer = 7;
  PlayerData::_TempScorePlayer2 = 5;
  Load(SceneID::SceneGameOverOnline);
  Seconds(1.5);
  ASSERT_TRUE(Overlay().BannerVisible()) << "the online result shows the banner";
  SavePicture("online_result_banner.png");

  Load(SceneID::SceneOnlineTrueFalse);  // the rematch
  Seconds(0.2);
  EXPECT_FALSE(Overlay().BannerVisible());
  ASSERT_TRUE(StepUntil([&] { return QuestionOpen(); }, 8));
  EXPECT_FALSE(Overlay().BannerVisible()) << "nor later in the match";
  const engine::Image match = SavePicture("online_rematch_no_banner.png");
  // The score bar at the top is the match's own: no white advert strip over it.
  int white = 0;
  for (int y = 4; y < 96; y += 4) {
    for (int x = 160; x < 540; x += 4) {
      const std::uint8_t* p = &match.rgba[(static_cast<size_t>(y) * 720 + x) * 4];
      white += p[0] > 245 && p[1] > 245 && p[2] > 245;
    }
  }
  EXPECT_LT(white, 500) << "the banner strip would be white across the top";

  Load(SceneID::SceneGameOverOnline);
  Seconds(1.0);
  EXPECT_TRUE(Overlay().BannerVisible()) << "the next result asks for it again";
}

TEST_F(SecondChanceTest, AnOfferLeftAloneEndsTheMatchWhenTheBarRunsOut) {
  BusRecorder bus({EventID::OnEndGame});
  PlayToTheOffer();  // 0.3 s into the offer
  Seconds(4.5);
  EXPECT_EQ(bus.Count(EventID::OnEndGame), 0u);
  EXPECT_GT(Bar(), 0.0f);
  Seconds(0.4);
  EXPECT_EQ(bus.Count(EventID::OnEndGame), 1u);
  EXPECT_TRUE(StepUntil([&] { return ActiveScene() == Result(); }, 3));
  EXPECT_EQ(bus.Count(EventID::OnEndGame), 1u);
}

TEST_F(SecondChanceTest, WithoutALoadedAdvertOrANetworkTheBarRunsOn) {
  const struct {
    const char* label;
    bool online;
    bool toast;
  } cases[] = {{"no advert loaded", true, true}, {"offline", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto settings = sdk->KindSettings(hosted::ads::AdKind::Rewarded);
    settings.fill = false;
    sdk->SetKindSettings(hosted::ads::AdKind::Rewarded, settings);
    GameServices::Device().network->SetReachable(c.online);
    BusRecorder bus({EventID::OnEndGame});
    PlayToTheOffer();
    if (ToastUI* toast = ToastUI::Instance()) toast->GetText()->text.clear();
    Seconds(1.0);
    ASSERT_TRUE(driver.Click("AdDemand/Card/WatchAdButton"));
    Seconds(0.3);
    EXPECT_FALSE(Overlay().FullScreenVisible());
    const std::string toast = ToastUI::Instance()->GetText()->text;
    EXPECT_EQ(toast.empty(), !c.toast) << toast;
    Seconds(4.0);
    EXPECT_EQ(bus.Count(EventID::OnEndGame), 1u) << "the countdown went on";
    GameServices::Device().network->SetReachable(true);
    Engine().Scenes().LoadScene(SceneEnums::GetSceneString(SceneID::SceneStartMenu));
    Seconds(0.5);
  }
}

// The screens that show or drop the banner: the training selection drops it when it goes, the
// training result moves clear of it and the 2048 screen asks for it at the bottom.
TEST_F(SecondChanceTest, BannersFollowTheScreens) {
  PlayerData::SaveDifficulty(0);
  ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
  Seconds(1.0);
  AdsManager* adapter = AdsManager::instance(Engine());
  Load(SceneID::SceneTrainingSelect);
  AdController::ShowBannerAds("default", AdController::Position::Top);
  Seconds(1.0);
  EXPECT_TRUE(Overlay().BannerVisible());
  Load(SceneID::SceneStartMenu);
  Seconds(0.2);
  EXPECT_FALSE(adapter->CurrentBanner()) << "destroyed with the training selection";
  EXPECT_FALSE(Overlay().BannerVisible());

  Load(SceneID::SceneGameOverTraining);
  Seconds(1.0);
  auto* dialog = Engine().FindObjectOfType<GameOverDialogTraining>();
  ASSERT_NE(dialog, nullptr);
  const float before = dialog->gameObject().transform().localPosition.y;
  AdController::ShowBannerAds("default", AdController::Position::Top);
  Seconds(1.0);
  EXPECT_GT(dialog->gameObject().transform().localPosition.y, before) << "moved below the banner";

  Minigame2048AdSeams::Of(Engine()).showBannerAds("default");
  Seconds(1.0);
  ASSERT_TRUE(adapter->CurrentBanner());
  EXPECT_EQ(adapter->CurrentBanner()->Position(), hosted::ads::AdPosition::Bottom);
  Minigame2048AdSeams::Of(Engine()).destroyBannerAds();
  EXPECT_FALSE(adapter->CurrentBanner());
}

}  // namespace
