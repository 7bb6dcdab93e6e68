/*
 * Paints the default avatars from a table of looks, each a row of colours, hair style, head scale
 * and glasses. A name is matched to its row, and the row is painted back to front on a square
 * canvas. The name list and the image list both follow the table's order, so a row's position is
 * also its avatar index. Both lists are built on first use and then kept.
 */
#include "core/AvatarDrawings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Painter.h"

namespace AvatarDrawings {
namespace {

using Painter::Color;

enum class Hair { Long, Short, Bun, Pigtails, Bald, Crop };

struct Look {
  const char* name;
  Color background;
  Color skin;
  Color hair;
  Hair style;
  float headScale;  // children have rounder, larger faces
  bool glasses;
};

// Row order is the avatar index, so inserting or moving a row makes an already stored index show
// another face. New rows belong at the end.
const Look kLooks[] = {
    {"adolescent_female", {120, 190, 235}, {241, 200, 165}, {92, 58, 33}, Hair::Long, 1.0f, false},
    {"adolescent_male", {250, 190, 90}, {224, 172, 130}, {40, 30, 25}, Hair::Short, 1.0f, false},
    {"child_female", {240, 150, 180}, {250, 214, 180}, {200, 120, 50}, Hair::Pigtails, 1.1f, false},
    {"child_male", {140, 210, 140}, {200, 150, 110}, {30, 22, 18}, Hair::Crop, 1.1f, false},
    {"adult_female", {180, 150, 230}, {170, 115, 80}, {25, 18, 15}, Hair::Bun, 0.95f, false},
    {"adult_male", {100, 200, 200}, {238, 190, 150}, {150, 95, 45}, Hair::Short, 0.95f, true},
    {"senior_female", {250, 220, 120}, {235, 195, 165}, {210, 210, 215}, Hair::Bun, 0.95f, true},
    {"senior_male", {170, 200, 240}, {214, 165, 125}, {200, 200, 200}, Hair::Bald, 0.95f, true},
    {"young_adult_male", {240, 130, 110}, {120, 80, 55}, {20, 15, 12}, Hair::Crop, 1.0f, false},
};

// Scales each channel and drops the fraction: 120 at 0.65 becomes 78. Keep f between 0 and 1,
// since a product above 255 does not fit the byte.
Color Darker(Color c, float f) {
  return {static_cast<uint8_t>(c.r * f), static_cast<uint8_t>(c.g * f),
          static_cast<uint8_t>(c.b * f)};
}

// Later shapes cover earlier ones, so the order of the calls is part of the drawing. Face sizes
// scale with head, which is 70 times the look's scale, or 77 for a child.
engine::Image Paint(const Look& look) {
  engine::Image image = Painter::Blank(kSize, kSize);
  Painter::Canvas p(image);
  const float c = kSize / 2.0f;
  const float head = 70.0f * look.headScale;
  const Color eye{45, 40, 50};

  p.Ellipse(c, c, c - 2, c - 2, look.background);
  // Shoulders.
  p.Ellipse(c, c + 128, 96, 60, Darker(look.background, 0.65f));
  p.Ellipse(c, c + 70, 22, 30, Darker(look.skin, 0.92f));  // neck
  // Hair behind the head.
  if (look.style == Hair::Long) p.Ellipse(c, c + 10, head + 14, head + 34, look.hair);
  // The bun sits above the head and is painted before the face, which hides its lower edge. With
  // head 66.5 it reaches down to 79.5, while the face starts near 56.
  if (look.style == Hair::Bun) p.Ellipse(c, c - head - 8, 30, 26, look.hair);
  if (look.style == Hair::Pigtails) {
    p.Ellipse(c - head - 10, c + 5, 22, 34, look.hair);
    p.Ellipse(c + head + 10, c + 5, 22, 34, look.hair);
  }
  // Ears and face.
  p.Ellipse(c - head, c + 4, 13, 18, Darker(look.skin, 0.95f));
  p.Ellipse(c + head, c + 4, 13, 18, Darker(look.skin, 0.95f));
  p.Ellipse(c, c, head, head * 1.08f, look.skin);
  // Hair on top.
  switch (look.style) {
    case Hair::Long:
    case Hair::Bun:
    case Hair::Pigtails:
      p.Ellipse(c, c - head * 0.62f, head * 0.98f, head * 0.5f, look.hair);
      break;
    case Hair::Short:
      p.Ellipse(c, c - head * 0.66f, head * 0.96f, head * 0.46f, look.hair);
      p.Ellipse(c - head * 0.55f, c - head * 0.35f, head * 0.3f, head * 0.3f, look.hair);
      break;
    case Hair::Crop:
      p.Ellipse(c, c - head * 0.74f, head * 0.9f, head * 0.36f, look.hair);
      break;
    case Hair::Bald:
      p.Ellipse(c - head * 0.92f, c - head * 0.15f, head * 0.16f, head * 0.3f, look.hair);
      p.Ellipse(c + head * 0.92f, c - head * 0.15f, head * 0.16f, head * 0.3f, look.hair);
      break;
  }
  // Eyes, cheeks, smile.
  const float eyeY = c + head * 0.05f;
  const float eyeDx = head * 0.38f;
  // Looks scaled above 1 get eyes that are larger even relative to the head: about 10 at scale 1.1
  // against 7 at 1.0.
  const float eyeR = head * (look.headScale > 1.0f ? 0.13f : 0.1f);
  p.Ellipse(c - eyeDx, eyeY, eyeR, eyeR * 1.15f, eye);
  p.Ellipse(c + eyeDx, eyeY, eyeR, eyeR * 1.15f, eye);
  // Both highlights shift to the right and up, so the two eyes seem lit from the same side.
  p.Ellipse(c - eyeDx + eyeR * 0.35f, eyeY - eyeR * 0.4f, eyeR * 0.3f, eyeR * 0.3f,
            {255, 255, 255});
  p.Ellipse(c + eyeDx + eyeR * 0.35f, eyeY - eyeR * 0.4f, eyeR * 0.3f, eyeR * 0.3f,
            {255, 255, 255});
  p.Ellipse(c - eyeDx - 6, eyeY + head * 0.3f, 11, 7, {240, 140, 140});
  p.Ellipse(c + eyeDx + 6, eyeY + head * 0.3f, 11, 7, {240, 140, 140});
  p.Smile(c, eyeY + head * 0.22f, head * 0.3f, 5, {150, 60, 60});
  if (look.glasses) {
    const Color frame{60, 60, 70};
    p.Ring(c - eyeDx, eyeY, eyeR * 2.3f, 4, frame);
    p.Ring(c + eyeDx, eyeY, eyeR * 2.3f, 4, frame);
    // The bridge spans the gap between the two rings. With head 66.5 the eyes lie 25.27 from the
    // centre and the rings have radius 15.3, leaving a bar about 20 wide.
    p.Rect(c - eyeDx + eyeR * 2.3f, eyeY - 2, 2 * (eyeDx - eyeR * 2.3f), 4, frame);
  }
  return image;
}

const Look* FindLook(const std::string& name) {
  for (const Look& look : kLooks) {
    if (name == look.name) return &look;
  }
  return nullptr;
}

}  // namespace

const std::vector<std::string>& Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const Look& look : kLooks) list.emplace_back(look.name);
    return list;
  }();
  return names;
}

std::optional<engine::Image> Draw(const std::string& name) {
  const Look* look = FindLook(name);
  if (!look) return std::nullopt;
  return Paint(*look);
}

}  // namespace AvatarDrawings

// Draw's result is dereferenced unchecked because each name comes from the same table that Draw
// searches.
const std::vector<engine::Image>& AvatarData::avatars() {
  static const std::vector<engine::Image> list = [] {
    std::vector<engine::Image> images;
    for (const std::string& name : AvatarDrawings::Names()) {
      images.push_back(*AvatarDrawings::Draw(name));
    }
    return images;
  }();
  return list;
}
