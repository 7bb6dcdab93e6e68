#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/AvatarDrawings.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "engine/device/DeviceServices.h"
#include "engine/render/ImageFile.h"
#include "engine/ui/UiImage.h"
#include "menus/UIController.h"
#include "profile/AvatarChoice.h"
#include "profile/GalleryPicker.h"
#include "profile/ProfileEditing.h"
#include "profile/WebcamPicture.h"
#include "tests/profile/ProfileFixture.h"

namespace {

// Records the alerts the game asks for.
class RecordingAlert : public engine::INativeAlert {
 public:
  std::vector<std::string> titles, messages;
  void Show(const std::string& title, const std::string& message,
            const std::vector<std::string>& /*buttons*/, std::function<void(int)> done) override {
    titles.push_back(title);
    messages.push_back(message);
    if (done) done(1);
  }
};

class AvatarTest : public profiletest::ProfileTest {
 protected:
  // A gallery folder holding these pictures (name -> picture), and bytes that are no picture.
  void Gallery(const std::vector<std::pair<std::string, engine::Image>>& pictures) {
    const auto dir = DataDir() / "gallery";
    std::filesystem::create_directories(dir);
    for (const auto& [name, picture] : pictures)
      ASSERT_TRUE(engine::SaveImagePng(picture, dir / name));
    GameServices::Device().gallery = std::make_shared<engine::FolderGallery>(dir);
  }
  std::shared_ptr<engine::ScriptedCamera> Camera(const std::string& model,
                                                 std::vector<engine::CameraDevice> devices) {
    auto camera = std::make_shared<engine::ScriptedCamera>();
    camera->model = model;
    camera->devices = std::move(devices);
    camera->frames.push_back(Picture(640, 480, {30, 90, 200, 255}));
    GameServices::Device().camera = camera;
    return camera;
  }
  std::shared_ptr<RecordingAlert> Alert() {
    auto alert = std::make_shared<RecordingAlert>();
    GameServices::Device().alert = alert;
    return alert;
  }
  static std::optional<engine::Image> File(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path)) return std::nullopt;
    return engine::LoadImageFile(path);
  }
  void PickFirstPictureAndCrop(bool confirm = true) {
    ASSERT_TRUE(Driver().StepUntilActive("GalleryPicker", 1));
    Click("GalleryPicker/Pictures/Content/Picture/Face");
    ASSERT_TRUE(Driver().StepUntilActive("ImageCropper", 1));
    Click(confirm ? "ImageCropper/Confirm" : "ImageCropper/Cancel");
    Frames(3);
  }
  std::vector<int> Outlines() {
    std::vector<int> alphas;
    auto* view = Engine().FindObjectOfType<SelectDefaultAvatarView>();
    if (!view) return alphas;
    for (auto& button : view->defaultAvatarButtons) alphas.push_back(button->outline->color().a);
    return alphas;
  }
  static constexpr const char* kPicture = "Settings/PictureCard/";
};

TEST_F(AvatarTest, ADrawingMovesTheOutlineAndAPhotoTakesAllOutlinesAway) {
  Gallery({{"beach.png", Picture(400, 300, {220, 40, 40, 255})}});
  OpenProfile();
  Click(std::string(kPicture) + "SelectAvatarButton");
  auto* view = Engine().FindObjectOfType<SelectDefaultAvatarView>();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->defaultAvatarButtons.size(), AvatarDrawings::Names().size());
  Tap(&view->defaultAvatarButtons[3]->gameObject());
  EXPECT_EQ(PlayerData::AvatarIndex(), 3);
  std::vector<int> expected(view->defaultAvatarButtons.size(), 0);
  expected[3] = 255;
  EXPECT_EQ(Outlines(), expected);
  Click("Settings/SelectAvatarPanel/Card/DoneButton");
  EXPECT_FALSE(Active("Settings/SelectAvatarPanel"));

  Click(std::string(kPicture) + "GalleryButton");
  PickFirstPictureAndCrop();
  EXPECT_EQ(PlayerData::AvatarIndex(), -1);
  for (const auto& path : {PlayerData::AvatarPath(), PlayerData::NewAvatarPath()}) {
    const auto saved = File(path);
    ASSERT_TRUE(saved.has_value()) << path;
    EXPECT_EQ(saved->width, 171);
    EXPECT_EQ(saved->height, 171);
  }
  // The oval: the corner is clear, the middle is the photo.
  const auto saved = File(PlayerData::AvatarPath());
  EXPECT_EQ(saved->rgba[3], 0);
  const size_t middle = (85 * 171 + 85) * 4;
  EXPECT_EQ(saved->rgba[middle], 220);
  Click(std::string(kPicture) + "SelectAvatarButton");
  EXPECT_EQ(Outlines(), std::vector<int>(expected.size(), 0));
}

TEST_F(AvatarTest, ACancelledCropOrAnUnreadablePictureKeepsThePreviousAvatar) {
  Gallery({{"beach.png", Picture(300, 300, {220, 40, 40, 255})}});
  std::ofstream(DataDir() / "gallery" / "broken.png") << "no picture here";
  OpenProfile();
  PlayerData::ChangeAvatar(2);
  const auto before = File(PlayerData::AvatarPath());
  Click(std::string(kPicture) + "GalleryButton");
  PickFirstPictureAndCrop(false);
  EXPECT_EQ(PlayerData::AvatarIndex(), 2);
  EXPECT_EQ(File(PlayerData::AvatarPath()), before);

  engine::LogCapture log;
  Click(std::string(kPicture) + "GalleryButton");
  ASSERT_TRUE(Driver().StepUntilActive("GalleryPicker", 1));
  auto* picker = Engine().FindObjectOfType<GalleryPicker>();
  ASSERT_NE(picker, nullptr);
  ASSERT_EQ(picker->pictures.size(), 2u);
  EXPECT_EQ(picker->pictures[1].filename(), "broken.png");  // sorted by name
  picker->Pick(1);
  Frames(3);
  EXPECT_FALSE(Active("ImageCropper"));
  EXPECT_TRUE(log.Contains("[GalleryButton] Load Image Callback: Cannot load broken.png"));
  EXPECT_EQ(PlayerData::AvatarIndex(), 2);
}

TEST(WebcamRotationTest, AQuarterTurnMovesEveryPixel) {
  // 3 x 2, each pixel's red channel its index: 0 1 2 / 3 4 5.
  engine::Image image;
  image.width = 3;
  image.height = 2;
  for (int i = 0; i < 6; ++i)
    image.rgba.insert(image.rgba.end(), {static_cast<uint8_t>(i), 0, 0, 255});
  const auto reds = [](const engine::Image& out) {
    std::vector<int> r;
    for (size_t i = 0; i < out.rgba.size(); i += 4) r.push_back(out.rgba[i]);
    return r;
  };
  const engine::Image cw = WebcamPicture::RotateTexture(image, true);
  EXPECT_EQ(cw.width, 2);
  EXPECT_EQ(cw.height, 3);
  EXPECT_EQ(reds(cw), (std::vector<int>{3, 0, 4, 1, 5, 2}));
  const engine::Image ccw = WebcamPicture::RotateTexture(image, false);
  EXPECT_EQ(reds(ccw), (std::vector<int>{2, 5, 1, 4, 0, 3}));
  EXPECT_EQ(WebcamPicture::RotateTexture(ccw, true), image);
}

TEST_F(AvatarTest, OnAListedModelTheInAppCameraOpensAndItsShotIsCroppedAndSaved) {
  auto alert = Alert();
  auto camera = Camera("Xiaomi Redmi Note 8", {{"front", true}, {"rear", false}});
  OpenProfile();
  Click(std::string(kPicture) + "TakeCameraButton");
  ASSERT_TRUE(Driver().StepUntilActive("Webcam", 1));
  EXPECT_TRUE(alert->titles.empty()) << "the permission was granted: nothing is asked";
  Frames(3);
  auto* view = Engine().FindObjectOfType<WebcamPicture>();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isFront);
  EXPECT_EQ(camera->RunningDevice(), "front");
  Click("Webcam/SwapCamera");
  EXPECT_FALSE(view->isFront);
  EXPECT_EQ(camera->RunningDevice(), "rear");
  Frames(2);
  Click("Webcam/TakePicture");
  ASSERT_TRUE(Driver().StepUntilActive("ImageCropper", 1));
  EXPECT_FALSE(Active("Webcam")) << "the view closes once the shot is taken";
  EXPECT_FALSE(camera->IsRunning());
  Click("ImageCropper/Confirm");
  const auto saved = File(PlayerData::NewAvatarPath());
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->width, 171);
  EXPECT_EQ(PlayerData::AvatarIndex(), -1);
}

TEST_F(AvatarTest, CameraCasesOpenTheRightViewOrAsk) {
  struct Case {
    const char* what;
    std::string model;
    std::vector<engine::CameraDevice> devices;
    bool denied;
    bool systemShot;
    bool webcam;   // the in-app view opens
    bool asked;    // the ask alert shows
    bool cropper;  // a picture reaches the cropper at once
    const char* running;
  };
  const Case cases[] = {
      {"rear only",
       "Xiaomi Redmi Note 8",
       {{"back", false}},
       false,
       false,
       true,
       false,
       false,
       "back"},
      {"permission refused",
       "Xiaomi Redmi Note 8",
       {{"front", true}},
       true,
       false,
       false,
       true,
       false,
       ""},
      {"system camera", "Pixel", {}, false, true, false, false, true, ""},
      {"no camera at all", "Pixel", {}, false, false, false, true, false, ""},
  };
  OpenProfile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto alert = Alert();
    auto camera = Camera(c.model, c.devices);
    if (c.systemShot) camera->systemShot = Picture(320, 240, {10, 200, 10, 255});
    GameServices::Device().permissions->SetDenied(TakeCameraButton::kCameraPermission, c.denied);
    Click(std::string(kPicture) + "TakeCameraButton");
    Frames(3);
    EXPECT_EQ(Active("Webcam"), c.webcam);
    EXPECT_EQ(!alert->titles.empty(), c.asked);
    if (c.asked) {
      EXPECT_EQ(alert->titles[0], "Photos");
      EXPECT_EQ(alert->messages[0],
                "The camera is not available. Allow the game to use it in the settings.");
    }
    EXPECT_EQ(Active("ImageCropper"), c.cropper);
    if (c.webcam) {
      EXPECT_EQ(camera->RunningDevice(), c.running);
      EXPECT_FALSE(Engine().FindObjectOfType<WebcamPicture>()->isFront);
      Click("Webcam/Back");
      EXPECT_FALSE(Active("Webcam"));
    }
    if (c.cropper) Click("ImageCropper/Cancel");
  }
}

TEST_F(AvatarTest, TheProfilePanelSavesAChosenDrawingOrAPhotoTakenBeforeTheCloudSignIn) {
  Gallery({{"me.png", Picture(500, 500, {250, 200, 40, 255})}});
  Boot();
  PlayerData::SaveUserID("");  // not signed in to the cloud yet
  std::filesystem::remove(PlayerData::NewAvatarPath());
  const std::string panel = "UIController/Main/PopUpParent/PictureAndNameEdit/";
  const std::string window = "UIController/AvatarTab/Window/";

  // A drawing from the chooser window.
  Click("StartMenu/Header/Avatar");
  Click(panel + "EditImageButton");
  ASSERT_TRUE(Active("UIController/AvatarTab"));
  auto* tabs = Engine().FindObjectOfType<Tabs>();
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->currentPanelIndex, 0);
  Click(window + "CharacterPanel/Drawing3");
  auto* editor = Engine().FindObjectOfType<ProfileEditor>();
  EXPECT_EQ(editor->avatarName, AvatarDrawings::Names()[3]);
  Click(window + "DoneButton");
  Frames(2);
  EXPECT_EQ(Engine().FindObjectOfType<Tabs>(), nullptr) << "a closed window is gone";
  Click("UIController/Main/ListButton/ConfirmButton");
  EXPECT_EQ(PlayerData::LoadAvatarName(), AvatarDrawings::Names()[3]);
  EXPECT_FALSE(std::filesystem::exists(PlayerData::NewAvatarPath()));
  EXPECT_EQ(File(PlayerData::AvatarPath()), *AvatarDrawings::Draw(AvatarDrawings::Names()[3]));

  // An own photo, with no cloud user id to name it by.
  Click("StartMenu/Header/Avatar");
  Click(panel + "EditImageButton");
  Click(window + "PictureButton");
  EXPECT_TRUE(Active(window + "PicturePanel"));
  EXPECT_FALSE(Active(window + "CharacterPanel"));
  Click(window + "PicturePanel/GalleryButton");
  PickFirstPictureAndCrop();
  editor = Engine().FindObjectOfType<ProfileEditor>();
  EXPECT_TRUE(editor->OwnPictureChosen());
  Click(window + "DoneButton");
  Click("UIController/Main/ListButton/ConfirmButton");
  EXPECT_EQ(PlayerData::LoadAvatarName(), PlayerData::kCustomAvatarName);
  const auto pending = File(PlayerData::NewAvatarPath());
  ASSERT_TRUE(pending.has_value()) << "kept for the upload at the next sign-in";
  EXPECT_EQ(pending->width, 171);
  EXPECT_EQ(PlayerData::AvatarIndex(), -1);
}

}  // namespace
