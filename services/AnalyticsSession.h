#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosted/analytics/AnalyticsCollector.h"

using CloudParameter = hosted::AnalyticsParameter;

// The state of analytics shared by every analytics component of one engine: the ready flag,
// the first-in first-out queue of events logged before readiness, and the collection the
// events go to. It outlives any single component, so replacing the component that game code
// logs through loses no queued event.
//
// Threads: InitializeCloud and IsReady may be called from any thread (the cloud check calls
// back on its worker); everything else belongs to the main thread.
class AnalyticsSession {
 public:
  struct QueuedEvent {
    std::string name;
    std::optional<std::vector<CloudParameter>> parameters;  // none: an event without any
  };

  explicit AnalyticsSession(std::shared_ptr<hosted::AnalyticsCollector> collector);

  bool IsReady() const { return ready_.load(std::memory_order_acquire); }

  // Enables collection, then marks analytics ready. A failure leaves it not ready.
  bool InitializeCloud();

  // Logs now when ready (after everything queued), else queues the event.
  void SendCloudEvent(std::string name, std::optional<std::vector<CloudParameter>> parameters);
  void Enqueue(std::string name, std::optional<std::vector<CloudParameter>> parameters);
  void SendAllQueueEvents();
  // The standard screen view; it bypasses the queue. Only once ready.
  void SendScreenView(std::string_view screenName);
  void SetUserProperty(std::string_view name, std::string_view value);
  void SetUserId(std::string_view id);

  const std::deque<QueuedEvent>& Queue() const { return queue_; }
  hosted::AnalyticsCollector& Collector() { return *collector_; }

  // Set when analytics first runs; nothing in the game reads it.
  std::string deviceID;

 private:
  void Send(const std::string& name, const std::optional<std::vector<CloudParameter>>& params);

  std::shared_ptr<hosted::AnalyticsCollector> collector_;
  std::atomic<bool> ready_{false};
  std::deque<QueuedEvent> queue_;
};
