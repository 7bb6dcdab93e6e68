/*
 * Checks the database's health every frame and shows the player a native alert the first time each
 * kind of trouble appears. Install creates the one object that does this and keeps it across scene
 * changes. MessageTerm decides both whether there is something to tell and which text is used.
 */
#include "core/StorageAlert.h"

#include "core/GameServices.h"
#include "core/GameText.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/device/NativeAlert.h"
#include "engine/storage/Storage.h"

void StorageAlert::Install(engine::Engine& engine) {
  // A second object would have its own shown_ flags and repeat alerts already given.
  if (engine.FindObjectOfType<StorageAlert>()) return;
  engine::GameObject* object = engine.CreateObject(kObjectName);
  object->AddComponent<StorageAlert>();
  engine::DontDestroyOnLoad(object);
}

const char* StorageAlert::MessageTerm(base::Database::Health health) {
  using Health = base::Database::Health;
  switch (health) {
    case Health::ReadOnlyCopy:
      return "Text_desc_storage_readonly";
    case Health::WriteFailed:
      return "Text_desc_storage_writefailed";
    case Health::MemoryOnly:
      return "Text_desc_storage_memoryonly";
    case Health::Ok:
      return nullptr;
  }
  // Reached for a value outside the listed ones, which Update then treats like a healthy store.
  return nullptr;
}

void StorageAlert::Update() {
  const base::Database::Health health = GameServices::Storage().Db().GetHealth();
  const char* term = MessageTerm(health);
  const auto index = static_cast<std::size_t>(health);
  // A healthy store ends here through the null term. The index test must come before
  // shown_[index], which has four slots, 0 to 3.
  if (!term || index >= std::size(shown_) || shown_[index]) return;
  auto* alert = engine().Service<engine::INativeAlert>();
  if (!alert) return;  // the widget layer installs it; asked again next frame
  // Set after the service check, so a frame without the alert service does not use up the one
  // notice, and before Show, so the next frame does not repeat it.
  shown_[index] = true;
  engine::Log::Warningf("[StorageAlert] telling the player: {}", term);
  alert->Show(GameText::Translate(kTitleTerm, false), GameText::Translate(term, false),
              {GameText::Translate("Text_desc_button_confirm", false)}, nullptr);
}
