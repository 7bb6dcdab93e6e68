/*
 * Holds events back until collection is enabled, then passes them to the collector in the order
 * they were logged. Becoming ready does not flush the queue: the next SendCloudEvent, or a direct
 * SendAllQueueEvents, does. Screen views, user properties and the user id go straight to the
 * collector with no readiness check.
 */
#include "services/AnalyticsSession.h"

#include "engine/core/Log.h"

// A null collector is replaced by a default-made one, so collector_ is dereferenced without checks
// elsewhere.
AnalyticsSession::AnalyticsSession(std::shared_ptr<hosted::AnalyticsCollector> collector)
    : collector_(collector ? std::move(collector)
                           : std::make_shared<hosted::AnalyticsCollector>()) {}

bool AnalyticsSession::InitializeCloud() {
  engine::Log::Debug("[Analytics] Initialize cloud analytics");
  auto outcome = collector_->SetCollectionEnabled(true);
  if (!outcome.ok) {
    engine::Log::Debug("Exception happened intilizing : " + outcome.error);
    return false;
  }
  // Stored only after collection is enabled; the release pairs with the acquire in IsReady.
  ready_.store(true, std::memory_order_release);
  return true;
}

void AnalyticsSession::SendCloudEvent(std::string name,
                                      std::optional<std::vector<CloudParameter>> parameters) {
  if (IsReady()) {
    // Older events go first: with A and B queued, sending C logs A, B, C.
    SendAllQueueEvents();
    Send(name, parameters);
  } else {
    Enqueue(std::move(name), std::move(parameters));
  }
}

void AnalyticsSession::Enqueue(std::string name,
                               std::optional<std::vector<CloudParameter>> parameters) {
  queue_.push_back({std::move(name), std::move(parameters)});
}

void AnalyticsSession::SendAllQueueEvents() {
  while (!queue_.empty()) {
    QueuedEvent event = std::move(queue_.front());
    queue_.pop_front();
    Send(event.name, event.parameters);
  }
}

void AnalyticsSession::SendScreenView(std::string_view screenName) {
  collector_->LogScreenView(screenName);
}

void AnalyticsSession::SetUserProperty(std::string_view name, std::string_view value) {
  collector_->SetUserProperty(name, value);
}

void AnalyticsSession::SetUserId(std::string_view id) {
  collector_->SetUserId(id);
}

void AnalyticsSession::Send(const std::string& name,
                            const std::optional<std::vector<CloudParameter>>& params) {
  collector_->LogEvent(name, params ? *params : std::vector<CloudParameter>{});
}
