/*
 * Puts the chosen icon on the object's own image and fits the rectangle to it.
 */
#include "match_screens/TrueFalseIcon.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

void TrueFalseIcon::SetIcon(bool isTrue) {
  currentBool = isTrue;
  const auto& icon = isTrue ? trueIcon : falseIcon;
  auto* image = GetComponent<engine::UiImage>();
  if (!image) return;
  image->SetPixels(icon);
  // A null or invalid icon leaves the rectangle at its previous size.
  if (icon && icon->Valid()) {
    if (auto* rect = GetComponent<engine::RectTransform>()) {
      rect->SetSize(static_cast<float>(icon->width), static_cast<float>(icon->height));
    }
  }
}
