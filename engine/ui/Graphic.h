#pragma once

#include "engine/core/Component.h"
#include "engine/core/IAlpha.h"
#include "engine/render/Color.h"
#include "engine/render/Geometry.h"

namespace engine {

class Renderer;
class TextSystem;
class Localization;
class UiSystem;

// What a widget draws with: the renderer (its transform already maps the object's layout
// space to the screen), the text layer (brought up on first use) and the localisation
// package when one is attached.
struct UiDrawContext {
  Renderer& renderer;
  UiSystem& ui;
  const Localization* localization = nullptr;
  TextSystem& Text() const;
};

// A visible widget part: a colour with a float opacity (fades tween it) and a tint that the
// owning control multiplies in (pressed and disabled looks). Raycast targets take pointer
// hits; a disabled Graphic component is neither drawn nor hit.
class Graphic : public Component, public IAlpha {
 public:
  bool raycastTarget = true;

  Color color() const { return color_; }
  void SetColor(Color color);
  float Alpha() const override { return alpha_; }
  void SetAlpha(float alpha) override;

  Color tint() const { return tint_; }
  void SetTint(Color tint) { tint_ = tint; }
  // colour x tint, with the exact float opacity.
  Color DrawColor() const;

  // Draws into `rect` (the object's rectangle in its layout space).
  virtual void Draw(UiDrawContext& context, const RectF& rect) = 0;
  // Whether a point of the object's layout space hits it.
  virtual bool HitTest(const RectF& rect, PointF point) const { return rect.Contains(point); }

 private:
  Color color_ = colors::kWhite;
  float alpha_ = 1;
  Color tint_ = colors::kWhite;
};

// A component that draws on top of its object's children (an input field's caret).
class IUiOverlay {
 public:
  virtual ~IUiOverlay() = default;
  virtual void DrawOverlay(UiDrawContext& context, const RectF& rect) = 0;
};

// A component that arranges its object or its children before hits and drawing (layout
// groups, size fitters). The layout pass runs children first.
class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void ApplyLayout() = 0;
  // Controllers of one object run in this order (size fitters before the groups that place
  // children inside the size they set).
  virtual int LayoutOrder() const { return 0; }
};

Color Multiply(Color a, Color b);

}  // namespace engine
