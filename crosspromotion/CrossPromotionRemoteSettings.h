#pragma once

#include <string>

#include "crosspromotion/MoreGame.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {
class Engine;
}
namespace hosted {
class RemoteConfig;
}

// The "more games" wall's settings: the list of games with its rules and the time each game
// stays on screen, read from the remote configuration of the cloud app "Cross_Promotion" with
// the built-in list as default. When it first runs it waits for the cloud check, sets the
// defaults, marks itself initialised and starts a fetch; fetched values are activated for the
// next start, so the wall of this run uses the defaults or what an earlier run activated
// (which also holds offline). The first instance of a screen is the one the wall reads; a
// later one removes itself.
class CrossPromotionRemoteSettings : public engine::Component {
 public:
  static constexpr const char* kCloudAppName = "Cross_Promotion";
  static constexpr const char* kGamesKey = "cross_promotion";
  static constexpr const char* kShowTimeKey = "anim_show_time";
  static constexpr double kDefaultShowTime = 15.0;

  static CrossPromotionRemoteSettings* Instance(engine::Engine& engine);

  // Null until the defaults are being set.
  hosted::RemoteConfig* CrossPromotionRemoteConfig = nullptr;
  bool Initialized = false;

  // The current list: the remote text, else (empty or refused) the built-in one.
  MoreGame GetMoregameConfig() const;
  // Seconds each game stays on the wall: the remote value, else (empty, not a positive
  // number) 15.
  double GetAnimShowTime() const;
  // The built-in list's text ("" when it cannot be read).
  std::string DefaultText() const;

  void Awake() override;
  void Start() override;

 private:
  engine::Routine WaitForCloud();
  void InitRemoteConfig();
  void FetchComplete();

  bool duplicate_ = false;
};
