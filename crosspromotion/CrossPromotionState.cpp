/*
 * Loads the deployment settings of the cross-promotion services and keeps the state its components
 * share for the run. ForGame turns an optional JSON file into a deployment, taking each setting on
 * its own, so one bad value does not discard the other. Configure puts a deployment into the state
 * that Of finds or creates on the engine, where the components then read it.
 */
#include "crosspromotion/CrossPromotionState.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/GameServices.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/LinkOpener.h"
#include "engine/storage/AtomicFile.h"

namespace {
constexpr std::size_t kMaxSettingsBytes = 16 * 1024;
}

// The caller appends a path to the address, so it must end in a slash and hold no query or
// fragment, which would otherwise swallow that path.
bool CrossPromotionDeployment::IsUsableBaseAddress(const std::string& address) {
  return address.size() <= 1024 && engine::IsOpenableLink(address) && address.back() == '/' &&
         address.find_first_of("?#") == std::string::npos;
}

CrossPromotionDeployment CrossPromotionDeployment::ForGame(const std::filesystem::path& dataDir) {
  CrossPromotionDeployment deployment;
  // Set before the first return, so a missing or malformed file still leaves the wall enabled.
  deployment.cloudApp = true;
  const auto file = dataDir / "crosspromotion.json";
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return deployment;
  if (std::filesystem::file_size(file, ec) > kMaxSettingsBytes || ec) {
    engine::Log::Warning("[CrossPromotion] ignoring an oversized crosspromotion.json");
    return deployment;
  }
  const auto text = engine::AtomicFile::ReadText(file);
  // With exceptions turned off, a parse error yields a discarded value, which the next test
  // catches.
  const auto json = nlohmann::json::parse(text.value_or(""), nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    engine::Log::Warning("[CrossPromotion] ignoring crosspromotion.json: not a JSON object");
    return deployment;
  }
  if (const auto it = json.find("resourceBaseAddress"); it != json.end()) {
    const std::string address = it->is_string() ? it->get<std::string>() : std::string();
    if (IsUsableBaseAddress(address)) {
      deployment.resourceBaseAddress = address;
    } else {
      engine::Log::Warning(
          "[CrossPromotion] ignoring resourceBaseAddress: not an http or https folder address");
    }
  }
  if (const auto it = json.find("archiveSha256"); it != json.end()) {
    // A value that is not a string becomes empty and fails the length test below.
    std::string digest = it->is_string() ? it->get<std::string>() : std::string();
    // Lower case matters because the digest is later compared as plain text with the computed one.
    std::transform(digest.begin(), digest.end(), digest.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool hex = digest.size() == 64 && std::all_of(digest.begin(), digest.end(), [](char c) {
                       return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                     });
    if (hex) {
      deployment.archiveSha256 = std::move(digest);
    } else {
      engine::Log::Warning("[CrossPromotion] ignoring archiveSha256: not 64 hexadecimal digits");
    }
  }
  return deployment;
}

// Creates the state on first use, so callers need no set-up step and the components' Awake order
// does not matter here.
CrossPromotionState& CrossPromotionState::Of(engine::Engine& engine) {
  if (auto* state = engine.Service<CrossPromotionState>()) return *state;
  auto state = std::make_shared<CrossPromotionState>();
  engine.SetService(state);
  return *state;
}

// Replaces only the deployment; instances already registered stay.
void CrossPromotionState::Configure(engine::Engine& engine, CrossPromotionDeployment deployment) {
  Of(engine).deployment = std::move(deployment);
}

std::filesystem::path CrossPromotionState::DefaultsFolder() const {
  if (!deployment.defaultsFolder.empty()) return deployment.defaultsFolder;
  return GameServices::GameDataPath() / "crosspromotion" / "DefaultMoreGames";
}
