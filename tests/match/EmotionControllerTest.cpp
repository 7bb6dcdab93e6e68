/*
 * Checks how EmotionController passes emotions between the event bus and its subscribers. An
 * arriving OnSentEmotion event is filtered by payload type, sender and value, and what remains is
 * announced as an EmotionType. SendEmotion goes the other way and raises the same event under the
 * local actor's number, so the controller also hears its own messages and has to drop them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/EventDispatcher.h"
#include "match/EmotionController.h"
#include "match/MatchMessages.h"
#include "tests/core/CoreFixture.h"

namespace {

using EventEnums::EventID;

class EmotionControllerTest : public coretest::CoreTest {
 protected:
  EmotionControllerTest() {
    handle_ = EmotionController::OnEmotionCameSubscribe(
        [this](EmotionType type) { received.push_back(type); });
  }
  // The callback captures this, so it has to be unsubscribed before the fixture's members are
  // destroyed.
  ~EmotionControllerTest() override { EmotionController::OnEmotionCameUnsubscribe(handle_); }

  void Arrive(const std::any& payload) {
    EventDispatcher::Instance().PostEvent(EventID::OnSentEmotion, nullptr, payload);
  }

  std::vector<EmotionType> received;

 private:
  int handle_ = 0;
};

TEST_F(EmotionControllerTest, OnlyTheOpponentsEmotionsAreAnnounced) {
  EmotionController& controller = EmotionController::Instance();
  // Offline, the sent emotion comes straight back on the local bus as the local actor's.
  controller.SendEmotion(EmotionType::Anger2);
  EXPECT_TRUE(received.empty());

  // The second field is the sending actor: 2 and 999 differ from the local actor 1, so both pass.
  // None is a real value here and is announced like Proud.
  Arrive(EmotionMessage{static_cast<int>(EmotionType::Proud), 2});
  Arrive(EmotionMessage{static_cast<int>(EmotionType::None), 999});
  Arrive(AnswerMessage{1, true, 2});  // not an emotion
  Arrive(EmotionMessage{13, 2});      // not a value that exists
  Arrive(EmotionMessage{-1, 2});
  EXPECT_EQ(received, (std::vector<EmotionType>{EmotionType::Proud, EmotionType::None}));
}

TEST_F(EmotionControllerTest, SendingRaisesTheEmotionWithTheLocalActor) {
  std::vector<EmotionMessage> sent;
  static const char key = 0;
  EventDispatcher::Instance().RegisterEvent(EventID::OnSentEmotion, nullptr,
                                            EventCallback::Make(this, &key, [&](const std::any& p) {
                                              if (const auto* m = std::any_cast<EmotionMessage>(&p))
                                                sent.push_back(*m);
                                            }));
  EmotionController::Instance().SendEmotion(EmotionType::Sadness);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (EmotionMessage{static_cast<int>(EmotionType::Sadness), 1}));
}

TEST_F(EmotionControllerTest, ASecondControllerDestroysItself) {
  EmotionController& first = EmotionController::Instance();
  auto* second = Engine().CreateObject("Other")->AddComponent<EmotionController>();
  // After one frame the whole object Other is gone, not just its component, and Instance() still
  // gives the first controller.
  Frame();
  EXPECT_EQ(&EmotionController::Instance(), &first);
  EXPECT_EQ(Engine().FindObject("Other"), nullptr);
  (void)second;
  Arrive(EmotionMessage{static_cast<int>(EmotionType::Fear), 2});
  EXPECT_EQ(received.size(), 1u);  // announced once, by the first controller only
}

}  // namespace
