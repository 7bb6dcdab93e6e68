#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

// Test components of the Hindi text path (bound to test screens only).
class DemoHindiConvert : public engine::Component {
 public:
  // Shows the invitation text with a sample identity through SetText with the Hindi fix, then
  // replaces it with the right-to-left correction of the unconverted text.
  void Convert();

  engine::Ref<engine::Text> result;
};

class hindiGlyph : public engine::Component {
 public:
  // Converts its label's text when the label's font is legacy-encoded.
  void Start() override;

  engine::Ref<engine::Text> hindiText;
};
