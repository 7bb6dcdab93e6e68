/*
 * Exercises the Hindi text path on labels: one component formats and shows a sample invitation,
 * the other converts a label's existing text once at start.
 */
#include "core/HindiDemo.h"

#include "core/GameText.h"
#include "core/QuestionEnums.h"
#include "core/TextExtension.h"
#include "engine/locale/Format.h"
#include "engine/locale/Localization.h"
#include "engine/text/FontTable.h"

void DemoHindiConvert::Convert() {
  const std::string text =
      engine::Format(GameText::Translate("Text_desc_invitation", true), "Player#f7d258",
                     QuestionEnums::GetTypeString(QuestionEnums::Type::Boolean));
  TextExtension::SetText(result.get(), text, engine::kStyleNormal, 0, nullptr, true);
  // Assigns the label's text directly, so what SetText wrote to it does not remain.
  if (engine::Text* label = result.get()) {
    label->text = engine::Localization::FixRightToLeft(text);
  }
}

void hindiGlyph::Start() {
  engine::Text* label = hindiText.get();
  if (!label) return;
  // Uses the label's own font, which may differ from the current language's font.
  const bool legacy = engine::FontTable::Default().Resolve(label->font).legacyEncoded;
  label->text = GameText::ToLegacyHindiIfNeeded(label->text, legacy);
}
