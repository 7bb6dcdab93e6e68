#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/MMStateMachine.h"
#include "core/ManagerAccess.h"
#include "core/PopupHost.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "hosted/cloud/CloudTypes.h"
#include "hosted/realtime/RealtimeTypes.h"
#include "match/MatchMessages.h"
#include "online/PrivacyEnums.h"
#include "online/WireStream.h"

namespace engine {
class Engine;
class HttpClient;
}  // namespace engine
class NetworkCloud;
class NetworkControllerPush;

// The process-wide holder of the game's network services. This file declares the whole
// controller; its duties live in separate files:
//  - NetworkController.cpp: the singleton, its lifecycle and the connectivity probe;
//  - NetworkControllerRealtime.cpp: the custom wire types and the bridge that posts the
//    events received from the real-time room on the local event bus;
//  - cloud/NetworkControllerCloud.cpp: the cloud sign-in, user document and remote settings;
//  - NetworkControllerChat.cpp: the chat connection, challenge invitations and push messages.
class NetworkController : public engine::Component,
                          public NamedObjectManager<NetworkController>,
                          public IPopupHostNetwork {
 public:
  static constexpr const char* kObjectName = "NetworkController";

  // Payload sizes of the custom wire types. An answer carries its question's sequence number
  // after the actor (16 bytes); builds whose layouts differ use another room version
  // (GameServices::kRealtimeGameVersion), so they never meet in one room.
  static constexpr std::size_t QUESTION_MESSAGE_BYTE = 32;
  static constexpr std::size_t ANSWER_MESSAGE_BYTE = 16;
  static constexpr std::size_t ELO_MESSAGE_BYTE = 12;
  static constexpr std::size_t EMOTION_MESSAGE_BYTE = 8;
  // Type codes of the custom wire types ('M', 'A', 'E', 'T').
  static constexpr std::uint8_t QUESTION_TYPE_CODE = 77;
  static constexpr std::uint8_t ANSWER_TYPE_CODE = 65;
  static constexpr std::uint8_t ELO_TYPE_CODE = 69;
  static constexpr std::uint8_t EMOTION_TYPE_CODE = 84;
  // Seconds of game time that must pass between two emotions of one sender.
  static constexpr double kEmotionInterval = 2.0;

  // The screens in which an incoming challenge is refused at once: the six match screens.
  static const std::vector<std::string>& notAllowedInviteScene();

  // The privacy of the preparation room; a new holder in state Normal at every enable.
  static MMStateMachine<PrivacyEnums::PrivacyState>& PrivacyStateMachine();

  // The start hook that creates the controller after the first screen and starts its cloud
  // set-up; registered by the game's boot.
  static void RegisterStartHooks(engine::Engine& engine);

  NetworkController();
  ~NetworkController() override;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

  // ---- Real-time core -----------------------------------------------------------------------
  // Registers the four custom wire types with the real-time client, in this order: question,
  // answer, rating, emotion.
  static void Register();
  // The bridge: posts an event received from the room on the bus under its code, when the code
  // is one the match raises to the room, its payload has that event's type and its sender may
  // send it. Everything else is logged and dropped.
  void OnEventReceived(const hosted::realtime::EventData& event);
  // True unless the device reports that the network is not reachable.
  bool CheckInternet() const;
  // The connectivity probe: one check every 3 seconds while isCheckInternet is set.
  engine::Routine CheckConnection();
  // The probe's HTTP client (null before the first probe).
  engine::HttpClient* ProbeClient() { return http_.get(); }
  // Waits 2 seconds, then starts the cloud set-up.
  engine::Routine SetUpCloud();

  // ---- Wire formats (big-endian, no header) -------------------------------------------------
  // Each writes its record's payload to the stream and returns its size.
  static std::int16_t SerializeQuestion(WireOutStream& out, const QuestionMessage& message);
  static std::int16_t SerializeAnswer(WireOutStream& out, const AnswerMessage& message);
  static std::int16_t SerializeElo(WireOutStream& out, const EloMessage& message);
  static std::int16_t SerializeEmotion(WireOutStream& out, const EmotionMessage& message);
  // Each reads exactly its type's payload size from the stream. A length other than that size,
  // or a stream that holds fewer bytes, gives nothing (logged) and leaves the stream where the
  // read stopped.
  static std::optional<QuestionMessage> DeserializeQuestion(WireInStream& in, std::int16_t length);
  static std::optional<AnswerMessage> DeserializeAnswer(WireInStream& in, std::int16_t length);
  static std::optional<EloMessage> DeserializeElo(WireInStream& in, std::int16_t length);
  static std::optional<EmotionMessage> DeserializeEmotion(WireInStream& in, std::int16_t length);

  // ---- The popup host's side ---------------------------------------------------------------
  // The invitation gate is the chat part's `isInviteAvailable`.
  void SetInviteAvailable(bool available) override;
  void SetCheckInternet(bool check) override;

  // ---- Cloud part (cloud/NetworkControllerCloud.cpp) ----------------------------------------
  // The cloud half: a component of its own on this object, made on first use.
  NetworkCloud& Cloud();
  void InitCloud();
  void LoginAnonymously(std::function<void(const hosted::CloudUser&)> done,
                        std::function<void()> cancel = nullptr,
                        std::function<void()> fault = nullptr);
  void WriteDatabase(const std::string& userId);
  void UpdateDatabase(const std::string& userId, const hosted::Fields& fields);
  void GetUserID(const std::string& key, const std::string& value,
                 std::function<void(const std::string&)> done) override;
  // As above; `failed` runs when the lookup cannot be made (no sign-in in time, a failed query).
  void GetUserID(const std::string& key, const std::string& value,
                 std::function<void(const std::string&)> done, std::function<void()> failed);
  void UploadAvatar(const std::string& userId) override;
  void DownloadOpponentAvatar(const std::string& opponentUserId, std::function<void()> done,
                              std::function<void()> failed);
  void SetupRemoteConfig();
  void InitRemoteDefaults();
  void FetchDataAsync();

  // ---- Chat and push part (NetworkControllerChat.cpp) ---------------------------------------
  void ConnectChat(const std::string& userId);
  // Posts OnInviteRoom with the invited player's id (the chat part sends the invitation).
  void InviteRoom();
  void EnableChat();
  void DisableChat();
  void ServiceChat();
  void EnablePush();
  void DisablePush();
  // The push half (cloud/NetworkControllerPush.cpp): a component of its own on this object,
  // made on first use.
  NetworkControllerPush& Push();

  // ---- Fields -------------------------------------------------------------------------------
  // The connectivity probe is wanted (set by the online screens).
  bool isCheckInternet = false;
  // A probe routine is running.
  bool isRunning = false;
  // Engine time when the controller first ran.
  float timeDelayEachInvitation = 0;
  // The address the probe sends its plain GET to. Empty (the default): no request is sent
  // and the probe goes by the device's reachability alone, so a game never contacts a host
  // nobody configured.
  std::string probeAddress;

 private:
  struct Buffers;
  static Buffers& Scratch();

  void ForgetEmotionTimes() { lastEmotionTime_.clear(); }

  int eventListener_ = 0;
  bool subscribed_ = false;
  std::unique_ptr<engine::HttpClient> http_;
  // Game time of the last emotion accepted from each sender.
  std::map<std::int32_t, double> lastEmotionTime_;
};
