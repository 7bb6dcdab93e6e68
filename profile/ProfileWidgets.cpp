#include "profile/ProfileWidgets.h"

#include "core/GameText.h"
#include "core/TextExtension.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "match_screens/GamePalette.h"
#include "menus/MenuWidgets.h"

namespace ProfileWidgets {

std::string EscapeMarkup(std::string_view text) {
  static constexpr std::string_view kZeroWidthSpace = "\xE2\x80\x8B";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    out += c;
    if (c == '<') out += kZeroWidthSpace;
  }
  return out;
}

void SetTerm(engine::Text* label, std::string_view term, int style) {
  const float size = label ? label->fontSize : 0;
  TextExtension::SetText(label, GameText::Translate(term, true), style, size, nullptr, true);
}

void SetRichTerm(engine::Text* label, std::string_view term, int style) {
  const float size = label ? label->fontSize : 0;
  TextExtension::SetRichText(label, GameText::Translate(term, true), nullptr, style, size, true);
}

engine::Text* TopBar(engine::GameObject& canvas, const std::string& backName,
                     std::function<void()> back) {
  engine::Button* button = MenuWidgets::Button(canvas, backName, {30, 60, 84, 84}, "<",
                                               GamePalette::kFalse, 40, "Escape");
  button->onClick.AddPersistentListener(std::move(back));
  engine::Text* title =
      MenuWidgets::Label(canvas, "Title", {130, 50, 460, 104}, "", 54, GamePalette::kOnDark);
  title->style = engine::kStyleBold;
  title->bestFit = true;
  title->maxSize = 54;
  title->minSize = 28;
  return title;
}

}  // namespace ProfileWidgets
