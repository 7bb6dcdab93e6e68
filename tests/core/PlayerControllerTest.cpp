/*
 * Checks how the player controller reacts to events on the bus and to the engine quitting: it
 * stores names, updates the cloud document, loads age profiles and reports the difficulty. Hooks
 * installed on the engine take the place of the outside services and record their arguments. The
 * controller has to exist before it can hear an event, so tests call Instance before they post.
 * Payloads travel as std::any, and one of an unexpected type is ignored.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/CoreHooks.h"
#include "core/EventDispatcher.h"
#include "core/PlayerController.h"
#include "core/PlayerData.h"
#include "engine/core/Log.h"
#include "engine/storage/Preferences.h"

using EventEnums::EventID;

// Records what the mode model and the bus see.
class OperationWatcher : public engine::Component {
 public:
  // Subscribing on enable means that adding the component to an object is enough to start the
  // count.
  void OnEnable() override {
    EventDispatcherExtension::RegisterListener<&OperationWatcher::Handle>(
        this, EventID::OnOperationChanged);
  }
  void Handle(const std::any&) { ++changes; }
  int changes = 0;
};

namespace {

class PlayerControllerTest : public coretest::CoreTest {
 protected:
  PlayerControllerTest() {
    // Installed in the constructor, so the hook is in place before a test body can make the
    // controller call it.
    CoreHooks::Of(Engine()).updateUserDocument =
        [this](const std::string& userId, const std::map<std::string, std::string>& fields) {
          updates.emplace_back(userId, fields);
        };
  }

  // The user id and the changed fields of each document update, in the order of the calls.
  std::vector<std::pair<std::string, std::map<std::string, std::string>>> updates;
};

TEST_F(PlayerControllerTest, OutdatedNicknames) {
  struct Row {
    const char* stored;
    std::string userId;
    bool cleaned;   // the stored name changes
    bool uploaded;  // the cloud document is updated
  };
  const Row rows[] = {
      {"Player#1234", "uid-1", true, true},
      {"Player", "uid-1", false, false},
      {"Ann#1#2", "uid-1", true, true},
      {"Player#1234", "", true, false},  // not signed in yet: sign-in writes the whole document
      {"#1234", "uid-1", true, true},    // nothing before "#": a fresh default name
  };
  for (const Row& row : rows) {
    // The rows share one fixture, so the record of the previous row has to go before the updates
    // are counted.
    updates.clear();
    GameServices::Prefs().SetString("NickName_", row.stored);
    PlayerData::SaveUserID(row.userId);
    PlayerController::Instance().CheckOutDatedNickName();
    const std::string name = PlayerData::LoadNickName();
    const std::string stored(row.stored);
    if (row.cleaned) {
      // The expected name is the part before the first "#", so "Ann#1#2" becomes "Ann". For
      // "#1234" that part is empty and the new default name is not known here, so the name is
      // compared with itself and the two checks below do the real work.
      EXPECT_EQ(name, stored.substr(0, stored.find('#')).empty()
                          ? name
                          : stored.substr(0, stored.find('#')))
          << row.stored;
      EXPECT_EQ(name.find('#'), std::string::npos) << row.stored;
      EXPECT_FALSE(name.empty()) << row.stored;
    } else {
      EXPECT_EQ(name, stored);
    }
    // An assertion rather than an expectation, because the next lines read the first element.
    ASSERT_EQ(updates.size(), row.uploaded ? 1u : 0u) << row.stored;
    if (row.uploaded) {
      EXPECT_EQ(updates[0].first, row.userId);
      EXPECT_EQ(updates[0].second.at("NickName_"), name);
    }
  }
}

TEST_F(PlayerControllerTest, NameChangedEventStoresAndUploadsStringsOnly) {
  PlayerData::SaveUserID("uid-9");
  // Called for its side effect: it creates the controller, which then listens for the event.
  PlayerController::Instance();
  EventDispatcher::Instance().PostEvent(EventID::OnNameChanged, nullptr, std::string("Zoe"));
  EXPECT_EQ(PlayerData::LoadNickName(), "Zoe");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].second.at("NickName_"), "Zoe");
  // An int is not a name, so neither the stored value nor the cloud document may change.
  EventDispatcher::Instance().PostEvent(EventID::OnNameChanged, nullptr, 42);
  EXPECT_EQ(PlayerData::LoadNickName(), "Zoe");
  EXPECT_EQ(updates.size(), 1u);
}

TEST_F(PlayerControllerTest, AgeCategoryChangeClearsOperationsThenReportsAfterTheProfiles) {
  std::vector<int> loaded;
  std::function<void()> pending;
  // Keeps the completion callback instead of running it, so the test decides when the profiles
  // count as loaded.
  CoreHooks::Of(Engine()).loadProfiles = [&](const engine::Component*, int index,
                                             std::function<void()> done) {
    loaded.push_back(index);
    pending = std::move(done);
  };
  PlayerController::Instance();
  auto* watcher = Engine().CreateObject("Watcher")->AddComponent<OperationWatcher>();
  PlayerData::SaveOperationStatus(OperationEnums::Operation::Division, 1);

  // A std::any matches the exact type only. The text "2" and the 64-bit 2 are therefore ignored,
  // while the 32-bit 2 below is accepted.
  EventDispatcher::Instance().PostEvent(EventID::OnChangedAgeCategory, nullptr, std::string("2"));
  EventDispatcher::Instance().PostEvent(EventID::OnChangedAgeCategory, nullptr, int64_t{2});
  EXPECT_TRUE(loaded.empty());
  EXPECT_TRUE(PlayerData::CheckOperationIfExists(OperationEnums::Operation::Division));

  EventDispatcher::Instance().PostEvent(EventID::OnChangedAgeCategory, nullptr, int32_t{2});
  EXPECT_EQ(loaded, (std::vector<int>{2}));
  // The operations are cleared at once, while the change event waits for the completion callback.
  EXPECT_FALSE(PlayerData::CheckOperationIfExists(OperationEnums::Operation::Division));
  EXPECT_EQ(watcher->changes, 0);  // only once the profiles are loaded
  ASSERT_TRUE(pending);
  pending();
  EXPECT_EQ(watcher->changes, 1);
}

TEST_F(PlayerControllerTest, QuitReportsTheDifficultyThroughAnalytics) {
  std::vector<std::tuple<std::string, std::string, int>> events;
  CoreHooks::Of(Engine()).logEventInt = [&](const std::string& name, const std::string& parameter,
                                            int value) {
    events.emplace_back(name, parameter, value);
  };
  PlayerData::SaveDifficulty(3);
  PlayerController::Instance();
  // The difficulty is reported on quitting, so it has to be saved and the controller created
  // before this call.
  Engine().Quit();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0],
            std::make_tuple(std::string("Difficulty"), std::string("difficulty_level"), 3));
}

TEST_F(PlayerControllerTest, DisabledControllerNoLongerListens) {
  PlayerController& controller = PlayerController::Instance();
  controller.SetEnabled(false);
  EventDispatcher::Instance().PostEvent(EventID::OnNameChanged, nullptr, std::string("Max"));
  // Reads the preference directly, because LoadNickName generates and stores a name when there is
  // none.
  EXPECT_NE(GameServices::Prefs().GetString("NickName_"), "Max");
  controller.SetEnabled(true);
  EventDispatcher::Instance().PostEvent(EventID::OnNameChanged, nullptr, std::string("Max"));
  EXPECT_EQ(PlayerData::LoadNickName(), "Max");
}

}  // namespace
