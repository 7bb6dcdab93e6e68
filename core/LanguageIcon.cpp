/*
 * Paints a small flag for each language id and keeps the results in a list built on first use.
 * Flag starts from a blank image and layers shapes on it, so later calls cover earlier ones and
 * their order is part of each drawing. Lookups scan the finished list and draw nothing again.
 */
#include "core/LanguageIcon.h"

#include "core/Painter.h"

namespace {

using Painter::Color;
using Lang = LanguageEnums::LanguageId;

constexpr float W = LanguageIcon::kWidth;
constexpr float H = LanguageIcon::kHeight;
constexpr Color kWhite{255, 255, 255};
constexpr Color kRed{206, 17, 38};
constexpr Color kBlue{0, 56, 147};
constexpr Color kNavy{1, 33, 105};
constexpr Color kGreen{0, 140, 69};
constexpr Color kYellow{255, 206, 0};
constexpr Color kBlack{20, 20, 20};
constexpr Color kSaffron{255, 153, 51};

// Equal stripes from top to bottom. Each is one unit taller than its share, so fractional heights
// leave no seam: three stripes are 21.33 high, and the next stripe covers the overlap.
void Horizontal(Painter::Canvas& p, std::initializer_list<Color> stripes) {
  const float h = H / static_cast<float>(stripes.size());
  float y = 0;
  for (Color c : stripes) {
    p.Rect(0, y, W, h + 1, c);
    y += h;
  }
}

void Vertical(Painter::Canvas& p, std::initializer_list<Color> stripes) {
  const float w = W / static_cast<float>(stripes.size());
  float x = 0;
  for (Color c : stripes) {
    p.Rect(x, 0, w + 1, H, c);
    x += w;
  }
}

// Alternates from the top, starting with `a`; an odd count such as 13 therefore also ends with
// `a`.
void Stripes(Painter::Canvas& p, int count, Color a, Color b) {
  const float h = H / static_cast<float>(count);
  for (int i = 0; i < count; ++i) p.Rect(0, i * h, W, h + 1, i % 2 == 0 ? a : b);
}

// The switch has no default: an id without a case would return the image as Painter::Blank made
// it.
engine::Image Flag(Lang id) {
  engine::Image image = Painter::Blank(LanguageIcon::kWidth, LanguageIcon::kHeight);
  Painter::Canvas p(image);
  switch (id) {
    case Lang::English:
      p.Rect(0, 0, W, H, kNavy);
      // The diagonals come first so that the upright cross covers their centre. The red bars, 12
      // wide over white ones of 20, leave a white border of 4 on both sides.
      p.Polygon({{0, 0}, {10, 0}, {W, H - 7}, {W, H}, {W - 10, H}, {0, 7}}, kWhite);
      p.Polygon({{W, 0}, {W, 7}, {10, H}, {0, H}, {0, H - 7}, {W - 10, 0}}, kWhite);
      p.Rect(W / 2 - 10, 0, 20, H, kWhite);
      p.Rect(0, H / 2 - 10, W, 20, kWhite);
      p.Rect(W / 2 - 6, 0, 12, H, kRed);
      p.Rect(0, H / 2 - 6, W, 12, kRed);
      break;
    case Lang::American:
      Stripes(p, 13, kRed, kWhite);
      // Seven of the thirteen stripes high, so the lower edge falls on a stripe boundary. The
      // field holds a simplified grid of 3 by 4 stars.
      p.Rect(0, 0, W * 0.42f, H * 7 / 13, kNavy);
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) p.Star(6 + c * 9.5f, 6 + r * 10.5f, 3.5f, kWhite);
      }
      break;
    case Lang::Vietnamese:
      p.Rect(0, 0, W, H, {218, 37, 29});
      p.Star(W / 2, H / 2 + 2, 20, kYellow);
      break;
    case Lang::Chinese:
      p.Rect(0, 0, W, H, {222, 41, 16});
      p.Star(18, 18, 12, kYellow);
      p.Star(34, 7, 4, kYellow);
      p.Star(40, 15, 4, kYellow);
      p.Star(40, 26, 4, kYellow);
      p.Star(34, 33, 4, kYellow);
      break;
    case Lang::Indonesian:
      Horizontal(p, {kRed, kWhite});
      break;
    case Lang::Thai:
      p.Rect(0, 0, W, H, kRed);
      // White covers the middle four sixths and the dark band the middle two of those, which
      // leaves stripes in the ratio 1:1:2:1:1.
      p.Rect(0, H / 6, W, H * 4 / 6, kWhite);
      p.Rect(0, H / 3, W, H / 3, {45, 42, 74});
      break;
    case Lang::Malay:
      Stripes(p, 14, kRed, kWhite);
      p.Rect(0, 0, W / 2, H * 8 / 14, kNavy);
      p.Ellipse(18, 18, 12, 12, kYellow);
      // Cuts the yellow disc into a crescent. Its colour must equal the field behind it, and its
      // shift to the right makes the crescent open towards the star.
      p.Ellipse(22, 18, 10, 10, kNavy);
      p.Star(34, 18, 8, kYellow);
      break;
    case Lang::Japanese:
      p.Rect(0, 0, W, H, kWhite);
      p.Ellipse(W / 2, H / 2, 19, 19, {188, 0, 45});
      break;
    case Lang::Korean: {
      p.Rect(0, 0, W, H, kWhite);
      // The red and blue halves of the disc, with the small S-curve of the two inner circles.
      const float cx = W / 2, cy = H / 2, r = 16;
      for (int y = 0; y < LanguageIcon::kHeight; ++y) {
        for (int x = 0; x < LanguageIcon::kWidth; ++x) {
          // Measures from the pixel's centre, hence the half; pixels outside the radius keep the
          // white ground.
          const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
          if (dx * dx + dy * dy > r * r) continue;
          // The inner circles have radius 8 and centres 8 left and right of the middle. The left
          // one is red and the right one blue in both halves; elsewhere the upper half is red.
          // Pixel (56, 30) has dx 8.5 and dy -1.5: it is in the upper half but inside the right
          // circle, so it is blue.
          const bool leftInner = (dx + r / 2) * (dx + r / 2) + dy * dy < r * r / 4;
          const bool rightInner = (dx - r / 2) * (dx - r / 2) + dy * dy < r * r / 4;
          const bool red = leftInner || (!rightInner && dy < 0);
          p.Pixel(x, y, red ? Color{205, 46, 58} : Color{0, 71, 160});
        }
      }
      // Three bars in the top left and bottom right corners, 3 high at steps of 5, so gaps of 2
      // remain.
      for (int i = 0; i < 3; ++i) {
        p.Rect(10, 10 + i * 5.0f, 14, 3, kBlack);
        p.Rect(W - 24, H - 24 + i * 5.0f, 14, 3, kBlack);
      }
      break;
    }
    case Lang::Spanish:
      // Yellow is listed twice to make the middle band half the height: 16, 32 and 16.
      Horizontal(p, {{170, 21, 27}, kYellow, kYellow, {170, 21, 27}});
      break;
    case Lang::German:
      Horizontal(p, {kBlack, {221, 0, 0}, kYellow});
      break;
    case Lang::French:
      Vertical(p, {{0, 35, 149}, kWhite, {237, 41, 57}});
      break;
    case Lang::Italian:
      Vertical(p, {kGreen, kWhite, kRed});
      break;
    case Lang::Russian:
      Horizontal(p, {kWhite, kBlue, {213, 43, 30}});
      break;
    case Lang::Dutch:
      Horizontal(p, {{174, 28, 40}, kWhite, {33, 70, 139}});
      break;
    case Lang::Portuguese:
      p.Rect(0, 0, W, H, {0, 151, 57});
      p.Polygon({{W / 2, 6}, {W - 8, H / 2}, {W / 2, H - 6}, {8, H / 2}}, {254, 221, 0});
      p.Ellipse(W / 2, H / 2, 15, 15, {1, 33, 105});
      break;
    case Lang::Turkish:
      p.Rect(0, 0, W, H, {227, 10, 23});
      p.Ellipse(36, H / 2, 17, 17, kWhite);
      // Painted in the background colour to leave a crescent, so both colours must change
      // together.
      p.Ellipse(41, H / 2, 14, 14, {227, 10, 23});
      p.Star(60, H / 2, 9, kWhite);
      break;
    case Lang::Hindi:
      Horizontal(p, {kSaffron, kWhite, {19, 136, 8}});
      p.Ring(W / 2, H / 2, 8, 2, {0, 0, 128});
      break;
    case Lang::Arabic:
      p.Rect(0, 0, W, H, {0, 108, 53});
      p.Rect(22, H / 2 + 6, W - 44, 4, kWhite);
      p.Rect(22, H / 2 - 10, W - 44, 8, kWhite);
      break;
    case Lang::Persian:
      Horizontal(p, {{35, 159, 64}, kWhite, {218, 0, 0}});
      p.Ellipse(W / 2, H / 2, 6, 6, {218, 0, 0});
      break;
  }
  return image;
}

}  // namespace

const std::vector<LanguageIcon::LanguageProperty>& LanguageIcon::_LanguageProperties() {
  // The first call draws all the flags; later calls return the same list.
  static const std::vector<LanguageProperty> properties = [] {
    std::vector<LanguageProperty> list;
    // Relies on the ids running from 0 to kLanguageCount - 1 without gaps.
    for (int i = 0; i < LanguageEnums::kLanguageCount; ++i) {
      const auto id = static_cast<Lang>(i);
      list.push_back({id, Flag(id)});
    }
    return list;
  }();
  return properties;
}

std::optional<engine::Image> LanguageIcon::GetIcon(LanguageEnums::LanguageId id) {
  for (const LanguageProperty& property : _LanguageProperties()) {
    if (property.Id == id) return property.Icon;
  }
  return std::nullopt;
}
