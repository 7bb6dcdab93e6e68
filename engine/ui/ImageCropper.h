#pragma once

#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/input/PointerEvents.h"
#include "engine/render/Color.h"
#include "engine/render/Geometry.h"
#include "engine/render/Image.h"

namespace engine {

class Engine;

// The selection is always an oval (the ellipse inscribed in the selected rectangle).
struct CropSettings {
  float minAspect = 1;  // selection width / height
  float maxAspect = 1;
  bool autoZoom = true;  // fit the picture to the view
  Color background = colors::kClear;
  int outputWidth = 171;
  int outputHeight = 171;
};

// success, the source picture, the cropped picture (null unless success).
using CropDone =
    std::function<void(bool, std::shared_ptr<const Image>, std::shared_ptr<const Image>)>;

// The picture cropper: a full-screen view over everything ("ImageCropper") showing the
// picture fitted to the view, an oval selection the player drags to move and scrolls (or
// drags its "Resize" corner) to resize, and the buttons "Cancel" and "Confirm" (labels
// "CancelText" and "ConfirmText"). Confirm cuts the selection out of the source picture as
// CropOval does, resized to the output size with the background outside the oval; the view
// then closes and `done` runs once. One cropper is open at a time: opening another cancels
// the first.
class ImageCropper : public Component,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IScrollHandler {
 public:
  static ImageCropper* Show(Engine& engine, std::shared_ptr<const Image> source,
                            const CropSettings& settings, CropDone done);
  static ImageCropper* Current(Engine& engine);

  // The selection in source pixels.
  RectF Selection() const { return selection_; }
  void SetSelection(RectF selection);
  // Where the picture is shown (design pixels) and its scale.
  RectF PictureRect() const { return pictureRect_; }

  void Confirm();
  void Cancel();

  void OnBeginDrag(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  void OnScroll(PointerEventData& event) override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void Finish(bool success);
  void Build();

  std::shared_ptr<const Image> source_;
  CropSettings settings_;
  CropDone done_;
  RectF selection_;
  RectF pictureRect_;
  float scale_ = 1;
  bool resizing_ = false;
  RectF dragStartSelection_;
  PointF dragStartPointer_;
};

}  // namespace engine
