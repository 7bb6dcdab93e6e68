/*
 * Tries the text as a type name first and then as a whole number, and returns the fallback when
 * neither fits.
 */
#include "match/QuestionTypeText.h"

#include <charconv>

#include "engine/core/Log.h"

QuestionEnums::Type ParseQuestionTypeText(std::string_view text, QuestionEnums::Type fallback) {
  // The order matters: a number in the text is an index into this array, so "2" selects
  // Minigame2048.
  constexpr QuestionEnums::Type kTypes[] = {QuestionEnums::Type::Boolean,
                                            QuestionEnums::Type::Chronometer,
                                            QuestionEnums::Type::Minigame2048};
  for (QuestionEnums::Type type : kTypes) {
    if (text == QuestionEnums::GetTypeName(type)) return type;
  }
  int number = -1;
  const char* end = text.data() + text.size();
  if (!text.empty() && text[0] != '-') {
    auto [stop, error] = std::from_chars(text.data(), end, number);
    // Requiring the parse to stop at the end rejects text such as "1x", and the range check keeps
    // the index inside the array.
    if (error == std::errc() && stop == end && number >= 0 && number <= 2) return kTypes[number];
  }
  // An empty text falls back without a warning.
  if (!text.empty()) {
    engine::Log::Warningf("[ModeController] Unknown question type \"{}\", using the stored one",
                          text);
  }
  return fallback;
}
