// The training match's second chance through a rewarded advert, played as a player would: the
// whole game booted headless over a deterministic ad SDK, taps through the input routing.

#include <gtest/gtest.h>

#include "core/GameBoot.h"
#include "core/PlayerData.h"
#include "core/ToastUI.h"
#include "engine/device/DeviceServices.h"
#include "engine/script/TestDriver.h"
#include "engine/ui/Slider.h"
#include "hosted/ads/AdSdk.h"
#include "hosted/ads/BannerView.h"
#include "match_screens/GameOverDialogTraining.h"
#include "minigame2048/Minigame2048AdSeams.h"
#include "services/AdController.h"
#include "services/AdDemand.h"
#include "services/AdOverlay.h"
#include "services/AdsManager.h"
#include "services/AdsState.h"
#include "services/TavlinBaseAds.h"
#include "tests/match_screens/ScreenFixture.h"

using EventEnums::EventID;
using hudtest::BusRecorder;
using SceneEnums::SceneID;

namespace {

// Adds a deterministic advert SDK to the screen fixture, along with helpers that play up to the
// second-chance offer and read its state.
class SecondChanceTest : public screentest::ScreenTest {
 protected:
  // The SDK is installed in the constructor so that it is in place before PlayToTheOffer boots the
  // game.
  SecondChanceTest() : driver(Engine(), kStep) {
    hosted::ads::AdSdkSettings settings;
    settings.deterministic = true;
    settings.pixelsPerDp = 2.0f;
    // The lambda keeps its own copy of the network handle, so a later SetReachable in a test also
    // changes what the SDK sees as online.
    auto network = GameServices::Device().network;
    settings.isOnline = [network] { return network->IsReachable(); };
    sdk = hosted::ads::AdSdk::Create(std::move(settings));
    AdsState::UseSdk(Engine(), sdk, true);
  }

  // Boots the game (the service object with it), then plays true/false training up to the
  // first wrong answer, which opens the offer.
  void PlayToTheOffer() {
    // A test may come here more than once, as the table of cases below does; only the first call
    // boots.
    if (!booted_) {
      PlayerData::SaveDifficulty(0);  // a returning player: no first-start dialog
      ASSERT_TRUE(Engine().Boot(GameBoot::kBootScene));
      booted_ = true;
      Seconds(1.0);
    }
    Load(SceneID::SceneTrainingTrueFalse);
    // ASSERT_TRUE returns from this helper only, so a failure here does not stop the calling test
    // by itself.
    ASSERT_TRUE(StepUntil([&] { return QuestionOpen(); }, 8)) << "no first question";
    Seconds(0.5);
    // Taps the button that stands for a wrong answer to the open question.
    Tap(ButtonWith(false)->gameObject());
    // These 0.3 s count toward the offer's countdown, and the tests' timings below include them.
    Seconds(0.3);
    ASSERT_TRUE(PopupVisible(AdDemand::kName));
  }

  // Returns -1 when the slider is not found, a value outside the bar's range, so a missing offer
  // cannot pass for an empty bar.
  float Bar() {
    engine::GameObject* bar = driver.Find("AdDemand/Card/Slider");
    return bar ? bar->GetComponent<engine::Slider>()->value() : -1.0f;
  }
  // The lookup result is dereferenced without a test, so the overlay must exist, which means after
  // the boot.
  AdOverlay& Overlay() { return *Engine().FindObjectOfType<AdOverlay>(true); }
  std::string Training() { return SceneEnums::GetSceneString(SceneID::SceneTrainingTrueFalse); }
  std::string Result() { return SceneEnums::GetSceneString(SceneID::SceneGameOverTraining); }

  engine::TestDriver driver;
  std::shared_ptr<hosted::ads::AdSdk> sdk;
  bool booted_ = false;
};

TEST_F(SecondChanceTest, AWatchedAdvertGrantsTheContinueAndTheMatchGoesOn) {
  BusRecorder bus({EventID::OnEndGame, EventID::OnCompleteQuestion});
  PlayToTheOffer();
  Seconds(1.0);
  ASSERT_TRUE(driver.Click("AdDemand/Card/WatchAdButton"));
  Seconds(0.3);
  ASSERT_TRUE(Overlay().FullScreenVisible()) << "the rewarded advert is drawn over the game";
  // The bar counts down in seconds: 0.3 s in the helper plus 1.0 s here leaves about 3.7 of 5.
  const float frozen = Bar();
  EXPECT_NEAR(frozen, 3.7f, 0.15f) << "tapped 1.3 s into the offer";
  Seconds(4.0);
  // Exact equality is meant: the value must not move at all during the 4 s.
  EXPECT_EQ(Bar(), frozen) << "the offer waits while the advert plays";
  EXPECT_FALSE(driver.Click("AdDemand/Card/WatchAdButton")) << "the advert covers the game";
  // This brings the advert to 5.8 s on screen, 0.3 + 4.0 + 1.5, by which time the reward has been
  // given.
  Seconds(1.5);  // the reward comes at the end of the advert's countdown
  EXPECT_FALSE(PopupVisible(AdDemand::kName)) << "the offer closes on the reward";
  // The offer has closed while the advert is still up, so the player has to close the advert
  // separately.
  ASSERT_TRUE(driver.Click("AdClose"));
  Seconds(0.5);

  EXPECT_FALSE(Overlay().FullScreenVisible());
  EXPECT_FALSE(PopupVisible(AdDemand::kName));
  EXPECT_EQ(bus.Count(EventID::OnEndGame), 0u);
  // The daily count rises by one for the one advert watched.
  EXPECT_EQ(TavlinBaseAds::GetInstance(Engine())->GetWatchRewardAdsNumberToday(), 1);
  ASSERT_TRUE(StepUntil([&] { return QuestionOpen(); }, 5)) << "the match goes on";
  // The clock is read once a question is open again, so the comparison a second later measures the
  // resumed match.
  const float timer = PlayerData::_TempTimer;
  Seconds(1.0);
  EXPECT_LT(PlayerData::_TempTimer, timer) << "with its clock running";

  // Once per match: the next wrong answer ends it.
  Tap(ButtonWith(false)->gameObject());
  // The match ends straight on the tap, with no second offer and no waiting for a bar.
  EXPECT_EQ(bus.Count(EventID::OnEndGame), 1u);
  EXPECT_TRUE(StepUntil([&] { return ActiveScene() == Result(); }, 3));
}

TEST_F(SecondChanceTest, AnOfferLeftAloneEndsTheMatchWhenTheBarRunsOut) {
  BusRecorder bus({EventID::OnEndGame});
  PlayToTheOffer();  // 0.3 s into the offer
  // 0.3 + 4.5 = 4.8 s, just short of the bar's 5 s; the 0.4 s further down carry it to 5.2 s and
  // past the end.
  Seconds(4.5);
  EXPECT_EQ(bus.Count(EventID::OnEndGame), 0u);
  EXPECT_GT(Bar(), 0.0f);
  Seconds(0.4);
  EXPECT_EQ(bus.Count(EventID::OnEndGame), 1u);
  EXPECT_TRUE(StepUntil([&] { return ActiveScene() == Result(); }, 3));
  // Counted again after the scene change, to show that leaving the match does not raise the event
  // a second time.
  EXPECT_EQ(bus.Count(EventID::OnEndGame), 1u);
}

// Both cases switch off the rewarded fill, so no advert can be shown in either. They differ in the
// network: online the player gets a toast, offline none.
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
    // A new recorder for each case makes its count start at zero.
    BusRecorder bus({EventID::OnEndGame});
    PlayToTheOffer();
    // The toast text outlives the toast, so it is cleared to keep an earlier message from being
    // taken for this one.
    if (ToastUI* toast = ToastUI::Instance()) toast->GetText()->text.clear();
    Seconds(1.0);
    ASSERT_TRUE(driver.Click("AdDemand/Card/WatchAdButton"));
    Seconds(0.3);
    EXPECT_FALSE(Overlay().FullScreenVisible());
    const std::string toast = ToastUI::Instance()->GetText()->text;
    EXPECT_EQ(toast.empty(), !c.toast) << toast;
    // Together 0.3 + 1.0 + 0.3 + 4.0 = 5.6 s, beyond the 5 s bar, so a countdown that never paused
    // has ended the match.
    Seconds(4.0);
    EXPECT_EQ(bus.Count(EventID::OnEndGame), 1u) << "the countdown went on";
    // The network and the scene are put back so that the next case starts from the menu.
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
  // The adapter must let go of the banner as well as the overlay hiding it; the two are checked
  // apart.
  EXPECT_FALSE(adapter->CurrentBanner()) << "destroyed with the training selection";
  EXPECT_FALSE(Overlay().BannerVisible());

  Load(SceneID::SceneGameOverTraining);
  Seconds(1.0);
  auto* dialog = Engine().FindObjectOfType<GameOverDialogTraining>();
  ASSERT_NE(dialog, nullptr);
  // The height is taken before the banner is asked for, because the test compares the dialog only
  // with its own earlier position.
  const float before = dialog->gameObject().transform().localPosition.y;
  AdController::ShowBannerAds("default", AdController::Position::Top);
  Seconds(1.0);
  EXPECT_GT(dialog->gameObject().transform().localPosition.y, before) << "moved below the banner";

  Minigame2048AdSeams::Get().showBannerAds("default");
  Seconds(1.0);
  ASSERT_TRUE(adapter->CurrentBanner());
  // Nothing drops the top banner first, so a current banner at the bottom shows that the new
  // request took its place.
  EXPECT_EQ(adapter->CurrentBanner()->Position(), hosted::ads::AdPosition::Bottom);
  Minigame2048AdSeams::Get().destroyBannerAds();
  EXPECT_FALSE(adapter->CurrentBanner());
}

}  // namespace
