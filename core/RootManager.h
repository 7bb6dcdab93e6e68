#pragma once

#include "engine/core/Component.h"

// The root of the boot screen: on its first run it loads the start menu in single mode.
class RootManager : public engine::Component {
 public:
  void Start() override;
};
