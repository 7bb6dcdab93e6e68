// The service host killed outright keeps what it acknowledged.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "hosted/backend/BackendClient.h"
#include "hosted/cloud/CloudClient.h"
#include "hosted/cloud/RemoteConfig.h"
#include "hosted/net/TcpTransport.h"
#include "hosted/service/ChannelLink.h"
#include "hosted/service/HostedJsonService.h"
#include "tests/hosted/TempDir.h"
#include "tests/support/TestPaths.h"

namespace hosted {
namespace {

// Binding to port 0 makes the system pick an unused port, and getsockname reads back which one.
// The socket is closed before returning so that the server can bind the number itself.
std::uint16_t FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  close(s);
  return ntohs(addr.sin_port);
}

// arena-services as a child process, started and awaited until it listens.
class ServerProcess {
 public:
  ServerProcess(const std::string& binary, std::uint16_t port, const std::string& dataDir) {
    int pipeFds[2];
    // On failure the process id and the descriptor both stay -1, so Kill and the destructor have
    // nothing to do.
    if (pipe(pipeFds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // The child's error output goes into the pipe, which is where WaitUntilListening looks for
      // the server's log.
      dup2(pipeFds[1], STDERR_FILENO);
      close(pipeFds[0]);
      const std::string listen = "127.0.0.1:" + std::to_string(port);
      execl(binary.c_str(), binary.c_str(), "--listen", listen.c_str(), "--data-dir",
            dataDir.c_str(), static_cast<char*>(nullptr));
      // Reached only if the program could not be started. _exit ends the child without running the
      // exit handlers or flushing the buffers it inherited from the test process.
      _exit(127);
    }
    // The parent must give up its copy of the write end. While it held one, a server that died
    // early would never cause end of file, and the reader would wait out its whole deadline.
    close(pipeFds[1]);
    output_ = pipeFds[0];
  }
  ~ServerProcess() {
    Kill();
    if (output_ >= 0) close(output_);
  }

  // Reads the server's log until it says it listens (at most 10 s).
  bool WaitUntilListening() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Output is collected across reads because the awaited line may arrive split between two of
    // them.
    std::string seen;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{output_, POLLIN, 0};
      // Waiting in slices of 100 ms brings the loop back to the deadline check even when the
      // server prints nothing.
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[512];
      const ssize_t n = read(output_, buffer, sizeof buffer);
      // End of file means the server has closed its output, normally by exiting, so there is no
      // point in waiting longer.
      if (n <= 0) return false;
      seen.append(buffer, static_cast<size_t>(n));
      if (seen.find("[arena-services] listening on") != std::string::npos) return true;
    }
    return false;
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // Waiting for the child removes its process entry and returns only once it has ended, so a
    // successor can take over the same port and data folder.
    waitpid(pid_, nullptr, 0);
    // Makes a second call harmless: the destructor calls Kill again after a test has done so, and
    // must not signal a process id that may belong to another process by then.
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
};

// Stores a rating and a document, waits until both are acknowledged, kills the server and checks a
// second server on the same data folder for both. What counts is the order: nothing is expected to
// survive before its answer has arrived.
TEST(Durability, AStatisticAndADocumentSurviveSigkillOfTheServiceHost) {
  const std::string binary = testsupport::ProgramPath("arena-services");
  if (!std::filesystem::exists(binary)) GTEST_SKIP() << "arena-services is not built";
  TempDir dir;
  const auto serverData = dir.Path() / "server";
  std::filesystem::create_directories(serverData);
  // The stream is a temporary, closed at the end of this statement, so the settings are complete
  // on disk before the server starts.
  std::ofstream(serverData / "services.json") << R"({"pushPort": 0})";
  const std::uint16_t port = FreePort();

  // Clients make progress only when serviced, so this alternates a step with a wait of at most 20
  // ms for network activity. The condition is tested once more after the loop, so success in the
  // very last step still counts.
  auto until = [](net::TcpTransport& transport, const std::function<void()>& step,
                  const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      step();
      transport.WaitForActivity(std::chrono::milliseconds(20));
    }
    return done();
  };
  // The callback holds its own reference to the transport. Backend and cloud clients share one
  // connection and open separate links on it, told apart by service id.
  auto backendOn = [](std::shared_ptr<net::TcpTransport> t) {
    BackendClientConfig config;
    config.openLink = [t] { return ChannelLink::Open(*t, ServiceIds::Backend); };
    return std::make_unique<BackendClient>(config);
  };
  auto cloudOn = [&](std::shared_ptr<net::TcpTransport> t) {
    CloudClientConfig config;
    config.openLink = [t] { return ChannelLink::Open(*t, ServiceIds::Cloud); };
    // The device folder is the same for the clients before and after the kill, and apart from the
    // server's folder, as on a real device.
    config.dataDir = dir.Path() / "device";
    return std::make_unique<CloudClient>(config);
  };

  std::string uid;
  {
    ServerProcess server(binary, port, serverData.string());
    ASSERT_TRUE(server.WaitUntilListening());
    auto transport = std::make_shared<net::TcpTransport>("127.0.0.1", port);
    auto backend = backendOn(transport);
    auto cloud = cloudOn(transport);
    auto step = [&] {
      backend->Service();
      cloud->Service();
    };
    bool loggedIn = false;
    backend->LoginWithCustomId(
        "durable-device", true, [&](const BackendLoginResult&) { loggedIn = true; }, nullptr);
    // The "?" stands for an answer without a user. It ends the wait, since the id is no longer
    // empty, instead of letting a refusal look like a timeout.
    cloud->SignInAnonymously(
        [&](TaskStatus, const CloudUser* u, auto*) { uid = u ? u->uid : "?"; });
    ASSERT_TRUE(until(*transport, step, [&] { return loggedIn && !uid.empty(); }));
    int acknowledged = 0;
    backend->UpdatePlayerStatistics(
        {{"Elo", 1234}}, [&] { ++acknowledged; }, nullptr);
    // Only a completed write adds to the count. A failed one adds 0, so the count stays at 1 and
    // the assertion below fails after its 5 seconds.
    cloud->Documents().Set(
        "users", uid, {{"NickName_", std::string("Durable")}},
        [&](TaskStatus s, auto*) { acknowledged += s == TaskStatus::Completed; });
    ASSERT_TRUE(until(*transport, step, [&] { return acknowledged == 2; }));
    server.Kill();  // SIGKILL right after the answers: no shutdown, no flush
  }

  ServerProcess restarted(binary, port, serverData.string());
  ASSERT_TRUE(restarted.WaitUntilListening());
  auto transport = std::make_shared<net::TcpTransport>("127.0.0.1", port);
  auto backend = backendOn(transport);
  auto cloud = cloudOn(transport);
  auto step = [&] {
    backend->Service();
    cloud->Service();
  };
  std::optional<BackendLoginResult> login;
  backend->LoginWithCustomId(
      "durable-device", true, [&](const BackendLoginResult& r) { login = r; }, nullptr);
  ASSERT_TRUE(until(*transport, step, [&] { return login.has_value(); }));
  // The same device id must find the account made before the kill; a new account would mean that
  // the login itself had been lost.
  EXPECT_FALSE(login->newlyCreated);
  std::optional<LeaderboardResult> board;
  backend->GetLeaderboard(
      "Elo", 0, 10, std::nullopt, [&](const LeaderboardResult& r) { board = r; }, nullptr);
  std::optional<Fields> fields;
  // No sign-in is made after the restart, so the user must already be known to the new client,
  // which was given the first one's device folder.
  ASSERT_TRUE(cloud->CurrentUser());
  cloud->Documents().Get("users", uid, [&](TaskStatus, const CloudDocument* d, auto*) {
    // A missing document becomes an empty set of fields, not an unset one. The wait then ends at
    // once and the failure shows at the missing field.
    fields = d ? d->fields : Fields{};
  });
  ASSERT_TRUE(until(*transport, step, [&] { return board && fields; }));
  ASSERT_EQ(board->leaderboard.size(), 1u);
  EXPECT_EQ(board->leaderboard[0].statValue, 1234);
  ASSERT_TRUE(fields->contains("NickName_"));
  EXPECT_EQ(std::get<std::string>(fields->at("NickName_")), "Durable");
}

// A damaged store and a folder where the remote configuration should be: the server moves the
// store aside, starts a fresh one and serves; the configuration fetch fails with an answer, the
// server lives on and serves the next request.
TEST(Durability, TheServerStartsOnADamagedStoreAndAnswersAFolderInPlaceOfItsConfiguration) {
  const std::string binary = testsupport::ProgramPath("arena-services");
  if (!std::filesystem::exists(binary)) GTEST_SKIP() << "arena-services is not built";
  TempDir dir;
  const auto serverData = dir.Path() / "server";
  std::filesystem::create_directories(serverData / "remote_config.json" / "inner");
  std::ofstream(serverData / "services.json") << R"({"pushPort": 0})";
  // The 16 bytes of a SQLite file's signature, followed by 5000 filler bytes: the file passes for
  // a database by its beginning, but what follows is no valid header. The zero byte is added
  // separately because streaming a literal stops at its terminator.
  std::ofstream(serverData / "services.db", std::ios::binary)
      << "SQLite format 3" << std::string(1, '\0') << std::string(5000, '\x5a');
  const std::uint16_t port = FreePort();
  ServerProcess server(binary, port, serverData.string());
  ASSERT_TRUE(server.WaitUntilListening());

  auto transport = std::make_shared<net::TcpTransport>("127.0.0.1", port);
  CloudClientConfig config;
  config.openLink = [transport] { return ChannelLink::Open(*transport, ServiceIds::Cloud); };
  config.dataDir = dir.Path() / "device";
  auto cloud = std::make_unique<CloudClient>(config);
  auto until = [&](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      cloud->Service();
      transport->WaitForActivity(std::chrono::milliseconds(20));
    }
    return done();
  };
  std::optional<TaskStatus> fetched;
  cloud->RemoteConfigInstance().Fetch(0, [&](TaskStatus status) { fetched = status; });
  ASSERT_TRUE(until([&] { return fetched.has_value(); }));
  // A fault that was reported is what is wanted here; a server that crashed or kept silent would
  // fail the wait above instead.
  EXPECT_EQ(*fetched, TaskStatus::Faulted);
  std::string uid;
  cloud->SignInAnonymously([&](TaskStatus, const CloudUser* u, auto*) { uid = u ? u->uid : "?"; });
  ASSERT_TRUE(until([&] { return !uid.empty(); }));
  EXPECT_NE(uid, "?") << "the fresh store signs users in";
  bool aside = false;
  // Only the beginning of the name is compared, since the server chooses what follows it.
  for (const auto& entry : std::filesystem::directory_iterator(serverData))
    aside = aside || entry.path().filename().string().starts_with("services.db.damaged-");
  EXPECT_TRUE(aside) << "the damaged store is kept aside";
  // Every user's secrets are in the store and the settings: their owner's alone.
  using std::filesystem::perms;
  // Any bit for group or others fails the check: 0600 leaves nothing under the mask, 0640 leaves
  // 0040. The test wrote services.json itself with default permissions, commonly 0644, so there
  // the server has to have narrowed them.
  for (const char* file : {"services.db", "services.json"})
    EXPECT_EQ(std::filesystem::status(serverData / file).permissions() &
                  (perms::group_all | perms::others_all),
              perms::none)
        << file;
}

}  // namespace
}  // namespace hosted
