#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

namespace detail {

struct SignalSlots;

// One connected slot. The signal's list owns it; an emit in progress holds it too, so a slot
// that disconnects itself (or destroys the object that owns its connection) finishes running.
// Connections watch it weakly.
struct SlotBase {
  virtual ~SlotBase() = default;
  std::atomic<bool> live{true};
  std::weak_ptr<SignalSlots> owner;
};

template <typename... Args>
struct Slot final : SlotBase {
  explicit Slot(std::function<void(Args...)> f) : fn(std::move(f)) {}
  std::function<void(Args...)> fn;
};

// The slots of one signal, shared with nobody but the slots' back references: once the signal
// is gone, a connection finds its slot expired and has nothing to do.
struct SignalSlots {
  using List = std::vector<std::shared_ptr<SlotBase>>;

  ~SignalSlots() {
    for (const auto& slot : persistent) slot->live.store(false, std::memory_order_release);
    for (const auto& slot : removable) slot->live.store(false, std::memory_order_release);
  }

  void Remove(const SlotBase* slot) {
    std::shared_ptr<SlotBase> removed;  // its callable is destroyed after the lock is released
    std::lock_guard lock(mutex);
    for (auto it = removable.begin(); it != removable.end(); ++it) {
      if (it->get() != slot) continue;
      removed = std::move(*it);
      removable.erase(it);
      return;
    }
  }

  std::mutex mutex;
  List persistent;
  List removable;
};

}  // namespace detail

// A handle to one connected slot. Copyable; dropping it leaves the slot connected. Disconnect is
// idempotent and does nothing once the signal is gone.
class Connection {
 public:
  Connection() = default;

  void Disconnect() {
    const std::shared_ptr<detail::SlotBase> slot = std::exchange(slot_, {}).lock();
    if (!slot) return;
    slot->live.store(false, std::memory_order_release);
    if (auto owner = slot->owner.lock()) owner->Remove(slot.get());
  }

  bool Connected() const {
    const auto slot = slot_.lock();
    return slot && slot->live.load(std::memory_order_acquire);
  }

 private:
  template <typename... Args>
  friend class Signal;
  explicit Connection(std::weak_ptr<detail::SlotBase> slot) : slot_(std::move(slot)) {}

  std::weak_ptr<detail::SlotBase> slot_;
};

// Owns one connection: move-only, disconnects its slot when destroyed or given another one.
// Implicit from Connection, so `member_ = signal.Connect(...)` replaces (and disconnects) the
// member's previous slot.
class ScopedConnection {
 public:
  ScopedConnection() = default;
  ScopedConnection(Connection connection) : connection_(std::move(connection)) {}
  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;
  ScopedConnection(ScopedConnection&& other) noexcept
      : connection_(std::exchange(other.connection_, {})) {}
  ScopedConnection& operator=(ScopedConnection&& other) noexcept {
    if (this != &other) {
      connection_.Disconnect();
      connection_ = std::exchange(other.connection_, {});
    }
    return *this;
  }
  ~ScopedConnection() { connection_.Disconnect(); }

  void Disconnect() { connection_.Disconnect(); }
  bool Connected() const { return connection_.Connected(); }

 private:
  Connection connection_;
};

// A list of slots called in connection order. Two kinds of slot:
//  - persistent ones (ConnectPersistent), bound for the signal's whole life: they cannot be
//    disconnected, are not counted by Count and always run first;
//  - removable ones (Connect), disconnected through their Connection or by DisconnectAll.
//
// Emit calls the slots connected when it starts and skips one disconnected meanwhile, so a slot
// may connect new slots (they run from the next emit), disconnect itself or others, destroy the
// owner of another's connection, or emit the signal again.
//
// Thread-safe: connecting, disconnecting and emitting may happen on any thread. One mutex guards
// the list and is never held while a slot runs or a callable is destroyed. A slot runs on the
// thread that emits; a disconnect on one thread does not wait for an emit on another that has
// already started calling that slot.
template <typename... Args>
class Signal {
 public:
  using SlotFn = std::function<void(Args...)>;

  Signal() : slots_(std::make_shared<detail::SignalSlots>()) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  Connection Connect(SlotFn fn) {
    auto slot = Make(std::move(fn));
    std::lock_guard lock(slots_->mutex);
    slots_->removable.push_back(slot);
    return Connection(slot);
  }

  void ConnectPersistent(SlotFn fn) {
    auto slot = Make(std::move(fn));
    std::lock_guard lock(slots_->mutex);
    slots_->persistent.push_back(std::move(slot));
  }

  // False when no slot ran. An empty callable is skipped.
  bool Emit(Args... args) const {
    detail::SignalSlots::List snapshot;
    {
      std::lock_guard lock(slots_->mutex);
      snapshot.reserve(slots_->persistent.size() + slots_->removable.size());
      snapshot.insert(snapshot.end(), slots_->persistent.begin(), slots_->persistent.end());
      snapshot.insert(snapshot.end(), slots_->removable.begin(), slots_->removable.end());
    }
    bool ran = false;
    for (const auto& base : snapshot) {
      if (!base->live.load(std::memory_order_acquire)) continue;
      const auto& fn = static_cast<const detail::Slot<Args...>&>(*base).fn;
      if (!fn) continue;
      fn(args...);
      ran = true;
    }
    return ran;
  }

  // The removable slots connected.
  std::size_t Count() const {
    std::lock_guard lock(slots_->mutex);
    return slots_->removable.size();
  }
  std::size_t PersistentCount() const {
    std::lock_guard lock(slots_->mutex);
    return slots_->persistent.size();
  }

  // Disconnects every removable slot; persistent ones stay.
  void DisconnectAll() {
    detail::SignalSlots::List removed;
    {
      std::lock_guard lock(slots_->mutex);
      removed.swap(slots_->removable);
    }
    for (const auto& slot : removed) slot->live.store(false, std::memory_order_release);
  }

 private:
  std::shared_ptr<detail::Slot<Args...>> Make(SlotFn fn) const {
    auto slot = std::make_shared<detail::Slot<Args...>>(std::move(fn));
    slot->owner = slots_;
    return slot;
  }

  std::shared_ptr<detail::SignalSlots> slots_;
};

}  // namespace engine
