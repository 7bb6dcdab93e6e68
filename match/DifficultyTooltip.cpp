/*
 * Builds the translated tooltip text of a difficulty. The first overload looks up the age category
 * with the difficulty's index and passes its profiles to the second, which joins them into one
 * list and fills the translated format.
 */
#include "match/DifficultyTooltip.h"

#include "core/GameText.h"
#include "core/OperationEnums.h"
#include "core/TableLookup.h"
#include "engine/core/Log.h"
#include "engine/locale/Format.h"
#include "match/ModeAssets.h"
#include "match/Profile.h"

namespace DifficultyEnums {

std::string GetDifficultyTooltip(Type type) {
  const auto& categories = ModeAssets::AgeCategories();
  const int index = static_cast<int>(type);
  if (!TableLookup::InRange(index, categories.size())) {
    engine::Log::Warningf("[Enums] No age category {} for the difficulty tooltip", index);
    // An index outside the table still gives a tooltip, with an empty list of ranges.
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
    // An extra of -1 means none. With min 1, max 10, extra 25 and "and" as the joining word, the
    // entry ends in "(1 - 10 and 25)".
    const std::string extraText =
        profile.extra != -1 ? engine::Format(" {0} {1}", andText, profile.extra) : std::string();
    if (i > 0) list += ", ";
    const std::string& term = OperationEnums::GetOperationTerm(
        static_cast<OperationEnums::Operation>(profile.operationId));
    // An empty term is used as it is, without a translation lookup.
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
