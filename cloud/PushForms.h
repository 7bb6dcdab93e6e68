#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/Data.h"

// The records of the push service's HTTP interface, written as JSON objects with their members
// in the order given here.

// A device-group request: "operation", "notification_key_name", "registration_ids".
struct RequestForm {
  std::string operation;
  std::string notification_key_name;
  std::vector<std::string> registration_ids;

  std::string ToJson() const;
};

// A send request: "to", "priority", "content_available", "time_to_live" (seconds), "data".
struct MessageForm {
  std::string to;
  std::string priority;
  bool content_available = false;
  std::int32_t time_to_live = 0;
  Data data;

  std::string ToJson() const;
};

// The answer to a device-group request: "notification_key".
struct Notification {
  std::string notification_key;

  // The answer in `text`; empty when it is not a JSON object whose "notification_key" is
  // non-empty text.
  static std::optional<Notification> FromJson(std::string_view text);
};

// One HTTP header of a request.
struct JsonHeader {
  std::string name;
  std::string value;
};
