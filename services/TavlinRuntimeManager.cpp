#include "services/TavlinRuntimeManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/SocialAnalytics.h"
#include "services/Tavlin3RDAnalytics.h"
#include "services/TavlinAdvertising.h"
#include "services/TavlinAnalytics.h"
#include "services/TavlinBaseAds.h"
#include "services/TavlinCheckInitCloud.h"
#include "services/TavlinRemoteConfig.h"
#include "services/TavlinServiceState.h"
#include "services/WaitForCloudInit.h"

void TavlinRuntimeManager::Awake() {
  auto& state = TavlinServiceState::Of(engine());
  if (state.mIsInitialized) return;
  Configure(*engine().CreateObject(kServiceObjectName));
  state.mIsInitialized = true;
  engine::Log::Debug("Tavlin runtime has been initialized.");
}

// Each component's creation step runs as it is added, so the cloud check (and the ads
// manager) exist before the analytics, advertising, remote-configuration and ad-policy
// components.
void TavlinRuntimeManager::Configure(engine::GameObject& serviceObject) {
  engine::Log::Debug("Tavlin Configure.");
  serviceObject.SetPersistent(true);
  serviceObject.AddComponent<TavlinCheckInitCloud>();
  serviceObject.AddComponent<AdsManager>();
  serviceObject.AddComponent<AnalyticsManager>();
  serviceObject.AddComponent<Tavlin3RDAnalytics>();
  serviceObject.AddComponent<SocialAnalytics>();
  serviceObject.AddComponent<TavlinAdvertising>();
  serviceObject.AddComponent<TavlinAnalytics>();
  serviceObject.AddComponent<TavlinRemoteConfig>();
  serviceObject.AddComponent<TavlinBaseAds>();
}

void TavlinRuntimeManager::Start() {
  // The consent step touches no engine object, so it may outlive the boot screen.
  WaitForCloudInit(engine(), &TavlinRuntimeManager::Initialize);
}

void TavlinRuntimeManager::Initialize() {
  checkATT();
}

void TavlinRuntimeManager::checkATT() {
  engine::Log::Debug("UMP check ATT 2");
}
