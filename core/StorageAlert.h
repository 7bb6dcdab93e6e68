#pragma once

#include "base/Database.h"
#include "engine/core/Component.h"

// Tells the player, once per kind of trouble, when the device's stores cannot keep what the game
// saves: the data folder opened but cannot be written (a full disk, no access), a write failed
// while playing, or no store could be used at all. A log line alone would leave the player to
// find out at the next start that the progress is gone. A persistent object made at start-up.
class StorageAlert : public engine::Component {
 public:
  static constexpr const char* kObjectName = "StorageAlert";
  static constexpr const char* kTitleTerm = "Text_title_storage";

  // Makes the persistent object (once per engine).
  static void Install(engine::Engine& engine);
  // The message term of a kind of trouble; null for a sound store.
  static const char* MessageTerm(base::Database::Health health);

  void Update() override;

 private:
  bool shown_[4] = {};
};
