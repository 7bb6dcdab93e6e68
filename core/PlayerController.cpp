/*
 * Connects the player's events to stored data and to the optional hooks for cloud, profiles and
 * analytics. Start cleans up the stored nickname once, and while enabled the object listens for
 * name and age category changes. Either nickname path saves locally first and then sends what was
 * stored. A hook that is not installed is logged and skipped, so local changes are kept without
 * it.
 */
#include "core/PlayerController.h"

#include <map>
#include <string>

#include "core/CoreHooks.h"
#include "core/EventDispatcher.h"
#include "core/PlayerData.h"
#include "core/SumoraUtils.h"
#include "engine/core/Log.h"

using EventEnums::EventID;

void PlayerController::Start() {
  CheckOutDatedNickName();
}

void PlayerController::OnEnable() {
  PersistentHumbleSingleton::OnEnable();
  EventDispatcherExtension::RegisterListener<&PlayerController::HandleNameChanged>(
      this, EventID::OnNameChanged);
  EventDispatcherExtension::RegisterListener<&PlayerController::HandleChangedAgeCategory>(
      this, EventID::OnChangedAgeCategory);
}

// Each removal must name the same handler and event as its registration in OnEnable, or a listener
// would stay behind after disabling.
void PlayerController::OnDisable() {
  PersistentHumbleSingleton::OnDisable();
  EventDispatcherExtension::RemoveListener<&PlayerController::HandleNameChanged>(
      this, EventID::OnNameChanged);
  EventDispatcherExtension::RemoveListener<&PlayerController::HandleChangedAgeCategory>(
      this, EventID::OnChangedAgeCategory);
}

// "Ann#1234" becomes "Ann". A name without # returns early, so nothing is saved or sent.
void PlayerController::CheckOutDatedNickName() {
  const std::string stored = PlayerData::LoadNickName();
  const size_t hash = stored.find('#');
  if (hash == std::string::npos) return;
  std::string cleaned = stored.substr(0, hash);
  if (cleaned.empty()) {
    // "#1234" alone would leave no name at all: the player gets a fresh default name.
    cleaned = SumoraUtils::GenerateDefaultPlayerName();
    engine::Log::Debug("[PlayerController] The stored nickname had no name before #, using " +
                       cleaned);
  }
  PlayerData::SaveNickName(cleaned);
  SendNickNameToCloud();
}

void PlayerController::HandleNameChanged(const std::any& payload) {
  // The payload must hold exactly a std::string; any other type, a string literal's const char*
  // included, gives null and the event is ignored.
  const std::string* name = std::any_cast<std::string>(&payload);
  if (!name) return;
  PlayerData::SaveNickName(*name);
  SendNickNameToCloud();
}

void PlayerController::HandleChangedAgeCategory(const std::any& payload) {
  const int32_t* index = std::any_cast<int32_t>(&payload);
  if (!index) return;
  // The switches saved for the old category are dropped before its successor's profiles load. This
  // happens even when no loader is installed, leaving the operations at their defaults.
  PlayerData::ClearOperations();
  if (!CoreHooks::Current().loadProfiles) {
    engine::Log::Warning("[PlayerController] No mode model to load the age category's profiles");
    return;
  }
  // The callback holds a Ref rather than a bare pointer, so it can tell whether the controller
  // still exists when loading finishes. Listeners hear of the change only then, not while the
  // profiles are still loading.
  engine::Ref<PlayerController> self(this);
  CoreHooks::Current().loadProfiles(this, *index, [self] {
    if (PlayerController* controller = self.get()) {
      EventDispatcher::Instance().PostEvent(EventID::OnOperationChanged, controller);
    }
  });
}

void PlayerController::OnApplicationQuit() {
  if (!CoreHooks::Current().logEventInt) {
    engine::Log::Debug("[PlayerController] No analytics: the difficulty is not reported");
    return;
  }
  CoreHooks::Current().logEventInt("Difficulty", "difficulty_level", PlayerData::LoadDifficulty());
}

void PlayerController::SendNickNameToCloud() {
  const std::string userId = PlayerData::LoadUserId();
  // Before the first cloud sign-in there is no user document; sign-in writes it whole.
  if (userId.empty()) {
    engine::Log::Debug("[PlayerController] Not signed in to the cloud yet: nickname kept locally");
    return;
  }
  if (!CoreHooks::Current().updateUserDocument) {
    engine::Log::Warning("[PlayerController] No cloud client: the nickname update is not sent");
    return;
  }
  // The name is read back from storage, so callers must save it before calling this.
  CoreHooks::Current().updateUserDocument(userId, {{"NickName_", PlayerData::LoadNickName()}});
}
