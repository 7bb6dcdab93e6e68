#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"
#include "engine/popup/GameMessages.h"
#include "engine/popup/View.h"

namespace engine {

class Engine;
class GameObject;
class SoundDatabases;

// A named popup: the view on the root of a popup the popup package built. autoHideAfter > 0
// hides it that many seconds (unscaled) after each showing.
class Popup : public View {
 public:
  float autoHideAfter = 0;

  const std::string& PopupName() const { return name_; }

 protected:
  void ShownStep() override;
  void HiddenStep() override;

 private:
  friend class Popups;
  std::string name_;
  RoutineHandle autoHide_;
};

// The popup and view package: popups registered by name (a factory builds each one's tree the
// first time it is asked for), shown and hidden by name, several open at once (the one shown
// last on top), kept across screens under the persistent canvas "Popups". It also carries
// the string game messages and the sound databases.
class Popups {
 public:
  static constexpr int kSortOrder = 20000;
  // Builds a popup's tree under `parent` and returns its root.
  using Factory = std::function<GameObject*(Engine&, GameObject* parent)>;

  static Popups& Of(Engine& engine);
  explicit Popups(Engine& engine);
  ~Popups();
  Popups(const Popups&) = delete;
  Popups& operator=(const Popups&) = delete;

  void Register(std::string name, Factory factory);
  bool IsRegistered(std::string_view name) const;
  // Every registered popup name, in name order.
  std::vector<std::string> Names() const;

  // The popup, built (hidden) on first use; null with an error line for an unknown name.
  Popup* Get(std::string_view name);
  // Opens at once, even while others are open (never queued); the popup goes on top.
  Popup* Show(std::string_view name, bool instant = false);
  bool Hide(std::string_view name, bool instant = false);
  void HideAll(bool instant = false);
  bool IsVisible(std::string_view name) const;
  // Popups shown now, bottom to top.
  std::vector<Popup*> Visible() const;

  GameMessages& Messages() { return messages_; }
  SoundDatabases& Sounds();

 private:
  GameObject& Container();

  Engine& engine_;
  std::map<std::string, Factory, std::less<>> factories_;
  std::map<std::string, Ref<Popup>, std::less<>> instances_;
  Ref<GameObject> container_;
  GameMessages messages_;
  std::unique_ptr<SoundDatabases> sounds_;
};

}  // namespace engine
