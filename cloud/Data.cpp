/*
 * Turns a message record into JSON text and back. Writing relies on the ordered JSON type, which
 * keeps members in the order they are assigned. Reading is strict about types but lenient about
 * absence: one member of the wrong type rejects the whole message, while a missing or null one
 * keeps its empty default.
 */
#include "cloud/Data.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace {

using Json = nlohmann::ordered_json;

// False means only a wrong type; a missing or null member returns true and leaves `out` untouched.
bool ReadText(const Json& object, const char* key, std::string& out) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

}  // namespace

std::string Data::ToJson() const {
  Json out;
  out["msgType"] = msgType;
  out["nickName"] = nickName;
  out["userId"] = userId;
  out["room"] = room;
  out["questionType"] = questionType;
  if (difficulty) out["difficulty"] = *difficulty;
  out["region"] = region;
  return out.dump();
}

std::optional<Data> Data::FromJson(std::string_view text) {
  // With exceptions turned off, malformed text gives a discarded value, which the next test
  // catches.
  Json parsed = Json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    engine::Log::Warning("[Data] A message that is not a JSON object was ignored");
    return std::nullopt;
  }
  Data data;
  const bool textsOk =
      ReadText(parsed, "msgType", data.msgType) && ReadText(parsed, "nickName", data.nickName) &&
      ReadText(parsed, "userId", data.userId) && ReadText(parsed, "room", data.room) &&
      ReadText(parsed, "questionType", data.questionType) &&
      ReadText(parsed, "region", data.region);
  if (!textsOk) {
    engine::Log::Warning("[Data] A message with a member of the wrong type was ignored");
    return std::nullopt;
  }
  if (auto it = parsed.find("difficulty"); it != parsed.end() && !it->is_null()) {
    // The 64-bit read lets 3000000000 be seen in full and rejected, where a 32-bit read would wrap
    // it.
    if (!it->is_number_integer() || it->get<std::int64_t>() < std::numeric_limits<int32_t>::min() ||
        it->get<std::int64_t>() > std::numeric_limits<int32_t>::max()) {
      engine::Log::Warning("[Data] A message whose difficulty is not a 32-bit integer was ignored");
      return std::nullopt;
    }
    data.difficulty = static_cast<int32_t>(it->get<std::int64_t>());
  }
  return data;
}
