// A challenge by id between two real game processes through a real services server: the
// inviter types the friend's id in the online lobby, the friend, on the start menu, accepts
// or refuses the incoming challenge.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Clock.h"
#include "tests/online/ProcessWorld.h"

namespace {

using namespace process_world;

constexpr const char* kMatchScreen = "OnlineTrueFalse";

// A fresh store opens the first-start age panel: confirm the band it offers.
constexpr const char* kFirstStart =
    "pace real\n"
    "wait-for BigConfirmButton 20\n"
    "click BigConfirmButton\n"
    "wait 1\n";

// The friend: stays on the start menu until the challenge pops up, then answers it.
std::string FriendScript(bool accept) {
  std::string s = std::string(kFirstStart) +
                  "wait-for InviteRoom 90\n"
                  "wait 1\n";
  if (accept) {
    s += "click AcceptButton\n";
    s += std::string("wait-for ") + kMatchScreen + " 60\n";
  } else {
    s += "click RefuseButton\nwait 3\n";
  }
  return s + "quit\n";
}

// The inviter: waits for its sign-in, opens the lobby, types the friend's id and invites.
std::string InviterScript(const std::string& friendId, bool accepted) {
  std::string s = std::string(kFirstStart) +
                  "wait 5\n"
                  "scene SceneOnlineSelect\n"
                  "wait 1\n"
                  "click FriendIdField\n"
                  "type " +
                  friendId +
                  "\n"
                  "key Return\n"
                  "wait 1\n"
                  "click InviteButton\n";
  if (accepted) {
    s += std::string("wait-for ") + kMatchScreen + " 60\n";
  } else {
    // Shown well inside the 30-second acceptance wait: the refusal, not the time-out, shows it.
    s += "wait-for-text Status 20 \"Your friend is not available right now.\"\n";
  }
  return s + "quit\n";
}

// The player id a game drew at its first start, read from its log (up to 30 s of waiting).
std::optional<std::string> WaitForPlayerId(const fs::path& log) {
  static constexpr std::string_view kMarker = "Generated an id: ";
  const engine::SystemClock clock;
  const double deadline = clock.Monotonic() + 30;
  while (clock.Monotonic() < deadline) {
    const std::string text = Read(log);
    const size_t at = text.find(kMarker);
    if (at != std::string::npos) {
      const size_t begin = at + kMarker.size();
      size_t end = begin;
      while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
      // A line still being written may end in the middle of the number.
      if (end > begin && end < text.size()) return text.substr(begin, end - begin);
    }
    usleep(100 * 1000);
  }
  return std::nullopt;
}

struct Outcome {
  int inviterCode = -1;
  int friendCode = -1;
  std::string inviterLog;
  std::string friendLog;
};

Outcome RunChallenge(const fs::path& dir, bool accept) {
  Outcome outcome;
  // Keep the bot away: only the friend may come.
  std::ofstream(dir / "services" / "remote_config.json")
      << R"({"default": {"ONLINE_MEET_BOT_TIME": 100000}})";
  std::ofstream(dir / "friend.script") << FriendScript(accept);
  ServicesServer server(dir);
  if (!server.Listening()) {
    ADD_FAILURE() << server.StartLog();
    return outcome;
  }
  const pid_t friendGame = StartGame(dir, "friend", 2, server);
  const std::optional<std::string> id = WaitForPlayerId(dir / "friend.log");
  if (!id) {
    kill(friendGame, SIGKILL);
    Wait(friendGame);
    ADD_FAILURE() << "the friend's game drew no id:\n" << Tail(Read(dir / "friend.log"));
    return outcome;
  }
  std::ofstream(dir / "inviter.script") << InviterScript(*id, accept);
  const pid_t inviterGame = StartGame(dir, "inviter", 1, server);
  outcome.inviterCode = Wait(inviterGame);
  outcome.friendCode = Wait(friendGame);
  outcome.inviterLog = Read(dir / "inviter.log");
  outcome.friendLog = Read(dir / "friend.log");
  return outcome;
}

TEST(ProcessChallenge, AnAcceptedChallengeBringsBothGamesIntoOneMatch) {
  if (!ExecutablesBuilt()) GTEST_SKIP() << "the executables are not built";
  const fs::path dir = FreshDirectory("arena-process-challenge-");
  const Outcome o = RunChallenge(dir, /*accept=*/true);
  EXPECT_EQ(o.inviterCode, 0) << Tail(o.inviterLog);
  EXPECT_EQ(o.friendCode, 0) << Tail(o.friendLog);
  // The friend joined the inviter's private room from the start menu; nobody met the bot.
  EXPECT_NE(o.friendLog.find("Join Private Room Success"), std::string::npos);
  EXPECT_NE(o.inviterLog.find("Handle Player Joined"), std::string::npos);
  for (const std::string* log : {&o.inviterLog, &o.friendLog}) {
    EXPECT_EQ(log->find("Handle Wait Too Long"), std::string::npos);
    EXPECT_NE(log->find("Loaded scene \"SceneOnlineTrueFalse\""), std::string::npos);
  }
  std::error_code ignored;
  if (!HasFailure()) fs::remove_all(dir, ignored);
}

TEST(ProcessChallenge, ARefusedChallengeTellsTheInviterAndStartsNoMatch) {
  if (!ExecutablesBuilt()) GTEST_SKIP() << "the executables are not built";
  const fs::path dir = FreshDirectory("arena-process-refusal-");
  const Outcome o = RunChallenge(dir, /*accept=*/false);
  EXPECT_EQ(o.inviterCode, 0) << Tail(o.inviterLog);
  EXPECT_EQ(o.friendCode, 0) << Tail(o.friendLog);
  // The refusal ended the challenge at once: the room was left well before its time-out.
  EXPECT_NE(o.inviterLog.find("Handle Player Left"), std::string::npos);
  for (const std::string* log : {&o.inviterLog, &o.friendLog}) {
    EXPECT_EQ(log->find("Loaded scene \"SceneOnlineTrueFalse\""), std::string::npos);
  }
  std::error_code ignored;
  if (!HasFailure()) fs::remove_all(dir, ignored);
}

}  // namespace
