/*
 * Shows a translated bonus caption while its component is enabled and animates it frame by frame.
 * Awake picks the display font, which OnEnable needs when it copies the template and styles the
 * label; OnDisable destroys that copy. The wobble component found in the copy handles motion and
 * colour on its own, and OnEnable turns both off for right-to-left languages and Hindi.
 */
#include "match_screens/BonusFx.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/GameText.h"
#include "core/LanguageEnums.h"
#include "core/PrefabHelper.h"
#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "uikit/GamePalette.h"
#include "uikit/HudText.h"

void TextWobble::Update() {
  phase_ += engine().Time().deltaTime();
  engine::Transform& t = gameObject().transform();
  // The rest position is taken at the first update, after OnEnable has made its own shift. Each
  // offset is added to it and not to the current position, so the text stays within amplitude on
  // each axis and does not drift.
  if (!restKnown_) {
    rest_ = t.localPosition;
    restKnown_ = true;
  }
  if (jitter) {
    t.localPosition = {rest_.x + amplitude * static_cast<float>(std::sin(phase_ * 23.0)),
                       rest_.y + amplitude * static_cast<float>(std::cos(phase_ * 19.0)), rest_.z};
  }
  if (colourCycle) {
    if (auto* label = GetComponent<engine::Graphic>()) {
      const float t01 = static_cast<float>(0.5 + 0.5 * std::sin(phase_ * 4.0));
      label->SetColor(engine::Lerp(GamePalette::kTime, GamePalette::kFalse, t01));
    }
  }
}

std::string BonusFx::AlternativeFontFor(const std::string& languageCode) {
  using L = LanguageEnums::LanguageId;
  switch (LanguageEnums::GetLanguageId(languageCode)) {
    case L::Thai:
      return "Fonts/Itim-Regular";
    case L::Japanese:
      return "Fonts/SawarabiGothic-Regular";
    case L::Korean:
      return "Fonts/UnJamoDotum";
    case L::Russian:
      return "Fonts/Kramola";
    case L::Chinese:
      return "Fonts/BENMO";
    case L::Hindi:
      return "Fonts/MANGAL";
    default:
      return "Fonts/iCielSoupofJustice";
  }
}

void BonusFx::Awake() {
  alterFont = GameFont{AlternativeFontFor(GameText::CurrentLanguageCode()), false};
}

void BonusFx::OnEnable() {
  engine::GameObject* copy = PrefabHelper::Instantiate(text, &gameObject(), true, true);
  if (!copy) return;
  bonus = copy;
  engine::Ref<engine::Graphic> label(copy->GetComponentInChildren<engine::Graphic>(true));
  std::string caption = GameText::Translate("Text_title_bonuscalculation", true);
  std::string upper = caption;
  // toupper is undefined for negative char values, hence the unsigned char parameter. It works
  // byte by byte, so in the C locale only ASCII letters change.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  HudText::SetRichText(label, upper, &alterFont, engine::kStyleNormal, 0, true);
  auto* wobble = copy->GetComponentInChildren<TextWobble>(true);
  if (GameText::IsRightToLeft()) {
    // Replaces the upper-case text set above with the caption as translated, without the
    // alternative font.
    HudText::SetRichText(label, caption, nullptr, engine::kStyleNormal, 0, true);
    copy->transform().localPosition.y += 0.1f;
    if (wobble) wobble->jitter = wobble->colourCycle = false;
  } else if (GameText::IsHindi()) {
    // Decided by the font the caption is drawn with.
    HudText::Set(label,
                 GameText::ToLegacyHindiIfNeeded(HudText::Get(label), alterFont.legacyEncoded));
    if (wobble) wobble->jitter = wobble->colourCycle = false;
  }
}

void BonusFx::OnDisable() {
  if (engine::GameObject* copy = bonus.get()) engine().Destroy(copy);
  bonus.reset();
}
