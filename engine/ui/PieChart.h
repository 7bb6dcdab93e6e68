#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Graphic.h"

namespace engine {

// A pie chart of named categories. Each slice covers its value's share of the total,
// clockwise from the top, in category order; values below 0 count as 0. With nothing to
// show (total 0) the chart draws a plain disc in emptyColor.
class PieChart : public Graphic {
 public:
  struct Slice {
    std::string category;
    float value = 0;
    Color color;
    float start = 0;     // share of the turn where the slice begins (0..1)
    float fraction = 0;  // share of the turn it covers
  };

  float innerRatio = 0;  // > 0: a ring
  Color emptyColor{220, 220, 220, 255};

  // Sets a category's value, adding the category (with a colour from the palette) when new.
  void SetValue(std::string_view category, float value);
  void SetCategoryColor(std::string_view category, Color color);
  float Value(std::string_view category) const;
  void Clear() { categories_.clear(); }
  float Total() const;
  std::vector<Slice> Slices() const;

  void Draw(UiDrawContext& context, const RectF& rect) override;
  bool HitTest(const RectF& rect, PointF point) const override;

 private:
  struct Category {
    std::string name;
    float value;
    Color color;
  };
  Category& Find(std::string_view name);
  std::vector<Category> categories_;
};

}  // namespace engine
