/*
 * Popups are looked up through two tables keyed by name: factories that can build one, and weak
 * references to those already built. Show goes through Get, which returns the living instance or
 * runs the factory under the shared container, and then hands over to the view's own Show. Hide
 * and the visibility queries look only at what is already built, so they never create a popup. A
 * name must therefore be registered before the first Get or Show that needs it.
 */
#include "engine/popup/Popups.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/popup/SoundDatabases.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Popup::ShownStep() {
  // Showing an open popup again reaches this step with no HiddenStep between, so the old countdown
  // is dropped first. With a delay of 3 seconds and an instant second showing after 2, the popup
  // would otherwise close 1 second later.
  autoHide_.Cancel();
  if (autoHideAfter > 0) {
    autoHide_ = engine().Scheduler().Delay(
        autoHideAfter, [this] { Hide(); }, {}, this, Segment::Update, true);
  }
}

void Popup::HiddenStep() {
  // A popup closed early may still have its countdown running, which could hide the next showing
  // while it animates in.
  autoHide_.Cancel();
}

Popups& Popups::Of(Engine& engine) {
  if (Popups* p = engine.Service<Popups>()) return *p;
  auto p = std::make_shared<Popups>(engine);
  engine.SetService<Popups>(p);
  return *p;
}

Popups::Popups(Engine& engine) : engine_(engine) {}
Popups::~Popups() = default;

SoundDatabases& Popups::Sounds() {
  if (!sounds_) sounds_ = std::make_unique<SoundDatabases>(engine_);
  return *sounds_;
}

void Popups::Register(std::string name, Factory factory) {
  // Registering a name again replaces the factory, but an instance already built stays in use
  // until it is destroyed.
  factories_[std::move(name)] = std::move(factory);
}

bool Popups::IsRegistered(std::string_view name) const {
  return factories_.find(name) != factories_.end();
}

std::vector<std::string> Popups::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, factory] : factories_) names.push_back(name);
  return names;
}

GameObject& Popups::Container() {
  if (GameObject* c = container_.get(); c && !c->IsBeingDestroyed()) return *c;
  GameObject* c = engine_.CreateObject("Popups");
  c->AddComponent<Canvas>()->sortOrder = kSortOrder;
  c->AddComponent<RectTransform>()->SetStretch();
  c->SetPersistent(true);
  container_ = c;
  return *c;
}

Popup* Popups::Get(std::string_view name) {
  if (auto it = instances_.find(name); it != instances_.end()) {
    if (Popup* p = it->second.get(); p && !p->IsBeingDestroyed()) return p;
    instances_.erase(it);
  }
  auto f = factories_.find(name);
  if (f == factories_.end()) {
    Log::Errorf("[Popups] No popup named \"{}\"", name);
    return nullptr;
  }
  GameObject& container = Container();
  Popup* popup = nullptr;
  {
    Engine::BuildScope build(engine_);
    GameObject* root = f->second(engine_, &container);
    if (!root) {
      Log::Errorf("[Popups] The popup \"{}\" built nothing", name);
      return nullptr;
    }
    // A factory may ignore the parent it was given. Visible() walks only the container's direct
    // children, so the root has to be one of them.
    if (root->parent() != &container) root->SetParent(&container);
    if (!root->GetComponent<RectTransform>()) root->AddComponent<RectTransform>()->SetStretch();
    // A Popup the factory put on the root is kept, along with settings such as autoHideAfter.
    popup = root->GetComponent<Popup>();
    if (!popup) popup = root->AddComponent<Popup>();
    popup->name_ = std::string(name);
    // Popups wait hidden; their behaviours wake when first shown.
    root->SetActive(false);
  }
  instances_[std::string(name)] = popup;
  return popup;
}

Popup* Popups::Show(std::string_view name, bool instant) {
  Popup* p = Get(name);
  if (!p) return nullptr;
  p->gameObject().SetAsLastSibling();
  p->Show(instant);
  return p;
}

bool Popups::Hide(std::string_view name, bool instant) {
  auto it = instances_.find(name);
  Popup* p = it == instances_.end() ? nullptr : it->second.get();
  // The result tells whether the popup has been built, not whether it was showing.
  if (!p) return false;
  p->Hide(instant);
  return true;
}

void Popups::HideAll(bool instant) {
  // Visible() returns a separate list, so callbacks that reorder or add children do not disturb
  // this loop.
  for (Popup* p : Visible()) p->Hide(instant);
}

bool Popups::IsVisible(std::string_view name) const {
  auto it = instances_.find(name);
  const Popup* p = it == instances_.end() ? nullptr : it->second.get();
  return p && p->IsVisible();
}

std::vector<Popup*> Popups::Visible() const {
  std::vector<Popup*> out;
  GameObject* c = container_.get();
  if (!c) return out;
  for (GameObject* child : c->children()) {
    if (auto* p = child->GetComponent<Popup>(); p && p->IsVisible()) out.push_back(p);
  }
  return out;
}

}  // namespace engine
