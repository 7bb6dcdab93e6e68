/*
 * Keeps success and failure waiters in two token-tagged lists under one mutex, and runs them
 * outside it.
 */
#include "services/CloudInitSignal.h"

#include <algorithm>

// Callers must hold mutex_, which guards the list and the counter. Both lists share the counter,
// so a token names one entry; the first is 1, leaving 0 free.
CloudInitSignal::Token CloudInitSignal::Add(std::vector<Entry>& list, Action action) {
  Token token = nextToken_++;
  list.push_back({token, std::move(action)});
  return token;
}

CloudInitSignal::Token CloudInitSignal::SubscribeSuccessful(Action action) {
  std::lock_guard lock(mutex_);
  return Add(onSuccessful_, std::move(action));
}

CloudInitSignal::Token CloudInitSignal::SubscribeFailed(Action action) {
  std::lock_guard lock(mutex_);
  return Add(onFailed_, std::move(action));
}

void CloudInitSignal::Unsubscribe(Token token) {
  if (token == 0) return;
  std::lock_guard lock(mutex_);
  auto matches = [token](const Entry& e) { return e.token == token; };
  std::erase_if(onSuccessful_, matches);
  std::erase_if(onFailed_, matches);
}

CloudInitSignal::Token CloudInitSignal::RunWhenInitialized(Action action) {
  {
    std::unique_lock lock(mutex_);
    if (!succeeded_ && !IsInitialized()) return Add(onSuccessful_, std::move(action));
  }
  if (action) action();
  return 0;
}

void CloudInitSignal::CompleteSuccessful() {
  Complete(true);
}
void CloudInitSignal::CompleteFailed() {
  Complete(false);
}

void CloudInitSignal::Complete(bool success) {
  std::vector<Entry> toRun;
  {
    std::lock_guard lock(mutex_);
    SetInitialized(success);
    if (success) {
      if (succeeded_) return;
      succeeded_ = true;
      // Each subscriber runs once: later subscriptions run at once instead.
      toRun = std::move(onSuccessful_);
      // A moved-from vector has unspecified contents, so it is emptied explicitly.
      onSuccessful_.clear();
    } else {
      // Copied rather than moved, so failure subscribers remain for another failure.
      toRun = onFailed_;
    }
  }
  // Works on a local list without the lock, so actions may subscribe or unsubscribe; unsubscribing
  // now no longer stops an action already taken.
  for (auto& entry : toRun) {
    if (entry.action) entry.action();
  }
}
