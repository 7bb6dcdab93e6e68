// Two real game processes play a duel against each other through a real services server, all
// on this machine's loopback interface.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/online/ProcessWorld.h"

namespace {

using namespace process_world;

// A player who searches after `before` seconds of game time, then taps an answer key now and
// then, and checks that the result screen with its rematch button is up at the end.
std::string Script(int before, int rounds) {
  std::ostringstream s;
  s << "wait " << before << "\nscene OnlineRandomSearch\n";
  for (int i = 0; i < rounds; ++i) {
    s << "key " << (i % 4 + 1) << "\nwait 0.4\n";
  }
  s << "expect-active GameOverDialogOnline\nexpect-active RevengeButton\nquit\n";
  return s.str();
}

TEST(ProcessDuel, TwoGamesPlayADuelThroughTheServicesServer) {
  if (!ExecutablesBuilt()) GTEST_SKIP() << "the executables are not built";
  const fs::path dir = FreshDirectory("arena-process-duel-");
  // The server's remote configuration keeps the bot away: only the other process may come.
  std::ofstream(dir / "services" / "remote_config.json")
      << R"({"default": {"ONLINE_MEET_BOT_TIME": 100000}})";
  std::ofstream(dir / "first.script") << Script(30, 1200);
  std::ofstream(dir / "second.script") << Script(120, 1000);

  int firstCode = -1;
  int secondCode = -1;
  {
    ServicesServer server(dir);
    ASSERT_TRUE(server.Listening()) << server.StartLog();
    const pid_t first = StartGame(dir, "first", 1, server);
    const pid_t second = StartGame(dir, "second", 2, server);
    firstCode = Wait(first);
    secondCode = Wait(second);
  }

  const std::string firstLog = Read(dir / "first.log");
  const std::string secondLog = Read(dir / "second.log");
  EXPECT_EQ(firstCode, 0) << Tail(firstLog);
  EXPECT_EQ(secondCode, 0) << Tail(secondLog);
  // Against each other, not against the bot: each met a player and loaded the online result.
  for (const std::string* log : {&firstLog, &secondLog}) {
    EXPECT_NE(log->find("Handle Player Joined"), std::string::npos);
    EXPECT_EQ(log->find("Handle Wait Too Long"), std::string::npos);
    EXPECT_NE(log->find("Loaded scene \"SceneGameOverOnline\""), std::string::npos);
  }
  std::error_code ignored;
  if (!HasFailure()) fs::remove_all(dir, ignored);
}

}  // namespace
