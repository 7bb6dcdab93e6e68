#pragma once

#include <functional>
#include <map>
#include <string>

#include "core/ModeEnums.h"
#include "core/PerEngine.h"
#include "core/QuestionEnums.h"

namespace engine {
class Component;
}

// Calls from the core foundation into managers that live in other parts of the game (the mode
// model, the network and cloud controller, the popup host, the ad offers, analytics). The
// manager that serves a call installs its hook on the engine it runs in; while a hook is missing
// the call is logged and nothing happens, so nothing pretends to have succeeded.
struct CoreHooks : PerEngine<CoreHooks> {
  // ModeControllerExtension.LoadProfiles(caller, ageCategoryIndex, onDone).
  using LoadProfiles =
      std::function<void(const engine::Component* caller, int index, std::function<void()> onDone)>;
  // NetworkController.UpdateDatabase(userId, fields): an update of the cloud user document.
  using UpdateUserDocument =
      std::function<void(const std::string& userId, const std::map<std::string, std::string>&)>;
  // ModeController.Instance: CurrentMode and CurrentQuestionType.
  using SetCurrentMode = std::function<void(ModeEnums::Type, QuestionEnums::Type)>;
  // UIController.Instance.ShowPausePopUp().
  using ShowPausePopup = std::function<void()>;
  // AdController.ShowInterstitialAds(placement).
  using ShowInterstitial = std::function<void(const std::string& placement)>;
  // Analytics: an event without parameters, or with one integer parameter.
  using LogEvent = std::function<void(const std::string& name)>;
  using LogEventInt =
      std::function<void(const std::string& name, const std::string& parameter, int value)>;

  LoadProfiles loadProfiles;
  UpdateUserDocument updateUserDocument;
  SetCurrentMode setCurrentMode;
  ShowPausePopup showPausePopup;
  ShowInterstitial showInterstitial;
  LogEvent logEvent;
  LogEventInt logEventInt;
  // Whether a full-screen advert covers the game (or is about to): a match waits for it to
  // close before it starts counting down.
  std::function<bool()> fullScreenAdShowing;

  bool FullScreenAdShowing() const { return fullScreenAdShowing && fullScreenAdShowing(); }
};
