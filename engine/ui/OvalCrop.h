#pragma once

#include "engine/render/Color.h"
#include "engine/render/Geometry.h"
#include "engine/render/Image.h"

namespace engine {

// The largest selection of width/height `aspect` centred in a picture of the given size.
RectF CenteredSelection(int width, int height, float aspect = 1);

// Cuts `selection` (in source pixels, may reach outside the picture) out of `source`, scaled
// to `outWidth` x `outHeight`, and keeps only what lies inside the ellipse inscribed in the
// selection. Pixels outside the ellipse (or outside the picture) are `background`; the
// ellipse's edge is anti-aliased over one output pixel. An invalid source or size gives an
// invalid (empty) Image.
Image CropOval(const Image& source, const RectF& selection, int outWidth, int outHeight,
               Color background = colors::kClear);

}  // namespace engine
