/*
 * Presses a button component with different pointer buttons and builds a logging component, then
 * compares the names that reach the collector with the scene and object they came from.
 */
#include "ServiceFixture.h"
#include "services/Analytics.h"
#include "services/LogButton.h"
#include "services/LogEvent.h"

namespace {

using LogButtonTest = ServiceFixture;

}  // namespace

TEST_F(LogButtonTest, OnlyPrimaryPressesLogTheScreenAndObjectName) {
  Boot();
  RunCheck();
  engine.Scenes().LoadScene(kMenu);
  engine.Step(0.1);
  auto* button = engine.CreateObject("Play Button")->AddComponent<LogButton>();

  engine::PointerEventData press;
  for (int other : {2, 3}) {  // middle, secondary
    press.button = other;
    button->OnPointerDown(press);
  }
  // Had a press of button 2 or 3 been logged, its name would stand ahead of "flush" in the list.
  Analytics::LogEvent("flush");
  EXPECT_EQ(Sent(), std::vector<std::string>{"flush"});

  press.button = 1;
  button->OnPointerDown(press);
  // The object is called "Play Button", but the sent name has lost its blank.
  EXPECT_EQ(Sent().back(), "btn_SceneStartMenu_PlayButton");
  EXPECT_TRUE(log.Contains("btn_SceneStartMenu_Play Button")) << "the debug line keeps the text";
}

TEST_F(LogButtonTest, LogEventComponentLogsItsNameWhenBuilt) {
  Boot();
  RunCheck();
  LogEvent event("guide opened");
  EXPECT_EQ(Sent(), std::vector<std::string>{"guideopened"});
}
