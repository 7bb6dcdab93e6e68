#include <gtest/gtest.h>

#include <filesystem>

#include "core/GameServices.h"
#include "core/SceneEnums.h"
#include "engine/locale/Localization.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "match_screens/BaseUI.h"
#include "match_screens/ResultButton.h"
#include "tests/languages/SampleTables.h"
#include "tests/profile/ProfileFixture.h"

namespace {

using SceneEnums::SceneID;

struct Language {
  std::string code;
  bool sample;
};

std::string NameOf(const testing::TestParamInfo<Language>& info) {
  std::string name = info.param.code + (info.param.sample ? "_sample" : "");
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

// The start menu, a true/false and a multiple-choice question, the result and the settings,
// saved as pictures in one language (with that language's table, or with the sample table
// written in its script).
class LanguageRenderTest : public profiletest::ProfileTest,
                           public testing::WithParamInterface<Language> {
 protected:
  void SetUp() override {
    GameServices::Prefs();
    PlayerData::SaveDefaultLanguage(GetParam().code);
    if (GetParam().sample) {
      GameServices::Localization().AddTerms(GetParam().code,
                                            languagetest::SampleTable(GetParam().code));
    }
    GameServices::Localization().SetCurrentLanguage(GetParam().code);
    Boot();
  }

  engine::Image Render(const std::string& screen) {
    auto renderer = engine::Renderer::CreateOffscreen();
    EXPECT_TRUE(renderer);
    if (!renderer) return {};
    engine::UiSystem::Of(Engine()).RenderFrame(*renderer);
    const auto dir = std::filesystem::path(ARENA_TEST_BINARY_DIR) / "language-render";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(renderer->Screenshot(dir / (NameOf({GetParam(), 0}) + "_" + screen + ".png")));
    return renderer->ReadFrame().value_or(engine::Image{});
  }

  void LoadScene(SceneID id) {
    Engine().Scenes().LoadScene(SceneEnums::GetSceneString(id));
    Frames(2);
  }
  std::vector<ResultButton*> Buttons() {
    std::vector<ResultButton*> out;
    if (BaseUI* hud = Engine().FindObjectOfType<BaseUI>()) {
      for (const auto& b : hud->ListResultView) {
        if (ResultButton* button = b.get()) out.push_back(button);
      }
    }
    return out;
  }
  bool QuestionOpen() {
    const auto buttons = Buttons();
    return !buttons.empty() && buttons.front()->IsInteractable();
  }
  template <typename Condition>
  bool FramesUntil(Condition condition, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (condition()) return true;
      Frame();
    }
    return condition();
  }
  void Answer(bool correct) {
    for (ResultButton* b : Buttons()) {
      if (b->IsCorrect == correct) {
        Tap(&b->gameObject());
        return;
      }
    }
    ADD_FAILURE() << "no " << (correct ? "right" : "wrong") << " answer";
  }
};

TEST_P(LanguageRenderTest, KeyScreens) {
  Render("start_menu");

  LoadScene(SceneID::SceneTrainingTrueFalse);
  ASSERT_TRUE(FramesUntil([&] { return QuestionOpen(); }, 8));
  Frames(60);
  Render("true_false");
  Answer(true);
  ASSERT_TRUE(FramesUntil([&] { return QuestionOpen(); }, 5));
  Answer(false);
  ASSERT_TRUE(FramesUntil(
      [&] { return Scene() == SceneEnums::GetSceneString(SceneID::SceneGameOverTraining); }, 5));
  Frames(90);
  Render("result");

  LoadScene(SceneID::SceneTrainingMultipleChoice);
  ASSERT_TRUE(FramesUntil([&] { return QuestionOpen(); }, 8));
  Frames(60);
  Render("multiple_choice");

  LoadScene(SceneID::SceneStartMenu);
  Frames(10);
  Click("StartMenu/SettingsButton");
  Frames(30);
  Render("settings");
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageRenderTest,
                         testing::Values(Language{"en", false}, Language{"ar", false},
                                         Language{"hi", false}, Language{"th", false},
                                         Language{"ja", false}, Language{"ru", false},
                                         Language{"de", false}, Language{"ar", true},
                                         Language{"hi", true}, Language{"th", true},
                                         Language{"ja", true}, Language{"ru", true},
                                         Language{"de", true}),
                         NameOf);

}  // namespace
