/*
 * Shows a full-screen cropper in which the user moves and resizes an oval selection over a
 * picture, then reports the result through a callback. The selection is kept in source pixels;
 * pictureRect_ and scale_, set once in Build, map it to the screen. Drags and scrolling go through
 * SetSelection, which enforces the limits, and LateUpdate copies the result to the overlay. The
 * stored callback also marks the cropper as open: Finish and OnDestroy take it out before calling
 * it, so it runs once.
 */
#include "engine/ui/ImageCropper.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/OvalCrop.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"

namespace engine {

namespace {

constexpr int kSortOrder = 29000;
constexpr RectF kViewArea{40, 160, 640, 860};
constexpr float kMinSelection = 16;  // source pixels

// Draws the dimmed surround and the oval outline of the selection.
class SelectionOverlay : public Graphic {
 public:
  RectF picture;
  RectF selection;  // design pixels
  void Draw(UiDrawContext& context, const RectF&) override {
    Renderer& r = context.renderer;
    const Color dim{0, 0, 0, 150};
    const RectF& p = picture;
    // Clipped to the picture so that no band below gets a negative size. The top and bottom bands
    // span the full width and the side bands only the selection's height, so the translucent bands
    // never overlap and darken twice.
    const RectF s = selection.Intersect(p);
    r.FillRect({p.x, p.y, p.w, s.y - p.y}, dim);
    r.FillRect({p.x, s.Bottom(), p.w, p.Bottom() - s.Bottom()}, dim);
    r.FillRect({p.x, s.y, s.x - p.x, s.h}, dim);
    r.FillRect({s.Right(), s.y, p.Right() - s.Right(), s.h}, dim);
    r.StrokeEllipse(selection, 4, colors::kWhite);
    r.FillCircle({selection.Right(), selection.Bottom()}, 14, colors::kWhite);
  }
};

}  // namespace

ImageCropper* ImageCropper::Current(Engine& engine) {
  for (ImageCropper* c : engine.FindObjectsOfType<ImageCropper>()) {
    // Skips a cropper that has already reported but can still be found.
    if (!c->IsBeingDestroyed() && c->done_) return c;
  }
  return nullptr;
}

ImageCropper* ImageCropper::Show(Engine& engine, std::shared_ptr<const Image> source,
                                 const CropSettings& settings, CropDone done) {
  // The earlier cropper's callback runs here, with false, before the new one is built.
  if (ImageCropper* open = Current(engine)) open->Cancel();
  if (!source || !source->Valid()) {
    Log::Warning("[ImageCropper] No picture to crop");
    if (done) done(false, source, nullptr);
    return nullptr;
  }
  Engine::BuildScope build(engine);
  GameObject* root = ui::CreateCanvas(engine, "ImageCropper", kSortOrder);
  auto* cropper = root->AddComponent<ImageCropper>();
  cropper->source_ = std::move(source);
  cropper->settings_ = settings;
  cropper->done_ = std::move(done);
  cropper->Build();
  return cropper;
}

void ImageCropper::Build() {
  GameObject& root = gameObject();
  ui::CreateImage(root, "Backdrop", Canvas::FrameRect(), Color{25, 25, 30, 255});
  const float w = static_cast<float>(source_->width), h = static_cast<float>(source_->height);
  // The smaller ratio makes the whole picture fit, and small pictures are enlarged. A 1280 x 860
  // source gets min(0.5, 1) = 0.5, so it is shown at 640 x 430 with its corner at (40, 375).
  scale_ = settings_.autoZoom ? std::min(kViewArea.w / w, kViewArea.h / h) : 1.0f;
  pictureRect_ = {kViewArea.x + (kViewArea.w - w * scale_) / 2,
                  kViewArea.y + (kViewArea.h - h * scale_) / 2, w * scale_, h * scale_};
  UiImage* picture = ui::CreateImage(root, "Picture", pictureRect_);
  picture->SetPixels(source_);
  auto* overlay =
      ui::CreatePanel(root, "Selection", Canvas::FrameRect())->AddComponent<SelectionOverlay>();
  overlay->raycastTarget = false;
  overlay->picture = pictureRect_;
  // Takes the ratio nearest to a circle that the limits allow: limits of 0.5 to 0.8 give 0.8. The
  // max keeps the clamp bounds in order.
  const float aspect =
      std::clamp(1.0f, settings_.minAspect, std::max(settings_.minAspect, settings_.maxAspect));
  selection_ = CenteredSelection(source_->width, source_->height, aspect);

  Button* cancel =
      ui::CreateButton(root, "Cancel", {60, 1100, 280, 100}, "Cancel", Color{120, 120, 120, 255});
  cancel->gameObject().Find("Text")->SetName("CancelText");
  cancel->onClick.Connect([this] { Cancel(); });
  Button* confirm = ui::CreateButton(root, "Confirm", {380, 1100, 280, 100}, "Confirm");
  confirm->gameObject().Find("Text")->SetName("ConfirmText");
  confirm->onClick.Connect([this] { Confirm(); });
}

void ImageCropper::SetSelection(RectF s) {
  if (!source_) return;
  const float w = static_cast<float>(source_->width), h = static_cast<float>(source_->height);
  // A floor above zero, because the height is divided by this value below.
  const float lo = std::max(1e-3f, settings_.minAspect);
  const float hi = std::max(lo, settings_.maxAspect);
  s.w = std::clamp(s.w, kMinSelection, w);
  s.h = std::clamp(s.h, kMinSelection, h);
  // Keep the aspect ratio within its limits by shrinking the longer side.
  if (s.w / s.h > hi) s.w = s.h * hi;
  if (s.w / s.h < lo) s.h = s.w / lo;
  // Position comes after size, since the furthest allowed corner depends on the final width and
  // height.
  s.x = std::clamp(s.x, 0.0f, w - s.w);
  s.y = std::clamp(s.y, 0.0f, h - s.h);
  selection_ = s;
}

void ImageCropper::LateUpdate() {
  if (GameObject* o = gameObject().Find("Selection")) {
    if (auto* overlay = o->GetComponent<SelectionOverlay>()) {
      overlay->selection = {pictureRect_.x + selection_.x * scale_,
                            pictureRect_.y + selection_.y * scale_, selection_.w * scale_,
                            selection_.h * scale_};
    }
  }
}

// Remembers the selection and the press point, which OnDrag measures from. A press within 40
// design pixels of the bottom right corner resizes, a reach wider than the drawn handle; any other
// press moves.
void ImageCropper::OnBeginDrag(PointerEventData& event) {
  dragStartSelection_ = selection_;
  dragStartPointer_ = event.pressPosition;
  const PointF corner{pictureRect_.x + selection_.Right() * scale_,
                      pictureRect_.y + selection_.Bottom() * scale_};
  resizing_ = std::hypot(event.pressPosition.x - corner.x, event.pressPosition.y - corner.y) < 40;
}

void ImageCropper::OnDrag(PointerEventData& event) {
  // Dividing by the scale turns screen distance into source pixels: 30 at scale 0.5 is 60.
  const float dx = (event.position.x - dragStartPointer_.x) / scale_;
  const float dy = (event.position.y - dragStartPointer_.y) / scale_;
  // Starts from the selection at the press, not the last one, so movement lost to the limits does
  // not build up between events.
  RectF s = dragStartSelection_;
  if (resizing_) {
    // Both sides grow by the larger movement, so dragging along one axis is enough to enlarge,
    // while shrinking needs both to be negative.
    const float grow = std::max(dx, dy);
    s.w += grow;
    s.h += grow;
  } else {
    s.x += dx;
    s.y += dy;
  }
  SetSelection(s);
}

void ImageCropper::OnScroll(PointerEventData& event) {
  // The factors are reciprocal, so a step up and a step down cancel out unless a limit intervenes.
  const float factor = event.scroll.y > 0 ? 1.1f : 1 / 1.1f;
  const PointF c = selection_.Center();
  const float nw = selection_.w * factor, nh = selection_.h * factor;
  SetSelection({c.x - nw / 2, c.y - nh / 2, nw, nh});
}

void ImageCropper::Confirm() {
  Finish(true);
}
void ImageCropper::Cancel() {
  Finish(false);
}

void ImageCropper::Finish(bool success) {
  if (!done_) return;
  // Taken out before anything else, so a second Confirm or Cancel, and OnDestroy later, find
  // nothing to report.
  CropDone done = std::move(done_);
  done_ = nullptr;
  std::shared_ptr<const Image> cropped;
  if (success) {
    Image out = CropOval(*source_, selection_, settings_.outputWidth, settings_.outputHeight,
                         settings_.background);
    if (out.Valid()) {
      cropped = std::make_shared<const Image>(std::move(out));
    } else {
      // An invalid crop is reported as a failure with a null picture.
      success = false;
    }
  }
  Destroy(&gameObject());
  done(success, source_, cropped);
}

void ImageCropper::OnDestroy() {
  // Closed by a scene change: the crop counts as cancelled.
  if (done_) {
    CropDone done = std::move(done_);
    done_ = nullptr;
    done(false, source_, nullptr);
  }
}

}  // namespace engine
