/*
 * Gives each difficulty a title and a recommended-grade text from translated terms. BuildGrade
 * assembles the grade text for both public routes: DifficultyRecommendedGrade keeps its three
 * results as a service of the engine, so a later language change does not alter them, while
 * BuildRecommendedGrade translates again on each call.
 */
#include "core/DifficultyEnums.h"

#include "core/GameServices.h"
#include "core/GameText.h"
#include "core/OperationEnums.h"
#include "core/TableLookup.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/locale/Format.h"

namespace DifficultyEnums {
namespace {
const std::array<std::string, kDifficultyCount> kTerms = {"Text_title_difficulty_elementary",
                                                          "Text_title_difficulty_intermediate",
                                                          "Text_title_difficulty_advance"};

std::string BuildGrade(int index, bool rtlFix) {
  // The flag goes into the translation of each term, so the pieces are handled one by one and the
  // joined text is not processed as a whole.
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
  // An empty term is returned as empty text instead of being sent to translation.
  return term.empty() ? std::string() : GameText::Translate(term, true);
}

const std::array<std::string, kDifficultyCount>& DifficultyRecommendedGrade() {
  // Built once, in the language current at the first use (once per engine, so every test
  // starts afresh).
  struct Grades {
    std::array<std::string, kDifficultyCount> texts;
  };
  engine::Engine& e = GameServices::Engine();
  // The returned reference points into the service object, so it must not be kept longer than the
  // engine holds that service.
  if (const Grades* grades = e.Service<Grades>()) return grades->texts;
  e.SetService<Grades>(std::make_shared<Grades>(
      Grades{{BuildGrade(0, true), BuildGrade(1, true), BuildGrade(2, true)}}));
  return e.Service<Grades>()->texts;
}

std::string BuildRecommendedGrade(Type type) {
  // Unlike the stored texts, this one is built with the rtlFix flag off.
  return BuildGrade(static_cast<int>(type), false);
}

}  // namespace DifficultyEnums
