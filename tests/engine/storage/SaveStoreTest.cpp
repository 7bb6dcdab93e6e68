/*
 * Exercises the save store, which keeps JSON values under text keys, and its static functions for
 * PNG pictures. Value tests save through the fixture's store and load through it or through a
 * second Storage on the same folder; the default passed to Load also names the type wanted, and it
 * comes back whenever the stored value does not fit. Damaged content is planted below the store's
 * own interface, by SQL for values and by raw file writes for pictures. A LogCapture made just
 * before the calls under test shows which failures are logged.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/SaveStore.h"
#include "engine/storage/Storage.h"

namespace {

using engine::Image;
using engine::LogCapture;
using engine::SaveStore;
using engine::Storage;
using storage_test::TempFolder;

// A record with its own JSON conversion, as the game's lists of records have.
struct Entity {
  int operation = 0;
  bool isActivate = false;
  // Lets EXPECT_EQ compare whole lists of records.
  bool operator==(const Entity&) const = default;
};
// The JSON library finds this pair by argument-dependent lookup, so both functions have to stay in
// the namespace of Entity.
void to_json(nlohmann::json& json, const Entity& e) {
  json = {{"operation", e.operation}, {"isActivate", e.isActivate}};
}
void from_json(const nlohmann::json& json, Entity& e) {
  // at() throws when the field is missing, so a record is read whole or not at all;
  // UndecodableTextYieldsTheDefaultWithALogLine relies on it.
  json.at("operation").get_to(e.operation);
  json.at("isActivate").get_to(e.isActivate);
}

// Unlike Entity it has no conversion of its own here, so its round trip covers plain enums.
enum class Kind : int { Boolean = 0, Chronometer = 1 };

class SaveStoreTest : public testing::Test {
 protected:
  // Puts raw text under a key, as a damaged or foreign database would hold it.
  void StoreRaw(std::string_view key, std::string_view text) {
    // The session is a local and ends with this call, before the test goes back to saves_. A
    // failed ASSERT_TRUE below leaves only this helper, not the test that called it.
    auto session = storage_.Db().Lock();
    auto stmt = session.Prepare("INSERT OR REPLACE INTO save_values(key, value) VALUES(?1, ?2)");
    ASSERT_TRUE(stmt && stmt.Bind(1, key).Bind(2, text).Run());
  }

  // Declared before storage_, which takes its path, and therefore destroyed after it.
  TempFolder folder_;
  Storage storage_{folder_.Path()};
  SaveStore& saves_ = storage_.Saves();
};

TEST_F(SaveStoreTest, ValuesAndListsRoundTripAcrossReopening) {
  const std::vector<std::string> names = {"Ann", "Zoë", "名前"};
  const std::vector<Entity> entities = {{0, true}, {3, false}};
  ASSERT_TRUE(saves_.Save("Music", false));
  ASSERT_TRUE(saves_.Save("Count", -7));
  // This value, 9223372036854775807, does not survive a detour through double, which holds only 53
  // significant bits.
  ASSERT_TRUE(saves_.Save("Big", std::numeric_limits<std::int64_t>::max()));
  ASSERT_TRUE(saves_.Save("Ratio", 0.1f));
  ASSERT_TRUE(saves_.Save("Name", "it's 100%"));
  ASSERT_TRUE(saves_.Save("RecentInvitedNames", names));
  // vector<bool> hands out proxy objects instead of real bools, so it is worth a case apart from
  // the other lists.
  ASSERT_TRUE(saves_.Save("Flags", std::vector<bool>{true, false, true}));
  ASSERT_TRUE(saves_.Save("Floats", std::vector<float>{0.1f, -2.5f}));
  ASSERT_TRUE(saves_.Save("Operations", entities));
  ASSERT_TRUE(saves_.Save("CurrentQuestionType", Kind::Chronometer));

  Storage reopened(folder_.Path());
  SaveStore& again = reopened.Saves();
  EXPECT_FALSE(again.Load("Music", true));
  EXPECT_EQ(again.Load("Count", 0), -7);
  // The type is spelled out because a plain 0 would ask for an int, which cannot hold the value.
  EXPECT_EQ(again.Load<std::int64_t>("Big", 0), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(again.Load("Ratio", 0.0f), 0.1f);
  EXPECT_EQ(again.Load("Name", ""), "it's 100%");
  EXPECT_EQ(again.Load<std::vector<std::string>>("RecentInvitedNames", {}), names);
  EXPECT_EQ(again.Load<std::vector<bool>>("Flags", {}), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(again.Load<std::vector<float>>("Floats", {}), (std::vector<float>{0.1f, -2.5f}));
  EXPECT_EQ(again.Load<std::vector<Entity>>("Operations", {}), entities);
  EXPECT_EQ(again.Load("CurrentQuestionType", Kind::Boolean), Kind::Chronometer);
}

TEST_F(SaveStoreTest, MissingAndMistypedValuesYieldTheDefault) {
  EXPECT_TRUE(saves_.Load("SFX", true));
  EXPECT_FALSE(saves_.Exists("SFX"));
  EXPECT_TRUE(saves_.Load<std::vector<std::string>>("RecentInvitedNames", {}).empty());

  saves_.Save("bool", true);
  saves_.Save("int", 3);
  saves_.Save("fraction", 2.5);
  saves_.Save("string", "1");
  saves_.Save("ints", std::vector<int>{1, 2});
  // One element fits a list of strings and one does not; the load below must refuse the list as a
  // whole and not return just "a".
  saves_.Save("mixed", nlohmann::json::array({"a", 1}));
  // 2^40 is 1099511627776, far beyond a 32-bit int.
  saves_.Save("huge", std::int64_t{1} << 40);
  saves_.Save("negative", -1);

  EXPECT_EQ(saves_.Load("bool", 9), 9);         // no bool becomes a number
  EXPECT_EQ(saves_.Load("int", false), false);  // nor a number a bool
  EXPECT_EQ(saves_.Load("fraction", 9), 9);     // no fraction is cut
  EXPECT_EQ(saves_.Load("string", 9), 9);
  EXPECT_EQ(saves_.Load("int", "d"), "d");
  EXPECT_EQ(saves_.Load("huge", 9), 9);  // out of the range of int
  // A plain cast would turn -1 into 4294967295.
  EXPECT_EQ(saves_.Load<std::uint32_t>("negative", 9u), 9u);
  EXPECT_EQ(saves_.Load<std::vector<std::string>>("ints", {"d"}), std::vector<std::string>{"d"});
  EXPECT_EQ(saves_.Load<std::vector<std::string>>("mixed", {"d"}), std::vector<std::string>{"d"});
  EXPECT_EQ(saves_.Load<std::vector<int>>("string", {9}), std::vector<int>{9});
  EXPECT_EQ(saves_.Load<std::vector<Entity>>("ints", {}), std::vector<Entity>{});
  // A whole number is a valid float.
  EXPECT_EQ(saves_.Load("int", 0.0f), 3.0f);
}

TEST_F(SaveStoreTest, UndecodableTextYieldsTheDefaultWithALogLine) {
  // The two texts fail at different stages: this one is not JSON at all, while the next parses and
  // fails only in from_json, where isActivate is missing.
  StoreRaw("Music", "{not json");
  StoreRaw("Operations", R"([{"operation": 1}])");  // a record without all its fields
  LogCapture log;
  EXPECT_TRUE(saves_.Load("Music", true));
  // The default comes back untouched, not mixed with the operation 1 that could be read.
  EXPECT_EQ(saves_.Load<std::vector<Entity>>("Operations", {{2, true}}),
            (std::vector<Entity>{{2, true}}));
  EXPECT_TRUE(log.Contains("\"Music\" cannot be decoded"));
  EXPECT_TRUE(log.Contains("\"Operations\" cannot be decoded"));
}

TEST_F(SaveStoreTest, UnencodableValuesAreRefusedAndKeepTheOldValue) {
  saves_.Save("Name", "old");
  saves_.Save("Score", 1.5f);
  LogCapture log;
  // The bytes ff and fe occur nowhere in valid UTF-8, and JSON text has to be Unicode.
  EXPECT_FALSE(saves_.Save("Name", std::string("bad \xff\xfe utf-8")));
  // JSON has no notation for NaN or infinity. A single infinite element is enough to refuse a
  // whole list, as the next call shows.
  EXPECT_FALSE(saves_.Save("Score", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(
      saves_.Save("Score", std::vector<double>{1.0, std::numeric_limits<double>::infinity()}));
  EXPECT_EQ(saves_.Load("Name", ""), "old");
  EXPECT_EQ(saves_.Load("Score", 0.0f), 1.5f);
  // Each of the three refusals logs exactly one such line.
  EXPECT_EQ(log.Count("[SaveStore] Cannot save"), 3u);
}

TEST_F(SaveStoreTest, ExistsDeleteAndKeysAreLiteral) {
  const std::vector<std::string> keys = {"it's", "100%", "x'); DELETE FROM save_values; --", ""};
  // Each key is stored as its own value, so a mix-up between two keys would show in the loads.
  for (const auto& key : keys) ASSERT_TRUE(saves_.Save(key, key));
  for (const auto& key : keys) EXPECT_EQ(saves_.Load(key, "missing"), key);
  EXPECT_TRUE(saves_.Delete("100%"));
  EXPECT_FALSE(saves_.Exists("100%"));
  EXPECT_TRUE(saves_.Exists("it's"));
  // A key of the same name in the preference store is another value.
  storage_.Prefs().SetInt("it's", 5);
  EXPECT_EQ(saves_.Load("it's", ""), "it's");
}

// Builds a picture whose four channels all vary, so swapped channels, rows or columns change the
// result. Pixel (1, 0) is 37, 218, 1, 255. Pixel (0, 0) is 0, 255, 0, 0: full green under zero
// alpha, which a codec that multiplies colour by alpha would lose.
Image Checkerboard(int width, int height) {
  Image image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto v = static_cast<std::uint8_t>((x * 37 + y * 11) & 0xff);
      image.rgba.insert(image.rgba.end(),
                        {v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(x),
                         static_cast<std::uint8_t>((x + y) % 2 ? 255 : y * 3)});
    }
  }
  return image;
}

TEST_F(SaveStoreTest, ImagesRoundTripAsPlainPngFiles) {
  const auto path = folder_ / "avatar.png";
  const Image image = Checkerboard(171, 33);  // odd sizes, varied alpha
  ASSERT_TRUE(SaveStore::SaveImage(path, image));
  const auto bytes = engine::AtomicFile::Read(path);
  ASSERT_TRUE(bytes && bytes->size() > 8);
  // A PNG file starts with an 8-byte signature whose second to fourth bytes are the letters PNG.
  EXPECT_EQ((*bytes)[1], 'P');
  EXPECT_EQ((*bytes)[2], 'N');
  EXPECT_EQ((*bytes)[3], 'G');
  EXPECT_EQ(SaveStore::LoadImage(path), image);

  // Saving again replaces the picture.
  const Image other = Checkerboard(2, 3);
  ASSERT_TRUE(SaveStore::SaveImage(path, other));
  EXPECT_EQ(SaveStore::LoadImage(path), other);
}

TEST_F(SaveStoreTest, BadImagesAreRefused) {
  LogCapture log;
  EXPECT_FALSE(SaveStore::LoadImage(folder_ / "missing.png"));
  EXPECT_EQ(log.Lines().size(), 0u);  // a missing file is no fault

  const Image good = Checkerboard(8, 8);
  auto png = *SaveStore::EncodePng(good);
  auto truncated = png;
  truncated.resize(png.size() / 2);
  auto damaged = png;
  // The signature, the header chunk (bytes 0 to 32) and the 12-byte end chunk stay intact, so the
  // file still looks like a PNG from both ends.
  for (size_t i = 40; i < damaged.size() - 12; ++i) damaged[i] ^= 0x5a;
  auto gigantic = png;  // a header claiming 65535 x 65535 pixels
  // Width and height are big-endian 32-bit numbers at bytes 16 and 20, so 00 00 ff ff reads as
  // 65535. At four bytes a pixel such a picture would need about 17 GB.
  for (size_t i : {16u, 17u, 20u, 21u}) gigantic[i] = 0;
  for (size_t i : {18u, 19u, 22u, 23u}) gigantic[i] = 0xff;

  const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"truncated", truncated},
      {"damaged", damaged},
      {"gigantic", gigantic},
  };
  for (const auto& [name, bytes] : cases) {
    const auto path = folder_ / (std::string(name) + ".png");
    ASSERT_TRUE(engine::AtomicFile::Write(path, bytes));
    EXPECT_FALSE(SaveStore::LoadImage(path)) << name;
  }
  // At least one line per file is asked for, not exactly one, so additional lines do not fail the
  // test.
  EXPECT_GE(log.Count("Cannot load the image"), cases.size());

  // Nothing half-made is written either.
  const auto path = folder_ / "invalid.png";
  // A 4 x 4 picture needs 4 * 4 * 4 = 64 bytes, and this one brings 10.
  EXPECT_FALSE(SaveStore::SaveImage(path, Image{4, 4, std::vector<std::uint8_t>(10)}));
  EXPECT_FALSE(SaveStore::SaveImage(path, Image{}));
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
