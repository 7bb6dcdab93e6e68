#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ModeEnums.h"
#include "core/OperationEnums.h"
#include "core/QuestionEnums.h"
#include "match/AgeCategory.h"
#include "match/ModeEntity.h"

// The game's mode data assets, read from JSON files under the data folder
// ("<data>/modes/<resource name>.json"). Every file is validated when it is read; a file that
// does not parse or holds an unsound value is rejected as a whole with a log line. Parsed
// assets are kept, since nothing writes them at run time.
class ModeAssets {
 public:
  // Largest operand a profile may hold: every product of two operands stays exact in float.
  static constexpr int MAX_OPERAND = 4096;

  static std::optional<std::vector<AgeCategory>> ParseAgeCategories(std::string_view json);
  static std::optional<std::vector<ModeEntity>> ParseModes(std::string_view json);
  static std::optional<std::vector<QuestionEnums::Type>> ParseQuestionTypes(std::string_view json);
  static std::optional<std::vector<OperationEnums::Operation>> ParseOperations(
      std::string_view json);

  // The assets (each empty when its file is missing or rejected).
  static const std::vector<AgeCategory>& AgeCategories();          // "AgeCategoryContainer"
  static const std::vector<ModeEntity>& Modes();                   // "ModeContainer"
  static const std::vector<QuestionEnums::Type>& QuestionTypes();  // "QuestionTypeContainer"
  static const std::vector<OperationEnums::Operation>& DefaultOperations();  // "DefaultOperations"

  // The folder the assets are read from; defaults to the source tree's data folder.
  static void SetDataDirectory(std::filesystem::path directory);
  static std::filesystem::path DataDirectory();
  // Sets the question timer of one question type of one mode in memory, for the rest of the
  // process (the stored files stay as they are). False when the mode offers no such type.
  static bool SetQuestionTypeTime(ModeEnums::Type mode, QuestionEnums::Type type, float seconds);
  // Forgets the parsed assets (tests that switch folders).
  static void ClearCache();

  // The text of "<data>/modes/<name>.json", or nothing when it cannot be read.
  static std::optional<std::string> ReadResource(std::string_view name);
};
