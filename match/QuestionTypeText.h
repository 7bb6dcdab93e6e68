#pragma once

#include <string_view>

#include "core/QuestionEnums.h"

// The question type agreed before an online match is handed over as text. It may hold the
// type's name ("Boolean", "Chronometer", "Minigame2048") or its number ("0" to "2"); anything
// else (an empty text included) falls back to the stored type.
QuestionEnums::Type ParseQuestionTypeText(std::string_view text, QuestionEnums::Type fallback);
