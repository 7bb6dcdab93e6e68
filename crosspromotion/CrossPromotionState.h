#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Ref.h"

namespace engine {
class Engine;
}

class CrossPromotionRemoteSettings;
class CrossPromotionWeightManager;
class DownloadZipResource;

// How this installation of the game reaches the cross-promotion services. Nothing here is
// fetched from outside: the deployment sets it (the game from its settings file, tests directly).
struct CrossPromotionDeployment {
  // Whether the cloud app "Cross_Promotion" (the second configuration of the cloud platform that
  // holds the wall's settings) is set up. Without it the wall is never built.
  bool cloudApp = false;
  // Base address (http or https, ending in a slash) of the web host serving the animation
  // archive; empty: nothing is downloaded.
  std::string resourceBaseAddress;
  // The SHA-256 of the archive to accept (64 hexadecimal digits, lower case), or empty. An
  // archive fetched over plain http is unpacked only when this is set and its bytes match;
  // over https a given digest must match too.
  std::string archiveSha256;
  // The product name the archive's folder on the host is named after (blanks removed).
  std::string productName = "Arena";
  // This game's own application identifier (named in the install-after-click log line).
  std::string applicationIdentifier = "com.tavlin.arena";
  // Where the built-in list and animations live; empty: "crosspromotion/DefaultMoreGames" in
  // the game's data folder.
  std::filesystem::path defaultsFolder;

  // The game's deployment: the cloud app is set up, and the optional settings file
  // "crosspromotion.json" in the persistent data folder may name the web host
  // ({"resourceBaseAddress": "https://host/path/"}) and the archive's digest
  // ({"archiveSha256": "<64 hexadecimal digits>"}). A malformed file, an address that is not
  // http or https, or a digest that is not 64 hexadecimal digits is logged and ignored.
  static CrossPromotionDeployment ForGame(const std::filesystem::path& dataDir);
  // Whether `address` may serve as the web host's base address.
  static bool IsUsableBaseAddress(const std::string& address);
};

// What the cross-promotion components keep for the run, held by the engine so every test's
// fresh engine starts from scratch: the deployment and the first instance of each component.
struct CrossPromotionState {
  CrossPromotionDeployment deployment;
  engine::Ref<CrossPromotionRemoteSettings> settings;
  engine::Ref<CrossPromotionWeightManager> weights;
  engine::Ref<DownloadZipResource> download;

  static CrossPromotionState& Of(engine::Engine& engine);
  static void Configure(engine::Engine& engine, CrossPromotionDeployment deployment);
  // The folder of the built-in list and animations.
  std::filesystem::path DefaultsFolder() const;
};
