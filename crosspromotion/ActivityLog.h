#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Clicks on one promoted game since its last noticed install.
struct AppLog {
  std::string appName;
  std::int32_t clickCount = 0;
  bool installed = false;  // always written false
  bool operator==(const AppLog&) const = default;
};

// The wall's click log, kept as JSON under the preference key "ActivityLogScriptable".
struct ActivityLog {
  static constexpr const char* kKey = "ActivityLogScriptable";
  std::vector<AppLog> appLogs;

  AppLog* Find(std::string_view appName);
  std::string ToJson() const;
  // None when the text is not a sound click log.
  static std::optional<ActivityLog> FromJson(std::string_view text);
};
