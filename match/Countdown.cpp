#include "match/Countdown.h"

#include "core/CoreHooks.h"
#include "core/CoroutineUtils.h"
#include "core/GameConfig.h"
#include "core/GameMessages.h"
#include "core/TextExtension.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"

void Countdown::OnEnable() {
  text = GetComponent<engine::Text>();
}

void Countdown::StartCountdown() {
  engine::Log::Debug("StartCountdown");
  routine_.Cancel();
  routine_ = engine().Scheduler().Start(AfterFullScreenAd(), {}, this, engine::Segment::Update);
}

engine::Routine Countdown::AfterFullScreenAd() {
  // A match never starts under a full-screen advert (one asked for on the way to this screen
  // may still be up): the count begins once it has closed.
  while (CoreHooks::Current().FullScreenAdShowing()) co_await engine::NextFrame();
  co_await EnumeratorTimer(
      kDuration, kRefreshRate, [this](float remaining) { PlayEffect(remaining); },
      [this] { Post(); });
}

void Countdown::KillCountdown() {
  engine::Log::Debug("KillCountdown");
  routine_.Cancel();
  count = 0;
  SetText("");
}

engine::Routine Countdown::EnumeratorTimer(float duration, float refreshRate,
                                           std::function<void(float)> actionEveryYield,
                                           std::function<void()> onDone) {
  return CoroutineUtils::EnumeratorTimer(duration, refreshRate, std::move(actionEveryYield),
                                         std::move(onDone));
}

void Countdown::PlayEffect(float /*remaining*/) {
  // A countdown started again before it ended (without a kill) keeps showing "GO!".
  const size_t step = count < 0 ? 0 : static_cast<size_t>(count);
  SetText(CountdownString[step < CountdownString.size() ? step : CountdownString.size() - 1]);
  if (playScaleUp) playScaleUp();
  count += 1;
}

void Countdown::Post() {
  GameMessages::Send(COUNTDOWN_END_EVENT, &gameObject());
}

void Countdown::SetText(const std::string& value) {
  shown_ = value;
  if (engine::Text* label = text.get()) {
    TextExtension::SetText(label, value, engine::kStyleBold, label->fontSize,
                           &GameConfig::EnglishFont(), false);
  }
}
