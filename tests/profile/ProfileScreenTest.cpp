// Render tests: each profile screen saved as a picture under build/<preset>/screens/.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "engine/device/DeviceServices.h"
#include "engine/popup/Popups.h"
#include "engine/render/ImageFile.h"
#include "tests/profile/ProfileFixture.h"

namespace {

class ProfileScreenTest : public profiletest::ProfileTest {};

// Walks one booted game through its profile screens and saves a picture at each stop. The pictures
// are compared with nothing: the test fails on a path that can't be clicked or a file that can't
// be written. The steps share one session, so each starts on the screen the step before it left.
TEST_F(ProfileScreenTest, TheProfileScreensRender) {
  GameServices::Prefs();
  PlayerData::SaveNickName("Evelyn");
  const auto gallery = DataDir() / "gallery";
  std::filesystem::create_directories(gallery);
  // One picture is wide (400 x 300) and one tall (300 x 400), which gives the gallery both shapes
  // to lay out.
  ASSERT_TRUE(engine::SaveImagePng(Picture(400, 300, {240, 120, 60, 255}), gallery / "beach.png"));
  ASSERT_TRUE(engine::SaveImagePng(Picture(300, 400, {60, 160, 240, 255}), gallery / "sky.png"));
  // The gallery and the camera are put in place before Boot, so the screens opened later find
  // them.
  GameServices::Device().gallery = std::make_shared<engine::FolderGallery>(gallery);
  auto camera = std::make_shared<engine::ScriptedCamera>();
  camera->model = "Xiaomi Redmi Note 8";
  camera->devices = {{"front", true}};
  camera->frames.push_back(Picture(640, 480, {90, 170, 120, 255}));
  GameServices::Device().camera = camera;

  Boot();
  Save("start_menu.png");
  Click("StartMenu/Header/OptionsButton");
  Frames(20);
  Save("options_panel.png");
  Click("UIController/Main/ListButton/BigConfirmButton");
  Click("StartMenu/Header/Avatar");
  Click("UIController/Main/PopUpParent/PictureAndNameEdit/NameField");
  // Type names no object: the text goes to the field that the click before it selected, so the two
  // lines stay together.
  Driver().Type("Al");
  Frames(20);
  Save("edit_profile_panel.png");
  Click("UIController/Main/PopUpParent/PictureAndNameEdit/EditImageButton");
  Frames(20);
  Save("avatar_tab.png");
  Click("UIController/AvatarTab/Window/PictureButton");
  Frames(5);
  Save("avatar_tab_picture.png");
  Click("UIController/AvatarTab/Window/DoneButton");
  Click("UIController/Main/ListButton/CancelButton");

  Click("StartMenu/SettingsButton");
  Frames(20);
  Save("profile.png");
  Click("Settings/IdentityCard/NameField");
  Driver().Type("Ev3");
  Frames(5);
  Save("profile_typing.png");
  Click("Settings/Title");
  Click("Settings/PictureCard/SelectAvatarButton");
  Frames(20);
  Save("profile_drawings.png");
  Click("Settings/SelectAvatarPanel/Card/DoneButton");
  Click("Settings/SoundCard/LanguageDropdown");
  Frames(5);
  Save("profile_languages.png");
  // This tap takes a point, not a path, so Click's three frames have to be run by hand after it.
  Driver().TapAt({20, 1250});  // beside the list
  Frames(3);
  Click("Settings/IdentityCard/CopyButton");
  Frames(30);
  Save("sharing.png");
  Click("FloatSharing/Card/CloseButton");
  Frames(20);
  Click("Settings/PictureCard/GalleryButton");
  Frames(5);
  Save("gallery_pick.png");
  Click("GalleryPicker/Pictures/Content/Picture/Face");
  Frames(5);
  Save("cropper.png");
  Click("ImageCropper/Confirm");
  Frames(5);
  Click("Settings/PictureCard/TakeCameraButton");
  Frames(5);
  Save("webcam.png");
  Click("Webcam/Back");
  Frames(3);
  Save("profile_photo.png");
  engine::Popups::Of(Engine()).HideAll(true);
  // Pause is shown by its name, with no match started, once HideAll has been called on the popups
  // opened above.
  engine::Popups::Of(Engine()).Show("Pause", true);
  Frames(5);
  Save("pause_sound_buttons.png");
}

}  // namespace
