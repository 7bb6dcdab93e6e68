#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/BaseButton.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/render/Color.h"
#include "engine/render/Image.h"
#include "engine/ui/ImageCropper.h"

namespace engine {
class Button;
class Engine;
class GameObject;
class Text;
class UiImage;
}  // namespace engine
class WebcamPicture;

// A picture the avatar chooser hands on: a drawing's name or an own photo.
using AvatarChoice =
    std::variant<std::monostate, std::string, std::shared_ptr<const engine::Image>>;
using PicturePtr = std::shared_ptr<const engine::Image>;

// Every photo is cut to the same oval and saved at 171 x 171 pixels.
namespace AvatarCrop {
engine::CropSettings Settings();
// Opens the cropper on a valid picture; `done` gets the cropped picture, or null when the
// crop was cancelled or the picture is unusable (logged).
void Crop(engine::Engine& engine, PicturePtr source, std::function<void(PicturePtr)> done);
}  // namespace AvatarCrop

// Shows the current avatar and follows its changes.
class AvatarDisplay : public engine::Component {
 public:
  engine::Ref<engine::UiImage> image;

  void OnEnable() override;
  void OnDisable() override;
  void Show();

 private:
  int handle_ = 0;
};

// A preview of "avatar.png" with a crop action that does not save.
class AvatarOptions : public engine::Component {
 public:
  engine::Ref<engine::UiImage> avatar;

  void OnEnable() override;
  void Show(PicturePtr texture);
};

// One default drawing; its outline shows while it is the chosen avatar.
class DefaultAvatarButton : public BaseButton {
 public:
  engine::Ref<engine::UiImage> tex;
  engine::Ref<engine::UiImage> outline;
  int32_t id = 0;

  void OnEnable() override;
  void OnDisable() override;
  void Interact() override;
  void SetTexture(PicturePtr texture);
  void SetId(int32_t value);
  void ChangeOutline();

 private:
  int handle_ = 0;
};

// The grid of default drawings.
class SelectDefaultAvatarView : public engine::Component {
 public:
  // Builds one button under the list (the button template).
  std::function<DefaultAvatarButton*(engine::GameObject& list)> defaultAvatarButton;
  engine::Ref<engine::GameObject> list;
  std::vector<engine::Ref<DefaultAvatarButton>> defaultAvatarButtons;
  engine::Ref<engine::UiImage> currentAvatarImage;

  void OnEnable() override;
  void OnDisable() override;
  void ShowCurrent();

 private:
  int handle_ = 0;
};

// Picks a photo from the gallery, crops it and saves it as the avatar (or hands it on).
class GalleryButton : public BaseButton {
 public:
  // When set, the cropped picture goes here instead of being saved.
  std::function<void(PicturePtr)> onPicture;

  void OnEnable() override;
  void Interact() override;
  void LoadImageCallback(const std::string& error, PicturePtr texture);
};

// Takes a photo with the camera, crops it and saves it as the avatar (or hands it on).
class TakeCameraButton : public BaseButton {
 public:
  static constexpr const char* kCameraPermission = "android.permission.CAMERA";
  engine::Ref<WebcamPicture> webcam;
  std::function<void(PicturePtr)> onPicture;

  void OnEnable() override;
  void OnDisable() override;
  void Interact() override;
  void LoadImageCallback(const std::string& error, PicturePtr texture);
  void ShowAskAlert();
  // Tells that the device has no camera at all.
  void ShowNoCameraAlert();

 private:
  void OpenWebcam();
  engine::ScopedConnection webcamHandle_;
};

// A tab of the older chooser window.
class TabButton : public BaseButton {
 public:
  engine::Ref<engine::Text> text;
  engine::Color activeColor = engine::colors::kWhite;
  engine::Color inactiveColor = engine::colors::kBlack;
  engine::Color activeSprite = engine::colors::kWhite;
  engine::Color inactiveSprite = engine::colors::kBlack;
  int index = 0;
  std::function<void(int)> onSelect;

  void Interact() override;
  void SetActive(bool active);

 protected:
  void Caption(const char* term);
};

class CharacterButton : public TabButton {
 public:
  void RefreshUI() override { Caption("Text_tab_title_character"); }
};

class PictureButton : public TabButton {
 public:
  void RefreshUI() override { Caption("Text_tab_title_picture"); }
};

// The older avatar chooser window: a preview, two tabs (drawings, photo) and a close area. It
// passes the choice on instead of saving it.
class Tabs : public engine::Component {
 public:
  engine::Ref<engine::UiImage> previewImage;
  std::vector<engine::Ref<engine::GameObject>> panels;
  std::vector<engine::Ref<TabButton>> buttons;
  engine::Ref<engine::Button> closeArea;
  int currentPanelIndex = 0;
  engine::Signal<const AvatarChoice&> OnChangeAvatar;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void SetPanel(int index);
  void SetImage(PicturePtr texture);
  void HandleChangedAvatar(const AvatarChoice& choice);

 private:
  engine::ScopedConnection closeClick_;
};

// The captions of the cropper's two buttons.
class ImageCropperMenu : public engine::Component {
 public:
  engine::Ref<engine::Text> cancelText, confirmText;

  void OnEnable() override;
};

// Opens the older chooser window through the popup host.
class EditImageButton : public BaseButton {
 public:
  void Interact() override;
};
