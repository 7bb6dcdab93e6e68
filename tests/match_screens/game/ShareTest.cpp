#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "core/GameConfig.h"
#include "core/GameServices.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "core/ToastUI.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/Permissions.h"
#include "engine/locale/Format.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Renderer.h"
#include "engine/script/TestDriver.h"
#include "engine/text/RichText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "hosted/net/Clock.h"
#include "hosted/net/InProcessTransport.h"
#include "hosted/net/ServiceHost.h"
#include "hosted/realtime/RealtimeClient.h"
#include "hosted/realtime/RoomService.h"
#include "match/ModeController.h"
#include "match_screens/ImageShare.h"
#include "match_screens/ShareButton.h"
#include "tests/match_screens/game/ScreenFixture.h"
#include "tests/support/TestPaths.h"

namespace {

using SceneEnums::SceneID;

engine::Color PixelAt(const engine::Image& image, int x, int y) {
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
  return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
}

bool IsAmber(engine::Color c) {
  return c.r > 220 && c.g > 130 && c.g < 220 && c.b < 110;
}

class ShareTest : public screentest::ScreenTest {
 protected:
  ShareTest() : driver_(Engine(), kStep) {}

  std::filesystem::path Outbox() const { return DataDir() / "outbox"; }

  // The picture's renderer is made and its file written by worker threads in real time:
  // frames are stepped no faster than the game's clock runs (the share button's bound on the
  // wait is in the game's time) until it is there (10 s of real time at most).
  template <typename Pred>
  bool StepUntilReal(Pred done) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!done() && Clock::now() < deadline) {
      const auto next = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(kStep));
      Step();
      std::this_thread::sleep_until(next);
    }
    return done();
  }
  std::optional<engine::Image> StepUntilPicture(const std::filesystem::path& file) {
    if (!StepUntilReal([&] { return std::filesystem::exists(file); })) return std::nullopt;
    return engine::LoadImageFile(file);
  }

  void Click(const std::string& path) {
    const auto outcome = driver_.Click(path);
    ASSERT_TRUE(outcome.ok) << path << ": " << outcome.message;
  }

  // Renders the frame as it stands to build/<preset>/screens/<name>.
  void SaveFrame(const std::string& name) {
    auto renderer = engine::Renderer::CreateOffscreen();
    ASSERT_NE(renderer, nullptr);
    engine::UiSystem::Of(Engine()).RenderFrame(*renderer);
    ASSERT_TRUE(renderer->Screenshot(ScreensDir() / name));
  }
  static std::filesystem::path ScreensDir() {
    const auto dir = testsupport::BinaryDir() / "screens";
    std::filesystem::create_directories(dir);
    return dir;
  }

  std::string Clipboard() { return GameServices::Device().clipboard->GetText(); }

  void TrainingResult(float score) {
    ModeController::Instance().CurrentMode = ModeEnums::Type::Training;
    ModeController::Instance().SetCurrentQuestionType(QuestionEnums::Type::Chronometer);
    PlayerData::_TempScoreLocalPlayer = score;
    PlayerData::_TempAverageSpeed = 14.2f;
    Load(SceneID::SceneGameOverTraining);
    Seconds(0.5);
  }

  engine::TestDriver driver_;
};

TEST_F(ShareTest, OnlinePictureShowsBothScoresAndTheTrophyOnlyForAWin) {
  ModeController::Instance().CurrentMode = ModeEnums::Type::Online;
  ImageShare& share = ImageShare::Instance();
  struct Case {
    float local, opponent;
    const char* score;
    bool trophy;
  };
  for (const Case& c : {Case{7, 5, "7 - 5", true}, Case{5, 7, "5 - 7", false},
                        Case{5, 5, "5 - 5", false}, Case{12.5f, 3, "12.5 - 3", true}}) {
    SCOPED_TRACE(c.score);
    std::filesystem::remove(PlayerData::SHARE_PATH());
    ASSERT_TRUE(share.CreateOnlineScreen(c.local, c.opponent, "True or False"));
    const auto picture = StepUntilPicture(PlayerData::SHARE_PATH());
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 1920);
    ASSERT_EQ(picture->height, 1080);
    EXPECT_EQ(engine::StripRichText(share.score->text), c.score);
    EXPECT_EQ(engine::StripRichText(share.mode->text), "ONLINE");
    EXPECT_EQ(engine::StripRichText(share.questionType->text), "TRUE OR FALSE");
    EXPECT_EQ(share.trophy->activeSelf(), c.trophy);
    // The trophy's bowl sits on the card's top-right corner.
    EXPECT_EQ(IsAmber(PixelAt(*picture, 1575, 250)), c.trophy);
    // The white card in the middle, the violet field around it.
    const engine::Color card = PixelAt(*picture, 420, 760);
    EXPECT_GT(card.r, 200);
    EXPECT_GT(card.b, 230);
    const engine::Color field = PixelAt(*picture, 60, 540);
    EXPECT_GT(field.b, field.g + 30);
    EXPECT_FALSE(share.textureToBeEncoded) << "the rendered picture is dropped once written";
    if (c.trophy && c.local == 7) {
      std::filesystem::copy_file(PlayerData::SHARE_PATH(), ScreensDir() / "share_online_win.png",
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
  // The camera renders into a picture of any size, and refuses one of no size.
  engine::Image small{192, 108, std::vector<std::uint8_t>(192 * 108 * 4)};
  ASSERT_TRUE(ImageShare::SetRenderTexture(*share.captureCamera, small));
  EXPECT_EQ(small.width, 192);
  EXPECT_GT(PixelAt(small, 42, 76).r, 200) << "the card, scaled down";
  engine::Image none;
  EXPECT_FALSE(ImageShare::SetRenderTexture(*share.captureCamera, none));
  // One instance, kept across screens.
  Load(SceneID::SceneStartMenu);
  EXPECT_EQ(&ImageShare::Instance(), Engine().FindObjectOfType<ImageShare>());
}

TEST_F(ShareTest, TrainingResultSharesItsPictureToTheOutbox) {
  TrainingResult(12.5f);
  SaveFrame("training_result_share.png");
  ASSERT_EQ(driver_.ReadText("ShareButton"), "Share");
  Click("ShareButton");
  const auto shared = StepUntilPicture(Outbox() / "shareImage.png");
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->width, 1920);
  EXPECT_EQ(shared->height, 1080);
  ImageShare& share = ImageShare::Instance();
  // Whole points (ties to even), the trophy always, the training titles.
  EXPECT_EQ(engine::StripRichText(share.score->text), "12");
  EXPECT_TRUE(share.trophy->activeSelf());
  EXPECT_EQ(engine::StripRichText(share.mode->text), "TRAINING");
  EXPECT_EQ(engine::StripRichText(share.questionType->text), "MULTIPLE CHOICE");
  EXPECT_TRUE(IsAmber(PixelAt(*shared, 1575, 250)));
  EXPECT_EQ(Clipboard(), GameText::Translate("Text_desc_share", false) + "\n" +
                             GameConfig::REMOTE_ANDROID_URL());
  std::filesystem::copy_file(Outbox() / "shareImage.png", ScreensDir() / "share_training.png",
                             std::filesystem::copy_options::overwrite_existing);
}

// Two quick taps share once; the toast then says in the player's words which folder the
// picture is in (from "~" under the home folder) and that the message is ready to paste.
TEST_F(ShareTest, TwoTapsShareOnceAndTheToastSaysWhereThePictureIs) {
  TrainingResult(21);
  const char* home = std::getenv("HOME");
  const std::string previousHome = home ? home : "";
  setenv("HOME", DataDir().parent_path().c_str(), 1);
  ToastUI* toast = ToastUI::Instance();
  ASSERT_NE(toast, nullptr);
  // Each share ends with one toast.
  const int before = toast->ShownCount();
  Click("ShareButton");
  Click("ShareButton");
  ASSERT_TRUE(StepUntilPicture(Outbox() / "shareImage.png"));
  ASSERT_TRUE(StepUntilReal([&] { return toast->ShownCount() > before; }));
  Seconds(1.0);
  EXPECT_EQ(toast->ShownCount(), before + 1) << "one share for two taps";
  const std::string folder = "~/" + DataDir().filename().string() + "/outbox";
  EXPECT_EQ(
      toast->GetText()->text,
      engine::Format(GameText::Translate("Text_desc_share_saved", true), folder, "shareImage.png"));
  EXPECT_EQ(toast->GetText()->text.find("outbox/shareImage"), std::string::npos)
      << "no bare relative path";
  SaveFrame("training_result_share_toast.png");
  // The share is over: the next tap shares again.
  Click("ShareButton");
  EXPECT_TRUE(StepUntilReal([&] { return toast->ShownCount() == before + 2; }));
  setenv("HOME", previousHome.c_str(), 1);
}

// In a right-to-left language the toast holds the folder (written left to right) inside its
// box as well.
TEST_F(ShareTest, TheShareToastFitsItsBoxInArabic) {
  GameServices::Localization().AddTerms(
      "ar",
      {{"Text_desc_share_saved",
        "\u062a\u0645 \u062d\u0641\u0638 \u0627\u0644\u0635\u0648\u0631\u0629 "
        "\u0641\u064a \u0627\u0644\u0645\u062c\u0644\u062f {0} \u0628\u0627\u0633\u0645 "
        "{1}. \u0627\u0644\u0631\u0633\u0627\u0644\u0629 \u0645\u0646\u0633\u0648\u062e\u0629 "
        "\u0648\u062c\u0627\u0647\u0632\u0629 \u0644\u0644\u0635\u0642."}});
  SetLanguage("ar");
  TrainingResult(17);
  ToastUI* toast = ToastUI::Instance();
  const int before = toast->ShownCount();
  Click("ShareButton");
  ASSERT_TRUE(StepUntilReal([&] { return toast->ShownCount() > before; }));
  Seconds(1.0);
  EXPECT_NE(toast->GetText()->text.find("shareImage.png"), std::string::npos);
  engine::UiSystem& ui = engine::UiSystem::Of(Engine());
  ui.UpdateLayout();
  const engine::RectF inner = toast->content->GetComponent<engine::RectTransform>()->Rect();
  const auto layout = toast->content->Layout(ui.Text(), ui.Locale(), inner.w, inner.h);
  ASSERT_TRUE(layout);
  EXPECT_TRUE(layout->fits);
  SaveFrame("training_result_share_toast_ar.png");
}

// A picture that cannot be drawn ends its share at once with a message: nothing is left
// waiting for a file, and the next tap tries again.
TEST_F(ShareTest, AFailedPictureEndsTheShareWithAMessage) {
  TrainingResult(9);
  ImageShare& share = ImageShare::Instance();
  const engine::Ref<CaptureCamera> camera = share.captureCamera;
  share.captureCamera.reset();
  auto* button = Engine().FindObject("ShareButton")->GetComponent<ShareButton>();
  Click("ShareButton");
  Seconds(0.3);
  EXPECT_EQ(share.pictureState(), ImageShare::PictureState::Failed);
  EXPECT_EQ(ToastUI::Instance()->GetText()->text,
            GameText::Translate("Text_desc_share_failed", true));
  EXPECT_FALSE(button->IsSharing());
  EXPECT_EQ(Engine().Scheduler().Count(ShareButton::kShareTag), 0) << "no routine left polling";
  EXPECT_FALSE(std::filesystem::exists(Outbox() / "shareImage.png"));

  share.captureCamera = camera;
  Click("ShareButton");
  EXPECT_TRUE(StepUntilPicture(Outbox() / "shareImage.png")) << "the next tap shares";
}

// The picture is drawn at the end of a frame on the main thread and handed to a worker to be
// encoded and written: the frame that draws it returns before the file is there.
TEST_F(ShareTest, ThePictureIsWrittenOffTheFrame) {
  ImageShare& share = ImageShare::Instance();
  std::filesystem::remove(PlayerData::SHARE_PATH());
  ASSERT_TRUE(share.CreateOfflineScreen(5, "True or False", true));
  EXPECT_EQ(share.pictureState(), ImageShare::PictureState::Rendering);
  // The frames that draw it (after a worker has made the renderer to draw with).
  ASSERT_TRUE(
      StepUntilReal([&] { return share.pictureState() != ImageShare::PictureState::Rendering; }));
  const ImageShare::PictureState handed = share.pictureState();
  EXPECT_TRUE(handed == ImageShare::PictureState::Encoding ||
              handed == ImageShare::PictureState::Written);
  EXPECT_FALSE(share.textureToBeEncoded) << "the worker owns the picture now";
  ASSERT_TRUE(StepUntilReal([&] { return !share.IsPictureBusy(); }));
  EXPECT_EQ(share.pictureState(), ImageShare::PictureState::Written);
  const auto written = engine::LoadImageFile(PlayerData::SHARE_PATH());
  ASSERT_TRUE(written);
  EXPECT_EQ(written->width, 1920);
}

// The picture is drawn a part a frame; what is written is the picture drawn at once, pixel
// for pixel.
TEST_F(ShareTest, ThePictureDrawnOverFramesIsThePictureDrawnAtOnce) {
  ImageShare& share = ImageShare::Instance();
  std::filesystem::remove(PlayerData::SHARE_PATH());
  ASSERT_TRUE(share.CreateOfflineScreen(1234, "Multiple choice", true));
  ASSERT_TRUE(StepUntilReal([&] { return !share.IsPictureBusy(); }));
  ASSERT_EQ(share.pictureState(), ImageShare::PictureState::Written);
  const auto written = engine::LoadImageFile(PlayerData::SHARE_PATH());
  ASSERT_TRUE(written);
  const auto atOnce = share.TakeTexture();
  ASSERT_TRUE(atOnce);
  ASSERT_EQ(written->width, atOnce->width);
  ASSERT_EQ(written->height, atOnce->height);
  EXPECT_TRUE(written->rgba == atOnce->rgba);
}

// Whatever happens between the frames that draw the picture, what is written is the picture
// of the labels as they stand at its end, drawn at once: asked for again (the later one is
// written, on the renderer of the first) or the result screen left, while the renderer is
// made, while the children are recorded and while the rows are drawn.
TEST_F(ShareTest, ThePictureSurvivesWhatHappensBetweenItsFrames) {
  enum class Then { AskAgain, LeaveTheScreen };
  struct Case {
    const char* name;
    int partsDrawn;
    Then then;
  };
  const Case cases[] = {
      {"asked again while the renderer is made", 0, Then::AskAgain},
      {"asked again while the children are recorded", 3, Then::AskAgain},
      {"asked again while the rows are drawn", 10, Then::AskAgain},
      {"the screen left while the renderer is made", 0, Then::LeaveTheScreen},
      {"the screen left while the children are recorded", 3, Then::LeaveTheScreen},
      {"the screen left while the rows are drawn", 10, Then::LeaveTheScreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrainingResult(3);
    ImageShare& share = ImageShare::Instance();
    std::filesystem::remove(PlayerData::SHARE_PATH());
    ASSERT_TRUE(share.CreateOfflineScreen(11, "Addition", true));
    Step();
    ASSERT_TRUE(StepUntilReal([&] { return share.captureCamera->PartsDrawn() >= c.partsDrawn; }));
    ASSERT_EQ(share.pictureState(), ImageShare::PictureState::Rendering);
    if (c.then == Then::AskAgain) {
      ASSERT_TRUE(share.CreateOfflineScreen(77, "Division", false));
    } else {
      Load(SceneID::SceneStartMenu);
    }
    ASSERT_TRUE(StepUntilReal([&] { return !share.IsPictureBusy(); }));
    ASSERT_EQ(share.pictureState(), ImageShare::PictureState::Written);
    EXPECT_EQ(engine::StripRichText(share.score->text), c.then == Then::AskAgain ? "77" : "11");
    const auto written = engine::LoadImageFile(PlayerData::SHARE_PATH());
    ASSERT_TRUE(written);
    const auto atOnce = share.TakeTexture();
    ASSERT_TRUE(atOnce);
    EXPECT_TRUE(written->rgba == atOnce->rgba);
    EXPECT_EQ(share.captureCamera->PartsDrawn(), 0) << "the renderer goes with the picture";
  }
}

// The picture's object going while its picture is drawn (the game closing) stops the picture:
// nothing is written, the workers are waited for, and a new object shares again.
TEST_F(ShareTest, ThePictureStopsWithItsObject) {
  for (const int partsDrawn : {0, 3, 10}) {
    SCOPED_TRACE(partsDrawn);
    ImageShare& share = ImageShare::Instance();
    std::filesystem::remove(PlayerData::SHARE_PATH());
    ASSERT_TRUE(share.CreateOfflineScreen(5, "Addition", true));
    Step();
    ASSERT_TRUE(StepUntilReal([&] { return share.captureCamera->PartsDrawn() >= partsDrawn; }));
    Engine().DestroyImmediate(&share.gameObject());
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_FALSE(std::filesystem::exists(PlayerData::SHARE_PATH()));
  }
  ImageShare& again = ImageShare::Instance();
  ASSERT_TRUE(again.CreateOfflineScreen(6, "Addition", true));
  ASSERT_TRUE(StepUntilReal([&] { return !again.IsPictureBusy(); }));
  EXPECT_EQ(again.pictureState(), ImageShare::PictureState::Written);
  EXPECT_TRUE(std::filesystem::exists(PlayerData::SHARE_PATH()));
}

TEST_F(ShareTest, OnlineResultSharesBothScores) {
  ModeController::Instance().CurrentMode = ModeEnums::Type::Online;
  ModeController::Instance().SetCurrentQuestionType(QuestionEnums::Type::Boolean);
  PlayerData::_TempScoreLocalPlayer = 7;
  PlayerData::_TempScorePlayer2 = 5;
  Load(SceneID::SceneGameOverOnline);
  Seconds(0.5);
  SaveFrame("online_result_share.png");
  Click("ShareButton");
  const auto shared = StepUntilPicture(Outbox() / "shareImage.png");
  ASSERT_TRUE(shared);
  EXPECT_EQ(engine::StripRichText(ImageShare::Instance().score->text), "7 - 5");
  EXPECT_TRUE(IsAmber(PixelAt(*shared, 1575, 250)));
}

TEST_F(ShareTest, ARenderedShareNeverHandsOnTheEarlierPicture) {
  TrainingResult(30);
  // An earlier share's picture is still in the cache folder.
  const engine::Image stale{2, 2, std::vector<std::uint8_t>(16, 255)};
  ASSERT_TRUE(engine::SaveImagePng(stale, PlayerData::SHARE_PATH()));
  Click("ShareButton");
  Step();
  EXPECT_FALSE(std::filesystem::exists(PlayerData::SHARE_PATH())) << "removed before rendering";
  const auto shared = StepUntilPicture(Outbox() / "shareImage.png");
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->width, 1920);
  EXPECT_EQ(engine::StripRichText(ImageShare::Instance().score->text), "30");
}

TEST_F(ShareTest, WithoutThePermissionATapOnlyAsksAndOnlyTheFirstButtonRequests) {
  TrainingResult(8);
  GameServices::Device().permissions->SetDenied(ShareButton::kStoragePermission, true);
  auto* button = Engine().FindObject("ShareButton")->GetComponent<ShareButton>();
  engine::LogCapture log;

  Click("ShareButton");
  Seconds(0.2);
  ASSERT_TRUE(driver_.IsActive("NativeAlert"));
  EXPECT_EQ(driver_.ReadText("NativeAlert/Panel/Title"),
            GameText::Translate("Text_tab_title_picture", false));
  Click("NativeAlert/Panel/Button1");
  Seconds(0.5);
  EXPECT_FALSE(driver_.IsActive("NativeAlert"));
  EXPECT_TRUE(button->alert) << "the handler stays attached";
  EXPECT_FALSE(log.Contains("Storage permission"));

  Click("ShareButton");
  Seconds(0.2);
  Click("NativeAlert/Panel/Button0");
  Seconds(0.5);
  EXPECT_FALSE(button->alert);
  EXPECT_TRUE(log.Contains("Storage permission refused"));
  // Neither tap shared anything.
  EXPECT_FALSE(std::filesystem::exists(Outbox() / "shareImage.png"));
  EXPECT_FALSE(std::filesystem::exists(PlayerData::SHARE_PATH()));
}

TEST_F(ShareTest, The2048ResultSharesTheStoredPicture) {
  ModeController::Instance().CurrentMode = ModeEnums::Type::Training;
  PlayerData::_TempScore2048 = 3260;
  Load(SceneID::SceneGameOverMinigame2048);
  Seconds(0.5);
  SaveFrame("result_2048_share.png");
  ASSERT_EQ(Engine().FindObject("ShareButton")->GetComponent<ShareButton>()->mode,
            ShareButton::Mode::Screenshot);
  Click("ShareButton");
  const auto shared = StepUntilPicture(Outbox() / "Arena.png");
  ASSERT_TRUE(shared);
  EXPECT_EQ(*shared, *PlayerData::ShareImage());
  EXPECT_EQ(shared->width, 1920);
  EXPECT_FALSE(std::filesystem::exists(PlayerData::SHARE_PATH())) << "nothing was rendered";
  std::filesystem::copy_file(Outbox() / "Arena.png", ScreensDir() / "share_stored.png",
                             std::filesystem::copy_options::overwrite_existing);
}

TEST_F(ShareTest, CaptionInPersianUsesTheFinalHeh) {
  engine::GameObject* canvas = engine::ui::CreateCanvas(Engine(), "Canvas");
  ShareButton* button =
      ShareButton::Create(*canvas, {200, 600, 320, 110}, ShareButton::Mode::FixedImage);
  GameServices::Localization().AddTerms("fa",
                                        {{"Text_desc_button_share", "\xEF\xBB\xAC-\xEF\xBB\xAC"}});
  SetLanguage("fa");
  button->RefreshUI();
  EXPECT_EQ(button->text->text, "\xEF\xBB\xAA-\xEF\xBB\xAA");
}

// The online picture names the question type the room was made for; a room or invitation
// value that names no question type leaves the current type's title.
TEST_F(ShareTest, OnlineQuestionTypeComesFromTheRoomOrTheInvitation) {
  namespace rt = hosted::realtime;
  hosted::net::ManualClock clock{1'000'000};
  auto host = std::make_shared<hosted::net::ServiceHost>(clock.Fn());
  host->Register(std::make_unique<rt::RoomService>(rt::RoomServiceSettings{}));
  auto transport = std::make_shared<hosted::net::InProcessTransport>(host, clock.Fn());
  rt::RealtimeClient& client = GameServices::Realtime();
  client.SetTransport(transport);
  client.SetOfflineMode(false);
  client.Settings().fixedRegion = "asia";
  ModeController::Instance().CurrentMode = ModeEnums::Type::Online;
  ModeController::Instance().SetCurrentQuestionType(QuestionEnums::Type::Boolean);
  const std::string boolean = QuestionEnums::GetTypeString(QuestionEnums::Type::Boolean);
  const std::string choice = QuestionEnums::GetTypeString(QuestionEnums::Type::Chronometer);
  const std::string game2048 = QuestionEnums::GetTypeString(QuestionEnums::Type::Minigame2048);
  const auto serve = [&](auto done) {
    for (int i = 0; i < 200 && !done(); ++i) {
      clock.Advance(20);
      client.Service();
    }
    return done();
  };
  ASSERT_TRUE(client.ConnectUsingSettings());
  ASSERT_TRUE(serve([&] { return client.IsConnectedAndReady(); }));

  // Outside a room: the invitation's text.
  struct Text {
    const char* value;
    std::string title;
  };
  for (const Text& t : {Text{"1", choice}, Text{"2", game2048}, Text{"", boolean},
                        Text{"1x", boolean}, Text{"-1", boolean}, Text{"99", boolean}}) {
    PlayerData::_TempQuestionType = t.value;
    EXPECT_EQ(ShareButton::QuestionTypeTitle(), t.title) << "\"" << t.value << "\"";
  }

  // Inside a room: its property, whatever the invitation says.
  PlayerData::_TempQuestionType = "0";
  struct Room {
    std::optional<rt::PropertyValue> property;
    std::string title;
  };
  int n = 0;
  for (const Room& r :
       {Room{rt::PropertyValue(std::int32_t{1}), choice},
        Room{rt::PropertyValue(std::string("2")), game2048},
        Room{rt::PropertyValue(std::int32_t{7}), boolean},
        Room{rt::PropertyValue(std::string("many")), boolean}, Room{std::nullopt, boolean}}) {
    rt::RoomOptions options;
    options.maxPlayers = 2;
    if (r.property) options.customRoomProperties["QuestionType"] = *r.property;
    ASSERT_TRUE(client.CreateRoom("share-room-" + std::to_string(n++), options, {}));
    ASSERT_TRUE(serve([&] { return client.InRoom(); }));
    EXPECT_EQ(ShareButton::QuestionTypeTitle(), r.title) << "room " << n;
    ASSERT_TRUE(client.LeaveRoom(false));
    ASSERT_TRUE(serve([&] { return client.IsConnectedAndReady() && !client.InRoom(); }));
  }

  // Offline, the current type is all there is.
  client.Disconnect();
  client.SetOfflineMode(true);
  PlayerData::_TempQuestionType = "1";
  EXPECT_EQ(ShareButton::QuestionTypeTitle(), boolean);
}

TEST(ImageShareCombine, BlendsEachCombinationInsideTheForegroundOnly) {
  using C = ImageShare::Combination;
  // A 3 x 1 half-transparent grey background; a 1 x 1 red foreground at half alpha.
  const engine::Image background{3, 1, {100, 100, 100, 128, 100, 100, 100, 128, 100, 100, 100, 0}};
  const engine::Image foreground{1, 1, {255, 0, 0, 128}};
  struct Case {
    C combination;
    bool alphaBlended;
    std::array<std::uint8_t, 4> inside;
  };
  for (const Case& c : {
           Case{C::simple, true, {255, 50, 50, 192}},                  // f + b (1 - a), clamped
           Case{C::simple, false, {178, 50, 50, 128}},                 // b + (f - b) a
           Case{C::gameViewAndMockupScreen, false, {255, 0, 0, 128}},  // b shows: f
           Case{C::shadow, false, {178, 50, 50, 192}},                 // colour f a + b (1 - a)
           Case{C::mockupAndMockupScreen, true, {178, 50, 50, 192}},
           Case{static_cast<C>(9), false, {0, 0, 0, 0}},  // an unknown combination
       }) {
    SCOPED_TRACE(static_cast<int>(c.combination));
    engine::Image result{1, 1, {1, 2, 3, 4}};  // the wrong size: it takes the background's
    ImageShare::Combine(background, foreground, result, {1, 0}, c.combination, c.alphaBlended);
    ASSERT_EQ(result.width, 3);
    ASSERT_EQ(result.rgba.size(), 12u);
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_NEAR(result.rgba[4 + k], c.inside[k], 1) << "channel " << k;
      EXPECT_EQ(result.rgba[k], background.rgba[k]) << "left of the foreground";
      EXPECT_EQ(result.rgba[8 + k], background.rgba[8 + k]) << "right of the foreground";
    }
  }
  // Where the background is transparent, the mock-up combination keeps the background.
  engine::Image result;
  ImageShare::Combine(background, foreground, result, {2, 0}, C::gameViewAndMockupScreen, false);
  EXPECT_EQ(result, background);
}

TEST(ImageShareCombine, SimpleCentresAForegroundOfAnySize) {
  const engine::Image background{4, 4, std::vector<std::uint8_t>(64, 0)};
  const engine::Image dot{2, 2, std::vector<std::uint8_t>(16, 255)};
  const engine::Image centred = ImageShare::Simple(background, dot, false);
  EXPECT_EQ(PixelAt(centred, 1, 1).r, 255);
  EXPECT_EQ(PixelAt(centred, 2, 2).r, 255);
  EXPECT_EQ(PixelAt(centred, 0, 0).r, 0);
  EXPECT_EQ(PixelAt(centred, 3, 3).r, 0);
  // A foreground larger than the background is cut to it.
  const engine::Image big{6, 6, std::vector<std::uint8_t>(144, 255)};
  const engine::Image covered = ImageShare::Simple(background, big, true);
  EXPECT_EQ(covered.width, 4);
  EXPECT_EQ(PixelAt(covered, 0, 0).r, 255);
  EXPECT_EQ(PixelAt(covered, 3, 3).r, 255);
}

TEST(ImageShareText, ScoresAndSmallCapitals) {
  EXPECT_EQ(ImageShare::ShortestFloat(7), "7");
  EXPECT_EQ(ImageShare::ShortestFloat(12.5f), "12.5");
  EXPECT_EQ(ImageShare::ShortestFloat(0.1f), "0.1");
  EXPECT_EQ(ImageShare::WholeNumber(12.5f), "12");
  EXPECT_EQ(ImageShare::WholeNumber(13.5f), "14");
  EXPECT_EQ(ImageShare::WholeNumber(0.4f), "0");
  EXPECT_EQ(ImageShare::SmallCaps("Two Players"), "T<size=80%>WO</size> P<size=80%>LAYERS</size>");
  // Tags and letters outside a-z pass as they are.
  EXPECT_EQ(ImageShare::SmallCaps("<b>Ok</b> 2"), "<b>O<size=80%>K</size></b> 2");
}

}  // namespace
