/*
 * Tests the popup host, UIController, by showing panels, sending it bus events or injected pointer
 * taps, and checking which parts are on, what it posts in reply, what PlayerData stores and
 * whether a scene load is requested. The host remembers the kind of panel shown last and uses it
 * to route confirm, cancel and no, even after the panel is hidden, which many tests here rely on.
 * Small components placed on panel parts supply the player's choices, a recording network service
 * answers lookups and uploads, and BusLog turns the replies into text. The fixture has to register
 * the template before it asks for the host.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "core/EventDispatcher.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/PopupHost.h"
#include "core/RemoteConfigDefaults.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/LinkOpener.h"
#include "engine/input/InputRouter.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "hosted/realtime/RealtimeClient.h"
#include "menus/UIController.h"
#include "menus/UIControllerTemplate.h"
#include "menus/URLController.h"
#include "online/PrivacyEnums.h"
#include "tests/core/CoreFixture.h"

using EventEnums::EventID;
using UIEnums::Popup;

namespace {

// Every bus event the host may post, as "Name(payload)" lines.
class BusLog {
 public:
  // Each event gets its own key address within keys_, which keeps the subscriptions of this one
  // object apart. Nothing here unregisters them: life_, handed to every callback, is what links
  // them to this object's lifetime. The callbacks capture this, so a log must not be copied or
  // moved.
  BusLog() {
    for (EventID id :
         {EventID::OnPause, EventID::OnAbandon, EventID::OnEndGame, EventID::OnRoomPrivacyChanged,
          EventID::OnInviteRoom, EventID::OnAvatarChanged, EventID::OnChangedAgeCategory,
          EventID::OnNameChanged}) {
      EventDispatcher::Instance().RegisterEvent(
          id, nullptr,
          EventCallback::Make(
              this, &keys_[static_cast<int>(id)], [this, id](const std::any& p) { Record(id, p); },
              life_));
    }
  }
  // In order of arrival, so comparing the whole list checks the order of events as well as their
  // number.
  std::vector<std::string> lines;

 private:
  // The pointer form of any_cast gives null unless the type matches exactly, so at most one branch
  // adds text. An int32_t of 999 gives "OnAbandon(999)", while an absent payload or one of another
  // type leaves the brackets empty, as in "OnEndGame()".
  void Record(EventID id, const std::any& payload) {
    std::string text = EventEnums::GetEventString(id) + "(";
    if (const bool* b = std::any_cast<bool>(&payload)) text += *b ? "true" : "false";
    if (const int32_t* i = std::any_cast<int32_t>(&payload)) text += std::to_string(*i);
    if (const std::string* s = std::any_cast<std::string>(&payload)) text += *s;
    if (const auto* privacy = std::any_cast<PrivacyEnums::PrivacyState>(&payload)) {
      // Any state other than Private is written as Normal.
      text += *privacy == PrivacyEnums::PrivacyState::Private ? "Private" : "Normal";
    }
    lines.push_back(text + ")");
  }
  // Indexed by the event's numeric value, hence sized for every event and not just for those
  // registered. Only the addresses matter; the contents are not read.
  char keys_[EventEnums::kEventCount] = {};
  std::shared_ptr<char> life_ = std::make_shared<char>();
};

// Stand-ins for the components that sit on the panel parts.
class FixedDifficulty : public engine::Component, public IDifficultyIndex {
 public:
  // The band the host reads on confirm; a test may change it while the panel is already shown, or
  // even hidden.
  int index = 0;
  int GetActiveIndex() const override { return index; }
};
class FixedAge : public engine::Component, public IAgeCategoryValue {
 public:
  // A float, as a slider gives it; the host has to turn it into a whole band index.
  float value = 0;
  float SliderValue() const override { return value; }
};

// Supplies what the profile editor would hold. An empty avatar or name means that the player chose
// nothing, and valid is set by the test and not worked out from name.
class FixedProfile : public engine::Component, public IProfileEdits {
 public:
  std::string avatar;
  std::string name;
  bool valid = true;
  std::string AvatarName() const override { return avatar; }
  engine::Image AvatarPicture() const override {
    engine::Image image;
    image.width = image.height = 2;
    // Two by two pixels of four bytes each make the 16 bytes, so the buffer matches the stated
    // size.
    image.rgba.assign(16, 200);
    return image;
  }
  bool NameValid() const override { return valid; }
  std::string EditedName() const override { return name; }
};

// Records avatar uploads and answers every user lookup with the same id, whatever was asked for.
class RecordingNetwork : public IPopupHostNetwork {
 public:
  std::vector<std::string> uploads;
  std::string foundId;  // the id every lookup finds (empty: none)
  void GetUserID(const std::string&, const std::string&,
                 std::function<void(const std::string&)> done) override {
    // Answers before returning, so whatever the host does with the id has happened by the time
    // Post returns to the test.
    done(foundId);
  }
  void UploadAvatar(const std::string& userId) override { uploads.push_back(userId); }
  void SetInviteAvailable(bool) override {}
  void SetCheckInternet(bool) override {}
};

class UIControllerTest : public coretest::CoreTest {
 protected:
  // The order matters: Instance() comes last, when the template, an empty start menu scene and
  // offline mode are already in place. The scene has to exist because quitting and several confirm
  // actions load it.
  UIControllerTest() {
    RegisterUIControllerTemplate(Engine());
    Engine().Scenes().Register("SceneStartMenu", [](engine::Engine&) {});
    GameServices::Realtime().SetOfflineMode(true);
    host_ = UIController::Instance();
  }

  UIController& Host() { return *host_; }
  // Treats a missing part as off. It looks at the whole hierarchy, so a part that is itself on but
  // sits under a hidden parent also counts as off.
  static bool On(const engine::Ref<engine::GameObject>& part) {
    return part && part->activeInHierarchy();
  }
  void Post(EventID id) { EventDispatcher::Instance().PostEvent(id, nullptr); }
  // Taps the middle of the object, with press and release in separate frames. A rectangle at 100,
  // 40 of size 200 by 60 is hit at 200, 70. The position is read before the press, so a panel just
  // shown needs a Frame() first to be laid out.
  void Click(const engine::Ref<engine::GameObject>& object) {
    const engine::RectF r = object->GetComponent<engine::RectTransform>()->ScreenRect();
    const engine::PointF centre{r.x + r.w / 2, r.y + r.h / 2};
    for (auto type : {engine::InputEventType::PointerDown, engine::InputEventType::PointerUp}) {
      engine::InputEvent e;
      e.type = type;
      e.button = 1;
      e.pressed = type == engine::InputEventType::PointerDown;
      e.position = centre;
      engine::UiSystem::Of(Engine()).Input().Inject(e);
      Frame();
    }
  }
  // True while any scene load is waiting; it doesn't say which scene. The next Frame() carries the
  // load out, so tests check this first and step afterwards.
  bool HomeRequested() { return Engine().Scenes().IsLoadPending(); }

 private:
  UIController* host_ = nullptr;
};

TEST_F(UIControllerTest, StartsWithEveryPartOffAndNoKind) {
  ASSERT_NE(&Host(), nullptr);
  EXPECT_EQ(Host().CurrentPopUp, Popup::None);
  EXPECT_TRUE(Host().CurrentActiveParts.empty());
  for (const auto* part : {&Host().blackScreen, &Host().main, &Host().title, &Host().xButton}) {
    EXPECT_FALSE(On(*part));
  }
  // Only the parts are off. The host's own object stays active while no panel is shown.
  EXPECT_TRUE(Host().gameObject().activeSelf());
}

// Each row: the kind shown, the event posted, whether the panel stays shown, the bus events
// that follow, and whether the start menu is requested.
struct RouteCase {
  Popup kind;
  EventID event;
  bool staysShown;
  std::vector<std::string> posted;
  bool home;
};

TEST_F(UIControllerTest, RoutesEachPanelEventByTheKindShownLast) {
  const std::vector<RouteCase> cases = {
      {Popup::Options, EventID::OnConfirm, false, {}, false},
      {Popup::Options, EventID::OnCancel, false, {}, false},
      {Popup::Options, EventID::OnNo, false, {}, false},
      {Popup::AvatarOption, EventID::OnConfirm, false, {}, false},
      {Popup::Infos, EventID::OnConfirm, false, {}, false},
      {Popup::Infos, EventID::OnCancel, false, {}, false},
      {Popup::OpponentDisconnected, EventID::OnConfirm, true, {}, false},
      {Popup::OpponentDisconnected, EventID::OnCancel, false, {"OnPause(false)"}, false},
      {Popup::OpponentDisconnected, EventID::OnNo, false, {}, false},
      {Popup::OpponentDisconnectedForever, EventID::OnConfirm, false, {"OnAbandon(999)"}, false},
      {Popup::OpponentDisconnectedForever, EventID::OnCancel, false, {}, false},
      {Popup::Pause, EventID::OnConfirm, false, {}, true},
      {Popup::Pause, EventID::OnCancel, false, {"OnPause(false)"}, false},
      {Popup::Pause, EventID::OnNo, false, {"OnPause(false)"}, false},
      {Popup::Abandon, EventID::OnConfirm, false, {"OnEndGame(-1)"}, false},
      {Popup::Abandon, EventID::OnCancel, false, {}, false},
      {Popup::SearchOpponent, EventID::OnCancel, false, {"OnRoomPrivacyChanged(Normal)"}, false},
      {Popup::SearchOpponent, EventID::OnNo, false, {}, false},
      {Popup::Invitation, EventID::OnConfirm, true, {}, false},
      {Popup::Invitation, EventID::OnCancel, false, {"OnPause(false)"}, false},
      {Popup::RewardedAd, EventID::OnConfirm, true, {}, false},
      {Popup::RewardedAd, EventID::OnCancel, false, {"OnPause(false)", "OnEndGame()"}, false},
      {Popup::RewardedAd, EventID::OnNo, false, {}, false},
      {Popup::None, EventID::OnConfirm, true, {}, false},
      {Popup::Network2Btn, EventID::OnConfirm, true, {}, false},
      {Popup::Network1Btn, EventID::OnCancel, false, {}, false},
      {Popup::NetworkRetry, EventID::OnConfirm, true, {}, false},
      {Popup::NetworkRetry, EventID::OnCancel, false, {}, false},
  };
  // The player's number is known only at run time, so the table writes -1 for it and the loop
  // below puts the real number in.
  const int32_t local = GameServices::Realtime().LocalPlayer().actorNumber;
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(std::string(UIEnums::GetPopupName(c.kind)) + " " +
                 EventEnums::GetEventString(c.event));
    // Shown before the log is created, so the log holds just the replies to the posted event and
    // nothing caused by showing the panel.
    Host().SetCurrents({Host().title, Host().desc}, c.kind);
    BusLog log;
    Post(c.event);
    std::vector<std::string> expected = c.posted;
    for (auto& line : expected) {
      if (line == "OnEndGame(-1)") line = "OnEndGame(" + std::to_string(local) + ")";
    }
    EXPECT_EQ(log.lines, expected);
    // main and title are checked together: one is the frame and the other a part asked for, and
    // both must follow the same rule.
    EXPECT_EQ(On(Host().main), c.staysShown);
    EXPECT_EQ(On(Host().title), c.staysShown);
    // The kind outlives the panel on purpose of routing: the next confirm or cancel is still
    // judged by it.
    EXPECT_EQ(Host().CurrentPopUp, c.kind) << "no handler changes the kind";
    EXPECT_EQ(HomeRequested(), c.home);
    // Lets a requested scene load finish, so that HomeRequested() starts out false for the next
    // row.
    Frame();
  }
}

TEST_F(UIControllerTest, QuitHidesAndGoesHomeForEveryKind) {
  // Runs over the raw values from 0 up to the count, so a newly added kind is covered without a
  // change here. None is included: quitting goes home even without a named kind.
  for (int k = 0; k < UIEnums::kPopupCount; ++k) {
    const auto kind = static_cast<Popup>(k);
    SCOPED_TRACE(std::string(UIEnums::GetPopupName(kind)));
    Host().SetCurrents({Host().title}, kind);
    Post(EventID::OnQuit);
    EXPECT_FALSE(On(Host().main));
    EXPECT_TRUE(HomeRequested());
    // The load is only pending until this frame; the scene name can be checked after it.
    Frame();
    EXPECT_EQ(Engine().Scenes().ActiveSceneName(), "SceneStartMenu");
  }
}

TEST_F(UIControllerTest, AHiddenKindStillActsOnLaterEvents) {
  Host().SetCurrents({Host().title}, Popup::OpponentDisconnectedForever);
  BusLog log;
  Post(EventID::OnConfirm);
  ASSERT_FALSE(On(Host().main));
  // The panel is already hidden, yet the kind is still OpponentDisconnectedForever, so the same
  // event has the same effect a second time.
  Post(EventID::OnConfirm);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"OnAbandon(999)", "OnAbandon(999)"}));
  EXPECT_FALSE(HomeRequested()) << "outside the online select screen the match stays";
}

TEST_F(UIControllerTest, ProfileChoicesStoreTheBandAndReturnToTheStartMenuEachTime) {
  // The choice is read from a component on the selector part, so it has to be added before the
  // confirm event is posted.
  auto* difficulty = Host().difficultySelector->AddComponent<FixedDifficulty>();
  auto* age = Host().ageCategorySlider->AddComponent<FixedAge>();
  difficulty->index = 2;
  Host().ShowDifficultyPopup();
  Post(EventID::OnConfirm);
  EXPECT_FALSE(On(Host().main));
  EXPECT_EQ(PlayerData::LoadDifficulty(), 2);
  EXPECT_TRUE(HomeRequested());
  // Completes the first load, so the later check of HomeRequested() proves a new request and not
  // the old one.
  Frame();
  EXPECT_EQ(Host().CurrentPopUp, Popup::Difficulty);
  difficulty->index = 1;
  Post(EventID::OnConfirm);
  EXPECT_EQ(PlayerData::LoadDifficulty(), 1) << "the hidden kind repeats its action";
  EXPECT_TRUE(HomeRequested());
  Frame();

  // The fraction is dropped and not rounded: 3.9 must be stored as 3, where rounding would give 4.
  age->value = 3.9f;  // read as a whole band index
  Host().ShowAgeCategoriesPopup();
  Post(EventID::OnConfirm);
  // The age slider writes the same stored value as the difficulty selector, so the last one
  // confirmed wins.
  EXPECT_EQ(PlayerData::LoadDifficulty(), 3);
  EXPECT_TRUE(HomeRequested());
}

TEST_F(UIControllerTest, EachKindWritesItsOwnTexts) {
  const auto text = [](const engine::Ref<engine::GameObject>& part) {
    return part->GetComponent<engine::Text>()->text;
  };
  struct Case {
    Popup kind;
    std::string title;
    std::string desc;
  };
  const std::vector<Case> cases = {
      {Popup::Pause, "Paused", "Take a breath. The clock waits for you."},
      {Popup::Abandon, "Abandon", "If you leave now, the match counts as lost."},
      {Popup::OpponentDisconnected, "Opponent disconnected",
       "Your opponent has left the match.\nPlease wait..."},
      {Popup::NetworkRetry, "No connection",
       "The connection was lost. Check your network and try again."},
      {Popup::Invitation, "Challenge", ""},
      {Popup::RewardedAd, "Watch an ad to continue?", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(UIEnums::GetPopupName(c.kind)));
    // Cleared before each row, since some kinds write no description. Without this, the invitation
    // row would still show the text of the lost-connection row before it.
    Host().desc->GetComponent<engine::Text>()->text.clear();
    Host().SetCurrents({Host().title, Host().desc}, c.kind);
    EXPECT_EQ(text(Host().title), c.title);
    EXPECT_EQ(text(Host().desc), c.desc);
  }
  Host().ShowAgeCategoriesPopup();
  EXPECT_EQ(Host().title->GetComponent<engine::Text>()->style, engine::kStyleBold);
  Host().ShowInfo();

  // The caption sits on a child named "Text", not on the button itself, so renaming that child in
  // the template breaks the lookup.
  EXPECT_EQ(Host().policyButton->Find("Text")->GetComponent<engine::Text>()->text,
            "Privacy policy");
  EXPECT_EQ(Host().policyButton->Find("Text")->GetComponent<engine::Text>()->style,
            engine::kStyleUnderline);
}

TEST_F(UIControllerTest, ConfirmingTheProfileStoresTheChoicesAndAnnouncesThem) {
  auto network = std::make_shared<RecordingNetwork>();
  Engine().SetService<IPopupHostNetwork>(network);
  // The second row offers this same id as its avatar name, which is how the host recognises the
  // player's own picture.
  PlayerData::SaveUserID("user-7");
  PlayerData::SaveDifficulty(1);
  auto* editor = Host().pictureAndNameEdit->AddComponent<FixedProfile>();
  auto* difficulty = Host().difficultySelector->AddComponent<FixedDifficulty>();
  // storedAvatar and uploads are totals after the row, not changes made by it: rows share the
  // stored data and the network, so their order matters. The third row chooses nothing and
  // therefore still expects "custom_avatar" and one upload.
  struct Case {
    std::string avatar, name;
    bool valid;
    int difficulty;
    std::string storedAvatar;
    std::vector<std::string> posted;
    size_t uploads;
  };
  const std::vector<Case> cases = {
      // A drawing, a new band and a valid name.
      {"kid_male",
       "Ada",
       true,
       3,
       "kid_male",
       {"OnAvatarChanged()", "OnChangedAgeCategory(3)", "OnNameChanged(Ada)"},
       0},
      // The player's own picture, the same band, a name that is not valid.
      {"user-7", "??", false, 1, "custom_avatar", {"OnAvatarChanged()"}, 1},
      // Nothing chosen.
      {"", "", true, 1, "custom_avatar", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.avatar);
    editor->avatar = c.avatar;
    editor->name = c.name;
    editor->valid = c.valid;
    difficulty->index = c.difficulty;
    // The editor is filled before the panel is shown and the log starts after it, so the lines
    // come from the confirm alone.
    Host().ShowPlayerProfile();
    BusLog log;
    Post(EventID::OnConfirm);
    // An event is posted per real change. The second row's name is refused as invalid and the
    // third row's is empty, so neither announces a name; both keep band 1 and announce no band.
    EXPECT_EQ(log.lines, c.posted);
    EXPECT_EQ(PlayerData::LoadAvatarName(), c.storedAvatar);
    EXPECT_EQ(network->uploads.size(), c.uploads);
    EXPECT_FALSE(On(Host().main));
  }
  // The single upload is made under the user id, although the avatar is stored under the name
  // "custom_avatar".
  EXPECT_EQ(network->uploads, std::vector<std::string>{"user-7"});
}

TEST_F(UIControllerTest, ShowingAPanelSwitchesThePreviousPartsOffAndKeepsTheBasics) {
  Host().ShowOptions();
  // Makes sure these parts were on beforehand; otherwise the checks that they go off would prove
  // nothing.
  ASSERT_TRUE(On(Host().flagLanguage));
  ASSERT_TRUE(On(Host().sfxList));
  Host().ShowDifficultyPopup();
  EXPECT_FALSE(On(Host().flagLanguage));
  EXPECT_FALSE(On(Host().sfxList));
  for (const auto* part : {&Host().title, &Host().descWithoutBestFit, &Host().difficultySelector,
                           &Host().bigConfirmButton, &Host().blackScreen, &Host().listButton,
                           &Host().main, &Host().popUpParent}) {
    EXPECT_TRUE(On(*part));
  }
  EXPECT_EQ(Host().CurrentPopUp, Popup::Difficulty);
  // The eight parts just checked and no others, so leftovers from the options panel would show up
  // here as a larger count.
  ASSERT_EQ(Host().CurrentActiveParts.size(), 8u);
  // The order is fixed at both ends: the panel's own parts come first and the shared parent comes
  // last.
  EXPECT_EQ(Host().CurrentActiveParts.front(), Host().title);
  EXPECT_EQ(Host().CurrentActiveParts.back(), Host().popUpParent);
}

TEST_F(UIControllerTest, SwitchingAPartOnLeavesTheObjectsBelowItAsTheyWere) {
  // A hint below the info icons that its own component keeps hidden, and a caption that is on.
  engine::GameObject* hint = Engine().CreateObject("Hint", Host().infoIcons.get());
  engine::GameObject* caption = Engine().CreateObject("Caption", Host().infoIcons.get());
  hint->SetActive(false);
  Host().ShowInfo();
  EXPECT_TRUE(On(Host().infoIcons));
  EXPECT_FALSE(hint->activeSelf());
  // Hiding and showing again covers both directions: neither switching the icons off nor switching
  // them on may touch the flags of the objects below them.
  Host().DisableAllParts();
  Host().ShowInfo();
  // activeSelf reads the hint's own flag, so a parent being off cannot make this pass by accident.
  EXPECT_FALSE(hint->activeSelf());
  EXPECT_TRUE(caption->activeInHierarchy());
}

// Showing the panel adds one click handler to the backdrop and to each link button, and every way
// of leaving it must take them off again. A handler left behind would run twice on the next tap,
// or run while another panel is using the backdrop.
TEST_F(UIControllerTest, InfoActionsLiveExactlyWhileTheInfosPanelShows) {
  auto* backdrop = Host().blackScreen->GetComponent<engine::Button>();
  auto* policy = Host().policyButton->GetComponent<engine::Button>();
  auto* terms = Host().termOfUseButton->GetComponent<engine::Button>();
  // Counts the handlers in the order backdrop, policy, terms, so a failure shows which button is
  // wrong.
  const auto counts = [&] {
    return std::vector<size_t>{backdrop->onClick.Count(), policy->onClick.Count(),
                               terms->onClick.Count()};
  };
  const std::vector<size_t> none{0, 0, 0}, one{1, 1, 1};

  // Repeated because a missed removal adds up: the second round would read 2 where 1 is expected.
  for (int i = 0; i < 3; ++i) {
    Host().ShowInfo();
    EXPECT_EQ(counts(), one);
    Post(EventID::OnCancel);
    EXPECT_EQ(counts(), none);
  }
  // Shown twice in a row, then hidden by other means.
  Host().ShowInfo();
  // Showing an open panel again must replace its handlers and not add to them, so the counts stay
  // at 1.
  Host().ShowInfo();
  EXPECT_EQ(counts(), one);
  Post(EventID::OnConfirm);
  EXPECT_EQ(counts(), none) << "confirm hides the panel too";
  Host().ShowInfo();
  // No cancel or confirm is posted here; the change of panel alone has to remove the handlers.
  Host().ShowOptions();
  EXPECT_EQ(counts(), none) << "another panel replaced it";
  Host().ShowInfo();
  Post(EventID::OnQuit);
  EXPECT_EQ(counts(), none);
}

TEST_F(UIControllerTest, TappingBesideTheInfosPanelCancelsIt) {
  Host().ShowInfo();
  // Lays out the backdrop, without which the tap would have no up-to-date rectangle to hit.
  Frame();
  // The backdrop covers the whole frame; the top-left corner lies outside the panel.
  engine::InputEvent e;
  e.button = 1;
  e.position = {20, 20};
  for (auto type : {engine::InputEventType::PointerDown, engine::InputEventType::PointerUp}) {
    e.type = type;
    engine::UiSystem::Of(Engine()).Input().Inject(e);
    Frame();
  }
  EXPECT_FALSE(On(Host().main));
  // The tap must also release the panel's click handlers, not merely hide it.
  EXPECT_FALSE(Host().HasInfoActions());
}

TEST_F(UIControllerTest, InfoLinksOpenTheConfiguredPages) {
  // Keeps the addresses in a list and opens no browser, which lets the test compare them.
  auto launcher = std::make_shared<engine::RecordingLinkLauncher>();
  GameServices::Device().links = std::make_shared<engine::LinkOpener>(launcher);
  Host().ShowInfo();
  Frame();
  // Both links are tapped in one showing, so opening the first must leave the panel up for the
  // second.
  Click(Host().policyButton);
  Click(Host().termOfUseButton);
  EXPECT_EQ(launcher->launched,
            (std::vector<std::string>{GameConfig::REMOTE_PP_URL(), GameConfig::REMOTE_TOU_URL()}));
}

// The menus' store, company and rate-us links open the configured addresses, and only http or
// https ones: a configured address of another scheme reaches no browser.
TEST_F(UIControllerTest, TheLinkControllerOpensOnlyWebAddresses) {
  // Answers just three text keys. Everything else gives nullopt, meaning that no remote value is
  // set.
  class Values final : public IRemoteConfigValues {
   public:
    std::optional<double> GetNumber(std::string_view) const override { return std::nullopt; }
    std::optional<bool> GetBool(std::string_view) const override { return std::nullopt; }
    std::optional<std::string> GetString(std::string_view key) const override {
      if (key == "ANDROID_URL") return "https://store.example/arena";
      if (key == "IOS_URL") return "javascript:alert(1)";
      if (key == "COMPANY_URL") return "http://maker.example/";
      return std::nullopt;
    }
  };
  // Held in a global place, so it is taken out again at the end to keep later tests from reading
  // these values.
  GameServices::SetRemoteValues(std::make_shared<Values>());
  auto launcher = std::make_shared<engine::RecordingLinkLauncher>();
  GameServices::Device().links = std::make_shared<engine::LinkOpener>(launcher);
  auto* links = Engine().CreateObject("Links")->AddComponent<URLController>();
  links->OpenPlayStoreURL();
  links->OpenAppStoreURL();
  links->OpenWebURL();
  links->RateUs();  // the iOS store's address on a desktop: refused like the one above
  // Four calls but two launches: the https and the http address pass, while the app store link and
  // RateUs share an address whose scheme is refused.
  EXPECT_EQ(launcher->launched,
            (std::vector<std::string>{"https://store.example/arena", "http://maker.example/"}));
  GameServices::SetRemoteValues(nullptr);
}

TEST_F(UIControllerTest, PanelButtonsPostTheirEventsThroughRealTaps) {
  Host().SetCurrents({Host().confirmButton, Host().cancelButton}, Popup::Pause);
  // The buttons need a frame of layout before Click can read where they are.
  Frame();
  BusLog log;
  Click(Host().cancelButton);
  EXPECT_EQ(log.lines, std::vector<std::string>{"OnPause(false)"});
  EXPECT_FALSE(On(Host().main));

  // The first tap hid the panel, so it has to be shown again before the other button can be hit.
  Host().SetCurrents({Host().confirmButton, Host().cancelButton}, Popup::Pause);
  Frame();
  Click(Host().confirmButton);
  // Lets the scene load asked for by the confirm tap finish before the active scene is read.
  Frame();
  EXPECT_EQ(Engine().Scenes().ActiveSceneName(), "SceneStartMenu");
  // The stored current scene must follow the change as well as the engine's own scene name.
  EXPECT_EQ(PlayerData::CurrentScene, SceneEnums::SceneID::SceneStartMenu);
}

TEST_F(UIControllerTest, SearchOpponentConfirmKeepsThePanelAndOnlyCancelRestoresPrivacy) {
  // Created before the panel is shown, unlike in the routing test, because showing this panel
  // posts an event itself: it makes the room private.
  BusLog log;
  Host().ShowSearchOpponentPopup();
  Post(EventID::OnConfirm);
  // Confirming keeps the panel up, so the cancel that follows still has something to hide and a
  // room to set back to normal.
  EXPECT_TRUE(On(Host().searchOpponent));
  Post(EventID::OnCancel);
  EXPECT_FALSE(On(Host().searchOpponent));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"OnRoomPrivacyChanged(Private)",
                                                 "OnRoomPrivacyChanged(Normal)"}));
}

TEST_F(UIControllerTest, SearchOpponentConfirmNamesTheRoomAndTheFriendBeforeInviting) {
  RecordingNetwork network;
  network.foundId = "4242";
  // A shared pointer with an empty owner: it points at the local object but never deletes it. The
  // service must therefore be removed before network goes out of scope.
  Engine().SetService<IPopupHostNetwork>(
      std::shared_ptr<IPopupHostNetwork>(std::shared_ptr<void>(), &network));
  // Left over from an earlier challenge.
  PlayerData::_TempCreatedPrivateRoom = "RoomStale";
  PlayerData::_TempIdWhoInvited = "77";
  // Holds the two values as they were at the moment of the invitation. Reading them after Post
  // would not show whether they were set before or after the event.
  std::vector<std::string> atInvite;
  char key = 0;
  auto life = std::make_shared<char>();
  EventDispatcher::Instance().RegisterEvent(
      EventID::OnInviteRoom, nullptr,
      EventCallback::Make(
          this, &key,
          [&](const std::any&) {
            atInvite = {PlayerData::_TempCreatedPrivateRoom, PlayerData::_TempIdWhoInvited};
          },
          life));
  Host().ShowSearchOpponentPopup();
  Post(EventID::OnConfirm);
  // Also proves that the invitation was posted during Post. Without it the list would be empty and
  // the indexing below out of range.
  ASSERT_EQ(atInvite.size(), 2u);
  EXPECT_EQ(atInvite[1], "4242");
  // A fresh random name ("Room" and 20 characters), never the stale one nor one built from the
  // public id.
  EXPECT_EQ(atInvite[0].rfind("Room", 0), 0u);
  // "Room" has 4 characters and the random part 20, which makes 24.
  EXPECT_EQ(atInvite[0].size(), 24u);
  EXPECT_NE(atInvite[0], "Room" + std::to_string(PlayerData::UniqueId()));
  // The name stays stored after the invitation, so what listeners were told and what is read later
  // are the same room.
  EXPECT_EQ(PlayerData::_TempCreatedPrivateRoom, atInvite[0]);
  // Drops the service while network still exists, so no pointer to a dead local object stays
  // behind in the engine.
  Engine().SetService<IPopupHostNetwork>(nullptr);
}

TEST_F(UIControllerTest, ASecondHostDestroysItselfAndTheFirstKeepsItsPanel) {
  Host().ShowOptions();
  // A copy taken before the second host appears; a reference would follow any change and compare
  // equal to itself.
  const auto parts = Host().CurrentActiveParts;
  engine::GameObject* second = Engine().Templates().Instantiate(UIController::kTemplateName);
  ASSERT_NE(second, nullptr);
  // Gives the second host a frame to start and remove itself before the hosts are counted.
  Frame();
  EXPECT_EQ(UIController::Instance(), &Host());
  EXPECT_EQ(Host().CurrentPopUp, Popup::Options);
  EXPECT_EQ(Host().CurrentActiveParts, parts);
  EXPECT_TRUE(On(Host().sfxList));
  EXPECT_EQ(Engine().FindObjectsOfType<UIController>().size(), 1u);
  BusLog log;
  // With no parts named, the kind alone decides the reply, which is all this step needs.
  Host().SetCurrents({}, Popup::Pause);
  // A second host still listening would answer as well and put a second line in the log.
  Post(EventID::OnCancel);
  EXPECT_EQ(log.lines, std::vector<std::string>{"OnPause(false)"}) << "handled once";
}

}  // namespace
