/*
 * Runs the challenge of a friend by id, from the typed text to the result of the lookup. Edits in
 * the field flow into TempName and decide whether the invite button can be used. A click runs
 * Search, which has the lobby open its connection popup and then asks the network controller for
 * the user id; an answer goes out as an event, while a lookup that could not be made goes straight
 * back to the lobby. Selecting the field records rest positions before it lifts the listed
 * objects, and leaving it lowers them and starts or ends the button's pulse.
 */
#include "online/PlayWithFriendButton.h"

#include "cloud/Data.h"
#include "cloud/NetworkControllerChat.h"
#include "core/EventDispatcher.h"
#include "core/GameText.h"
#include "core/PlayerData.h"
#include "core/ToastUI.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/InputRouter.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "online/NetworkController.h"
#include "online/OnlineSelectUI.h"

void PlayWithFriendButton::Start() {
  if (engine::GameObject* input = textInput.get()) input->SetActive(false);
  engine::InputField* field = inputField.get();
  // Only right-to-left languages get their hint realigned; otherwise the field keeps the alignment
  // it was set up with.
  if (field && GameText::IsRightToLeft()) {
    if (engine::Text* hint = field->placeholder.get())
      hint->alignment = engine::TextAlign::MiddleLeft;
  }
}

void PlayWithFriendButton::OnEnable() {
  // The callbacks hold a Ref instead of a raw pointer, so one that fires after this component is
  // destroyed finds null and does nothing.
  engine::Ref<PlayWithFriendButton> self(this);
  if (engine::Button* button = inviteButton.get()) {
    button->onClick.Connect([self] {
      if (PlayWithFriendButton* me = self.get()) me->Search();
    });
  }
  if (engine::InputField* field = inputField.get()) {
    endEditListener_ = field->onEndEdit.Connect([self](const std::string& text) {
      if (PlayWithFriendButton* me = self.get()) me->HandleEndEdit(text);
    });
    valueListener_ = field->onValueChanged.Connect([self](const std::string& text) {
      if (PlayWithFriendButton* me = self.get()) me->HandleValueChanged(text);
    });
    selectListener_ = field->onSelect.Connect([self] {
      if (PlayWithFriendButton* me = self.get()) me->HandleOnSelect();
    });
    // The deselect signal carries no text, so the handler reads it from the field, which must
    // still exist at that moment.
    deselectListener_ = field->onDeselect.Connect([self] {
      PlayWithFriendButton* me = self.get();
      engine::InputField* f = me ? me->inputField.get() : nullptr;
      if (f) me->HandleOnDeselect(f->text());
    });
  }
  refuseSubscription_ =
      NetworkControllerChat::OnRefuseChallengeMessage.Connect([self](const std::any& data) {
        if (PlayWithFriendButton* me = self.get()) me->HandleRefuseMessage(data);
      });
  listening_ = true;
}

// Undoes OnEnable once, guarded by listening_. The click connection is not kept in a member as the
// others are, so it is removed with DisconnectAll, which also drops listeners that other code put
// on the invite button.
void PlayWithFriendButton::OnDisable() {
  if (!listening_) return;
  endEditListener_.Disconnect();
  valueListener_.Disconnect();
  selectListener_.Disconnect();
  deselectListener_.Disconnect();
  if (engine::Button* button = inviteButton.get()) button->onClick.DisconnectAll();
  refuseSubscription_.Disconnect();
  listening_ = false;
}

void PlayWithFriendButton::HandleEndEdit(const std::string& text) {
  TempName = text;
}

// A desktop player types the id and clicks the button: it is usable as soon as an id is typed.
void PlayWithFriendButton::HandleValueChanged(const std::string& text) {
  // Search reads TempName and not the field, so it has to follow every edit; a click may come
  // before the edit is committed.
  TempName = text;
  SetInviteInteractable(!text.empty());
}

// ---- The challenge ----------------------------------------------------------------------------

void PlayWithFriendButton::OpenFriendConnectedPopup() {
  engine::Log::Debug("??");
  if (engine::GameObject* popup = FriendOnlinePopup.get()) {
    popup->SetAsLastSibling();
    popup->SetActive(true);
  }
}

void PlayWithFriendButton::Search() {
  engine::Log::Debug("Unique ID: " + TempName);
  engine::Log::Debug("[SearchOpponent] Name: " + TempName);
  // Stored before the lobby is checked, so the opponent name changes even when the search stops at
  // the warning.
  PlayerData::_TempOpponentName = TempName;
  OnlineSelectUI* lobby = onlineSelectUI.get();
  if (!lobby) {
    engine::Log::Warning("[PlayWithFriendButton] No lobby to search from");
    return;
  }
  // The popup has to be open before the lookup starts, because both the result and the failure are
  // shown on it.
  lobby->PlayRandom();
  // The room is named when the challenge starts: a fresh name for every challenge.
  engine::Ref<PlayWithFriendButton> self(this);
  NetworkController::Instance().GetUserID(
      "UniqueID", TempName,
      [self](const std::string& id) {
        engine::Log::Warning("[SearchOpponent] Id: " + id);
        if (PlayWithFriendButton* me = self.get()) {
          EventDispatcherExtension::PostEvent(me, EventEnums::EventID::OnSearchComplete, me,
                                              std::any(id));
        }
      },
      [self] {
        // No lookup could be made: the search ends at once in the popup's failed look.
        PlayWithFriendButton* me = self.get();
        if (OnlineSelectUI* screen = me ? me->onlineSelectUI.get() : nullptr)
          screen->HandleSearchFailed();
      });
}

void PlayWithFriendButton::HandleRefuseMessage(const std::any& data) {
  // The pointer form of any_cast gives null for a payload of another type instead of throwing. The
  // empty id is ruled out first, since it would equal an empty _TempIdWhoInvited. A refusal from
  // "A" while "B" is being challenged is dropped.
  const Data* refusal = std::any_cast<Data>(&data);
  // Only a refusal of the challenge under way is told: an older one has nothing to say.
  if (!refusal || refusal->userId.empty() || refusal->userId != PlayerData::_TempIdWhoInvited ||
      OnlineSelectUI::currentRoomType() != RoomType::Private)
    return;
  if (ToastUI* toast = ToastUI::Instance()) {
    toast->Show(GameText::Translate("Text_desc_invitation_invalid_notavailable", true));
  }
}

// ---- The field --------------------------------------------------------------------------------

// There is no on-screen keyboard to make room for: the caption stays, and the icon stays at the
// field's start, clear of the placeholder.
void PlayWithFriendButton::HandleOnSelect() {
  engine::InputField* field = inputField.get();
  // The field may still hold an id from an earlier visit, so the button follows its present
  // content. Without a field it is disabled.
  SetInviteInteractable(field && !field->text().empty());
  StopInviteTweens();
  // Recorded only while the list is empty: a later selection may come while the objects are still
  // moving, and their positions would then be no rest points. A missing object gets a zero entry,
  // so both lists keep the same indexes.
  if (originPosList.empty()) {
    for (const auto& ref : objectNeedToMoveWhileKeyboard) {
      const engine::GameObject* object = ref.get();
      originPosList.push_back(object ? object->transform().localPosition : engine::Vec3{});
    }
  }
  engine::Log::Debug("OnSelect***");
  if (engine::GameObject* area = textArea.get()) area->SetActive(true);
  if (engine::Text* hint = field ? field->placeholder.get() : nullptr) {
    hint->text = GameText::Translate("enter_a_friend_id", true);
  }
  MoveUp();
}

void PlayWithFriendButton::HandleOnDeselect(const std::string& text) {
  MoveDown();
  engine::Log::Debug("OnDeselect***");
  // Nothing stays selected once the frame is over.
  engine::Ref<PlayWithFriendButton> self(this);
  // This runs inside the field's own deselect signal, so clearing the focus is put off to the
  // LateUpdate step. Passing this as the owner ties the delayed call to the component.
  engine().Scheduler().Delay(
      0,
      [self] {
        if (PlayWithFriendButton* me = self.get()) {
          engine::UiSystem::Of(me->engine()).Input().ClearFocus();
        }
      },
      {}, this, engine::Segment::LateUpdate);
  // With nothing typed the field returns to its idle look: no pulse, full caption, hidden text
  // area and a disabled button.
  if (text.empty()) {
    StopInviteTweens();
    SetCaptionAlpha(1);
    if (engine::GameObject* area = textArea.get()) area->SetActive(false);
    SetInviteInteractable(false);
    return;
  }
  SetInviteInteractable(true);
  // Any running pulse is ended first, so the new one starts from scale 1 and two chains never work
  // on the same button.
  StopInviteTweens();
  StartPulse(true);
}

void PlayWithFriendButton::SetInviteInteractable(bool interactable) {
  if (engine::Button* button = inviteButton.get()) button->SetInteractable(interactable);
}

void PlayWithFriendButton::SetCaptionAlpha(float alpha) {
  if (engine::Text* caption = playWithFriendTitle.get()) caption->SetAlpha(alpha);
}

// One half of an endless beat: each finished tween starts the opposite one. The button grows to
// 1.15 in 0.5 s and returns to 1 in the next 0.5 s, until StopInviteTweens ends the chain.
void PlayWithFriendButton::StartPulse(bool outward) {
  engine::Button* button = inviteButton.get();
  if (!button) return;
  const float scale = outward ? kPulseScale : 1.0f;
  engine::Ref<PlayWithFriendButton> self(this);
  pulse_ = engine()
               .Tweens()
               .Scale(button->gameObject(), {scale, scale, 1}, kPulseSeconds)
               .SetEase(engine::Ease::InOutBack)
               .OnComplete([self, outward] {
                 if (PlayWithFriendButton* me = self.get()) me->StartPulse(!outward);
               });
}

void PlayWithFriendButton::StopInviteTweens() {
  pulse_ = {};
  engine::Button* button = inviteButton.get();
  if (!button) return;
  engine().Tweens().Kill(button->gameObject());
  // A killed tween leaves the scale wherever it was, for instance 1.08, so it is put back to 1 by
  // hand.
  button->gameObject().transform().localScale = {1, 1, 1};
}

// ---- Tweens -----------------------------------------------------------------------------------

void PlayWithFriendButton::MoveUp() {
  // Lifted from the recorded rest points, so a lift that starts while the objects are still
  // coming down does not carry them further up.
  for (size_t i = 0; i < objectNeedToMoveWhileKeyboard.size(); ++i) {
    engine::GameObject* object = objectNeedToMoveWhileKeyboard[i].get();
    if (!object) continue;
    // An object added after the positions were recorded has no entry and is lifted from where it
    // stands. With y growing downwards, a rest y of 300 gives a target of -500.
    const engine::Vec3 rest =
        i < originPosList.size() ? originPosList[i] : object->transform().localPosition;
    // The earlier move is killed so that two tweens do not pull the object to different places.
    engine().Tweens().Kill(*object);
    engine().Tweens().Move(*object, rest + endMovePos, kLiftSeconds);
  }
}

// Before the first selection no positions are recorded, so the loop ends at once and nothing
// moves.
void PlayWithFriendButton::MoveDown() {
  for (size_t i = 0; i < objectNeedToMoveWhileKeyboard.size() && i < originPosList.size(); ++i) {
    if (engine::GameObject* object = objectNeedToMoveWhileKeyboard[i].get()) {
      engine().Tweens().Kill(*object);
      engine().Tweens().Move(*object, originPosList[i], kLiftSeconds);
    }
  }
}

// Local positions are relative to the parent, so the icon lands on the marker only if both have
// the same parent or parents placed alike. The same holds for MoveRightIcon.
void PlayWithFriendButton::MoveLeftIcon() {
  engine::GameObject* icon = playIcon.get();
  const engine::GameObject* to = startPos.get();
  if (!icon || !to) return;
  engine()
      .Tweens()
      .Move(*icon, to->transform().localPosition, kIconSeconds)
      .SetEase(engine::Ease::InOutSine);
}

void PlayWithFriendButton::MoveRightIcon() {
  engine::GameObject* icon = playIcon.get();
  const engine::GameObject* to = endPos.get();
  if (!icon || !to) return;
  engine()
      .Tweens()
      .Move(*icon, to->transform().localPosition, kIconSeconds)
      .SetEase(engine::Ease::InOutSine);
}
