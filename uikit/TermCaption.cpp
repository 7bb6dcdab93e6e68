/*
 * Translates the term into the object's label; an empty term leaves the label untouched.
 */
#include "uikit/TermCaption.h"

#include "core/GameText.h"
#include "engine/core/GameObject.h"
#include "uikit/HudText.h"

void TermCaption::Refresh() {
  if (term.empty()) return;
  HudText::SetText(GetComponent<engine::Graphic>(), GameText::Translate(term, true));
}
