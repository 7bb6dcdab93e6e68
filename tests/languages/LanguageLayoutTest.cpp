#include <fmt/format.h>
#include <gtest/gtest.h>

#include <set>

#include "boot/GameBoot.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "engine/popup/Popups.h"
#include "engine/text/TextSystem.h"
#include "engine/text/Unicode.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "match_screens/ImageShare.h"
#include "menus/UIController.h"
#include "tests/languages/SampleTables.h"
#include "tests/match_screens/game/ScreenFixture.h"

namespace {

struct Language {
  std::string code;
  bool sample;  // the sample table of the fixture instead of the table in data/locale
};

std::string NameOf(const testing::TestParamInfo<Language>& info) {
  std::string name = (info.param.sample ? "Sample_" : "Table_") + info.param.code;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

std::vector<Language> Languages() {
  std::vector<Language> out;
  for (const auto& code : languagetest::TableCodes()) out.push_back({code, false});
  for (const auto& code : languagetest::SampleCodes()) out.push_back({code, true});
  return out;
}

// Every screen and popup of the game in one language, and every text on them laid out in its
// box as it is drawn: none may overflow its box and every character must have a glyph.
class LanguageLayoutTest : public screentest::ScreenTest,
                           public testing::WithParamInterface<Language> {
 protected:
  static std::string PathOf(const engine::GameObject& object) {
    std::string path = object.name();
    for (const engine::GameObject* p = object.parent(); p; p = p->parent()) {
      path = p->name() + "/" + path;
    }
    return path;
  }

  // One label laid out in its box as it is drawn.
  void CheckLabel(const std::string& where, engine::Text& label, const engine::RectF& box) {
    if (!label.enabled() || label.text.empty()) return;
    engine::UiSystem& ui = engine::UiSystem::Of(Engine());
    const auto layout = label.Layout(ui.Text(), ui.Locale(), box.w, box.h);
    ++checked_;
    if (!layout->fits) {
      problems_.insert(fmt::format(
          "{}: {} \"{}\" does not fit {:.0f} x {:.0f} (text {:.0f} x {:.0f} at size {}{})", where,
          PathOf(label.gameObject()), label.text, box.w, box.h, layout->width, layout->height,
          layout->fontSize, layout->wordsCut ? ", a word cut" : ""));
    }
    if (!layout->missingGlyphs.empty()) {
      std::string codes;
      for (char32_t c : layout->missingGlyphs) codes += fmt::format(" U+{:04X}", +c);
      problems_.insert(fmt::format("{}: {} \"{}\" has no glyph for{}", where,
                                   PathOf(label.gameObject()), label.text, codes));
    }
  }

  // The texts shown now that do not fit or lack glyphs.
  void Check(const std::string& where) {
    engine::UiSystem& ui = engine::UiSystem::Of(Engine());
    ui.UpdateLayout();
    ui.ForEachInDrawOrder([&](const engine::UiSystem::Visit& visit) {
      for (engine::Text* label : visit.object->GetComponents<engine::Text>()) {
        CheckLabel(where, *label, visit.geometry.rect);
      }
    });
  }

  // The same for a picture drawn off screen (a subtree under no canvas).
  void CheckPicture(const std::string& where, engine::GameObject& root) {
    for (engine::Text* label : root.GetComponentsInChildren<engine::Text>()) {
      CheckLabel(where, *label, engine::ComputeGeometry(label->gameObject()).rect);
    }
  }

  // A training match answered right once, then wrong, to its result screen.
  void PlayTraining(SceneEnums::SceneID match) {
    Load(match);
    ASSERT_TRUE(StepUntil([&] { return QuestionOpen(); }, 8)) << static_cast<int>(match);
    Tap(ButtonWith(true)->gameObject());
    ASSERT_TRUE(StepUntil([&] { return QuestionOpen(); }, 5));
    Check("a question after the first");
    Tap(ButtonWith(false)->gameObject());
    ASSERT_TRUE(StepUntil(
        [&] {
          return ActiveScene() ==
                 SceneEnums::GetSceneString(SceneEnums::SceneID::SceneGameOverTraining);
        },
        5));
    Seconds(1.5);
    Check("the training result");
  }

  std::set<std::string> problems_;
  int checked_ = 0;
};

TEST_P(LanguageLayoutTest, EveryTextOfEveryScreenFitsItsBox) {
  const Language& language = GetParam();
  // Stored as the player's choice too: the options panel's switcher applies the stored one.
  GameServices::Prefs();
  PlayerData::SaveDefaultLanguage(language.code);
  SetLanguage(language.code);
  if (language.sample) {
    GameServices::Localization().AddTerms(language.code, languagetest::SampleTable(language.code));
  }

  // Training played to its result first, on a fresh game.
  PlayTraining(SceneEnums::SceneID::SceneTrainingTrueFalse);

  // Every screen: as it opens and once its first question (where it has one) is up.
  for (const std::string& scene : Engine().Scenes().Names()) {
    if (scene == GameBoot::kBootScene) continue;
    Engine().Scenes().LoadScene(scene);
    Seconds(0.5);
    Check(scene);
    Seconds(4);
    Check(scene);
  }

  // The start menu's panels.
  Load(SceneEnums::SceneID::SceneStartMenu);
  Seconds(0.5);
  UIController* host = UIController::Instance();
  ASSERT_NE(host, nullptr);
  const std::pair<const char*, void (UIController::*)()> panels[] = {
      {"options", &UIController::ShowOptions},
      {"info", &UIController::ShowInfo},
      {"profile", &UIController::ShowPlayerProfile},
      {"search opponent", &UIController::ShowSearchOpponentPopup},
      {"difficulty", &UIController::ShowDifficultyPopup},
      {"age categories", &UIController::ShowAgeCategoriesPopup},
  };
  for (const auto& [name, show] : panels) {
    (host->*show)();
    Seconds(0.5);
    Check(std::string("panel ") + name);
    host->DisableAllParts();
  }

  // Every popup.
  engine::Popups& popups = engine::Popups::Of(Engine());
  for (const std::string& name : popups.Names()) {
    popups.Show(name, true);
    Seconds(0.5);
    Check("popup " + name);
    popups.Hide(name, true);
    Seconds(0.2);
  }

  // The result pictures that are shared.
  ImageShare& share = ImageShare::Instance();
  share.CreateOfflineScreen(27, GameText::Translate("Text_desc_button_chronometer", false), true);
  Seconds(0.2);
  CheckPicture("the training share picture", share.gameObject());
  share.CreateOnlineScreen(12, 9, GameText::Translate("Text_desc_button_boolean", false));
  Seconds(0.2);
  CheckPicture("the online share picture", share.gameObject());

  EXPECT_EQ(GameServices::Localization().CurrentLanguage(), language.code);
  EXPECT_GT(checked_, 500);
  std::string all;
  for (const auto& p : problems_) all += p + "\n";
  EXPECT_TRUE(problems_.empty()) << problems_.size() << " texts in " << language.code
                                 << " do not fit or cannot be drawn:\n"
                                 << all;
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageLayoutTest, testing::ValuesIn(Languages()), NameOf);

}  // namespace
