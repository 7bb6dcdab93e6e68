#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/storage/Image.h"

// A small picture that shows a true or a false icon; it shows the true icon whenever it is
// enabled. Its picture is the image on its object, sized to the icon's own size.
class TrueFalseIcon : public engine::Component {
 public:
  std::shared_ptr<const engine::Image> trueIcon;
  std::shared_ptr<const engine::Image> falseIcon;
  bool currentBool = true;

  void OnEnable() override { SetIcon(true); }
  void SetIcon(bool isTrue);
  void Toggle() { SetIcon(!currentBool); }
};
