#pragma once

#include <any>

#include "core/Singletons.h"

// The player-level manager: strips an old "#" suffix from the stored nickname at start, keeps
// the nickname and the age category in step with the events that change them, and reports the
// difficulty when the app quits.
class PlayerController : public PersistentHumbleSingleton<PlayerController> {
 public:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnApplicationQuit() override;

  void CheckOutDatedNickName();
  void HandleNameChanged(const std::any& payload);
  void HandleChangedAgeCategory(const std::any& payload);

 private:
  // Sends {"NickName_": stored nickname} to the cloud user document.
  void SendNickNameToCloud();
};
