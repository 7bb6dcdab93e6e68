/*
 * Exercises the device alert service from the caller's side: it shows a dialog, taps a button
 * through the UI and checks which answer comes back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/GameServices.h"
#include "engine/core/GameObject.h"
#include "engine/device/DeviceServices.h"
#include "engine/popup/AlertModal.h"
#include "engine/ui/RectTransform.h"
#include "tests/core/CoreFixture.h"
#include "tests/engine/ui/UiTestKit.h"

namespace {

using GameServicesTest = coretest::CoreTest;

TEST_F(GameServicesTest, DeviceAlertIsTheInGameModalAndAnswersThePressedButton) {
  engine::DeviceServices& device = GameServices::Device();
  ASSERT_TRUE(device.alert);
  EXPECT_NE(dynamic_cast<engine::AlertModal*>(device.alert.get()), nullptr);
  EXPECT_EQ(Engine().Service<engine::INativeAlert>(), device.alert.get());
  // Asking again hands out the same services and the same modal, never a second one.
  EXPECT_EQ(&GameServices::Device(), &device);
  EXPECT_EQ(GameServices::Device().alert, device.alert);

  std::vector<int> answers;
  device.alert->Show("Camera", "Open the settings?", {"Settings", "Cancel"},
                     [&](int index) { answers.push_back(index); });
  // The engine gets a frame to process the new modal before its button is looked up and tapped.
  Frame();
  engine::GameObject* cancel = Engine().FindObject("Button1");
  ASSERT_NE(cancel, nullptr);
  uitest::Tap(Engine(), cancel->GetComponent<engine::RectTransform>()->ScreenRect().Center());
  Frame();
  // Buttons answer with their zero-based position, so "Cancel" gives 1. Collecting answers in a
  // vector also exposes a callback that runs twice.
  EXPECT_EQ(answers, std::vector<int>{1});
  EXPECT_EQ(Engine().FindObject("NativeAlert"), nullptr);
}

}  // namespace
