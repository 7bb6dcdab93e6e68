/*
 * Keeps the object tree, where a parent's child list, or the engine's root list for an object
 * without a parent, owns each node through a unique_ptr while parent_ is a plain back pointer.
 * Reparenting moves that ownership between lists and reordering moves it within one, so the
 * object's address stays the same. Changes that reach beyond the tree, such as effective active
 * state, component attachment and destruction, are handed to the engine.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // activeSelf_ must already hold the new value here, since the effective state depends on this
  // flag and those of the ancestors.
  engine_->RefreshActive(*this);
}

void GameObject::SetPersistent(bool persistent) {
  // Only turning the flag on is refused for a child; clearing it works at any depth.
  if (persistent && parent_) {
    Log::Warningf("[Engine] {} is not a root object and cannot persist across loads", name_);
    return;
  }
  persistent_ = persistent;
}

GameObject& GameObject::root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

GameObject* GameObject::child(size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

std::vector<GameObject*> GameObject::children() const {
  std::vector<GameObject*> out;
  out.reserve(children_.size());
  for (const auto& c : children_) out.push_back(c.get());
  return out;
}

Component* GameObject::component(size_t index) const {
  return index < components_.size() ? components_[index].get() : nullptr;
}

bool GameObject::IsChildOf(const GameObject& ancestor) const {
  for (const GameObject* o = parent_; o; o = o->parent_) {
    if (o == &ancestor) return true;
  }
  return false;
}

namespace {
// Moves the owner out before erasing its slot, so the erase drops an empty pointer and not the
// object. The remaining entries keep their order.
std::unique_ptr<GameObject> TakeFrom(std::vector<std::unique_ptr<GameObject>>& list,
                                     const GameObject* object) {
  auto it =
      std::find_if(list.begin(), list.end(), [object](const auto& p) { return p.get() == object; });
  if (it == list.end()) return nullptr;
  std::unique_ptr<GameObject> owned = std::move(*it);
  list.erase(it);
  return owned;
}
}  // namespace

bool GameObject::SetParent(GameObject* parent) {
  if (parent == parent_) return true;
  // Either case would close a loop of owners cut off from the roots, and walks up parent_ would
  // never end.
  if (parent == this || (parent && parent->IsChildOf(*this))) {
    Log::Errorf("[Engine] cannot parent {} under itself or its own descendant", name_);
    return false;
  }
  if (parent && parent->engine_ != engine_) {
    Log::Errorf("[Engine] cannot parent {} under an object of another engine", name_);
    return false;
  }
  auto& from = parent_ ? parent_->children_ : engine_->roots_;
  // From here until the push_back below, this local is the sole owner of the object.
  std::unique_ptr<GameObject> self = TakeFrom(from, this);
  if (!self) return false;
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(std::move(self));
    // A child goes wherever its new parent goes, including into destruction.
    if (parent->pendingDestroy_ && !pendingDestroy_) engine_->MarkForDestroy(*this);
  } else {
    engine_->roots_.push_back(std::move(self));
  }
  engine_->RefreshActive(*this);
  return true;
}

size_t GameObject::SiblingIndex() const {
  if (!parent_) return 0;
  const auto& list = parent_->children_;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) return i;
  }
  return 0;
}

void GameObject::SetSiblingIndex(size_t index) {
  if (!parent_) return;
  auto& list = parent_->children_;
  const size_t from = SiblingIndex();
  // The list holds at least this object, so size() - 1 cannot wrap. The index is the final
  // position: in A, B, C, D, moving A to 2 erases it first, then inserts it to give B, C, A, D.
  index = std::min(index, list.size() - 1);
  if (from == index) return;
  std::unique_ptr<GameObject> self = std::move(list[from]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

void GameObject::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(parent_->children_.size() - 1);
}

void GameObject::SetAsFirstSibling() {
  SetSiblingIndex(0);
}

// Takes the first child matching each segment and never backtracks: with two children named
// "Panel", "Panel/Title" looks only in the first. Empty segments are skipped, so "/Panel//Title"
// works too, while an empty path or "/" gives null.
GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* current = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const GameObject* next = nullptr;
    for (const auto& c : current->children_) {
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
  }
  return current == this ? nullptr : const_cast<GameObject*>(current);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  engine_->AttachComponent(*this, std::move(component));
}

void Destroy(GameObject* object) {
  if (object) object->engine().Destroy(object);
}

void Destroy(Component* component) {
  if (component) component->engine().Destroy(component);
}

void DestroyImmediate(GameObject* object) {
  if (object) object->engine().DestroyImmediate(object);
}

void DontDestroyOnLoad(GameObject* object) {
  if (object) object->SetPersistent(true);
}

}  // namespace engine
