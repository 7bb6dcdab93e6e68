#pragma once

#include <memory>

#include "engine/core/Ref.h"
#include "services/CloudInitOutcome.h"

namespace engine {
class Engine;
}

// Waits for the cloud check on behalf of one component: while the service layer has not been
// built it polls once a second of engine time; then it runs `action` at once when the check
// has succeeded, else subscribes it to the success (atomically, so the action runs exactly
// once either way). The first poll happens right away.
//
// `owner` (may be null) ends the polling when it is destroyed. The subscription, when one was
// made, is written to `subscription` so the owner can withdraw it. The action may run on the
// check's worker thread: it must not touch engine objects.
void WaitForCloudInit(engine::Engine& engine, CloudInitOutcome::Action action,
                      const engine::Tracked* owner = nullptr,
                      std::shared_ptr<engine::ScopedConnection> subscription = nullptr);
