#pragma once

#include "engine/core/Component.h"

// Asks for the top banner while its screen is enabled and hides it when the screen goes.
class BannerAd : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

// Asks for the top banner when its screen first runs, or hides it on screens whose layout
// says no banner.
class BannerAdaption : public engine::Component {
 public:
  bool isShowBannerAD = true;

  void Start() override;
};
