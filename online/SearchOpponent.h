#pragma once

#include <any>
#include <string>
#include <vector>

#include "core/PopupHost.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Signal.h"

namespace engine {
class Engine;
class GameObject;
class InputField;
class View;
}  // namespace engine

// The id field of the popup host's SearchOpponent panel: it keeps what the player typed, looks
// the id up and posts OnInviteRoom with the found id (empty when nobody holds it). An
// invitation that went out records the typed id among the recent names; none found shows a
// toast, and so does a refusal from the invited player.
class SearchOpponent : public engine::Component, public ISearchName {
 public:
  static constexpr const char* WAITING_FOR_RESPONSE_TAG = "WAITING_FOR_RESPONSE_TAG";

  engine::Ref<engine::InputField> inputName;
  engine::Ref<engine::View> recentInvites;
  std::string TempName;

  void OnEnable() override;
  void OnDisable() override;

  void Search();
  void HandleInviteRoom(const std::any& payload);
  void HandleRefuseMessage(const std::any& data);

  std::string SearchedName() const override { return TempName; }

 private:
  engine::RoutineHandle timer_;
  engine::ScopedConnection valueListener_;
  engine::ScopedConnection refuseSubscription_;
  bool listening_ = false;
};

// Buttons for the last three ids searched (oldest first); a tap puts the id into the field.
class RecentInvitedNamesView : public engine::Component {
 public:
  static constexpr const char* kNameTemplate = "RecentInvitedName";

  // The stored template of one name button (a button with its label in the child "Text").
  std::string namePrefab = kNameTemplate;
  engine::Ref<engine::InputField> nameHolder;

  void ShowName();
  void DestroyNames();
  // A test action: replaces the field's text with a fixed one.
  void AddText();

  std::size_t NameCount() const { return names_.size(); }

 private:
  std::vector<engine::Ref<engine::GameObject>> names_;
};

// Fills the popup host's SearchOpponent panel part: the id field with its SearchOpponent and the
// row of recent names, refreshed each time the panel opens.
namespace SearchOpponentPanel {
void Build(engine::GameObject& part);
// Registers the stored template of a recent name's button (done by Build when missing).
void RegisterNameTemplate(engine::Engine& engine);
}  // namespace SearchOpponentPanel
