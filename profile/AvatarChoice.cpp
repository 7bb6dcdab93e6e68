/*
 * Turns a photo or a default drawing into the player's avatar and keeps what the screen shows of
 * it in step. The gallery and camera buttons bring a photo to their LoadImageCallback, which sends
 * it through AvatarCrop::Crop; Deliver then saves the result or gives it to onPicture. A default
 * drawing skips the crop and only changes the index kept by PlayerData. Views that follow the
 * avatar subscribe to PlayerData when enabled and must unsubscribe when disabled. Callbacks hold
 * an engine::Ref and look the component up when they run, since it may be gone by then.
 */
#include "profile/AvatarChoice.h"

#include <algorithm>

#include "core/GameServices.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "core/PopupHost.h"
#include "core/TextExtension.h"
#include "core/WebcamDevices.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "profile/GalleryPicker.h"
#include "profile/ProfileWidgets.h"
#include "profile/WebcamPicture.h"

namespace {

// Takes the image by value, so a temporary is moved in and a lasting one is copied. The result is
// const because several widgets may hold the same pixels.
PicturePtr Share(engine::Image image) {
  return std::make_shared<const engine::Image>(std::move(image));
}

// Saves a cropped photo as the avatar, or hands it to whoever asked for it.
void Deliver(const std::function<void(PicturePtr)>& onPicture, const PicturePtr& cropped) {
  // A set onPicture replaces the save: with it, PlayerData is not touched.
  if (onPicture) {
    onPicture(cropped);
    return;
  }
  // Dereferenced without a test, so callers must pass a non-null picture; both callers check
  // theirs first.
  PlayerData::SaveAvatar(*cropped);
}

}  // namespace

// ---- AvatarCrop -----------------------------------------------------------------------------

namespace AvatarCrop {

// Equal aspect limits of 1 hold the selection to a square, so scaling it to the square output does
// not stretch the face.
engine::CropSettings Settings() {
  engine::CropSettings settings;
  settings.minAspect = 1;
  settings.maxAspect = 1;
  settings.autoZoom = true;
  settings.background = engine::colors::kClear;
  settings.outputWidth = 171;
  settings.outputHeight = 171;
  return settings;
}

// For an unusable source, done runs before this returns; otherwise it is left to the cropper's
// callback. Callers must work with either order.
void Crop(engine::Engine& e, PicturePtr source, std::function<void(PicturePtr)> done) {
  if (!source || !source->Valid()) {
    engine::Log::Warning("[AvatarCrop] The picture is unusable: nothing to crop");
    if (done) done(nullptr);
    return;
  }
  engine::ImageCropper* cropper =
      engine::ImageCropper::Show(e, std::move(source), Settings(),
                                 [done](bool success, PicturePtr /*source*/, PicturePtr cropped) {
                                   if (!done) return;
                                   // Cancel, failure and an invalid result all become null, so a
                                   // caller has just the pointer to test.
                                   done(success && cropped && cropped->Valid() ? cropped : nullptr);
                                 });
  // The menu goes on the cropper's own object because it finds its two captions by path below the
  // object it sits on.
  if (cropper) cropper->gameObject().AddComponent<ImageCropperMenu>();
}

}  // namespace AvatarCrop

// ---- AvatarDisplay / AvatarOptions ----------------------------------------------------------

void AvatarDisplay::OnEnable() {
  // An image assigned by the builder is kept; otherwise the one on the same object is used.
  if (!image) image = GetComponent<engine::UiImage>();
  // Drawn on each enable, as the avatar may have changed while this was disabled and not
  // subscribed.
  Show();
  engine::Ref<AvatarDisplay> self(this);
  handle_ = PlayerData::OnChangedAvatarSubscribe([self] {
    if (AvatarDisplay* d = self.get()) {
      engine::Log::Debug("Avatar Changed!");
      d->Show();
    }
  });
}

void AvatarDisplay::OnDisable() {
  PlayerData::OnChangedAvatarUnsubscribe(handle_);
  handle_ = 0;
}

void AvatarDisplay::Show() {
  if (engine::UiImage* i = image.get()) i->SetPixels(Share(PlayerData::CurrentAvatar()));
}

// Reads the avatar once per enable and does not subscribe, so a save made while this is showing
// does not alter the preview.
void AvatarOptions::OnEnable() {
  if (engine::UiImage* i = avatar.get()) i->SetPixels(Share(PlayerData::LoadAvatar()));
}

void AvatarOptions::Show(PicturePtr texture) {
  engine::Ref<AvatarOptions> self(this);
  AvatarCrop::Crop(engine(), std::move(texture), [self](PicturePtr cropped) {
    AvatarOptions* o = self.get();
    // A cancelled or failed crop leaves the earlier preview in place.
    if (!o || !cropped) return;
    if (engine::UiImage* i = o->avatar.get()) i->SetPixels(cropped);
  });
}

// ---- Default drawings -----------------------------------------------------------------------

void DefaultAvatarButton::OnEnable() {
  BaseButton::OnEnable();
  engine::Ref<DefaultAvatarButton> self(this);
  handle_ = PlayerData::OnChangedAvatarSubscribe([self] {
    if (DefaultAvatarButton* b = self.get()) b->ChangeOutline();
  });
  // Catches up with a choice made while the button was disabled.
  ChangeOutline();
}

void DefaultAvatarButton::OnDisable() {
  BaseButton::OnDisable();
  PlayerData::OnChangedAvatarUnsubscribe(handle_);
  handle_ = 0;
}

// No outline is touched here. Each enabled button redraws its own when PlayerData reports the
// change, so the old choice loses its outline as the new one gains it.
void DefaultAvatarButton::Interact() {
  PlayerData::ChangeAvatar(id);
}

void DefaultAvatarButton::SetTexture(PicturePtr texture) {
  if (engine::UiImage* i = tex.get()) i->SetPixels(std::move(texture));
}

// The outline is worked out again because a button enabled before this call compared the default
// id 0. With drawing 3 chosen, its button starts without an outline and gets it from SetId(3).
void DefaultAvatarButton::SetId(int32_t value) {
  id = value;
  ChangeOutline();
}

void DefaultAvatarButton::ChangeOutline() {
  engine::UiImage* o = outline.get();
  if (!o) return;
  engine::Color c = o->color();
  // Only the alpha changes, so the outline keeps its set colour. With index 2 chosen, the button
  // with id 2 gets 255 and the one with id 1 gets 0.
  c.a = id == PlayerData::AvatarIndex() ? 255 : 0;
  o->SetColor(c);
}

// Builds the grid anew on each enable, since OnDisable destroys it. Without a list or a button
// factory it stops before subscribing.
void SelectDefaultAvatarView::OnEnable() {
  engine::GameObject* parent = list.get();
  if (!parent || !defaultAvatarButton) return;
  defaultAvatarButtons.clear();
  const std::vector<engine::Image>& drawings = PlayerData::LoadAllDefaultAvatars();
  for (size_t i = 0; i < drawings.size(); ++i) {
    DefaultAvatarButton* button = defaultAvatarButton(*parent);
    if (!button) continue;
    button->SetTexture(Share(drawings[i]));
    // The id is the drawing's position in PlayerData's list, not the count of buttons made. If the
    // factory gives none for drawing 1, drawing 2 still gets id 2 and selects the right picture.
    button->SetId(static_cast<int32_t>(i));
    defaultAvatarButtons.emplace_back(button);
  }
  ShowCurrent();
  // The current picture follows a choice made in the grid.
  engine::Ref<SelectDefaultAvatarView> self(this);
  handle_ = PlayerData::OnChangedAvatarSubscribe([self] {
    if (SelectDefaultAvatarView* v = self.get()) v->ShowCurrent();
  });
}

void SelectDefaultAvatarView::ShowCurrent() {
  if (engine::UiImage* current = currentAvatarImage.get())
    current->SetPixels(Share(PlayerData::CurrentAvatar()));
}

void SelectDefaultAvatarView::OnDisable() {
  PlayerData::OnChangedAvatarUnsubscribe(handle_);
  handle_ = 0;
  // Everything under the list is destroyed, not just the buttons made here, so nothing that should
  // last may be placed there.
  if (engine::GameObject* parent = list.get()) {
    for (engine::GameObject* child : parent->children()) engine::Destroy(child);
  }
  defaultAvatarButtons.clear();
}

// ---- GalleryButton --------------------------------------------------------------------------

void GalleryButton::OnEnable() {
  BaseButton::OnEnable();
  // A missing gallery is only logged here; the button stays usable and Interact reports it again.
  if (!GameServices::Device().gallery) engine::Log::Warning("[GalleryButton] No photo gallery");
}

void GalleryButton::Interact() {
  // The gallery handle is copied into the callback below, which may run after this method has
  // returned.
  auto gallery = GameServices::Device().gallery;
  if (!gallery) {
    LoadImageCallback("No photo gallery", nullptr);
    return;
  }
  engine::Ref<GalleryButton> self(this);
  GalleryPicker::Open(engine(), "", [self, gallery](std::optional<std::filesystem::path> path) {
    GalleryButton* button = self.get();
    if (!button || !path) return;  // nothing picked
    std::optional<engine::Image> picture = gallery->Load(*path);
    if (!picture || !picture->Valid()) {
      button->LoadImageCallback("Cannot load " + path->filename().string(), nullptr);
      return;
    }
    button->LoadImageCallback("", Share(std::move(*picture)));
  });
}

// An empty error means success. A picture must come with an empty error, or it is dropped with
// just a log line.
void GalleryButton::LoadImageCallback(const std::string& error, PicturePtr texture) {
  if (!error.empty()) {
    engine::Log::Warning("[GalleryButton] Load Image Callback: " + error);
    return;
  }
  engine::Ref<GalleryButton> self(this);
  AvatarCrop::Crop(engine(), std::move(texture), [self](PicturePtr cropped) {
    GalleryButton* button = self.get();
    // A cancelled crop delivers nothing, so the saved avatar stays as it was.
    if (button && cropped) Deliver(button->onPicture, cropped);
  });
}

// ---- TakeCameraButton -----------------------------------------------------------------------

void TakeCameraButton::OnEnable() {
  BaseButton::OnEnable();
  if (const auto& camera = GameServices::Device().camera) {
    engine::Log::Debug("Device Model: " + camera->DeviceModel());
    engine::Log::Debug("Device Name: " + camera->DeviceModel());
  }
}

void TakeCameraButton::OnDisable() {
  BaseButton::OnDisable();
  // A picture taken in the webcam view while this button is disabled no longer reaches it.
  webcamHandle_.Disconnect();
}

// Chooses between two cameras. When the camera's model is among the webcam devices, the in-app
// view is used, after permission where that is needed; otherwise the system camera is asked to
// open. Without a camera, or when the system camera does not open, an alert explains why.
void TakeCameraButton::Interact() {
  engine::DeviceServices& device = GameServices::Device();
  const auto& camera = device.camera;
  if (!camera) {
    ShowNoCameraAlert();
    return;
  }
  const std::vector<std::string>& inApp = WebcamDevices::List();
  const bool listed = std::find(inApp.begin(), inApp.end(), camera->DeviceModel()) != inApp.end();
  if (listed) {
    const auto& permissions = device.permissions;
    // With no permission service, or with permission already granted, control falls through to
    // OpenWebcam below.
    if (permissions && !permissions->IsGranted(kCameraPermission)) {
      engine::Ref<TakeCameraButton> self(this);
      permissions->Request(kCameraPermission, [self, permissions](bool granted) {
        TakeCameraButton* button = self.get();
        if (!button) return;
        if (!granted) {
          button->ShowAskAlert();
          return;
        }
        permissions->Request(kCameraPermission, [self](bool again) {
          if (TakeCameraButton* b = self.get(); b && again) b->OpenWebcam();
        });
      });
      // The answer arrives in the callback, so the view must not be opened from here.
      return;
    }
    OpenWebcam();
    return;
  }
  engine::Ref<TakeCameraButton> self(this);
  const bool opened = camera->OpenSystemCamera(
      true, [self](const std::string& error, std::optional<engine::Image> shot) {
        TakeCameraButton* button = self.get();
        if (!button) return;
        // No error but no picture is a failure too. It gets a text of its own because
        // LoadImageCallback would read an empty error as success.
        if (!error.empty() || !shot) {
          button->LoadImageCallback(error.empty() ? "No picture" : error, nullptr);
          return;
        }
        button->LoadImageCallback("", Share(std::move(*shot)));
      });
  // Once opened, the result comes through the callback; the alerts below are for a camera that did
  // not open.
  if (opened) return;
  // A device that lists no camera has none to allow: asking for it would lead nowhere.
  if (camera->Devices().empty()) {
    ShowNoCameraAlert();
  } else {
    ShowAskAlert();
  }
}

void TakeCameraButton::OpenWebcam() {
  WebcamPicture* view = WebcamPicture::Instance(engine());
  if (!view) return;
  // Drops the connection of an earlier press, so one shot is not handled twice.
  webcamHandle_.Disconnect();
  // Remembered so that LoadImageCallback can turn the view off after a good shot.
  webcam = view;
  engine::Ref<TakeCameraButton> self(this);
  webcamHandle_ = view->OnTakeCamera.Connect(
      [self](const std::string& error, std::shared_ptr<const engine::Image> picture) {
        if (TakeCameraButton* b = self.get()) b->LoadImageCallback(error, std::move(picture));
      });
}

void TakeCameraButton::ShowAskAlert() {
  const auto& alert = GameServices::Device().alert;
  if (!alert) {
    engine::Log::Warning("[TakeCameraPicture] No alert to ask for the camera");
    return;
  }
  // A desktop has no settings page of the app to open, so the alert offers none.
  alert->Show(GameText::Translate("Text_tab_title_picture", true),
              GameText::Translate("Text_desc_ask_camera", true),
              {GameText::Translate("Text_desc_button_confirm", true)}, nullptr);
}

void TakeCameraButton::ShowNoCameraAlert() {
  const auto& alert = GameServices::Device().alert;
  if (!alert) {
    engine::Log::Warning("[TakeCameraPicture] No alert to say there is no camera");
    return;
  }
  alert->Show(GameText::Translate("take_photo", true),
              GameText::Translate("Text_desc_no_camera", true),
              {GameText::Translate("Text_desc_button_confirm", true)}, nullptr);
}

// Receives the shots of both the webcam view and the system camera. An error returns before the
// webcam is released, so the view stays connected and a later shot can still arrive.
void TakeCameraButton::LoadImageCallback(const std::string& error, PicturePtr texture) {
  if (!error.empty()) {
    engine::Log::Warning("[TakeCameraPicture] Load Image Callback: " + error);
    return;
  }
  engine::Ref<TakeCameraButton> self(this);
  AvatarCrop::Crop(engine(), std::move(texture), [self](PicturePtr cropped) {
    TakeCameraButton* button = self.get();
    if (button && cropped) Deliver(button->onPicture, cropped);
  });
  if (WebcamPicture* view = webcam.get()) {
    // The connection and the reference are cleared before the view is turned off, so nothing
    // DisableWebcam sets off can come back to this button through them. The local pointer keeps
    // the view at hand for that last call.
    webcamHandle_.Disconnect();
    webcam.reset();
    view->DisableWebcam();
  }
}

// ---- Tabs -----------------------------------------------------------------------------------

void TabButton::Interact() {
  // The tab does not recolour itself; that is left to SetActive, which Tabs::SetPanel calls for
  // each tab.
  if (onSelect) onSelect(index);
}

// Changes colours only: the object itself is neither enabled nor disabled, unlike the panels.
void TabButton::SetActive(bool active) {
  if (auto* face = GetComponent<engine::UiImage>())
    face->SetColor(active ? activeSprite : inactiveSprite);
  if (engine::Text* t = text.get()) t->SetColor(active ? activeColor : inactiveColor);
}

void TabButton::Caption(const char* term) {
  ProfileWidgets::SetTerm(text.get(), term, engine::kStyleBold);
}

void Tabs::Start() {
  // Brings panels and tabs in line with the starting index: with index 0 and two panels, the first
  // shows and the second is hidden.
  SetPanel(currentPanelIndex);
}

void Tabs::OnEnable() {
  if (engine::Button* close = closeArea.get()) {
    engine::Ref<Tabs> self(this);
    // Closing only deactivates the window; OnDisable then destroys it.
    closeClick_ = close->onClick.Connect([self] {
      if (Tabs* t = self.get()) t->gameObject().SetActive(false);
    });
  }
}

void Tabs::OnDisable() {
  closeClick_.Disconnect();
  // Disabling the window ends it, so it cannot be hidden and shown again. The check avoids a
  // second destroy when OnDisable runs as part of the destruction.
  if (!IsBeingDestroyed()) engine::Destroy(&gameObject());
}

// A bad index is refused before anything changes, so the current panel stays. With two panels, 0
// and 1 are accepted, while -1 and 2 are logged.
void Tabs::SetPanel(int index) {
  if (index < 0 || index >= static_cast<int>(panels.size())) {
    engine::Log::Warning("[Tabs] No panel " + std::to_string(index));
    return;
  }
  for (auto& button : buttons)
    if (TabButton* b = button.get()) b->SetActive(false);
  for (auto& panel : panels)
    if (engine::GameObject* p = panel.get()) p->SetActive(false);
  currentPanelIndex = index;
  if (engine::GameObject* p = panels[static_cast<size_t>(index)].get()) p->SetActive(true);
  // There may be fewer tabs than panels; the panel is still shown, with no tab lit.
  if (static_cast<size_t>(index) < buttons.size())
    if (TabButton* b = buttons[static_cast<size_t>(index)].get()) b->SetActive(true);
}

void Tabs::SetImage(PicturePtr texture) {
  if (engine::UiImage* preview = previewImage.get()) preview->SetPixels(std::move(texture));
}

// Shows the choice in the preview first and passes it on only if that worked. An unknown drawing
// name, a null photo or an empty choice returns before the signal.
void Tabs::HandleChangedAvatar(const AvatarChoice& choice) {
  if (const std::string* name = std::get_if<std::string>(&choice)) {
    std::optional<engine::Image> drawing = PlayerData::LoadDefaultAvatar(*name);
    if (!drawing) {
      engine::Log::Warning("[Tabs] No drawing named " + *name);
      return;
    }
    SetImage(Share(std::move(*drawing)));
  } else if (const PicturePtr* photo = std::get_if<PicturePtr>(&choice)) {
    if (!*photo) return;
    SetImage(*photo);
  } else {
    return;
  }
  // Listeners get the choice as it came: for a drawing that is its name, not the pixels loaded for
  // the preview.
  OnChangeAvatar.Emit(choice);
}

// ---- ImageCropperMenu / EditImageButton -----------------------------------------------------

void ImageCropperMenu::OnEnable() {
  // Accepts a Text on the named object itself or, failing that, on one of its children.
  const auto find = [this](const char* name) -> engine::Text* {
    engine::GameObject* o = gameObject().Find(name);
    if (!o) return nullptr;
    auto* t = o->GetComponent<engine::Text>();
    return t ? t : o->GetComponentInChildren<engine::Text>();
  };
  // A text assigned beforehand is kept; the lookup only fills a gap.
  if (!cancelText) cancelText = find("Cancel/CancelText");
  if (!confirmText) confirmText = find("Confirm/ConfirmText");
  ProfileWidgets::SetTerm(cancelText.get(), "Text_desc_button_cancel", engine::kStyleBold);
  ProfileWidgets::SetTerm(confirmText.get(), "Text_desc_button_confirm", engine::kStyleBold);
}

void EditImageButton::Interact() {
  // Without a popup host the press does nothing.
  if (IPopupHost* host = PopupHost::Instance(engine())) host->ShowAvatarTab();
}
