/*
 * Hands the action to the cloud check at once if its object exists, and otherwise starts a routine
 * that retries the same hand-over until it works.
 */
#include "services/WaitForCloudInit.h"

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "services/TavlinCheckInitCloud.h"

namespace {

// True when the action ran or was subscribed; false while the service layer is missing.
bool TryHandOver(engine::Engine& engine, CloudInitOutcome::Action& action,
                 const std::shared_ptr<engine::ScopedConnection>& subscription) {
  auto* check = TavlinCheckInitCloud::GetInstance(engine);
  if (!check) return false;
  // The action is moved from only after the null check, so a failed try leaves it intact for the
  // next.
  engine::Connection connection = check->RunWhenInitialized(std::move(action));
  if (subscription) *subscription = std::move(connection);
  return true;
}

// The action and the subscription are taken by value because the coroutine keeps using them after
// WaitForCloudInit has returned.
engine::Routine Poll(engine::Engine& engine, CloudInitOutcome::Action action,
                     std::shared_ptr<engine::ScopedConnection> subscription) {
  do {
    co_await engine::Wait(1.0);
  } while (!TryHandOver(engine, action, subscription));
}

}  // namespace

void WaitForCloudInit(engine::Engine& engine, CloudInitOutcome::Action action,
                      const engine::Tracked* owner,
                      std::shared_ptr<engine::ScopedConnection> subscription) {
  if (TryHandOver(engine, action, subscription)) return;
  engine.Scheduler().Start(Poll(engine, std::move(action), std::move(subscription)), {}, owner);
}
