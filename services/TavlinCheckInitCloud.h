#pragma once

#include "engine/core/Component.h"
#include "services/CloudInitOutcome.h"

namespace engine {
class Engine;
}

// Checks once per run that the cloud platform can work on this device, asking the platform to
// fix its dependencies once when they are not available. The outcome continues on the
// platform's worker thread: IsInitialized is atomic and the subscribers of OnInitSuccessful /
// OnInitFailed run there, so they only make thread-safe calls or post to the main thread.
// A second instance destroys its own object.
class TavlinCheckInitCloud : public engine::Component {
 public:
  // The held instance, else one found among the live objects; never creates one. Null means
  // the service layer has not been built.
  static TavlinCheckInitCloud* GetInstance(engine::Engine& engine);
  static TavlinCheckInitCloud* GetInstance();  // the current engine's

  static bool IsInitialized(engine::Engine& engine);
  static void SetIsInitialized(engine::Engine& engine, bool value);

  engine::Connection OnInitSuccessful(CloudInitOutcome::Action action);
  engine::Connection OnInitFailed(CloudInitOutcome::Action action);
  // Runs the action now when the check has succeeded, else subscribes it to success, atomically
  // against the check's completion. Returns the subscription (empty when it ran).
  engine::Connection RunWhenInitialized(CloudInitOutcome::Action action);

  void Awake() override;
  void Start() override;

 private:
  void CheckInitCloud();
  bool duplicate_ = false;
};
