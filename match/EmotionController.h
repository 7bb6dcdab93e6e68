#pragma once

#include <any>
#include <functional>

#include "core/EmotionType.h"
#include "core/ManagerAccess.h"
#include "engine/core/Component.h"

// Carries emotions between the two devices of a duel. Sending raises the emotion to the room;
// every emotion that arrives from the opponent is announced through OnEmotionCame, which the
// online match screen listens to (in a bot match the match controller hands the bot's emotions
// to the same announcement).
class EmotionController : public engine::Component, public NamedObjectManager<EmotionController> {
 public:
  static constexpr const char* kObjectName = "EmotionController";

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Sends one emotion to the opponent (and to this client, which ignores its own copy).
  void SendEmotion(EmotionType type);
  // Kept for the online screen, which calls it when enabled; there is nothing to prepare.
  void Init() {}

  // The class-level announcement of an incoming emotion. Subscribe returns a handle for
  // Unsubscribe; a raise with nobody subscribed does nothing.
  using EmotionHandler = std::function<void(EmotionType)>;
  static int OnEmotionCameSubscribe(EmotionHandler handler);
  static void OnEmotionCameUnsubscribe(int handle);
  static bool OnEmotionCameHasSubscribers();
  // Calls every subscriber with the emotion; false when nobody listened.
  static bool RaiseOnEmotionCame(EmotionType type);

 private:
  void HandleSentEmotion(const std::any& payload);
  bool listening_ = false;
};
