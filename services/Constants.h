#pragma once

#include <string>
#include <vector>

struct AdsSettings;

// The advertising constants: the result of an ad request, the age the ad request
// configuration uses and the keywords every ad request carries.
class Constants {
 public:
  enum class AdsStatus {
    NotAvailable = 0,  // no ad was loaded
    NotInternet = 1,   // the device is offline
    Cancel = 2,        // the ad ended without its reward, or failed to show
    Completed = 3,     // the ad ran to its end; for an interstitial also: nothing to show
  };

  static int getAge() { return 12; }
  // The nine request keywords, in order; the second is a setting.
  static std::vector<std::string> AD_NETWORK_KEWORDS(const AdsSettings& settings);
};

const char* AdsStatusName(Constants::AdsStatus status);
