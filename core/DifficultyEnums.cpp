#include "core/DifficultyEnums.h"

#include "core/GameServices.h"
#include "core/GameText.h"
#include "core/OperationEnums.h"
#include "core/TableLookup.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/locale/Format.h"
#include "match/ModeAssets.h"

namespace DifficultyEnums {
namespace {
const std::array<std::string, kDifficultyCount> kTerms = {"Text_title_difficulty_elementary",
                                                          "Text_title_difficulty_intermediate",
                                                          "Text_title_difficulty_advance"};

std::string BuildGrade(int index, bool rtlFix) {
  auto t = [rtlFix](const char* term) { return GameText::Translate(term, rtlFix); };
  switch (index) {
    case 0:
      return t("Text_desc_grade_first") + " - " + t("Text_desc_grade_second") + " " +
             t("Text_desc_grade");
    case 1:
      return t("Text_desc_grade_third") + " - " + t("Text_desc_grade_fourth") + " " +
             t("Text_desc_grade");
    case 2:
      return t("Text_desc_grade_fifth") + " " + t("Text_desc_grade") + " " + t("Text_desc_and") +
             " +";
    default:
      engine::Log::Warningf("[Enums] Difficulty id {} is out of range, no grade", index);
      return std::string();
  }
}
}  // namespace

const std::string& GetDifficultyTerm(Type type) {
  return TableLookup::TextAt(kTerms, static_cast<int>(type), "Difficulty");
}

std::string GetDifficultyString(Type type) {
  const std::string& term = GetDifficultyTerm(type);
  return term.empty() ? std::string() : GameText::Translate(term, true);
}

const std::array<std::string, kDifficultyCount>& DifficultyRecommendedGrade() {
  // Built once, in the language current at the first use (once per engine, so every test
  // starts afresh).
  struct Grades {
    std::array<std::string, kDifficultyCount> texts;
  };
  engine::Engine& e = GameServices::Engine();
  if (const Grades* grades = e.Service<Grades>()) return grades->texts;
  e.SetService<Grades>(std::make_shared<Grades>(
      Grades{{BuildGrade(0, true), BuildGrade(1, true), BuildGrade(2, true)}}));
  return e.Service<Grades>()->texts;
}

std::string BuildRecommendedGrade(Type type) {
  return BuildGrade(static_cast<int>(type), false);
}

std::string GetDifficultyTooltip(Type type) {
  const auto& categories = ModeAssets::AgeCategories();
  const int index = static_cast<int>(type);
  if (!TableLookup::InRange(index, categories.size())) {
    engine::Log::Warningf("[Enums] No age category {} for the difficulty tooltip", index);
    return GetDifficultyTooltip(type, {});
  }
  return GetDifficultyTooltip(type, categories[static_cast<size_t>(index)].profiles);
}

std::string GetDifficultyTooltip(Type type, const std::vector<Profile>& profiles) {
  const std::string format = GameText::Translate("Text_desc_difficulty_tooltip", false);
  const std::string andText = GameText::Translate("Text_desc_and", true);
  std::string list;
  for (size_t i = 0; i < profiles.size(); ++i) {
    const Profile& profile = profiles[i];
    const std::string extraText =
        profile.extra != -1 ? engine::Format(" {0} {1}", andText, profile.extra) : std::string();
    if (i > 0) list += ", ";
    const std::string& term = OperationEnums::GetOperationTerm(
        static_cast<OperationEnums::Operation>(profile.operationId));
    list +=
        engine::Format("{0} ({1} - {2}{3})", term.empty() ? term : GameText::Translate(term, false),
                       profile.min, profile.max, extraText);
  }
  const std::string& titleTerm = GetDifficultyTerm(type);
  const std::string title = titleTerm.empty() ? titleTerm : GameText::Translate(titleTerm, false);
  std::string result = engine::Format(format, title, list, BuildRecommendedGrade(type), false);
  return GameText::FixHindiColon(result);
}

}  // namespace DifficultyEnums
