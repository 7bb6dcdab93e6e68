/*
 * Turns anchors, pivot, size and local position into rectangles and screen matrices. Nothing is
 * cached: ComputeGeometry climbs from the object to the root, then comes back down one
 * ChildGeometry step at a time, so a query costs the depth of the tree and sees the current
 * fields. Rectangles stay unscaled in layout space, while scale and rotation gather in the
 * toScreen matrix. Inverse of that matrix takes screen points back to layout space, and
 * TransformBounds takes rectangles the other way.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"

namespace engine {

Vec2 RectTransform::anchoredPosition() const {
  const Vec3& p = transform().localPosition;
  return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
  Vec3& p = transform().localPosition;
  p.x = position.x;
  p.y = position.y;
}

RectTransform& RectTransform::SetTopLeft(float x, float y, float width, float height) {
  anchorMin = anchorMax = {0, 0};
  pivot = {0, 0};
  sizeDelta = {width, height};
  SetAnchoredPosition({x, y});
  return *this;
}

RectTransform& RectTransform::SetAnchored(Vec2 anchor, float width, float height, float dx,
                                          float dy) {
  anchorMin = anchorMax = anchor;
  pivot = {0.5f, 0.5f};
  sizeDelta = {width, height};
  SetAnchoredPosition({dx, dy});
  return *this;
}

RectTransform& RectTransform::SetStretch(Margins m) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  // The size is the parent's plus sizeDelta here, so margins count negatively. In a parent 200
  // wide, left 10 and right 30 give sizeDelta.x -40 and position -10: the width is 160, the pivot
  // sits at 90 and the left edge at 90 - 80 = 10.
  sizeDelta = {-(m.left + m.right), -(m.top + m.bottom)};
  SetAnchoredPosition({(m.left - m.right) / 2, (m.top - m.bottom) / 2});
  return *this;
}

RectTransform& RectTransform::SetSize(float width, float height) {
  sizeDelta = {width, height};
  return *this;
}

RectF RectTransform::RectIn(const RectF& parent) const {
  const float ax0 = parent.x + anchorMin.x * parent.w, ax1 = parent.x + anchorMax.x * parent.w;
  const float ay0 = parent.y + anchorMin.y * parent.h, ay1 = parent.y + anchorMax.y * parent.h;
  const float w = (ax1 - ax0) + sizeDelta.x;
  const float h = (ay1 - ay0) + sizeDelta.y;
  const Vec2 pos = anchoredPosition();
  // The pivot point is placed first and the size is then laid out around it. With both anchors at
  // x = 1 in a parent 200 wide at x = 0, a centred pivot, width 50 and position -25, px is 175 and
  // the left edge 150.
  const float px = ax0 + (ax1 - ax0) * pivot.x + pos.x;
  const float py = ay0 + (ay1 - ay0) * pivot.y + pos.y;
  return {px - w * pivot.x, py - h * pivot.y, w, h};
}

RectF RectTransform::Rect() const {
  return ComputeGeometry(gameObject()).rect;
}

Transform2D RectTransform::LocalToScreen() const {
  return ComputeGeometry(gameObject()).toScreen;
}

RectF RectTransform::ScreenRect() const {
  const UiGeometry g = ComputeGeometry(gameObject());
  return TransformBounds(g.toScreen, g.rect);
}

Transform2D LocalMatrix(const Transform& t, PointF pivot) {
  const bool scaled = t.localScale.x != 1 || t.localScale.y != 1;
  if (!scaled && t.localRotation == 0) return {};
  // The product acts from right to left: the pivot moves to the origin, scale comes before
  // rotation, and the pivot moves back. Without the two translations the object would turn about
  // the layout origin.
  Transform2D m = Transform2D::Translation(pivot.x, pivot.y);
  if (t.localRotation != 0) m = m * Transform2D::Rotation(t.localRotation);
  if (scaled) m = m * Transform2D::Scale(t.localScale.x, t.localScale.y);
  return m * Transform2D::Translation(-pivot.x, -pivot.y);
}

UiGeometry ChildGeometry(const GameObject& child, const UiGeometry& parent) {
  UiGeometry g;
  const Transform& t = child.transform();
  PointF pivot;
  if (const auto* rt = child.GetComponent<RectTransform>()) {
    g.rect = rt->RectIn(parent.rect);
    pivot = {g.rect.x + g.rect.w * rt->pivot.x, g.rect.y + g.rect.h * rt->pivot.y};
  } else {
    // A plain object fills its parent, moved by its local position.
    g.rect = {parent.rect.x + t.localPosition.x, parent.rect.y + t.localPosition.y, parent.rect.w,
              parent.rect.h};
    pivot = g.rect.Center();
  }
  const Transform2D local = LocalMatrix(t, pivot);
  // The local position is already part of the rectangle, so the matrix must not add it again.
  g.toScreen = local.IsIdentity() ? parent.toScreen : parent.toScreen * local;
  return g;
}

UiGeometry ComputeGeometry(const GameObject& object) {
  std::vector<const GameObject*> chain;
  for (const GameObject* o = &object; o; o = o->parent()) chain.push_back(o);
  UiGeometry g;
  g.rect = {0, 0, static_cast<float>(Renderer::kDesignWidth),
            static_cast<float>(Renderer::kDesignHeight)};
  bool insideCanvas = false;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const GameObject& o = **it;
    // The outermost canvas covers the design frame whatever its transform says.
    if (!insideCanvas && o.GetComponent<Canvas>()) {
      insideCanvas = true;
      // Whatever was worked out for objects above the canvas is dropped here. Canvases nested
      // further down are laid out like other objects.
      g.rect = Canvas::FrameRect();
      g.toScreen = {};
      continue;
    }
    g = ChildGeometry(o, g);
  }
  return g;
}

Transform2D Inverse(const Transform2D& m) {
  const float det = m.a * m.d - m.b * m.c;
  // A scale of 0 on either axis makes the determinant 0, and dividing by it would give infinities.
  if (std::fabs(det) < 1e-12f) return {};
  const float ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
  return {ia, ib, ic, id, -(ia * m.tx + ic * m.ty), -(ib * m.tx + id * m.ty)};
}

RectF TransformBounds(const Transform2D& m, const RectF& r) {
  if (m.IsIdentity()) return r;
  // All four corners are needed, since under a rotation any of them can be the outermost.
  const PointF c[4] = {m.Apply({r.x, r.y}), m.Apply({r.Right(), r.y}), m.Apply({r.x, r.Bottom()}),
                       m.Apply({r.Right(), r.Bottom()})};
  float l = c[0].x, rr = l, t = c[0].y, b = t;
  for (const auto& p : c) {
    l = std::min(l, p.x), rr = std::max(rr, p.x);
    t = std::min(t, p.y), b = std::max(b, p.y);
  }
  return {l, t, rr - l, b - t};
}

}  // namespace engine
