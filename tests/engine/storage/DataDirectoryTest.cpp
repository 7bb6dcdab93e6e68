/*
 * Checks how the data folder is chosen, created and guarded against names that lead out of it.
 * Resolve gets its environment through a function, so the tests feed it from a map and leave the
 * process's own variables alone. The remaining tests build a DataDirectory straight from a path
 * and use Create and PathOf.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "TempFolder.h"
#include "engine/core/Log.h"
#include "engine/storage/DataDirectory.h"

namespace {

using engine::DataDirectory;
using engine::LogCapture;

TEST(DataDirectory, ResolvesFlagThenXdgThenHome) {
  struct Case {
    const char* name;
    std::string flag;
    std::map<std::string, std::string> env;
    // No value means that Resolve must find no folder and log that.
    std::optional<std::string> expected;
  };
  const auto cwd = std::filesystem::current_path().string();
  // A flag is used as given, made absolute and normalised, with no "arena" added:
  // "/srv/data/../game" becomes "/srv/game". An empty or relative XDG_DATA_HOME is passed over in
  // favour of HOME, and a relative HOME gives nothing.
  const Case cases[] = {
      {"flag wins", "/srv/data/../game", {{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/srv/game"},
      {"relative flag", "saves", {{"HOME", "/h"}}, cwd + "/saves"},
      {"xdg", "", {{"XDG_DATA_HOME", "/x/share"}, {"HOME", "/h"}}, "/x/share/arena"},
      {"empty xdg", "", {{"XDG_DATA_HOME", ""}, {"HOME", "/h"}}, "/h/.local/share/arena"},
      {"relative xdg", "", {{"XDG_DATA_HOME", "share"}, {"HOME", "/h"}}, "/h/.local/share/arena"},
      {"home", "", {{"HOME", "/home/ann"}}, "/home/ann/.local/share/arena"},
      {"nothing", "", {}, std::nullopt},
      {"relative home", "", {{"HOME", "ann"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    // A variable set to empty text comes back as an empty string, not as absent, so both cases can
    // be tested.
    auto env = [&c](std::string_view name) -> std::optional<std::string> {
      auto found = c.env.find(std::string(name));
      if (found == c.env.end()) return std::nullopt;
      return found->second;
    };
    LogCapture log;
    const auto root = DataDirectory::Resolve(c.flag, env);
    if (c.expected) {
      ASSERT_TRUE(root) << c.name;
      EXPECT_EQ(root->string(), *c.expected) << c.name;
    } else {
      EXPECT_FALSE(root) << c.name;
      EXPECT_TRUE(log.Contains("No data folder")) << c.name;
    }
  }
}

TEST(DataDirectory, CreatesItsFolderAndNamesFilesInside) {
  storage_test::TempFolder temp;
  // Neither "a" nor "b" exists yet, so Create has to make the parent as well.
  const DataDirectory dir(temp / "a" / "b");
  ASSERT_TRUE(dir.Create());
  EXPECT_TRUE(std::filesystem::is_directory(dir.Root()));
  EXPECT_TRUE(dir.Create());  // already there

  EXPECT_EQ(dir.PathOf("avatar.png"), dir.Root() / "avatar.png");
  EXPECT_EQ(dir.PathOf("bot/./data.json"), dir.Root() / "bot" / "data.json");
  EXPECT_EQ(dir.PathOf("..name"), dir.Root() / "..name");  // only a whole ".." part leaves

  const std::filesystem::path file = temp / "file";
  // Leaves an empty plain file at the path, which a folder cannot then take.
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  LogCapture log;
  EXPECT_FALSE(DataDirectory(file).Create());
  EXPECT_TRUE(log.Contains("Cannot create the data folder"));
}

TEST(DataDirectory, RefusesNamesThatLeaveIt) {
  const DataDirectory dir("/data/arena");
  // The length is given because construction from the bare literal would stop at the null byte.
  const std::string withNul("a\0b", 3);
  // "a/.." and "." end at the folder itself, which is no file inside it. "../arena2/x" leads to a
  // sibling whose path also starts with the text "/data/arena", so comparing text prefixes alone
  // would let it through.
  for (std::string_view name :
       {std::string_view(""), std::string_view("/etc/passwd"), std::string_view(".."),
        std::string_view("../arena2/x"), std::string_view("a/../../x"), std::string_view("a/.."),
        std::string_view("."), std::string_view("./"), std::string_view(withNul)}) {
    LogCapture log;
    EXPECT_FALSE(dir.PathOf(name)) << name;
    EXPECT_TRUE(log.Contains("Refusing the file name")) << name;
  }
}

}  // namespace
