#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

// Base of everything a weak handle can point at (objects and components). It owns a small
// lifetime token; handles keep a weak reference to it, so a handle reads null as soon as its
// target is gone, whichever engine owned it.
class Tracked {
 public:
  Tracked() : life_(std::make_shared<char>(0)) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() = default;

  // The token handles watch. Expired once the target has been destroyed.
  std::weak_ptr<const void> LifeToken() const { return life_; }

 protected:
  // Ends the lifetime early (during teardown, before the memory goes away).
  void EndLife() { life_.reset(); }

 private:
  std::shared_ptr<const void> life_;
};

// Weak handle to an object or component. Reads null once the target is destroyed; never
// dangles. Copyable, cheap; compare with == (two null handles are equal).
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target) life_ = static_cast<const Tracked*>(target)->LifeToken();
  }
  Ref(T& target) : Ref(&target) {}
  template <typename U>
  requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& other)
      : Ref(static_cast<T*>(other.get())) {}

  T* get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    life_.reset();
    ptr_ = nullptr;
  }

  // The handle seen as another type (dynamic cast); null when the target is not a U.
  template <typename U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(get()));
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  std::weak_ptr<const void> life_;
  T* ptr_ = nullptr;
};

class GameObject;
using ObjectRef = Ref<GameObject>;

}  // namespace engine
