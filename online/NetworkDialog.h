#pragma once

#include <any>
#include <string>

#include "core/BaseDialog.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

// A status dialog for the stages of a random search, in fixed English lines: connected,
// finding a game, waiting for the other player, starting. Nothing in the game opens it yet; a
// screen that wants it places it with a status label and names the stored template of its
// disconnect button.
class NetworkDialog : public BaseDialog {
 public:
  static constexpr const char* kNoNetwork = "Connect failed. Please check your internet";
  static constexpr const char* kConnected = "Connected to server...";
  static constexpr const char* kFinding = "Finding a game...";
  static constexpr const char* kWaiting = "Found a game. Waiting for other player...";
  static constexpr const char* kStarting = "Starting the game...";

  engine::Ref<engine::Text> statusText;
  // The name of the stored template of the disconnect button, made under the dialog when shown.
  std::string disconnectButton;

  void EnableHud() override;
  // Sets the status from a text payload; any other payload leaves it.
  void RefreshUI(const std::any& payload) override;

  void OnConnectedToMaster() override;
  void OnJoinRandomFailed(int returnCode, const std::string& message) override;
  void OnJoinedRoom() override;
  void OnPlayerEnteredRoom(const hosted::realtime::Player& newPlayer) override;

 private:
  void SetStatus(const std::string& text);
};
