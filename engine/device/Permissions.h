#pragma once

#include <functional>
#include <set>
#include <string>

namespace engine {

// Run-time permissions ("android.permission.WRITE_EXTERNAL_STORAGE", the camera, ...). A
// desktop grants every permission except those a test denies.
class Permissions {
 public:
  bool IsGranted(const std::string& name) const { return denied_.count(name) == 0; }
  void Request(const std::string& name, const std::function<void(bool granted)>& done) const {
    if (done) done(IsGranted(name));
  }
  void SetDenied(const std::string& name, bool denied) {
    if (denied) {
      denied_.insert(name);
    } else {
      denied_.erase(name);
    }
  }

 private:
  std::set<std::string> denied_;
};

}  // namespace engine
