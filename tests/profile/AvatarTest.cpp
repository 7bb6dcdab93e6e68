/*
 * Checks how a player's picture is chosen and stored, from a built-in drawing, a gallery picture
 * or a camera shot. Each test swaps scripted device services into GameServices::Device() and then
 * clicks through the real screens. Photos pass through the cropper, whose confirmation writes a
 * 171 by 171 picture and sets the avatar index to -1, while a drawing sets the index to its own
 * position. Pictures are written in the background, so the tests read them through File, which
 * waits for the writes. Some tests also sample pixels of the rendered frame to prove that a panel
 * or an outline is really drawn.
 */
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
#include "engine/popup/AlertModal.h"
#include "engine/render/ImageFile.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "menus/UIController.h"
#include "profile/AvatarChoice.h"
#include "profile/GalleryPicker.h"
#include "profile/ProfileEditing.h"
#include "profile/WebcamPicture.h"
#include "tests/profile/ProfileFixture.h"
#include "uikit/GamePalette.h"

namespace {

// Records the alerts the game asks for.
class RecordingAlert : public engine::INativeAlert {
 public:
  // The three lists grow together, so one index describes one alert and the size of any of them is
  // the number shown.
  std::vector<std::string> titles, messages;
  std::vector<std::vector<std::string>> buttons;
  void Show(const std::string& title, const std::string& message,
            const std::vector<std::string>& offered, std::function<void(int)> done) override {
    titles.push_back(title);
    messages.push_back(message);
    buttons.push_back(offered);
    // Answers at once as if the first button had been pressed, so the game does not wait for a
    // player.
    if (done) done(0);
  }
};

// Helpers that install device services and walk through the picture dialogs, shared by the tests
// below.
class AvatarTest : public profiletest::ProfileTest {
 protected:
  // A gallery folder holding these pictures (name -> picture), and bytes that are no picture.
  void Gallery(const std::vector<std::pair<std::string, engine::Image>>& pictures) {
    // The folder lies in the test's own data directory, and a test may add further files to it
    // afterwards.
    const auto dir = DataDir() / "gallery";
    std::filesystem::create_directories(dir);
    for (const auto& [name, picture] : pictures)
      ASSERT_TRUE(engine::SaveImagePng(picture, dir / name));
    GameServices::Device().gallery = std::make_shared<engine::FolderGallery>(dir);
  }
  // The game and the test share the returned camera, so the test can ask which device is running
  // after the game has used it. A single frame is supplied for the in-app view.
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
  // What is on the disk, once the pictures saved so far are written.
  static std::optional<engine::Image> File(const std::filesystem::path& path) {
    // Without this wait the file could be missing or still hold the previous picture.
    PlayerData::FinishPictureWrites();
    // An empty result means that there is no file, which lets callers tell a picture that was not
    // saved from one with the wrong content.
    if (!std::filesystem::exists(path)) return std::nullopt;
    return engine::LoadImageFile(path);
  }
  // Expects a gallery button to have been clicked already. The picker lists files by name, so the
  // first picture is the one whose name sorts first. The frames at the end let the result of the
  // crop reach the game.
  void PickFirstPictureAndCrop(bool confirm = true) {
    ASSERT_TRUE(Driver().StepUntilActive("GalleryPicker", 1));
    Click("GalleryPicker/Pictures/Content/Picture/Face");
    ASSERT_TRUE(Driver().StepUntilActive("ImageCropper", 1));
    Click(confirm ? "ImageCropper/Confirm" : "ImageCropper/Cancel");
    Frames(3);
  }
  // Gives one alpha value per drawing, 255 for an outline that shows and 0 for one that does not.
  // With no chooser open the list is empty, which a comparison tells apart from a list of zeros.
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
  // The whole list is compared, so an outline left on the drawing used before would fail as well:
  // with index 3 chosen the values read 0, 0, 0, 255 and then zeros.
  std::vector<int> expected(view->defaultAvatarButtons.size(), 0);
  expected[3] = 255;
  EXPECT_EQ(Outlines(), expected);
  Click("Settings/SelectAvatarPanel/Card/DoneButton");
  EXPECT_FALSE(Active("Settings/SelectAvatarPanel"));

  Click(std::string(kPicture) + "GalleryButton");
  PickFirstPictureAndCrop();
  // An index of -1 stands for a picture that is not one of the drawings.
  EXPECT_EQ(PlayerData::AvatarIndex(), -1);
  // A photo is stored under both paths: the avatar in use and the new one kept for upload. The 400
  // by 300 source must come out square in each.
  for (const auto& path : {PlayerData::AvatarPath(), PlayerData::NewAvatarPath()}) {
    const auto saved = File(path);
    ASSERT_TRUE(saved.has_value()) << path;
    EXPECT_EQ(saved->width, 171);
    EXPECT_EQ(saved->height, 171);
  }
  // The oval: the corner is clear, the middle is the photo.
  const auto saved = File(PlayerData::AvatarPath());
  // The fourth byte is the alpha of the first pixel, in the corner outside the oval.
  EXPECT_EQ(saved->rgba[3], 0);
  // Row 85, column 85 is the centre of a 171-pixel square, as both run from 0 to 170. At four
  // bytes a pixel that is (14535 + 85) * 4 = 58480, where the red value of the source, 220, must
  // be found.
  const size_t middle = (85 * 171 + 85) * 4;
  EXPECT_EQ(saved->rgba[middle], 220);
  Click(std::string(kPicture) + "SelectAvatarButton");
  // The chooser is opened again because its outlines have to reflect the photo that was picked
  // while it was closed.
  EXPECT_EQ(Outlines(), std::vector<int>(expected.size(), 0));
}

TEST_F(AvatarTest, ACancelledCropOrAnUnreadablePictureKeepsThePreviousAvatar) {
  Gallery({{"beach.png", Picture(300, 300, {220, 40, 40, 255})}});
  // The temporary stream closes at the end of the statement, so the text is on the disk before the
  // picker lists the folder.
  std::ofstream(DataDir() / "gallery" / "broken.png") << "no picture here";
  OpenProfile();
  PlayerData::ChangeAvatar(2);
  // The stored picture is compared as well as the index, since a cancelled crop could leave the
  // index alone and still overwrite the file.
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
  // The broken file is listed all the same: a picture is decoded when it is picked, and its name
  // is enough to get it into the list.
  ASSERT_EQ(picker->pictures.size(), 2u);
  EXPECT_EQ(picker->pictures[1].filename(), "broken.png");  // sorted by name
  // Picks by index without a click. The load fails, so the cropper stays closed, the log names the
  // file and the index keeps its value of 2.
  picker->Pick(1);
  Frames(3);
  EXPECT_FALSE(Active("ImageCropper"));
  EXPECT_TRUE(log.Contains("[GalleryButton] Load Image Callback: Cannot load broken.png"));
  EXPECT_EQ(PlayerData::AvatarIndex(), 2);
}

// The sides differ in length, so mixing up width and height cannot go unnoticed.
TEST(WebcamRotationTest, AQuarterTurnMovesEveryPixel) {
  // 3 x 2, each pixel's red channel its index: 0 1 2 / 3 4 5.
  engine::Image image;
  image.width = 3;
  image.height = 2;
  for (int i = 0; i < 6; ++i)
    image.rgba.insert(image.rgba.end(), {static_cast<uint8_t>(i), 0, 0, 255});
  // Takes every fourth byte, the red one, which turns the picture back into its list of pixel
  // numbers.
  const auto reds = [](const engine::Image& out) {
    std::vector<int> r;
    for (size_t i = 0; i < out.rgba.size(); i += 4) r.push_back(out.rgba[i]);
    return r;
  };
  const engine::Image cw = WebcamPicture::RotateTexture(image, true);
  EXPECT_EQ(cw.width, 2);
  EXPECT_EQ(cw.height, 3);
  // Clockwise, the left column read from the bottom up becomes the top row: 3 0, then 4 1, then 5
  // 2.
  EXPECT_EQ(reds(cw), (std::vector<int>{3, 0, 4, 1, 5, 2}));
  const engine::Image ccw = WebcamPicture::RotateTexture(image, false);
  // Counter-clockwise, the right column read downwards becomes the top row: 2 5, then 1 4, then 0
  // 3.
  EXPECT_EQ(reds(ccw), (std::vector<int>{2, 5, 1, 4, 0, 3}));
  // One turn each way must restore the picture completely, its size and its other channels
  // included.
  EXPECT_EQ(WebcamPicture::RotateTexture(ccw, true), image);
}

TEST_F(AvatarTest, OnAListedModelTheInAppCameraOpensAndItsShotIsCroppedAndSaved) {
  auto alert = Alert();
  // The model decides whether the in-app view is used. The flag beside each device name marks a
  // front camera.
  auto camera = Camera("Xiaomi Redmi Note 8", {{"front", true}, {"rear", false}});
  OpenProfile();
  Click(std::string(kPicture) + "TakeCameraButton");
  ASSERT_TRUE(Driver().StepUntilActive("Webcam", 1));
  EXPECT_TRUE(alert->titles.empty()) << "the permission was granted: nothing is asked";
  // Gives the view time to start the camera, which begins with the front device when there is one.
  Frames(3);
  auto* view = Engine().FindObjectOfType<WebcamPicture>();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isFront);
  EXPECT_EQ(camera->RunningDevice(), "front");
  Click("Webcam/SwapCamera");
  EXPECT_FALSE(view->isFront);
  EXPECT_EQ(camera->RunningDevice(), "rear");
  // The swapped device gets two frames before the shot is taken from it.
  Frames(2);
  Click("Webcam/TakePicture");
  ASSERT_TRUE(Driver().StepUntilActive("ImageCropper", 1));
  EXPECT_FALSE(Active("Webcam")) << "the view closes once the shot is taken";
  // Closing the view must also release the camera, or the device would stay in use behind the
  // cropper.
  EXPECT_FALSE(camera->IsRunning());
  Click("ImageCropper/Confirm");
  const auto saved = File(PlayerData::NewAvatarPath());
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->width, 171);
  EXPECT_EQ(PlayerData::AvatarIndex(), -1);
}

TEST_F(AvatarTest, CameraCasesOpenTheRightViewOrAsk) {
  // One row describes a computer or phone and what the button must do on it.
  struct Case {
    const char* what;
    std::string model;
    std::vector<engine::CameraDevice> devices;
    // Whether the player has refused the camera permission.
    bool denied;
    // Whether the system's own camera returns a picture.
    bool systemShot;
    bool webcam;             // the in-app view opens
    const char* alertTitle;  // the alert shown, if any
    bool cropper;            // a picture reaches the cropper at once
    // The device that must be running. It is compared in rows where the in-app view opens and
    // stays empty in the others.
    const char* running;
  };
  // The first two rows use the listed model and differ in the permission. The other three use a
  // model that goes to the system camera: it returns a shot, fails although a device exists, or
  // has no device at all. The last two give different alerts, because allowing access in the
  // settings would not help where there is no camera.
  const Case cases[] = {
      {"rear only",
       "Xiaomi Redmi Note 8",
       {{"back", false}},
       false,
       false,
       true,
       "",
       false,
       "back"},
      {"permission refused",
       "Xiaomi Redmi Note 8",
       {{"front", true}},
       true,
       false,
       false,
       "Photos",
       false,
       ""},
      {"system camera", "Pixel", {}, false, true, false, "", true, ""},
      {"a camera that does not open",
       "Pixel",
       {{"front", true}},
       false,
       false,
       false,
       "Photos",
       false,
       ""},
      {"no camera at all", "Pixel", {}, false, false, false, "Take a photo", false, ""},
  };
  // Opened once for all the rows, so each row has to close what it opened before the next one
  // clicks the button.
  OpenProfile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new recorder and a new camera for each row keep alerts and shots of earlier rows out of
    // the counts.
    auto alert = Alert();
    auto camera = Camera(c.model, c.devices);
    if (c.systemShot) camera->systemShot = Picture(320, 240, {10, 200, 10, 255});
    // Set in both directions, since a refusal would otherwise carry over from the second row to
    // the later ones.
    GameServices::Device().permissions->SetDenied(TakeCameraButton::kCameraPermission, c.denied);
    Click(std::string(kPicture) + "TakeCameraButton");
    Frames(3);
    EXPECT_EQ(Active("Webcam"), c.webcam);
    // The first character is zero for an empty title, which means that no alert is expected. This
    // is an assertion because the entries are indexed next.
    ASSERT_EQ(alert->titles.size(), *c.alertTitle ? 1u : 0u);
    if (*c.alertTitle) {
      EXPECT_EQ(alert->titles[0], c.alertTitle);
      EXPECT_EQ(alert->messages[0],
                std::string(c.alertTitle) == "Photos"
                    ? "The camera is not available. Allow the game to use it in the settings."
                    : "No camera is available on this computer.");
      // Nothing offered leads nowhere: a desktop has no settings page of the game to open.
      EXPECT_EQ(alert->buttons[0], std::vector<std::string>{"OK"});
    }
    EXPECT_EQ(Active("ImageCropper"), c.cropper);
    if (c.webcam) {
      EXPECT_EQ(camera->RunningDevice(), c.running);
      // The single row that opens the view has a rear camera alone, so the view must not claim to
      // show the front one.
      EXPECT_FALSE(Engine().FindObjectOfType<WebcamPicture>()->isFront);
      Click("Webcam/Back");
      EXPECT_FALSE(Active("Webcam"));
    }
    if (c.cropper) Click("ImageCropper/Cancel");
  }
}

// On this computer, as it comes: the desktop's own camera service, which has no camera.
TEST_F(AvatarTest, TakingAPhotoWithoutACameraSaysSoAndOffersOnlyOk) {
  auto alert = Alert();
  OpenProfile();
  Click(std::string(kPicture) + "TakeCameraButton");
  Frames(3);
  ASSERT_EQ(alert->titles.size(), 1u);
  EXPECT_EQ(alert->titles[0], "Take a photo");
  EXPECT_EQ(alert->messages[0], "No camera is available on this computer.");
  EXPECT_EQ(alert->buttons[0], std::vector<std::string>{"OK"});
  EXPECT_FALSE(Active("Webcam"));
  EXPECT_FALSE(Active("ImageCropper"));

  // The game's own alert, as a player sees it: one OK button, which closes it.
  GameServices::Device().alert.reset();
  engine::AlertModal::Install(Engine());
  Click(std::string(kPicture) + "TakeCameraButton");
  ASSERT_TRUE(Driver().StepUntilActive("NativeAlert", 1));
  EXPECT_EQ(Read("NativeAlert/Panel/Title"), "Take a photo");
  EXPECT_EQ(Read("NativeAlert/Panel/Message"), "No camera is available on this computer.");
  EXPECT_TRUE(Active("NativeAlert/Panel/Button0"));
  // A second button would mean that the alert offers something besides OK.
  EXPECT_FALSE(Active("NativeAlert/Panel/Button1"));
  Save("avatar_no_camera.png");
  const engine::Image frame = RenderedFrame();
  // Brings the layout up to date, so that the rectangle read next matches the frame that was
  // rendered.
  engine::UiSystem::Of(Engine()).UpdateLayout();
  const engine::RectF panel =
      Driver().Find("NativeAlert/Panel")->GetComponent<engine::RectTransform>()->ScreenRect();
  // The sample lies 20 pixels inside the panel's corner, clear of its edge.
  EXPECT_EQ(PixelAt(frame, static_cast<int>(panel.x + 20), static_cast<int>(panel.y + 20)),
            engine::colors::kWhite)
      << "the alert's panel is on the picture";
  Click("NativeAlert/Panel/Button0");
  Frames(3);
  EXPECT_FALSE(Active("NativeAlert"));
}

// A pictures folder that is missing, empty or holds no picture: the pick says so and names the
// folder; the pick with a picture in it shows no such message.
TEST_F(AvatarTest, PhotosFromAMissingOrEmptyFolderSayWhereToPutPictures) {
  // The files are created in the folder before the pick. The last field says whether the message
  // about missing pictures is expected.
  struct Case {
    const char* what;
    bool create;
    std::vector<std::string> files;
    bool empty;
  };
  const Case cases[] = {{"missing", false, {}, true},
                        {"empty", true, {}, true},
                        {"no picture in it", true, {"notes.txt"}, true},
                        {"a picture", true, {"me.png"}, false}};
  OpenProfile();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets a folder of its own, so files from an earlier row cannot change its result.
    const auto dir = DataDir() / ("pictures" + std::to_string(n++));
    if (c.create) std::filesystem::create_directories(dir);
    for (const std::string& file : c.files) {
      if (file.ends_with(".png")) {
        ASSERT_TRUE(engine::SaveImagePng(Picture(64, 64, {10, 10, 200, 255}), dir / file));
      } else {
        std::ofstream(dir / file) << "text";
      }
    }
    GameServices::Device().gallery = std::make_shared<engine::FolderGallery>(dir);
    Click(std::string(kPicture) + "GalleryButton");
    // The picker has to open even for a folder that does not exist, because it is the picker that
    // shows the message.
    ASSERT_TRUE(Driver().StepUntilActive("GalleryPicker", 1));
    EXPECT_EQ(Active("GalleryPicker/EmptyMessage"), c.empty);
    if (c.empty) {
      EXPECT_EQ(Read("GalleryPicker/EmptyMessage/Message"),
                "No pictures found. Copy PNG or JPEG pictures into this folder, then open Photos "
                "again:");
      // The full path is shown, so the player can tell where the pictures belong.
      EXPECT_EQ(Read("GalleryPicker/EmptyMessage/Folder"), dir.string());
      // One saved picture is enough, as the other empty rows show the same card. The missing
      // folder is the row chosen for it.
      if (!c.create) {
        Save("gallery_missing_folder.png");
        const engine::Image frame = RenderedFrame();
        engine::UiSystem::Of(Engine()).UpdateLayout();
        const engine::RectF card = Driver()
                                       .Find("GalleryPicker/EmptyMessage")
                                       ->GetComponent<engine::RectTransform>()
                                       ->ScreenRect();
        EXPECT_EQ(PixelAt(frame, static_cast<int>(card.x + 30), static_cast<int>(card.y + 12)),
                  GamePalette::kCard)
            << "the message's card is on the picture";
      }
    }
    // Closing the pick here also clears the way for the next row's click.
    Driver().PressKey("Escape");
    Frames(3);
    EXPECT_EQ(Engine().FindObjectOfType<GalleryPicker>(), nullptr) << "Escape closes the pick";
  }
}

// The drawings chooser shows the picture in use and outlines the drawing in use; Escape closes
// it like its button.
TEST_F(AvatarTest, TheDrawingsChooserMarksTheCurrentAvatarAndClosesOnEscape) {
  OpenProfile();
  ASSERT_EQ(PlayerData::AvatarIndex(), -1) << "a first start keeps the default as a picture";
  Click(std::string(kPicture) + "SelectAvatarButton");
  auto* view = Engine().FindObjectOfType<SelectDefaultAvatarView>();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->currentAvatarImage.get(), nullptr);
  // The pixels are compared, so a preview that shows some other picture of the same size fails.
  EXPECT_EQ(view->currentAvatarImage->Pixels()->rgba, PlayerData::CurrentAvatar().rgba);
  Tap(&view->defaultAvatarButtons[4]->gameObject());
  EXPECT_EQ(PlayerData::AvatarIndex(), 4);
  // The preview must follow the tap at once, before the chooser is closed.
  EXPECT_EQ(view->currentAvatarImage->Pixels()->rgba, PlayerData::LoadAllDefaultAvatars()[4].rgba);
  std::vector<int> expected(view->defaultAvatarButtons.size(), 0);
  expected[4] = 255;
  EXPECT_EQ(Outlines(), expected);
  Save("avatar_chooser.png");
  // On the picture the chosen drawing's ring shows in the marking colour, the others' do not.
  const engine::Image frame = RenderedFrame();
  // Samples the middle of the button's top edge, 4 pixels down, where the ring runs. The layout is
  // updated first so that the rectangle fits the rendered frame.
  const auto ringPixel = [&](int index) {
    engine::UiSystem::Of(Engine()).UpdateLayout();
    const engine::RectF r = view->defaultAvatarButtons[static_cast<size_t>(index)]
                                ->GetComponent<engine::RectTransform>()
                                ->ScreenRect();
    return PixelAt(frame, static_cast<int>(r.Center().x), static_cast<int>(r.y + 4));
  };
  EXPECT_EQ(ringPixel(4), GamePalette::kTime);
  // A neighbour is sampled at the same spot, which rules out a colour that every button has there.
  EXPECT_NE(ringPixel(3), GamePalette::kTime);

  Driver().PressKey("Escape");
  Frames(3);
  EXPECT_FALSE(Active("Settings/SelectAvatarPanel"));
  EXPECT_TRUE(Active("Settings")) << "the screen itself stays";
}

TEST_F(AvatarTest, TheProfilePanelSavesAChosenDrawingOrAPhotoTakenBeforeTheCloudSignIn) {
  Gallery({{"me.png", Picture(500, 500, {250, 200, 40, 255})}});
  Boot();
  PlayerData::SaveUserID("");  // not signed in to the cloud yet
  // Removes a file left by the start, so its absence after the drawing and its presence after the
  // photo are both this test's doing.
  std::filesystem::remove(PlayerData::NewAvatarPath());
  // The panel edits the name and picture, and the window opens on top of it. Their paths are kept
  // apart because the window is closed before the panel is confirmed.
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
  // The choice is held by the editor at this point. The confirm button further down is what has to
  // store it.
  EXPECT_EQ(editor->avatarName, AvatarDrawings::Names()[3]);
  Click(window + "DoneButton");
  Frames(2);
  EXPECT_EQ(Engine().FindObjectOfType<Tabs>(), nullptr) << "a closed window is gone";
  Click("UIController/Main/ListButton/ConfirmButton");
  EXPECT_EQ(PlayerData::LoadAvatarName(), AvatarDrawings::Names()[3]);
  // A drawing is known by its name, so no picture may be left waiting for upload.
  EXPECT_FALSE(std::filesystem::exists(PlayerData::NewAvatarPath()));
  // The stored file must equal a fresh rendering of the same drawing, pixel for pixel.
  EXPECT_EQ(File(PlayerData::AvatarPath()), *AvatarDrawings::Draw(AvatarDrawings::Names()[3]));

  // An own photo, with no cloud user id to name it by.
  Click("StartMenu/Header/Avatar");
  Click(panel + "EditImageButton");
  Click(window + "PictureButton");
  EXPECT_TRUE(Active(window + "PicturePanel"));
  EXPECT_FALSE(Active(window + "CharacterPanel"));
  Click(window + "PicturePanel/GalleryButton");
  PickFirstPictureAndCrop();
  // Looked up again because the panel has been opened a second time, and the earlier pointer may
  // refer to an editor that is gone.
  editor = Engine().FindObjectOfType<ProfileEditor>();
  EXPECT_TRUE(editor->OwnPictureChosen());
  Click(window + "DoneButton");
  Click("UIController/Main/ListButton/ConfirmButton");
  EXPECT_EQ(PlayerData::LoadAvatarName(), PlayerData::kCustomAvatarName);
  const auto pending = File(PlayerData::NewAvatarPath());
  // With no user id the photo cannot be uploaded yet, so confirming must keep the file instead of
  // failing or dropping it.
  ASSERT_TRUE(pending.has_value()) << "kept for the upload at the next sign-in";
  EXPECT_EQ(pending->width, 171);
  EXPECT_EQ(PlayerData::AvatarIndex(), -1);
}

}  // namespace
