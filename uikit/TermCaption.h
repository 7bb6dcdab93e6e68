#pragma once

#include <string>

#include "engine/core/Component.h"

// Writes the translation of a term into the label on its object each time it is enabled, so
// captions follow the current language.
class TermCaption : public engine::Component {
 public:
  std::string term;

  void OnEnable() override { Refresh(); }
  void Refresh();
};
