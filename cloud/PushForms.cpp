/*
 * Builds the push service's JSON request bodies and reads the group key from its answer. The
 * ordered JSON type keeps members in the order they are assigned, so reordering the assignments
 * changes the text sent.
 */
#include "cloud/PushForms.h"

#include <nlohmann/json.hpp>

namespace {
using Json = nlohmann::ordered_json;
}

std::string RequestForm::ToJson() const {
  Json out;
  out["operation"] = operation;
  out["notification_key_name"] = notification_key_name;
  out["registration_ids"] = registration_ids;
  return out.dump();
}

std::string MessageForm::ToJson() const {
  Json out;
  out["to"] = to;
  out["priority"] = priority;
  out["content_available"] = content_available;
  out["time_to_live"] = time_to_live;
  // The record goes in as an object of its own, members in the record's order.
  out["data"] = Json::parse(data.ToJson());
  return out.dump();
}

std::optional<Notification> Notification::FromJson(std::string_view text) {
  // With exceptions turned off, malformed text yields a discarded value, so it ends as nullopt
  // like an answer without a key.
  const Json parsed = Json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  const auto it = parsed.find("notification_key");
  if (it == parsed.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
    return std::nullopt;
  return Notification{it->get<std::string>()};
}
