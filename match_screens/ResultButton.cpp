/*
 * Draws one answer button and reports the answer given on it. Init stores the offered result and
 * paints the idle background, RefreshUI then writes the number or the true/false glyph, and
 * Disable and ChangeColor repaint the button as locked or answered. Interact locks the side,
 * colours this button and raises the answer event. isV remembers which glyph was drawn, and
 * isChangedColor keeps a later Disable from painting over a shown answer.
 */
#include "match_screens/ResultButton.h"

#include <any>

#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "core/RealtimeNetworkExtension.h"
#include "core/SoundManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiImage.h"
#include "hosted/realtime/RealtimeClient.h"
#include "match/MatchMessages.h"
#include "match/ModeControllerExtension.h"
#include "match_screens/BaseUI.h"
#include "uikit/HudText.h"

namespace {

// Sent as the actor number of an answer from an IsPlayer2 button; other buttons send the local
// player's realtime number.
constexpr int kPlayer2Actor = 222;

}  // namespace

void ButtonSprite::ApplyTo(engine::UiImage& image) const {
  image.SetColor(face);
  image.gradientTo = deep;
  image.outlineColor = outline;
  image.outlineWidth = outlineWidth;
}

// The name goes between the quotes as it is, so it must not contain a quote itself.
std::string ResultButton::TrueGlyph(const std::string& name) {
  return "<sprite=\"" + name + "\" index=\"0\">";
}

std::string ResultButton::FalseGlyph(const std::string& name) {
  return "<sprite=\"" + name + "\" index=\"0\" >";
}

void ResultButton::Awake() {
  BaseButton::Awake();
  // Parts already assigned by the builder are kept; the lookup only fills gaps.
  if (!thisButton) thisButton = GetComponent<engine::Button>();
  if (!background) background = GetComponent<engine::UiImage>();
}

void ResultButton::Start() {
  if (engine::Button* button = thisButton.get()) {
    engine::Ref<ResultButton> self(this);
    clickId_ = button->onClick.Connect([self] {
      if (ResultButton* b = self.get()) b->ChangeColor();
    });
  }
}

void ResultButton::Init(int result, float correctResult, bool isPlayer2) {
  result_ = result;
  // An exact comparison: whole numbers up to 16777216 survive the cast to float unchanged, and a
  // correct result of 2.5 matches no button.
  IsCorrect = static_cast<float>(result) == correctResult;
  IsPlayer2 = isPlayer2;
  // Drops an earlier bonus look, so SetBonusUI(true) has to come after Init.
  SetBonusUI(false);
}

void ResultButton::SetBonusUI(bool isActive) {
  isBonus = isActive;
  SetBackground(isActive ? idleBonusSprite : idleSprite);
}

void ResultButton::RefreshUI() {
  if (ModeControllerExtension::IsTrueFalse(this)) {
    // Called right after Init, while IsCorrect still says whether this button carries the
    // correct result: that one is the true button.
    SetGlyph(IsCorrect ? TrueGlyph(idleCorrectSymbol) : FalseGlyph(idleWrongSymbol));
    isV = IsCorrect;
  } else {
    const std::string number = std::to_string(result_);
    HudText::Set(valueText, number);
    // The field holds a plain Component, so the number is written only when that component is a
    // Graphic.
    if (auto* outline = dynamic_cast<engine::Graphic*>(valueTextOutline.get())) {
      HudText::Set(engine::Ref<engine::Graphic>(outline), number);
    }
    SetGlyph("");
  }
}

void ResultButton::Disable() {
  BaseButton::Disable();
  if (isChangedColor) return;
  SetBackground(isBonus ? disableBonusSprite : disabledSprite);
  if (ModeControllerExtension::IsTrueFalse(this)) {
    SetGlyph(isV ? TrueGlyph(disableCorrectSymbol) : FalseGlyph(disableWrongSymbol));
  } else {
    HudText::SetColor(value, engine::colors::kWhite);
  }
}

void ResultButton::ChangeColor() {
  if (IsCorrect) {
    SetBackground(isBonus ? correctBonusSprite : correctSprite);
  } else {
    SetBackground(isBonus ? wrongBonusSprite : wrongSprite);
  }
  if (ModeControllerExtension::IsTrueFalse(this)) {
    // The glyph's form follows isV and its colour variant follows IsCorrect, read at this moment.
    // A true button whose IsCorrect has since become false gets "tf_do", not "tf_xanh".
    if (isV) {
      SetGlyph(TrueGlyph(IsCorrect ? "tf_xanh" : "tf_do"));
    } else {
      SetGlyph(FalseGlyph(IsCorrect ? "tf_xanh2" : "tf_do2"));
    }
  } else {
    HudText::SetColor(valueText, engine::colors::kWhite);
    if (engine::Component* outline = valueTextOutline.get()) outline->SetEnabled(false);
  }
  isChangedColor = true;
}

void ResultButton::Interact() {
  BaseUI* hud = engine().FindObjectOfType<BaseUI>();
  BaseUI::ButtonList* side = hud ? hud->SideButtons(IsPlayer2) : nullptr;
  if (!side) {
    engine::Log::Warningf("[ResultButton] No {} on the screen to answer on",
                          IsPlayer2 ? "second player's side" : "match HUD");
    return;
  }
  // The lock runs while isChangedColor is still false, so a Disable on this button may paint the
  // locked look; ChangeColor below then replaces it.
  BaseUI::DisableAll(*side);
  if (IsCorrect) {
    SoundManagerExtension::PlayAudioSound(this, AudioEnums::SoundId::GoodAnswer);
  } else {
    SoundManagerExtension::PlayAudioSound(this, AudioEnums::SoundId::BadAnswer);
    VibrationExtension::VibrateLightly(this);
  }
  AnswerMessage answer;
  answer.answerNumber = static_cast<float>(result_);
  answer.isCorrect = IsCorrect;
  answer.actorNumber =
      IsPlayer2 ? kPlayer2Actor : GameServices::Realtime().LocalPlayer().actorNumber;
  answer.questionIndex = PlayerData::_TempQuestionIndex;
  ChangeColor();
  // The payload is wrapped as an AnswerMessage, so a receiver has to any_cast to exactly that
  // type.
  RealtimeNetworkExtension::RaiseEvent(this, EventEnums::EventID::OnDecideResult, std::any(answer),
                                       hosted::realtime::SendOptions{},
                                       hosted::realtime::ReceiverGroup::MasterClient);
}

void ResultButton::ShowCorrectAnswer() {
  if (!IsCorrect) {
    HudText::SetColor(value, engine::colors::kWhite);
  } else {
    SetBackground(correctSprite);
  }
}

std::optional<ButtonSprite> ResultButton::GetSprite(SpriteStatus status) const {
  switch (status) {
    case SpriteStatus::Idle:
      return isBonus ? idleBonusSprite : idleSprite;
    case SpriteStatus::Wrong:
      return isBonus ? wrongBonusSprite : wrongSprite;
    case SpriteStatus::Correct:
      return isBonus ? correctBonusSprite : correctSprite;
    case SpriteStatus::Disable:
      return isBonus ? disableBonusSprite : disabledSprite;
  }
  // Reached only by a value outside the enum, such as one cast from an integer.
  return std::nullopt;
}

void ResultButton::SetBackground(const ButtonSprite& sprite) {
  if (engine::UiImage* image = background.get()) sprite.ApplyTo(*image);
}

void ResultButton::SetGlyph(const std::string& text) {
  HudText::Set(value, text);
}
