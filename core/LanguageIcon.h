#pragma once

#include <optional>
#include <vector>

#include "core/LanguageEnums.h"
#include "engine/storage/Image.h"

// The flag icons of the language selectors, drawn in code (simple stripes and shapes).
struct LanguageIcon {
  struct LanguageProperty {
    LanguageEnums::LanguageId Id;
    engine::Image Icon;
  };

  static constexpr int kWidth = 96;
  static constexpr int kHeight = 64;

  // One entry per language, in id order.
  static const std::vector<LanguageProperty>& _LanguageProperties();
  // The icon of the first entry with that id; nothing when none has it.
  static std::optional<engine::Image> GetIcon(LanguageEnums::LanguageId id);
};
