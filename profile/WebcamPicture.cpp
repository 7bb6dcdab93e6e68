/*
 * Shows the device camera's live picture on its own canvas and hands a still of it to the
 * listeners of OnTakeCamera. Instance returns the held view or makes one from the template; Start
 * picks a camera by name, Update stores each usable frame in frame_ and shows it, and SaveImage
 * turns that last frame and emits it. SwapCamera restarts on the other side, and DisableWebcam
 * stops the camera before it destroys the object. Without a camera the view still opens, and the
 * shutter then reports an error text.
 */
#include "profile/WebcamPicture.h"

#include "core/GameServices.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/locale/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"
#include "uikit/GamePalette.h"
#include "uikit/MenuWidgets.h"

namespace {

engine::ICamera* Camera() {
  return GameServices::Device().camera.get();
}

}  // namespace

WebcamPicture* WebcamPicture::Instance(engine::Engine& e) {
  // A view whose destruction has begun counts as absent, so a caller is not handed an object about
  // to vanish.
  if (WebcamPicture* view = held_.get(); view && !view->IsBeingDestroyed()) return view;
  engine::GameObject* object = e.Templates().Instantiate(kTemplateName);
  WebcamPicture* view = object ? object->GetComponentInChildren<WebcamPicture>(true) : nullptr;
  if (!view) engine::Log::Error("[WebcamPicture] No template \"Webcam\"");
  // Null is stored too, so the next call tries the template again.
  held_ = view;
  return view;
}

void WebcamPicture::OnEnable() {
  // The callbacks keep a Ref instead of a bare this and look it up at each click, so a click that
  // comes after the view is gone does nothing.
  engine::Ref<WebcamPicture> self(this);
  const auto bind = [&self](const engine::Ref<engine::Button>& button, engine::ScopedConnection& id,
                            auto action) {
    if (engine::Button* b = button.get()) {
      id = b->onClick.Connect([self, action] {
        if (WebcamPicture* w = self.get()) (w->*action)();
      });
    }
  };
  bind(takePicture, takeClick_, &WebcamPicture::SaveImage);
  bind(back, backClick_, &WebcamPicture::DisableWebcam);
  bind(swapCamera, swapClick_, &WebcamPicture::SwapCamera);
}

// Pairs with OnEnable, which connects afresh at each enable.
void WebcamPicture::OnDisable() {
  takeClick_.Disconnect();
  backClick_.Disconnect();
  swapClick_.Disconnect();
}

void WebcamPicture::Start() {
  engine::ICamera* camera = Camera();
  const std::vector<engine::CameraDevice> devices =
      camera ? camera->Devices() : std::vector<engine::CameraDevice>{};
  if (devices.empty()) engine::Log::Error("Camera devices is null");
  // The last device of each facing wins: with two rear cameras the second name replaces the first.
  for (const engine::CameraDevice& device : devices) {
    engine::Log::Debug("Camera Name: " + device.name);
    (device.frontFacing ? FrontCameraName : RearCameraName) = device.name;
  }
  // With no device at all both names stay empty, and StartCamera logs the error and returns.
  isFront = !FrontCameraName.empty();
  StartCamera(isFront ? FrontCameraName : RearCameraName);
}

void WebcamPicture::StartCamera(const std::string& name) {
  engine::ICamera* camera = Camera();
  if (!camera || name.empty() || !camera->Start(name)) {
    engine::Log::Error("Webcam Texture is null");
    return;
  }
  // The former camera's frame must not be sent as a picture of the new one. Until Update accepts a
  // frame, SaveImage reports an error.
  frame_.reset();
}

void WebcamPicture::Update() {
  engine::ICamera* camera = Camera();
  if (!camera || !camera->IsRunning()) return;
  std::optional<engine::Image> frame = camera->CurrentFrame();
  // A frame 99 pixels wide is passed over and one of 100 is taken; the earlier picture stays on
  // show meanwhile.
  if (!frame || !frame->Valid() || frame->width < kMinUsableWidth) {
    engine::Log::Debug("Still waiting another frame for correct info...");
    return;
  }
  // frame_ is empty just for the first usable frame after a start, so the ratio is logged once per
  // start. The casts matter: 640 / 480 in integers would give 1.
  if (!frame_) {
    engine::Log::Debug("Webcam Ratio: " + engine::FormatArg(static_cast<float>(frame->width) /
                                                            static_cast<float>(frame->height))
                                              .Text());
  }
  // A new image is made for each frame instead of writing into the old one, so whoever holds an
  // earlier pointer keeps an unchanged picture.
  frame_ = std::make_shared<const engine::Image>(std::move(*frame));
  if (engine::UiImage* image = webcamImage.get()) {
    image->preserveAspect = true;
    image->SetPixels(frame_);
  }
}

void WebcamPicture::SaveImage() {
  if (!frame_) {
    OnTakeCamera.Emit("Texture is null", nullptr);
    return;
  }
  engine::Image picture = RotateTexture(*frame_, false);
  // One quarter counter-clockwise and two clockwise come to a single clockwise quarter, so the
  // rear picture ends half a turn from the front one. Either way a 1280x720 frame leaves as
  // 720x1280.
  if (!isFront) picture = RotateTexture(RotateTexture(picture, true), true);
  OnTakeCamera.Emit("", std::make_shared<const engine::Image>(std::move(picture)));
}

// The running camera is stopped before the other is started. isFront also chooses the turn in
// SaveImage, so it has to change together with the camera.
void WebcamPicture::SwapCamera() {
  if (engine::ICamera* camera = Camera()) camera->Stop();
  isFront = !isFront;
  StartCamera(isFront ? FrontCameraName : RearCameraName);
}

void WebcamPicture::DisableWebcam() {
  if (engine::ICamera* camera = Camera()) camera->Stop();
  // Cleared just when it points here, so closing a stray view does not make Instance forget the
  // current one.
  if (held_.get() == this) held_.reset();
  engine::Destroy(&gameObject());
}

engine::Image WebcamPicture::RotateTexture(const engine::Image& texture, bool clockwise) {
  engine::Image out;
  if (!texture.Valid()) return out;
  const int w = texture.width;
  const int h = texture.height;
  out.width = h;
  out.height = w;
  out.rgba.resize(texture.rgba.size());
  // Rows run from the top here: a quarter clockwise takes (x, y) to (h - 1 - y, x), a quarter
  // counter-clockwise to (y, w - 1 - x).
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int nx = clockwise ? h - 1 - y : y;
      const int ny = clockwise ? x : w - 1 - x;
      const size_t from =
          (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      // The output's rows are h pixels long, so h is the stride here. With w = 3 and h = 2,
      // clockwise, pixel (2, 0) goes to (1, 2): (2 * 2 + 1) * 4 = 20, the last of the six pixels.
      const size_t to =
          (static_cast<size_t>(ny) * static_cast<size_t>(h) + static_cast<size_t>(nx)) * 4;
      for (int c = 0; c < 4; ++c)
        out.rgba[to + static_cast<size_t>(c)] = texture.rgba[from + static_cast<size_t>(c)];
    }
  }
  return out;
}

engine::GameObject* WebcamPicture::BuildTemplate(engine::Engine& e, engine::GameObject* parent) {
  engine::GameObject* root = engine::ui::CreateCanvas(e, kTemplateName, 30000);
  if (parent) root->SetParent(parent);
  engine::UiImage* dim =
      engine::ui::CreateImage(*root, "Background", engine::Canvas::FrameRect(), GamePalette::kInk);
  dim->gradientTo = engine::colors::kBlack;
  auto* view = root->AddComponent<WebcamPicture>();
  // Picture and shutter share the centre line x = 360: 40 + 640 / 2 and 290 + 140 / 2.
  view->webcamImage =
      engine::ui::CreateImage(*root, "WebcamImage", {40, 160, 640, 860}, engine::colors::kWhite);
  view->back =
      MenuWidgets::Button(*root, "Back", {30, 60, 84, 84}, "<", GamePalette::kFalse, 40, "Escape");
  engine::Button* shutter = MenuWidgets::Button(*root, "TakePicture", {290, 1080, 140, 140}, "",
                                                GamePalette::kCard, 40, "Return");
  if (auto* face = shutter->GetComponent<engine::UiImage>()) {
    face->shape = engine::ImageShape::Circle;
    face->outlineWidth = 10;
    face->outlineColor = GamePalette::kIdle;
  }
  view->takePicture = shutter;
  view->swapCamera = MenuWidgets::Button(*root, "SwapCamera", {520, 1108, 130, 84}, "<>",
                                         GamePalette::kIdle, 36, "Tab");
  return root;
}
