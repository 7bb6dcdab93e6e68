/*
 * Fills the engine's template and scene registries for matches, then sets callbacks on CoreHooks
 * and MatchModeSeams through which popups can be requested without a reference to their host. Each
 * callback takes no arguments and forwards to one UIController method.
 */
#include "boot/MatchScreensBoot.h"

#include "core/CoreHooks.h"
#include "match/MatchModeSeams.h"
#include "match_screens/EmotionEffect.h"
#include "match_screens/ImageShare.h"
#include "match_screens/InMatchPopupTemplates.h"
#include "match_screens/ResultButtonTemplates.h"
#include "match_screens/TrainingScenes.h"
#include "menus/UIController.h"
#include "menus/UIControllerTemplate.h"

namespace MatchScreensBoot {

void Register(engine::Engine& engine) {
  RegisterUIControllerTemplate(engine);
  ResultButtonTemplates::Register(engine);
  InMatchPopupTemplates::Register(engine);
  TrainingScenes::Register(engine);
  EmotionEffect::RegisterTemplate(engine);
  ImageShare::RegisterTemplate(engine);
  // The host is looked up when a request comes, not here, because registration runs before the
  // first screen loads. Without a host the request is dropped. The match callbacks below follow
  // the same rule.
  CoreHooks::Of(engine).showPausePopup = [] {
    if (UIController* host = UIController::Instance()) host->ShowPausePopUp();
  };
  MatchModeSeams& seams = MatchModeSeams::Of(engine);
  seams.showOpponentDisconnectedForeverPopUp = [] {
    if (UIController* host = UIController::Instance()) host->ShowOpponentDisconnectedForeverPopUp();
  };
  seams.showOpponentDisconnectedPopup = [] {
    if (UIController* host = UIController::Instance()) host->ShowOpponentDisconnectedPopup();
  };
  seams.hideOpponentDisconnectedPopup = [] {
    if (UIController* host = UIController::Instance()) host->HideOpponentDisconnectedPopup();
  };
  seams.showNetworkDisconnectPopUp = [] {
    if (UIController* host = UIController::Instance()) host->ShowNetworkDisconnectPopUp();
  };
}

}  // namespace MatchScreensBoot
