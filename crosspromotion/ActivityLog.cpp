/*
 * Looks up, writes and reads the click counts per game as one JSON text. Reading is all or
 * nothing: a single bad entry refuses the whole text, so the caller gets a complete log or none.
 */
#include "crosspromotion/ActivityLog.h"

#include <nlohmann/json.hpp>

namespace {
constexpr std::size_t kMaxBytes = 64 * 1024;
constexpr std::size_t kMaxEntries = 256;
}  // namespace

// The pointer leads into appLogs, so adding an entry can make it invalid.
AppLog* ActivityLog::Find(std::string_view appName) {
  for (auto& log : appLogs)
    if (log.appName == appName) return &log;
  return nullptr;
}

std::string ActivityLog::ToJson() const {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& log : appLogs)
    list.push_back(
        {{"appName", log.appName}, {"clickCount", log.clickCount}, {"installed", false}});
  nlohmann::ordered_json json;
  json["appLogs"] = std::move(list);
  return json.dump();
}

std::optional<ActivityLog> ActivityLog::FromJson(std::string_view text) {
  if (text.size() > kMaxBytes) return std::nullopt;
  // With exceptions off, broken text comes back as a discarded value.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  const auto list = json.find("appLogs");
  if (list == json.end() || !list->is_array() || list->size() > kMaxEntries) return std::nullopt;
  ActivityLog log;
  for (const auto& entry : *list) {
    if (!entry.is_object()) return std::nullopt;
    const auto name = entry.find("appName");
    const auto count = entry.find("clickCount");
    if (name == entry.end() || !name->is_string() || count == entry.end() ||
        !count->is_number_integer())
      return std::nullopt;
    const auto clicks = count->get<std::int64_t>();
    // Checked in 64 bits before narrowing: 2147483648 is refused here, while the cast alone would
    // make it negative.
    if (clicks < 0 || clicks > INT32_MAX) return std::nullopt;
    log.appLogs.push_back({name->get<std::string>(), static_cast<std::int32_t>(clicks), false});
  }
  return log;
}
