#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace hosted {

// How a cloud task ended.
enum class TaskStatus { Completed, Cancelled, Faulted };
const char* TaskStatusName(TaskStatus status);

struct CloudErrorInfo {
  int code = 0;
  std::string name;
  std::string message;
};

struct CloudUser {
  std::string uid;
};

// A typed document field: text, 64-bit integer or double. Queries compare type and value.
using FieldValue = std::variant<std::string, std::int64_t, double>;
using Fields = std::map<std::string, FieldValue>;

struct CloudDocument {
  std::string id;
  Fields fields;
};

struct TransferProgress {
  std::int64_t bytesTransferred = 0;
  std::int64_t totalBytes = 0;
};

struct PushMessage {
  std::string from;
  std::string messageId;
  std::map<std::string, std::string> data;
};

}  // namespace hosted
