// Two real game processes play a duel against each other through a real services server, all
// on this machine's loopback interface.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A free TCP port of the loopback interface (bound, read, released).
int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof(address);
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

// Starts a program with its output going to `output` (a file) or, when `pipeOut` is given,
// to a pipe whose reading end is returned there.
pid_t Spawn(const std::vector<std::string>& args, const fs::path& output, int* pipeOut = nullptr) {
  int fds[2] = {-1, -1};
  if (pipeOut && pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    int out = -1;
    if (pipeOut) {
      out = fds[1];
      close(fds[0]);
    } else {
      out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (pipeOut) {
    close(fds[1]);
    *pipeOut = fds[0];
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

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

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ProcessDuel, TwoGamesPlayADuelThroughTheServicesServer) {
  const std::string bin = std::string(ARENA_TEST_BINARY_DIR) + "/app/";
  if (!fs::exists(bin + "arena") || !fs::exists(bin + "arena-services")) {
    GTEST_SKIP() << "the executables are not built";
  }
  std::random_device device;
  const fs::path dir =
      fs::temp_directory_path() / ("arena-process-duel-" + std::to_string(device()));
  fs::create_directories(dir / "services");
  // The server's remote configuration keeps the bot away: only the other process may come.
  std::ofstream(dir / "services" / "remote_config.json")
      << R"({"default": {"ONLINE_MEET_BOT_TIME": 100000}})";
  std::ofstream(dir / "first.script") << Script(30, 1200);
  std::ofstream(dir / "second.script") << Script(120, 1000);

  const int port = FreePort();
  ASSERT_GT(port, 0);
  const std::string address = "127.0.0.1:" + std::to_string(port);
  int serverOut = -1;
  const pid_t server = Spawn(
      {bin + "arena-services", "--listen", address, "--data-dir", (dir / "services").string()}, {},
      &serverOut);
  ASSERT_GT(server, 0);
  // Read the server's log until it listens; keep draining it afterwards.
  std::string serverLog;
  {
    char buffer[512];
    while (serverLog.find("listening on") == std::string::npos) {
      const ssize_t n = read(serverOut, buffer, sizeof(buffer));
      if (n <= 0) break;
      serverLog.append(buffer, static_cast<size_t>(n));
    }
  }
  std::thread drain([&] {
    char buffer[512];
    while (read(serverOut, buffer, sizeof(buffer)) > 0) {
    }
  });
  ASSERT_NE(serverLog.find("listening on"), std::string::npos) << serverLog;

  auto game = [&](const char* name, int seed) {
    return Spawn({bin + "arena", "--headless", "--verbose", "--seed", std::to_string(seed),
                  "--data-dir", (dir / name).string(), "--services", address, "--script",
                  (dir / (std::string(name) + ".script")).string()},
                 dir / (std::string(name) + ".log"));
  };
  const pid_t first = game("first", 1);
  const pid_t second = game("second", 2);
  const int firstCode = Wait(first);
  const int secondCode = Wait(second);
  kill(server, SIGTERM);
  Wait(server);
  drain.join();
  close(serverOut);

  const std::string firstLog = Read(dir / "first.log");
  const std::string secondLog = Read(dir / "second.log");
  EXPECT_EQ(firstCode, 0) << firstLog.substr(firstLog.size() > 4000 ? firstLog.size() - 4000 : 0);
  EXPECT_EQ(secondCode, 0) << secondLog.substr(secondLog.size() > 4000 ? secondLog.size() - 4000
                                                                       : 0);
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
