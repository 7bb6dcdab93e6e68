/*
 * Runs the controller's lifecycle and its connectivity probe. Enabling it subscribes to room
 * events, makes the chat and push parts and renews the privacy machine. Each frame, Update
 * dispatches the real-time client and polls the HTTP client whose answer the probe coroutine looks
 * at. The flag isCheckInternet asks for a probe and isRunning keeps a second one from starting
 * beside it. An object that is not the held instance does nothing in OnEnable and Update.
 */
#include "online/NetworkController.h"

#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/PopupHost.h"
#include "core/SceneEnums.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/net/HttpClient.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/MatchModeSeams.h"

namespace {

// The probe's wait between its request and the look at the request's outcome.
constexpr double kProbeWait = 3.0;
constexpr double kCloudDelay = 2.0;

// Shared by pointer between the coroutine and the response callback, so an answer that comes after
// the round has ended still writes to live memory.
struct ProbeOutcome {
  bool done = false;
  std::string error;
};

}  // namespace

const std::vector<std::string>& NetworkController::notAllowedInviteScene() {
  using S = SceneEnums::SceneID;
  static const std::vector<std::string> scenes = {
      SceneEnums::GetSceneString(S::SceneOnlineTrueFalse),
      SceneEnums::GetSceneString(S::SceneOnlineMultipleChoice),
      SceneEnums::GetSceneString(S::SceneTrainingTrueFalse),
      SceneEnums::GetSceneString(S::SceneTrainingMultipleChoice),
      SceneEnums::GetSceneString(S::SceneTwoPlayerMultipleChoice),
      SceneEnums::GetSceneString(S::SceneTwoPlayerTrueFalse),
  };
  return scenes;
}

MMStateMachine<PrivacyEnums::PrivacyState>& NetworkController::PrivacyStateMachine() {
  // Each thread gets its own machine, so a state set on one thread is not seen on another. It has
  // a null target until OnEnable replaces it.
  static thread_local MMStateMachine<PrivacyEnums::PrivacyState> machine(nullptr, false);
  return machine;
}

void NetworkController::RegisterStartHooks(engine::Engine& engine) {
  engine.Scenes().AddStartHook(engine::StartHookStage::AfterFirstLoad, [](engine::Engine& e) {
    NetworkController& controller = NetworkController::Instance();
    e.Scheduler().Start(controller.SetUpCloud(), "SetUpCloud", &controller);
  });
}

NetworkController::NetworkController() = default;
// Defined here because the header only forward-declares engine::HttpClient, and the unique_ptr
// needs the complete type to delete it.
NetworkController::~NetworkController() = default;

void NetworkController::Awake() {
  if (!WakeNamedManager()) return;
  // The popup host reaches the network through this interface (a handle, not an owner).
  engine().SetService<IPopupHostNetwork>(
      std::shared_ptr<IPopupHostNetwork>(std::shared_ptr<void>(), this));
}

void NetworkController::Start() {
  ConnectChat(std::to_string(PlayerData::UniqueId()));
  timeDelayEachInvitation = static_cast<float>(engine().Time().time());
  Register();
}

void NetworkController::OnEnable() {
  if (Held() != this) return;
  // Guards against a second enable without a disable between, which would add another listener and
  // post each room event twice.
  if (!subscribed_) {
    eventListener_ = GameServices::Realtime().AddEventListener(
        [self = engine::Ref<NetworkController>(this)](const hosted::realtime::EventData& event) {
          if (NetworkController* controller = self.get()) controller->OnEventReceived(event);
        });
    subscribed_ = true;
  }
  EnableChat();
  PrivacyStateMachine() = MMStateMachine<PrivacyEnums::PrivacyState>(&gameObject(), false);
  PrivacyStateMachine().ChangeState(PrivacyEnums::PrivacyState::Normal);
  EnablePush();
  // Captures nothing and looks up the held controller at call time, so the hook does nothing once
  // no controller is held.
  MatchModeSeams::Of(engine()).setCheckInternet = [](bool check) {
    if (NetworkController* controller = NetworkController::Held()) {
      controller->isCheckInternet = check;
    }
  };
}

void NetworkController::OnDisable() {
  if (subscribed_) {
    GameServices::Realtime().RemoveEventListener(eventListener_);
    subscribed_ = false;
  }
  DisableChat();
  DisablePush();
  ForgetEmotionTimes();
}

void NetworkController::OnDestroy() {
  if (http_) http_.reset();
  // The service handle does not keep this object alive, so it must be withdrawn here. The
  // comparison leaves the handle of another controller in place.
  if (engine().Service<IPopupHostNetwork>() == this)
    engine().SetService<IPopupHostNetwork>(nullptr);
}

void NetworkController::SetCheckInternet(bool check) {
  isCheckInternet = check;
}

void NetworkController::Update() {
  if (Held() != this) return;  // a duplicate about to go
  // The real-time client's callbacks, received events and room-synchronised loads happen in
  // its dispatch, here once per frame on the main thread.
  GameServices::Realtime().Service();
  ServiceChat();
  if (http_) http_->Poll();
  if (isCheckInternet && !isRunning) {
    // Set before the start, so the next frame cannot start a second probe even if the routine has
    // not yet run its first step.
    isRunning = true;
    engine().Scheduler().Start(CheckConnection(), "CheckConnection", this);
  }
}

bool NetworkController::CheckInternet() const {
  return GameServices::Device().network->IsReachable();
}

// Each round sends one request, waits 3 seconds and then judges. A request still pending at that
// moment leaves done false, so it does not count as failed; it is cancelled and the next round
// sends a new one.
engine::Routine NetworkController::CheckConnection() {
  engine::Log::Debug("[NetworkController] CheckConnection...");
  isRunning = true;
  if (!http_) http_ = std::make_unique<engine::HttpClient>();
  while (isCheckInternet) {
    auto outcome = std::make_shared<ProbeOutcome>();
    engine::HttpClient::Id id = 0;
    if (probeAddress.empty()) {
      // No address to ask: count it as a failed request, so the reachability decides.
      outcome->done = true;
      outcome->error = "no probe address";
    } else {
      engine::HttpRequest request;
      request.url = probeAddress;
      request.timeoutSeconds = 30.0;
      id = http_->Send(std::move(request), [outcome](const engine::HttpResponse& response) {
        outcome->done = true;
        outcome->error = response.error;
      });
    }
    co_await engine::Wait(kProbeWait);
    // Both must hold: the request failed, and the device says there is no network.
    if (outcome->done && !outcome->error.empty() && !CheckInternet()) {
      engine::Log::Debug("Disconnected Internet");
      if (IPopupHost* popups = PopupHost::Instance(engine())) {
        popups->ShowNetworkDisconnectPopUp();
      } else {
        engine::Log::Warning("[NetworkController] No popup host to show the lost connection");
        // Without this, Update would start a new probe on the next frame and the same warning
        // would return every 3 seconds.
        isCheckInternet = false;
      }
      isRunning = false;
      co_return;
    }
    // An id of 0 marks a round that sent nothing.
    if (id != 0) http_->Cancel(id);
  }
  isRunning = false;
}

engine::Routine NetworkController::SetUpCloud() {
  co_await engine::Wait(kCloudDelay);
  engine::Log::Debug("[NetworkController] Set up the cloud");
  InitCloud();
}
