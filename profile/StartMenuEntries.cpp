#include "profile/StartMenuEntries.h"

#include "core/SceneEnums.h"
#include "core/SceneExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "match_screens/GamePalette.h"
#include "menus/MenuWidgets.h"
#include "profile/ProfileWidgets.h"

void StatisticButton::Interact() {
  SceneExtension::LoadLevel(this, SceneEnums::SceneID::SceneStatistic,
                            engine::LoadSceneMode::Single);
}

void StatisticButton::RefreshUI() {
  ProfileWidgets::SetTerm(text.get(), "statistic", engine::kStyleBold);
}

namespace ProfileEntries {
namespace {

engine::Text* CaptionOf(engine::Button& button) {
  engine::GameObject* text = button.gameObject().Find("Text");
  return text ? text->GetComponent<engine::Text>() : nullptr;
}

}  // namespace

void AddStartMenuButtons(engine::GameObject& canvas) {
  engine::Button* stats = MenuWidgets::Button(canvas, "StatisticButton", {370, 1120, 280, 110}, "",
                                              GamePalette::kTime, 36, "S");
  stats->gameObject().AddComponent<StatisticButton>()->text = CaptionOf(*stats);
}

}  // namespace ProfileEntries
