#pragma once

#include <string>

#include "core/BaseDialog.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

// A dialog that lists further ways into a mode: when shown, one copy of each of its four
// stored button templates, in order, goes under its container (the copies of an earlier
// showing are removed first, so the list never doubles).
class SubModeDialog : public BaseDialog {
 public:
  engine::Ref<engine::GameObject> parent;
  engine::Ref<engine::Text> title;
  std::string offlineButton, onlineButton, playWithBotButton, closeButton;

  void EnableHud() override;
  void RefreshUI(const std::any& payload) override;
};

// A dialog with no steps of its own beyond the dialog base's.
class FooterDialog : public BaseDialog {};
