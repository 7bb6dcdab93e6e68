#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/render/Image.h"

namespace engine {
class Button;
class Engine;
class GameObject;
class UiImage;
}  // namespace engine

// The in-app camera view (one at a time): the live picture of the front camera (or the rear
// one when there is no front camera), a shutter, a camera switch and a back button.
class WebcamPicture : public engine::Component {
 public:
  static constexpr const char* kTemplateName = "Webcam";
  static constexpr int kMinUsableWidth = 100;

  engine::Ref<engine::Button> takePicture, back, swapCamera;
  engine::Ref<engine::UiImage> webcamImage;
  // Raised with an error text (empty on success) and the picture taken.
  engine::Signal<const std::string&, std::shared_ptr<const engine::Image>> OnTakeCamera;
  std::string FrontCameraName;
  std::string RearCameraName;
  bool isFront = true;

  // The view held now, else a new one made from the stored template (null without it).
  static WebcamPicture* Instance(engine::Engine& engine);

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void SaveImage();
  void SwapCamera();
  void DisableWebcam();
  // A quarter turn; width and height swap.
  static engine::Image RotateTexture(const engine::Image& texture, bool clockwise);
  // The frame shown last (empty before a usable one).
  const std::shared_ptr<const engine::Image>& CurrentFrame() const { return frame_; }

  static engine::GameObject* BuildTemplate(engine::Engine& engine, engine::GameObject* parent);

 private:
  void StartCamera(const std::string& name);
  std::shared_ptr<const engine::Image> frame_;
  engine::ScopedConnection takeClick_, backClick_, swapClick_;
  static inline thread_local engine::Ref<WebcamPicture> held_;
};
