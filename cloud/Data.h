#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The record every chat and push message carries, written as a JSON object with the members
// in this order: "msgType", "nickName", "userId", "room", "questionType", "difficulty",
// "region". "difficulty" is a number; every other member is text.
struct Data {
  std::string msgType;
  std::string nickName;
  std::string userId;
  std::string room;
  std::string questionType;
  // Empty when the sender left the member out.
  std::optional<int32_t> difficulty;
  std::string region;

  std::string ToJson() const;
  // The record in `text`; empty (with a log line) when the text is not a JSON object or a
  // member has the wrong type. Missing text members read as empty text.
  static std::optional<Data> FromJson(std::string_view text);
};
