/*
 * Checks the game's settings: screen density, start settings, remote values with their defaults,
 * and fonts and texts that depend on the language. GameConfig keeps its values in statics, while
 * the language, device and remote values are reached through GameServices, so a test sets those up
 * first and then reads the result. Getters are called again after a change to show that they
 * follow the current state. Expected texts are written out in full, so they also pin the shipped
 * localisation.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "CoreFixture.h"
#include "core/DifficultyEnums.h"
#include "core/GameConfig.h"
#include "core/GameText.h"
#include "core/LanguageEnums.h"
#include "core/ModeEnums.h"
#include "core/QuestionEnums.h"
#include "core/RemoteConfigDefaults.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"

namespace {

class GameConfigTest : public coretest::CoreTest {};

TEST_F(GameConfigTest, UnusableScreenDensitiesBecome160) {
  struct Row {
    float reported;
    float stored;
  };
  // Zero, negative, NaN and infinite densities are all replaced, so code that divides by the
  // density never sees them.
  const Row rows[] = {{320.0f, 320.0f},
                      {0.0f, 160.0f},
                      {-1.0f, 160.0f},
                      {std::numeric_limits<float>::quiet_NaN(), 160.0f},
                      {std::numeric_limits<float>::infinity(), 160.0f}};
  for (const Row& row : rows) {
    engine::LogCapture log;
    GameConfig::RecordScreenDpi(row.reported);
    EXPECT_FLOAT_EQ(GameConfig::SCREEN_DPI, row.stored) << row.reported;
    // The warning is expected for the four bad rows only. This also holds for NaN, since NaN !=
    // 320 is true.
    EXPECT_EQ(log.Contains("using 160"), row.reported != 320.0f);
  }
}

TEST_F(GameConfigTest, StartSettingsTurnMultiTouchOffAndRecordTheDensity) {
  // Must come before ApplyStartSettings, which reads the density from the device once and stores
  // it in SCREEN_DPI.
  GameServices::Device().screen->SetDpi(240.0f);
  engine::LogCapture log;
  GameConfig::ApplyStartSettings(Engine());
  EXPECT_FALSE(GameConfig::multiTouchEnabled);
  EXPECT_TRUE(GameConfig::runInBackground);
  EXPECT_EQ(GameConfig::targetFrameRate, 60);
  // The engine itself runs with them: single touch, running while minimised, paced to 60.
  EXPECT_FALSE(Engine().Settings().multiTouchEnabled);
  EXPECT_TRUE(Engine().Settings().runInBackground);
  EXPECT_EQ(Engine().Settings().targetFrameRate, 60);
  EXPECT_FLOAT_EQ(GameConfig::SCREEN_DPI, 240.0f);
  // The tag is matched exactly as the log spells it, so correcting the spelling means changing
  // these lines too.
  EXPECT_TRUE(log.Contains("[GameCongfig] Loading config"));
  EXPECT_TRUE(log.Contains("[GameCongfig] Safe area"));
}

// Stands in for delivered remote values. A key missing from its map gives nullopt, meaning "not
// delivered", which is different from a delivered zero, empty string or false. The maps use
// std::less<> so that find accepts a string_view without building a string.
class FakeRemoteValues : public IRemoteConfigValues {
 public:
  std::map<std::string, double, std::less<>> numbers;
  std::map<std::string, std::string, std::less<>> strings;
  std::map<std::string, bool, std::less<>> bools;
  std::optional<double> GetNumber(std::string_view key) const override {
    auto it = numbers.find(key);
    return it == numbers.end() ? std::nullopt : std::optional<double>(it->second);
  }
  std::optional<std::string> GetString(std::string_view key) const override {
    auto it = strings.find(key);
    return it == strings.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  std::optional<bool> GetBool(std::string_view key) const override {
    auto it = bools.find(key);
    return it == bools.end() ? std::nullopt : std::optional<bool>(it->second);
  }
};

TEST_F(GameConfigTest, RemoteGettersAnswerDefaultsUntilValuesArrive) {
  const auto& defaults = GameRemoteConfigDefaults();
  ASSERT_EQ(defaults.size(), 11u);
  // The key is spelled differently from the getter's name. Values are looked up by the key, so the
  // fake below has to use the same spelling or the getter would keep answering 10.
  EXPECT_EQ(defaults[3].key, "ONLINE_WAITING_FOR_OPPONENT_DISCONNTECTED_TIME");
  EXPECT_FLOAT_EQ(GameConfig::REMOTE_INTERSTITIAL_AD_FREQUENCY(), 40);
  EXPECT_FLOAT_EQ(GameConfig::REMOTE_ONLINE_MEET_BOT_TIME(), 10);
  EXPECT_FLOAT_EQ(GameConfig::REMOTE_ONLINE_GOTOINGAME_TIME(), 3);
  EXPECT_FLOAT_EQ(GameConfig::REMOTE_ONLINE_WAITING_FOR_OPPONENT_DISCONNECTED_TIME(), 10);
  EXPECT_TRUE(GameConfig::REMOTE_FIXED_REGION().empty());
  EXPECT_FALSE(GameConfig::REMOTE_ONLINE_IS_BOT_FIRST());
  EXPECT_FALSE(GameConfig::REMOTE_PP_URL().empty());

  auto values = std::make_shared<FakeRemoteValues>();
  values->numbers["ONLINE_WAITING_FOR_OPPONENT_DISCONNTECTED_TIME"] = 12.5;
  values->strings["FIXED_REGION"] = "eu";
  values->bools["ONLINE_IS_BOT_FIRST"] = true;
  // From here the getters ask the new source first. The same waiting time getter that gave 10
  // above now gives 12.5, with no restart or reload.
  GameServices::SetRemoteValues(values);
  EXPECT_FLOAT_EQ(GameConfig::REMOTE_ONLINE_WAITING_FOR_OPPONENT_DISCONNECTED_TIME(), 12.5f);
  EXPECT_EQ(GameConfig::REMOTE_FIXED_REGION(), "eu");
  EXPECT_TRUE(GameConfig::REMOTE_ONLINE_IS_BOT_FIRST());
  EXPECT_FLOAT_EQ(GameConfig::REMOTE_ONLINE_MEET_BOT_TIME(), 10);  // not delivered: default
}

TEST_F(GameConfigTest, FontsFollowTheLanguageLazily) {
  // Only the language is changed between the checks; the font is worked out when it is asked for.
  // An unsupported code such as "sv" gets the Lalezar font.
  SetLanguage("th");
  EXPECT_EQ(GameConfig::DefaultFont().resource, "Fonts/paaymaay_regular");
  SetLanguage("vi");
  EXPECT_EQ(GameConfig::DefaultFont().resource, "Fonts/Lalezar-Regular");
  SetLanguage("sv");  // not one of ours
  EXPECT_EQ(GameConfig::GetFont().resource, "Fonts/Lalezar-Regular");
  SetLanguage("hi");
  EXPECT_EQ(GameConfig::GetCurrentRichFont().resource, "Fonts/KrutiBold");
  EXPECT_FALSE(GameConfig::DefaultFont().legacyEncoded);
  // Hindi is still the current language here, which shows that these two fonts do not follow it.
  EXPECT_EQ(GameConfig::EnglishFont().resource, "Fonts/Lalezar-Regular");
  EXPECT_EQ(GameConfig::NumberShareFont().resource, "Fonts/ERASBD");
}

TEST_F(GameConfigTest, HindiFixesApplyOnlyToHindiDrawnWithALegacyFont) {
  const std::string text = "a:b:c/d/e";
  SetLanguage("hi");
  EXPECT_EQ(GameText::FixHindiColon(text), text);  // our Hindi font is a Unicode font
  // Same font resource, but now marked as legacy encoded. That flag, not the font's name, switches
  // the fixes on.
  GameConfig::SetFontEntry(LanguageEnums::LanguageId::Hindi, {"Fonts/KrutiBold", true});
  // Only the first colon becomes "%" and only the first slash becomes "@"; later ones stay. Text
  // with several separators is therefore changed in one place per call.
  EXPECT_EQ(GameText::FixHindiColon(text), "a%b:c/d/e");
  EXPECT_EQ(GameText::FixHindiSlash(text), "a:b:c@d/e");
  EXPECT_EQ(GameText::ToLegacyHindiIfNeeded("हिन्दी", true), "fgUnh");
  // The second argument can turn the conversion off even when the language and the font both call
  // for it.
  EXPECT_EQ(GameText::ToLegacyHindiIfNeeded("हिन्दी", false), "हिन्दी");
  // The Hindi entry is still marked as legacy, yet nothing is converted: the current language has
  // to be Hindi as well.
  SetLanguage("en");
  EXPECT_EQ(GameText::FixHindiColon(text), text);
  EXPECT_EQ(GameText::ToLegacyHindiIfNeeded("हिन्दी", true), "हिन्दी");
}

TEST_F(GameConfigTest, LanguageNamesAndTheDeviceLanguage) {
  EXPECT_EQ(LanguageEnums::GetScriptLocalizationLanguage("en-US"), "English (US)");
  // "en-GB" is a valid code for GetLanguageId, but this lookup answers the literal text "error"
  // for it, not an empty string. Callers cannot detect the failure by testing for empty.
  EXPECT_EQ(LanguageEnums::GetScriptLocalizationLanguage("en-GB"), "error");
  EXPECT_FALSE(LanguageEnums::GetLanguageSupportDefault().empty());
  EXPECT_EQ(ModeEnums::GetModeString(ModeEnums::Type::Online), "Online");
  EXPECT_EQ(QuestionEnums::GetTypeString(QuestionEnums::Type::Boolean), "True or False");
}

// The shipped Arabic and Persian terms build the recommended grades that the Arabic and Persian
// difficulty texts name.
TEST_F(GameConfigTest, RecommendedGradesInArabicAndPersian) {
  struct Row {
    const char* code;
    DifficultyEnums::Type type;
    const char* grade;
  };
  // Elementary covers the first and second grades, Intermediate the third and fourth. The fourth
  // grade in Persian is written as the digit 4 with an ending, unlike the other ordinals, which
  // are words.
  const Row rows[] = {
      {"ar", DifficultyEnums::Type::Elementary, "الأول - الثاني درجة"},
      {"ar", DifficultyEnums::Type::Intermediate, "الثالث - الرابع درجة"},
      {"fa", DifficultyEnums::Type::Elementary, "اولین - دومین درجهبندی"},
      {"fa", DifficultyEnums::Type::Intermediate, "سومین - 4امین درجهبندی"},
  };
  for (const Row& row : rows) {
    // The grade text is built from the current language's terms, so the language must be set
    // before each call.
    SetLanguage(row.code);
    EXPECT_EQ(DifficultyEnums::BuildRecommendedGrade(row.type), row.grade) << row.code;
  }
}

}  // namespace
