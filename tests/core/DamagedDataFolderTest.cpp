// The game started on a data folder where one file is damaged or of the wrong kind: every
// start must reach the start menu and keep the player's identity (unless the damaged file is
// the player database itself, which is moved aside).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/online/ProcessWorld.h"

namespace {

namespace fs = std::filesystem;
using namespace process_world;

struct Start {
  int exitCode = -1;
  std::string log;
};

// Runs the game headless on each folder, a few at a time.
std::vector<Start> StartGames(const std::vector<fs::path>& folders, int frames) {
  std::vector<Start> out(folders.size());
  constexpr std::size_t kAtOnce = 4;
  for (std::size_t first = 0; first < folders.size(); first += kAtOnce) {
    std::vector<std::pair<std::size_t, pid_t>> running;
    for (std::size_t i = first; i < std::min(folders.size(), first + kAtOnce); ++i) {
      const fs::path log = folders[i].string() + ".log";
      running.emplace_back(
          i, Spawn({BinaryDir() + "arena", "--headless", "--frames", std::to_string(frames),
                    "--verbose", "--data-dir", folders[i].string()},
                   log));
    }
    for (auto [i, pid] : running) {
      out[i].exitCode = Wait(pid);
      out[i].log = Read(folders[i].string() + ".log");
    }
  }
  return out;
}

// The digits after "#" in the start menu's identity line.
std::string Identity(const std::string& log) {
  const std::string marker = "[StartMenu] Identity: ";
  const std::size_t at = log.find(marker);
  if (at == std::string::npos) return {};
  const std::size_t end = log.find('\n', at);
  const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
  const std::size_t hash = line.rfind('#');
  if (hash == std::string::npos) return {};
  std::string digits;
  for (char c : line.substr(hash + 1)) {
    if (c < '0' || c > '9') break;
    digits += c;
  }
  return digits;
}

TEST(DamagedDataFolder, TheGameStartsWithAnyFileDamagedOrOfTheWrongKindKeepingTheRest) {
  if (!ExecutablesBuilt()) GTEST_SKIP() << "the game is not built";
  const fs::path root = FreshDirectory("arena-damaged-");
  const fs::path seed = root / "seed";
  const Start first = StartGames({seed}, 90).front();
  ASSERT_EQ(first.exitCode, 0) << Tail(first.log);
  const std::string id = Identity(first.log);
  ASSERT_FALSE(id.empty()) << Tail(first.log);
  // Files the game keeps that a short first run does not make.
  std::ofstream(seed / "crosspromotion.json") << R"({"host":""})";
  std::ofstream(seed / "installed_apps.json") << "[]";
  std::ofstream(seed / "services" / "services.json") << "{}";
  std::ofstream(seed / "services" / "remote_config.json") << R"({"default":{}})";
  fs::copy_file(seed / "avatar.png", seed / "avatar_new.png");
  fs::copy_file(seed / "avatar.png", seed / "opponent.png");

  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(seed)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.ends_with("-wal") || name.ends_with("-shm")) continue;
    files.push_back(fs::relative(entry.path(), seed));
  }
  ASSERT_GE(files.size(), 12u);

  struct Case {
    fs::path file;
    bool folder;  // a folder in the file's place, else bytes that mean nothing
  };
  std::vector<Case> cases;
  std::vector<fs::path> folders;
  for (const fs::path& file : files) {
    for (bool folder : {true, false}) {
      const fs::path dir = root / ("case" + std::to_string(cases.size()));
      fs::copy(seed, dir, fs::copy_options::recursive);
      fs::remove(dir / file);
      if (folder) {
        fs::create_directories(dir / file / "inner");
      } else {
        std::ofstream(dir / file, std::ios::binary) << std::string("\x00\xff\x7bnot it\x1b", 10);
      }
      cases.push_back({file, folder});
      folders.push_back(dir);
    }
  }
  const std::vector<Start> starts = StartGames(folders, 40);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].file.string() + (cases[i].folder ? " made a folder" : " garbled"));
    EXPECT_EQ(starts[i].exitCode, 0) << Tail(starts[i].log);
    EXPECT_NE(starts[i].log.find("Loaded scene \"SceneStartMenu\""), std::string::npos)
        << Tail(starts[i].log);
    if (cases[i].file != "arena.db") {
      EXPECT_EQ(Identity(starts[i].log), id) << "the player keeps the id of the database";
    }
    EXPECT_EQ(starts[i].log.find("terminate called"), std::string::npos);
  }
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
