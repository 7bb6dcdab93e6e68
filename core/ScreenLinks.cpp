/*
 * Lets screen components load a scene, open links and hide the notch spacer, going through
 * optional hooks and services and logging when an ad hook or link service is missing.
 */
#include "core/ScreenLinks.h"

#include "core/CoreHooks.h"
#include "core/GameLinks.h"
#include "core/GameServices.h"
#include "core/SumoraUtils.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"

void GoToScene::LoadScene() {
  if (isLoadAd) {
    if (CoreHooks::Current().showInterstitial) {
      CoreHooks::Current().showInterstitial("default");
    } else {
      engine::Log::Debug("[GoToScene] No ad offers: no interstitial");
    }
  }
  engine::SceneManager& scenes = engine().Scenes();
  // A scene that is already active is not loaded again, even if an ad was requested above.
  if (scenes.ActiveSceneName() != scene) scenes.LoadScene(scene, loadSceneMode);
  engine::Log::Debug("Load Scene");
}

void GoToURL::Open(const std::string& url) {
  const auto& links = GameServices::Device().links;
  // A missing link service and a link that fails to open end in the same warning.
  if (!links || !links->Open(url)) engine::Log::Warning("[GoToURL] The link was not opened");
}

void GoToURL::GoToPolicy() {
  Open(std::string(GameLinks::kPrivacyPolicy));
}
void GoToURL::GoToTermOfUse() {
  Open(std::string(GameLinks::kTermsOfUse));
}

void Notch::OnEnable() {
  const std::string platform(engine::ScreenInfo::kPlatformName);
  engine::Log::Debug("Application Platform: " + platform);
  // Android hides the object at once, without asking IsNotch.
  if (platform == "Android") {
    engine::Log::Debug("Disable Notch");
    gameObject().SetActive(false);
    return;
  }
  if (!SumoraUtils::IsNotch()) gameObject().SetActive(false);
}
