/*
 * Turns client callbacks into short strings, so that a test can compare a whole sequence in one
 * step. Failures carry their code and message, player callbacks the actor number. The strings pile
 * up in one list in order of arrival until Take() empties it.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "hosted/realtime/RealtimeClient.h"

namespace hosted::realtime::testing {

// Writes every callback it receives as one line ("JoinedRoom", "PlayerLeft:2", ...).
class Recorder : public RealtimeCallbackTarget {
 public:
  // Public so that a test can look without clearing, for instance while it waits for a certain
  // call.
  std::vector<std::string> calls;

  void OnConnectedToMaster() override { calls.push_back("ConnectedToMaster"); }
  void OnDisconnected(DisconnectCause cause) override {
    calls.push_back(std::string("Disconnected:") + DisconnectCauseName(cause));
  }
  void OnCreatedRoom() override { calls.push_back("CreatedRoom"); }
  void OnCreateRoomFailed(int code, const std::string& message) override {
    // Code 2 with "name exists" becomes "CreateRoomFailed:2:name exists".
    calls.push_back("CreateRoomFailed:" + std::to_string(code) + ":" + message);
  }
  void OnJoinedRoom() override { calls.push_back("JoinedRoom"); }
  void OnJoinRoomFailed(int code, const std::string& message) override {
    calls.push_back("JoinRoomFailed:" + std::to_string(code) + ":" + message);
  }
  void OnJoinRandomFailed(int code, const std::string& message) override {
    calls.push_back("JoinRandomFailed:" + std::to_string(code) + ":" + message);
  }
  void OnPlayerEnteredRoom(const Player& p) override {
    calls.push_back("PlayerEntered:" + std::to_string(p.actorNumber));
  }
  void OnPlayerLeftRoom(const Player& p) override {
    calls.push_back("PlayerLeft:" + std::to_string(p.actorNumber));
  }
  void OnLeftRoom() override { calls.push_back("LeftRoom"); }
  // An empty name gives "OlderRoom:", which is how tests recognise that no older room was found.
  void OnOlderRoomFound(const std::string& room) override { calls.push_back("OlderRoom:" + room); }

  // The calls so far, then forgets them.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

}  // namespace hosted::realtime::testing
