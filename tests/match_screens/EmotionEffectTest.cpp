/*
 * Spawns emotion bubbles from their template and checks what they show and how long they live.
 * ShowEmotion starts a timed run: hidden at first, then picture, caption and one emitted particle,
 * then full size, and at last the bubble removes itself. The checks step through that run in
 * frames, so their order and waits belong together.
 */
#include <gtest/gtest.h>

#include "engine/ui/UiImage.h"
#include "match_screens/EmotionEffect.h"
#include "tests/match_screens/HudFixture.h"

namespace {

class EmotionEffectTest : public hudtest::HudTest {
 protected:
  // The template must be registered before Spawn can instantiate it by name.
  EmotionEffectTest() { EmotionEffect::RegisterTemplate(Engine()); }
  EmotionEffect* Spawn() {
    engine::GameObject* canvas = Engine().CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* bubble =
        Engine().Templates().Instantiate(EmotionEffect::kTemplateName, canvas);
    return bubble->GetComponent<EmotionEffect>();
  }
};

TEST_F(EmotionEffectTest, EachEmotionShowsItsPictureAndCaption) {
  struct Case {
    EmotionType type;
    const char* caption;
  };
  const std::vector<Case> cases = {
      {EmotionType::Fear, "Fear"},
      {EmotionType::Anger2, "Anger"},
      {EmotionType::Happiness, "Happiness"},
      {EmotionType::Sadness2, "Sadness"},
      {EmotionType::Excitement, "Excitement"},
      {EmotionType::Proud2, "Proud"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    EmotionEffect* bubble = Spawn();
    // Emotions come in pairs, an even plain value followed by its variant. A value of 3 gives 3 /
    // 2 * 2 = 2 as the plain one and 3 % 2 = 1 as the picture index. Both share one caption, so
    // Anger2 shows "Anger".
    const auto plain = static_cast<EmotionType>(static_cast<int32_t>(c.type) / 2 * 2);
    const auto expected = EmotionEffect::DrawnPictures(plain)[static_cast<size_t>(c.type) % 2];
    bubble->ShowEmotion(c.type);
    Seconds(0.1);
    EXPECT_EQ(bubble->gameObject().transform().localScale.x, 0) << "hidden at first";
    Seconds(0.2);
    EXPECT_EQ(HudText::Get(bubble->content), c.caption);
    EXPECT_EQ(bubble->emotionRenderer->Pixels(), expected);
    EXPECT_EQ(bubble->effect->EmittedCount(), 1);
    Seconds(0.8);
    EXPECT_EQ(bubble->gameObject().transform().localScale.x, 1);
    // The tilt may go either way, so only its size is bounded.
    EXPECT_LE(std::abs(bubble->gameObject().transform().localRotation), 25.0f);
  }
  // If the two pictures of a pair were equal, the pixel checks above could not tell a variant from
  // its plain form.
  EXPECT_NE(EmotionEffect::DrawnPictures(EmotionType::Fear)[0],
            EmotionEffect::DrawnPictures(EmotionType::Fear)[1]);
}

TEST_F(EmotionEffectTest, NoEmotionTurnsThePictureClearAndKeepsTheCaption) {
  EmotionEffect* bubble = Spawn();
  // A known text put in beforehand shows that None leaves the caption untouched.
  HudText::Set(bubble->content, "template");
  bubble->ShowEmotion(EmotionType::None);
  Seconds(0.5);
  EXPECT_EQ(bubble->emotionRenderer->Alpha(), 0.0f);
  EXPECT_EQ(HudText::Get(bubble->content), "template");
  EXPECT_FALSE(bubble->emotionRenderer->HasPicture());
}

TEST_F(EmotionEffectTest, ABubbleLivesAboutFiveSecondsThenGoes) {
  EmotionEffect* first = Spawn();
  first->ShowEmotion(EmotionType::Happiness);
  Seconds(1);
  EmotionEffect* second = Spawn();
  second->ShowEmotion(EmotionType::Proud);
  // References turn empty when their bubble is destroyed, whereas the raw pointers would dangle.
  engine::Ref<EmotionEffect> a(first), b(second);
  Seconds(4.0);
  EXPECT_TRUE(a) << "still there at 5.0 s";
  // The first bubble is now 5.4 seconds old and gone, the second only 4.4 and still there. After
  // 1.2 more the second has reached 5.6 and is gone too.
  Seconds(0.4);
  EXPECT_FALSE(a) << "gone after 5.2 s";
  EXPECT_TRUE(b) << "several bubbles live at once";
  Seconds(1.2);
  EXPECT_FALSE(b);
}

}  // namespace
