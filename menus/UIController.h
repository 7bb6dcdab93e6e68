#pragma once

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "core/ManagerAccess.h"
#include "core/PopupHost.h"
#include "core/RealtimeCallbacks.h"
#include "core/UIEnums.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"

namespace engine {
class Button;
class GameObject;
class Popup;
}  // namespace engine
class ConnectPlayerPopup;

// The game's one popup host. It shows the generic panel in the combinations of its parts that
// make up the popup kinds, remembers the kind it showed last, and turns the panel buttons' bus
// events (OnConfirm, OnCancel, OnNo, OnQuit) into that kind's action. The kind stays current
// after the panel is hidden, so a later event still acts on it. It also opens the named popups
// of the popup package during a match.
class UIController : public RealtimeCallbacks,
                     public TemplateManager<UIController>,
                     public IPopupHost {
 public:
  static constexpr const char* kTemplateName = "UIController";
  using Parts = std::vector<engine::Ref<engine::GameObject>>;

  // ---- Parts of the panel (set by the template) ----------------------------------------------
  // The basic parts, always on while a panel shows.
  engine::Ref<engine::GameObject> blackScreen;
  engine::Ref<engine::GameObject> listButton;
  engine::Ref<engine::GameObject> main;
  engine::Ref<engine::GameObject> popUpParent;
  // Contents.
  engine::Ref<engine::GameObject> title;
  engine::Ref<engine::GameObject> desc;
  engine::Ref<engine::GameObject> descWithoutBestFit;
  engine::Ref<engine::GameObject> countDown;
  engine::Ref<engine::GameObject> ageCategorySlider;
  engine::Ref<engine::GameObject> pictureAndNameEdit;
  engine::Ref<engine::GameObject> flagLanguage;
  engine::Ref<engine::GameObject> infoIcons;
  engine::Ref<engine::GameObject> sfxList;
  engine::Ref<engine::GameObject> searchOpponent;
  engine::Ref<engine::GameObject> adDemand;
  engine::Ref<engine::GameObject> difficultySelector;
  // Buttons.
  engine::Ref<engine::GameObject> continueButton;
  engine::Ref<engine::GameObject> policyButton;
  engine::Ref<engine::GameObject> termOfUseButton;
  engine::Ref<engine::GameObject> cancelButton;
  engine::Ref<engine::GameObject> yesButton;
  engine::Ref<engine::GameObject> noButton;
  engine::Ref<engine::GameObject> quitButton;
  engine::Ref<engine::GameObject> confirmButton;
  engine::Ref<engine::GameObject> bigConfirmButton;
  engine::Ref<engine::GameObject> bigQuitButton;
  engine::Ref<engine::GameObject> retryButton;
  engine::Ref<engine::GameObject> xButton;
  // The stored template of the avatar chooser window.
  std::string avatarTab = "AvatarTab";

  // ---- State ------------------------------------------------------------------------------------
  Parts CurrentActiveParts;
  UIEnums::Popup CurrentPopUp = UIEnums::Popup::None;
  // The remembered "OpponentDisconnected" popup.
  engine::Ref<engine::Popup> oppPopup;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // Logs, switches every part off (kind None) and forgets the active parts.
  void Init();

  // ---- Panels
  // ------------------------------------------------------------------------------------- Makes
  // `kind` current with these parts (plus the basic ones) switched on, then writes its texts.
  void SetCurrents(const Parts& parts, UIEnums::Popup kind);
  void ShowAgeCategoriesPopup();
  void ShowOptions() override;
  void ShowInfo() override;
  void ShowPlayerProfile() override;
  void ShowSearchOpponentPopup() override;
  void ShowDifficultyPopup();

  // Switches the current parts off, then the given parts and the basic ones on; returns them
  // (given parts first). Only the parts themselves are switched on: what lies below a part keeps
  // its own state.
  Parts EnableParts(const Parts& parts);
  Parts GetBasicParts();
  // Switches off the current parts; the kind stays.
  void DisableCurrentActiveParts() override;
  // Switches off every part of the panel and sets the kind to None.
  void DisableAllParts();
  // Writes the texts of the current kind.
  void RefreshLanguage() override;
  void SetTitle(const std::string& text);
  void SetDesc(const std::string& text);
  bool CheckActivePopup(UIEnums::Popup kind) const override { return kind == CurrentPopUp; }
  engine::GameObject* SearchOpponentPart() const override { return searchOpponent.get(); }
  engine::GameObject& HostObject() override { return gameObject(); }

  // ---- Named popups of the challenges (UIControllerChallenges.cpp) ---------------------------
  // Opens the connection popup for a challenge this player accepted. Outside the online
  // lobby a PrivateRoomConnection joins the room; in the lobby its room state does.
  ConnectPlayerPopup* ShowPrivateConnectPopup(const std::string& roomName);
  // Opens "Connection" and returns its behaviour (null when the popup is not registered).
  ConnectPlayerPopup* ShowConnectPlayerPopup();

  // Leaves the real-time service when connected and goes to the start menu.
  void BackToHome() override;
  void ShowAvatarTab() override;

  // ---- Named popups of the popup package ------------------------------------------------------
  // "NetworkError" at once; stops the connectivity probe and pauses the match.
  void ShowNetworkDisconnectPopUp() override;
  // Pauses the match, then shows "Pause" with its texts.
  void ShowPausePopUp() override;
  void ShowPause();
  void ShowAbandonPopUp() override;
  // "AdDemand" / "AdDemand2048" at once, pausing the match.
  void ShowRewardAdPopup() override;
  void ShowRewardAd2048Popup();
  void ShowInvitation(const std::string& name, const std::string& room) override;
  // "OpponentDisconnected", remembered: when its countdown ends the opponent has abandoned.
  void ShowOpponentDisconnectedPopup() override;
  // "OpponentDisconnected", not remembered: its countdown end only hides it.
  engine::Popup* ShowOpponentDisconnectedPopUp(const std::function<void()>& onDone = {});
  void HideOpponentDisconnectedPopup() override;
  // "OpponentDisconnectedForever": its confirmation abandons for the opponent.
  void ShowOpponentDisconnectedForeverPopUp() override;

  // ---- Panel button events --------------------------------------------------------------------
  void HandleConfirm(const std::any& payload);
  void HandleCancel(const std::any& payload);
  void HandleNo(const std::any& payload);
  void HandleQuit(const std::any& payload);

  // The click actions ShowInfo adds are present (tests, diagnostics).
  bool HasInfoActions() const { return !infoActions_.empty(); }

 private:
  struct ClickAction {
    engine::Ref<engine::Button> button;
    engine::ScopedConnection id;
  };

  bool IsHeldInstance() const { return TemplateManager<UIController>::Held() == this; }
  Parts AllParts() const;
  void SwitchOff(const Parts& parts);
  void AddInfoActions();
  void RemoveInfoActions();
  void Hide() { DisableCurrentActiveParts(); }
  void PostPause(bool paused);
  void PostAbandonByOpponent();
  void ConfirmProfile();
  void LoadProfilesThenStartMenu(int index);

  std::vector<ClickAction> infoActions_;
  engine::ScopedConnection forgoneListener_;
  bool woken_ = false;
};
