#pragma once

// Whole game processes and a services server on this machine's loopback interface, for tests
// that watch two real games meet.
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestPaths.h"

namespace process_world {

namespace fs = std::filesystem;

// A free TCP port of the loopback interface (bound, read, released).
inline int FreePort() {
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
inline pid_t Spawn(const std::vector<std::string>& args, const fs::path& output,
                   int* pipeOut = nullptr) {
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

// The exit code of a child (128 + the signal when one ended it).
inline int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The last `n` characters of a log, for a failure message.
inline std::string Tail(const std::string& log, size_t n = 4000) {
  return log.substr(log.size() > n ? log.size() - n : 0);
}

inline std::string BinaryDir() {
  return testsupport::ProgramPath("");
}

inline bool ExecutablesBuilt() {
  return fs::exists(BinaryDir() + "arena") && fs::exists(BinaryDir() + "arena-services");
}

// A fresh folder under the system's temporary folder.
inline fs::path FreshDirectory(const std::string& prefix) {
  std::random_device device;
  const fs::path dir = fs::temp_directory_path() / (prefix + std::to_string(device()));
  fs::create_directories(dir / "services");
  return dir;
}

// An arena-services server on a free loopback port with its data in `dir`/services, stopped
// when this goes. Its output is drained so it never blocks on a full pipe.
class ServicesServer {
 public:
  explicit ServicesServer(const fs::path& dir) {
    const int port = FreePort();
    if (port <= 0) return;
    address_ = "127.0.0.1:" + std::to_string(port);
    pid_ = Spawn({BinaryDir() + "arena-services", "--listen", address_, "--data-dir",
                  (dir / "services").string()},
                 {}, &out_);
    if (pid_ <= 0) return;
    char buffer[512];
    while (log_.find("listening on") == std::string::npos) {
      const ssize_t n = read(out_, buffer, sizeof(buffer));
      if (n <= 0) break;
      log_.append(buffer, static_cast<size_t>(n));
    }
    listening_ = log_.find("listening on") != std::string::npos;
    drain_ = std::thread([fd = out_] {
      char chunk[512];
      while (read(fd, chunk, sizeof(chunk)) > 0) {
      }
    });
  }
  ~ServicesServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      Wait(pid_);
    }
    if (drain_.joinable()) drain_.join();
    if (out_ >= 0) close(out_);
  }
  ServicesServer(const ServicesServer&) = delete;
  ServicesServer& operator=(const ServicesServer&) = delete;

  bool Listening() const { return listening_; }
  const std::string& Address() const { return address_; }
  const std::string& StartLog() const { return log_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool listening_ = false;
  std::string address_;
  std::string log_;
  std::thread drain_;
};

// A headless game process with its own data folder `dir`/name, talking to `server`, playing
// `dir`/name.script and logging to `dir`/name.log.
inline pid_t StartGame(const fs::path& dir, const std::string& name, int seed,
                       const ServicesServer& server) {
  return Spawn({BinaryDir() + "arena", "--headless", "--verbose", "--seed", std::to_string(seed),
                "--data-dir", (dir / name).string(), "--services", server.Address(), "--script",
                (dir / (name + ".script")).string()},
               dir / (name + ".log"));
}

}  // namespace process_world
