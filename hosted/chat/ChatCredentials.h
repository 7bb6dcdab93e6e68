#pragma once

#include <map>
#include <mutex>
#include <string>

namespace hosted {

// Chat tokens the game back-end issued at login, by chat user id. The back-end client stores
// them; chat clients of the same process read them to authenticate. Thread-safe.
class ChatCredentials {
 public:
  void Set(const std::string& userId, const std::string& token) {
    std::lock_guard lock(mutex_);
    tokens_[userId] = token;
  }
  std::string Get(const std::string& userId) const {
    std::lock_guard lock(mutex_);
    auto it = tokens_.find(userId);
    return it == tokens_.end() ? std::string() : it->second;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> tokens_;
};

}  // namespace hosted
