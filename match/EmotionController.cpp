/*
 * Carries emotions between the players of an online match and announces them to local subscribers.
 * SendEmotion raises a network event, HandleSentEmotion filters what arrives, and
 * RaiseOnEmotionCame calls the handlers. The subscriber list is kept apart from the component, so
 * an emotion can be announced without an instance.
 */
#include "match/EmotionController.h"

#include <memory>
#include <utility>
#include <vector>

#include "core/EventDispatcher.h"
#include "core/GameServices.h"
#include "core/RealtimeNetworkExtension.h"
#include "engine/core/Log.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/MatchMessages.h"

namespace {

using EventEnums::EventID;

struct Subscribers {
  std::vector<std::pair<int, std::shared_ptr<EmotionController::EmotionHandler>>> handlers;
  int nextHandle = 1;
};

// One list per thread: a handler is reached only by announcements made on the thread that
// subscribed it.
Subscribers& EmotionSubscribers() {
  static thread_local Subscribers subscribers;
  return subscribers;
}

}  // namespace

void EmotionController::Awake() {
  // Without a successful wake the flag is not set here, and OnEnable and OnDisable leave the
  // dispatcher alone while it is false.
  if (!WakeNamedManager()) return;
  listening_ = true;
}

void EmotionController::OnEnable() {
  if (!listening_) return;
  EventDispatcherExtension::RegisterListener<&EmotionController::HandleSentEmotion>(
      this, EventID::OnSentEmotion);
}

void EmotionController::OnDisable() {
  if (!listening_) return;
  EventDispatcherExtension::RemoveListener<&EmotionController::HandleSentEmotion>(
      this, EventID::OnSentEmotion);
}

void EmotionController::SendEmotion(EmotionType type) {
  EmotionMessage message;
  message.EmotionType = static_cast<int>(type);
  message.actorNumber = GameServices::Realtime().LocalPlayer().actorNumber;
  // The event is addressed to all, so HandleSentEmotion drops messages that carry the local
  // player's number.
  RealtimeNetworkExtension::RaiseEvent(this, EventID::OnSentEmotion, message,
                                       hosted::realtime::SendOptions::SendReliable(),
                                       hosted::realtime::ReceiverGroup::All);
}

void EmotionController::HandleSentEmotion(const std::any& payload) {
  // The pointer form of any_cast gives null for another payload type instead of throwing.
  const auto* message = std::any_cast<EmotionMessage>(&payload);
  if (!message) return;
  if (RealtimeNetworkExtension::IsLocalPlayer(this, message->actorNumber)) return;
  // Only the twelve emotions and None travel; anything else from the peer is dropped.
  if (message->EmotionType < 0 || message->EmotionType > static_cast<int>(EmotionType::None)) {
    engine::Log::Warningf("[EmotionController] Dropped the unknown emotion {}",
                          message->EmotionType);
    return;
  }
  RaiseOnEmotionCame(static_cast<EmotionType>(message->EmotionType));
}

int EmotionController::OnEmotionCameSubscribe(EmotionHandler handler) {
  auto& subscribers = EmotionSubscribers();
  const int handle = subscribers.nextHandle++;
  // Shared ownership keeps a handler alive in the copied list even when it unsubscribes itself
  // during its own call.
  subscribers.handlers.emplace_back(handle, std::make_shared<EmotionHandler>(std::move(handler)));
  return handle;
}

void EmotionController::OnEmotionCameUnsubscribe(int handle) {
  std::erase_if(EmotionSubscribers().handlers,
                [handle](const auto& entry) { return entry.first == handle; });
}

bool EmotionController::OnEmotionCameHasSubscribers() {
  return !EmotionSubscribers().handlers.empty();
}

bool EmotionController::RaiseOnEmotionCame(EmotionType type) {
  // A copy: a handler may unsubscribe while the announcement runs.
  const auto handlers = EmotionSubscribers().handlers;
  if (handlers.empty()) return false;
  // A handler removed during this loop is still called for this announcement, and one added during
  // it waits for the next.
  for (const auto& entry : handlers) (*entry.second)(type);
  return true;
}
