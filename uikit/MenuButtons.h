#pragma once

#include <cstdint>

#include "core/BaseButton.h"
#include "core/ButtonEnums.h"
#include "core/SceneEnums.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

// The small buttons the screens share. Each is a game button (a tap runs Interact, then the
// tap sound) on an object that carries an engine button; its caption, where it has one, is
// written again on every language change.

// The base of the popup panel's buttons: its caption is written every time it is enabled, and
// a press has no effect of its own (no shrinking, no analytics event).
class PopupButton : public BaseButton {
 public:
  void OnEnable() override;
  void OnPointerDown(engine::PointerEventData& event) override;
  void OnPointerUp(engine::PointerEventData& event) override;
};

// Posts OnConfirm; "OK".
class ConfimButton : public PopupButton {
 public:
  engine::Ref<engine::Text> desc;
  void Interact() override;
  void RefreshUI() override;
};

// Posts OnConfirm; "Resume".
class ContinueButton : public PopupButton {
 public:
  engine::Ref<engine::Text> desc;
  void Interact() override;
  void RefreshUI() override;
};

// Posts OnCancel.
class CancelButton : public PopupButton {
 public:
  engine::Ref<engine::Text> desc;
  void Interact() override;
  void RefreshUI() override;
};

// Posts OnQuit.
class QuitButton : public PopupButton {
 public:
  engine::Ref<engine::Text> desc;
  void Interact() override;
  void RefreshUI() override;
};

// Posts OnYes.
class YesButton : public PopupButton {
 public:
  engine::Ref<engine::Text> title;
  void Interact() override;
  void RefreshUI() override;
};

// Posts OnNo.
class NoButton : public PopupButton {
 public:
  engine::Ref<engine::Text> title;
  void Interact() override;
  void RefreshUI() override;
};

// Hides the topmost dialog shown; its caption is the plain word of its text type.
class CloseButton : public PopupButton {
 public:
  ButtonEnums::TextType textType = ButtonEnums::TextType::Cancel;
  engine::Ref<engine::Text> titleClose;
  void Interact() override;
  void RefreshUI() override;
};

// The panel's cross: posts OnCancel.
class XButton : public BaseButton {
 public:
  void Interact() override;
};

// Opens the information panel of the popup host.
class InfoButton : public BaseButton {
 public:
  void Interact() override;
};

// Opens the options panel of the popup host.
class OptionsButton : public BaseButton {
 public:
  void Interact() override;
};

// The pause of a match: a tap sound of its own, then the pause popup.
class PauseButton : public BaseButton {
 public:
  void Interact() override;
};

// Loads the statistics screen.
class StatsButton : public BaseButton {
 public:
  void Interact() override;
};

// Opens the popup host's search-a-player panel.
class SearchOpponentButton : public BaseButton {
 public:
  engine::Ref<engine::Text> text;
  void Interact() override;
  void RefreshUI() override;
};

// Back to the start menu for this device only: in a room the screen stops following the room's
// scene first. No press effect.
class HomeButton : public BaseButton {
 public:
  engine::Ref<engine::Text> titleHome;
  bool isShowAd = true;
  void Interact() override;
  void RefreshUI() override;
  void OnPointerDown(engine::PointerEventData& event) override;
  void OnPointerUp(engine::PointerEventData& event) override;
};

// Leaves the real-time service and goes to the start menu. No press effect.
class DisconnectButton : public BaseButton {
 public:
  engine::Ref<engine::Text> title;
  void Interact() override;
  void RefreshUI() override;
  void OnPointerDown(engine::PointerEventData& event) override;
  void OnPointerUp(engine::PointerEventData& event) override;
};

// A caption only: "Play with bot".
class BotButton : public BaseButton {
 public:
  engine::Ref<engine::Text> title;
  void RefreshUI() override;
};

// Loads its screen.
class NavigateSceneButton : public BaseButton {
 public:
  SceneEnums::SceneID scene = SceneEnums::SceneID::SceneStartMenu;
  bool isShowAd = false;
  void Interact() override;
};

namespace NetworkEnums {
enum class Type : int32_t { RealtimeOffline = 0, RealtimeCloud = 1, Bot = 2 };
}

// A caption only: the name of a kind of network connection, written as it stands.
class NetworkButton : public BaseButton {
 public:
  NetworkEnums::Type type = NetworkEnums::Type::RealtimeCloud;
  engine::Ref<engine::Text> titleNetwork;
  void RefreshUI() override;
};
