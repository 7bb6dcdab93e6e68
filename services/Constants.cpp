/*
 * Supplies the ad request keywords, one of them from the settings, and printable names for ad
 * results.
 */
#include "services/Constants.h"

#include "services/AdsSettings.h"

std::vector<std::string> Constants::AD_NETWORK_KEWORDS(const AdsSettings& settings) {
  return {"Math",        settings.secondKeyword, "Sumora",  "math for kis", "math game", "addition",
          "subtraction", "multiplication table", "division"};
}

const char* AdsStatusName(Constants::AdsStatus status) {
  switch (status) {
    case Constants::AdsStatus::NotAvailable:
      return "NotAvailable";
    case Constants::AdsStatus::NotInternet:
      return "NotInternet";
    case Constants::AdsStatus::Cancel:
      return "Cancel";
    case Constants::AdsStatus::Completed:
      return "Completed";
  }
  // Reached only by a value outside the four enumerators, such as one cast from an integer.
  return "Unknown";
}
