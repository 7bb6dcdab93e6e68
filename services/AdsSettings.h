#pragma once

#include <string>
#include <vector>

// The deployment's advertising settings: the ad unit of each kind, the devices that get test
// adverts and the second request keyword. The values are settings, never anything to keep
// secret; the defaults name the units of the built-in ad service.
struct AdsSettings {
  std::string bannerUnitId = "arena-unit/banner";
  std::string interstitialUnitId = "arena-unit/interstitial";
  std::string rewardedUnitId = "arena-unit/rewarded";
  // The ad service's public test unit of this format: no screen shows one.
  std::string rewardedInterstitialUnitId = "arena-test-unit/rewarded-interstitial";
  std::string appOpenUnitId = "arena-unit/app-open";
  std::string nativeUnitId = "arena-unit/native";

  // The ad service's marker of an emulated device, then four device ids (32 hexadecimal
  // digits each) that receive test adverts.
  std::string emulatorMarker = "EMULATOR";
  std::vector<std::string> testDeviceIds = {
      "5A1C0E3B9D2F47A68B0C1D2E3F405162", "7B2D1F4C0E3A58B79C1D2E3F40516273",
      "9C3E2A5D1F4B69C8AD2E3F4051627384", "AD4F3B6E2A5C7AD9BE3F405162738495"};

  // The second keyword every ad request carries.
  std::string secondKeyword = "education";

  // The ad policy switches the log output off once it has started (a --verbose run keeps it).
  bool switchLogOffAtStart = SwitchLogOffByDefault();

  // The default of the switch above for every engine of the process. The test runner keeps
  // the log on, since tests read it.
  static bool& SwitchLogOffByDefault() {
    static bool value = true;
    return value;
  }
};
