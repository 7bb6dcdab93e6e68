/*
 * Holds the built-in remote-configuration values in a list that is built on the first call and
 * then shared by reference.
 */
#include "core/RemoteConfigDefaults.h"

#include "core/GameLinks.h"

const std::vector<RemoteConfigDefault>& GameRemoteConfigDefaults() {
  // The f suffix and the std::string wrapping fix which variant alternative an entry holds; a
  // plain 40.0 would be a double, which is none of them.
  static const std::vector<RemoteConfigDefault> defaults = {
      {"INTERSTITIAL_AD_FREQUENCY", 40.0f},
      {"ONLINE_MEET_BOT_TIME", 10.0f},
      {"ONLINE_GOTOINGAME_TIME", 3.0f},
      // The key keeps its stored spelling (DISCONNTECTED).
      {"ONLINE_WAITING_FOR_OPPONENT_DISCONNTECTED_TIME", 10.0f},
      {"ANDROID_URL", std::string(GameLinks::kAndroidStore)},
      {"IOS_URL", std::string(GameLinks::kIosStore)},
      {"COMPANY_URL", std::string(GameLinks::kCompany)},
      {"FIXED_REGION", std::string()},
      {"ONLINE_IS_BOT_FIRST", false},
      {"PRIVACY_POLICY_URL", std::string(GameLinks::kPrivacyPolicy)},
      {"TERM_OF_USE_URL", std::string(GameLinks::kTermsOfUse)},
  };
  return defaults;
}
