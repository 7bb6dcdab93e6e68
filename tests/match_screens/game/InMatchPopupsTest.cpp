/*
 * Drives the popups that UIController shows during a match and checks what they do to the rest of
 * the game. The fixture's manual clock runs the countdowns, BusRecorder keeps the events posted
 * while it exists, and two fakes stand in for the remote configuration and the network controller.
 * Several tests show a popup repeatedly before acting once, to prove that the action still happens
 * a single time.
 */
#include <gtest/gtest.h>

#include <optional>

#include "core/PopupHost.h"
#include "core/RemoteConfigDefaults.h"
#include "match_screens/InMatchPopups.h"
#include "menus/UIController.h"
#include "tests/match_screens/game/ScreenFixture.h"

using EventEnums::EventID;
using hudtest::BusRecorder;

namespace {

// The opponent-disconnected waiting time as the remote configuration gives it.
class WaitingTime : public IRemoteConfigValues {
 public:
  explicit WaitingTime(double seconds) : seconds_(seconds) {}
  std::optional<double> GetNumber(std::string_view key) const override {
    // The key must match the one the game asks for letter for letter; any other key reads as
    // having no value.
    if (key == "ONLINE_WAITING_FOR_OPPONENT_DISCONNTECTED_TIME") return seconds_;
    return std::nullopt;
  }
  std::optional<std::string> GetString(std::string_view) const override { return std::nullopt; }
  std::optional<bool> GetBool(std::string_view) const override { return std::nullopt; }

 private:
  double seconds_;
};

// The network controller's side of the popups, recorded.
class FakeNetwork : public IPopupHostNetwork {
 public:
  // Keeps each value passed in, in order, so a test can check the number of calls as well as their
  // argument.
  std::vector<bool> checkInternet;
  void GetUserID(const std::string&, const std::string&,
                 std::function<void(const std::string&)> done) override {
    // Answers inside the call, before GetUserID returns, so no frame has to pass.
    done("");
  }
  void UploadAvatar(const std::string&) override {}
  void SetInviteAvailable(bool) override {}
  void SetCheckInternet(bool check) override { checkInternet.push_back(check); }
};

class InMatchPopupsTest : public screentest::ScreenTest {
 protected:
  UIController& Host() { return *UIController::Instance(); }
  engine::Popup* Popup(const std::string& name) { return engine::Popups::Of(Engine()).Get(name); }
  template <typename T>
  T* Behaviour(const std::string& name) {
    // The popup is used without a null check, so the name must be one that Get can find.
    return Popup(name)->GetComponent<T>();
  }
  std::string CountdownShown() {
    return HudText::Get(
        Behaviour<OpponentDisconnectedPopup>("OpponentDisconnected")->countdownText);
  }
};

TEST_F(InMatchPopupsTest, TheOpponentsWaitingCountdownEndsInAnAbandonment) {
  struct Case {
    double waiting;
    std::vector<std::string> shown;
  };
  // The count drops by whole seconds and ends at the first value not above zero, so 3 ends at 0s
  // while 2.5 passes 0.5s and ends at -0.5s.
  const std::vector<Case> cases = {
      {3, {"3s", "2s", "1s", "0s"}},
      {2.5, {"2.5s", "1.5s", "0.5s", "-0.5s"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waiting);
    // Given before the popup is shown, so that the countdown starts from this case's value.
    GameServices::SetRemoteValues(std::make_shared<WaitingTime>(c.waiting));
    BusRecorder bus({EventID::OnAbandon});
    Host().ShowOpponentDisconnectedPopup();
    Step();
    EXPECT_TRUE(Host().oppPopup);
    std::vector<std::string> seen;
    // Notes each new text until the abandonment arrives. The two extra seconds bound the loop if
    // it never does.
    for (double t = 0; t < c.waiting + 2 && bus.Count(EventID::OnAbandon) == 0; t += kStep) {
      const std::string shown = CountdownShown();
      if (seen.empty() || seen.back() != shown) seen.push_back(shown);
      Step();
    }
    // The step that posts the event also ends the loop, so the last text, such as 0s, is read
    // here. If that text was already noted, the next line removes the repeat.
    seen.push_back(CountdownShown());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(seen, c.shown);
    // Comparing the whole list checks the payload and that there was exactly one event.
    EXPECT_EQ(bus.Payloads<int32_t>(EventID::OnAbandon), std::vector<int32_t>{999});
    EXPECT_FALSE(Host().oppPopup);
    Seconds(0.5);
    EXPECT_FALSE(PopupVisible("OpponentDisconnected"));
  }
}

TEST_F(InMatchPopupsTest, HidingTheWaitingPopupBeforeItsEndAbandonsNothing) {
  BusRecorder bus({EventID::OnAbandon});
  Host().ShowOpponentDisconnectedPopup();
  Seconds(4);
  Host().HideOpponentDisconnectedPopup();
  // Runs well past the end of the wait, since a countdown still alive after the hide would post
  // its event in this time.
  Seconds(15);
  EXPECT_EQ(bus.Count(EventID::OnAbandon), 0u);
  EXPECT_FALSE(PopupVisible("OpponentDisconnected"));

  // Shown again (twice in a row): its end abandons once.
  Host().ShowOpponentDisconnectedPopup();
  Host().ShowOpponentDisconnectedPopup();
  Seconds(12);
  EXPECT_EQ(bus.Count(EventID::OnAbandon), 1u);

  // The form that is not remembered only hides at its end.
  Host().ShowOpponentDisconnectedPopUp();
  Seconds(12);
  // The method called here differs from the earlier one in a single capital letter. The total
  // staying at 1 shows that its countdown ended without posting.
  EXPECT_EQ(bus.Count(EventID::OnAbandon), 1u);
  EXPECT_FALSE(PopupVisible("OpponentDisconnected"));
}

TEST_F(InMatchPopupsTest, ResumingPostsUnpauseEvenWithoutAPause) {
  BusRecorder bus({EventID::OnPause});
  // Fetches the popup without showing it, so the resume below happens with no pause before it.
  Popup("Pause");
  Behaviour<PausePopup>("Pause")->CancelPause();
  EXPECT_EQ(bus.Payloads<bool>(EventID::OnPause), std::vector<bool>{false});

  Host().ShowPausePopUp();
  EXPECT_TRUE(PopupVisible("Pause"));
  EXPECT_EQ(HudText::Get(Behaviour<PausePopup>("Pause")->title), "Paused");
  // The recorder still holds the false from the first resume; showing the popup adds the true.
  EXPECT_EQ(bus.Payloads<bool>(EventID::OnPause), (std::vector<bool>{false, true}));
}

TEST_F(InMatchPopupsTest, OneTapOnTheNetworkErrorQuitsOnceHoweverOftenItWasShown) {
  auto network = std::make_shared<FakeNetwork>();
  Engine().SetService<IPopupHostNetwork>(network);
  BusRecorder bus({EventID::OnPause});
  // If each showing connected the quit button once more, one tap after four showings would quit
  // four times. The quit and load counts below would reveal that.
  for (int i = 0; i < 3; ++i) {
    Host().ShowNetworkDisconnectPopUp();
    Step();
    engine::Popups::Of(Engine()).Hide("NetworkError", true);
    Step();
  }
  Host().ShowNetworkDisconnectPopUp();
  Step();
  // Three showings in the loop and one after it make four calls, each switching the internet check
  // off and posting one pause.
  EXPECT_EQ(network->checkInternet, (std::vector<bool>(4, false)));
  EXPECT_EQ(bus.Payloads<bool>(EventID::OnPause), std::vector<bool>(4, true));
  auto* popup = Behaviour<NetworkErrorPopup>("NetworkError");
  EXPECT_EQ(HudText::Get(popup->quitLabel), "Quit");
  int quits = 0;
  popup->OnQuit.Connect([&] { ++quits; });
  // Taken just before the tap, so that the check measures the scene loads this tap causes.
  const uint64_t loads = Engine().Scenes().loadCount();
  Tap(popup->quitButton->gameObject());
  Step();
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(Engine().Scenes().loadCount(), loads + 1);
  EXPECT_EQ(ActiveScene(), "SceneStartMenu");
  EXPECT_FALSE(PopupVisible("NetworkError"));
}

TEST_F(InMatchPopupsTest, ConfirmingTheOpponentGoneAbandonsOnceForTheOpponent) {
  BusRecorder bus({EventID::OnAbandon});
  Host().ShowOpponentDisconnectedForeverPopUp();
  Step();
  // Hidden and shown again so that a handler connected on each showing would post the event twice.
  engine::Popups::Of(Engine()).Hide("OpponentDisconnectedForever", true);
  Step();
  Host().ShowOpponentDisconnectedForeverPopUp();
  Step();
  auto* popup = Behaviour<OpponentDisconnectedForeverPopup>("OpponentDisconnectedForever");
  EXPECT_EQ(HudText::Get(popup->title), "Opponent disconnected");
  Tap(popup->confirmButton->gameObject());
  EXPECT_EQ(bus.Payloads<int32_t>(EventID::OnAbandon), std::vector<int32_t>{999});
}

}  // namespace
