#pragma once

#include <string>

#include "core/BaseButton.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Scheduler.h"
#include "engine/render/Geometry.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

// The share button of the result screens: hands a picture and a text with the store link to
// the device's share sheet. Screenshot mode shares the stored picture; FixedImage mode renders
// the result picture (ImageShare) to PlayerData::SHARE_PATH and shares that file. Sharing needs
// the storage-writing permission; without it a tap only asks for it.
class ShareButton : public BaseButton {
 public:
  enum class Mode : int { Screenshot = 0, FixedImage = 1 };
  static constexpr const char* kStoragePermission = "android.permission.WRITE_EXTERNAL_STORAGE";
  // The picture shared in Screenshot mode goes out under the game's name.
  static constexpr const char* kProductName = "Arena";
  // The tag of the share routine; one share runs at a time.
  static constexpr const char* kShareTag = "SHARE_TAG";
  // How long a share waits for the rendered picture's file before it gives up, in seconds.
  static constexpr double kPictureWaitSeconds = 10.0;

  Mode mode = Mode::FixedImage;
  engine::Ref<engine::Text> text;  // the caption, when the button has one
  // The permission alert's handler is attached: set when the alert opens, cleared once its
  // first button asked for the permission.
  bool alert = false;

  // "ShareButton" in the look of the result screens: a violet face with the share sign and
  // the caption.
  static ShareButton* Create(engine::GameObject& parent, engine::RectF rect, Mode mode,
                             const char* shortcut = nullptr);

  void RefreshUI() override;
  void Interact() override;
  // No press animation and no button analytics for this button.
  void OnPointerDown(engine::PointerEventData& /*event*/) override {}
  void OnPointerUp(engine::PointerEventData& /*event*/) override {}

  // Start the stored-picture or the rendered-picture routine; nothing while a share of this
  // button is still under way.
  void OneStepSharing();
  void FixedImageSharing();
  bool IsSharing() const;

  // The localised title of the question type the result picture names (see the .cpp).
  static std::string QuestionTypeTitle();

 private:
  void OnAlertComplete(int buttonIndex);
  engine::Routine StoredPictureRoutine();
  engine::Routine RenderedPictureRoutine();

  engine::RoutineHandle sharing_;
};
