#include "boot/GameBoot.h"

#include <memory>

#include "boot/AdsBoot.h"
#include "boot/CloudBoot.h"
#include "boot/FriendsBoot.h"
#include "boot/MatchScreensBoot.h"
#include "boot/ProfileBoot.h"
#include "core/CoreHooks.h"
#include "core/GameConfig.h"
#include "core/PlayerController.h"
#include "core/PlayerData.h"
#include "core/RootManager.h"
#include "core/SceneEnums.h"
#include "core/SoundController.h"
#include "core/SoundManager.h"
#include "core/StartMenuPlaceholder.h"
#include "core/StorageAlert.h"
#include "core/ToastUI.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "match/BotController.h"
#include "match/ModeController.h"
#include "match/ModeControllerExtension.h"
#include "match_screens/OnlineScenes.h"
#include "menus/MenuScreens.h"
#include "minigame2048/Minigame2048Scenes.h"
#include "online/NetworkController.h"
#include "services/Analytics.h"
#include "services/ServicesConnection.h"
#include "services/TavlinRuntimeManager.h"

namespace GameBoot {
namespace {

void BuildBootScene(engine::Engine& e) {
  e.CreateObject("RootManager")->AddComponent<RootManager>();
  // Other parts of the game add their boot objects here.
  // The service layer: builds the persistent service object once per run.
  e.CreateObject("TavlinRuntimeManager")->AddComponent<TavlinRuntimeManager>();
}

void RegisterTemplates(engine::Engine& e) {
  e.Templates().Register(
      SoundController::kTemplateName, [](engine::Engine& engine, engine::GameObject* parent) {
        engine::GameObject* o = engine.CreateObject(SoundController::kTemplateName, parent);
        o->AddComponent<SoundController>();
        return o;
      });
  BotController::RegisterTemplate(e);
  e.Templates().Register(ToastUI::kTemplateName, ToastUI::BuildTemplate);
}

void RegisterStartHooks(engine::Engine& e) {
  engine::SceneManager& scenes = e.Scenes();
  // The embedded services open on a thread of their own during the first frame, so the first
  // client finds them open. Once the first components have started: the adverts set the log's
  // state at their start, and what the services say on opening follows it as before.
  scenes.AddStartHook(engine::StartHookStage::BeforeFirstLoad, [](engine::Engine& engine) {
    auto step = std::make_shared<int>(0);
    *step = engine.AddPreUpdateStep([&engine, step] {
      engine.RemovePreUpdateStep(*step);
      ServicesConnection::Prepare();
    });
  });
  scenes.AddStartHook(engine::StartHookStage::BeforeFirstLoad,
                      [](engine::Engine&) { PlayerData::InitializeAvatar(); });
  scenes.AddStartHook(engine::StartHookStage::AfterFirstLoad,
                      [](engine::Engine& engine) { GameConfig::ApplyStartSettings(engine); });
  scenes.AddStartHook(engine::StartHookStage::AfterFirstLoad,
                      [](engine::Engine&) { PlayerController::Instance(); });
  scenes.AddStartHook(engine::StartHookStage::AfterFirstLoad,
                      [](engine::Engine&) { SoundManager::Instance(); });
  scenes.AddStartHook(engine::StartHookStage::AfterFirstLoad,
                      [](engine::Engine& engine) { StorageAlert::Install(engine); });
  // Other parts of the game add their start hooks here.
  NetworkController::RegisterStartHooks(e);
}

// Screens that no part of the game has registered yet get a placeholder, so every scene id
// loads: the start menu shows the player's identity string.
void RegisterScenePlaceholders(engine::Engine& e) {
  for (int id = 0; id < SceneEnums::kSceneSlots; ++id) {
    const auto scene = static_cast<SceneEnums::SceneID>(id);
    if (!SceneEnums::HasScene(scene)) continue;
    const std::string& name = SceneEnums::GetSceneString(scene);
    if (e.Scenes().Has(name)) continue;
    if (scene == SceneEnums::SceneID::SceneStartMenu) {
      e.Scenes().Register(name,
                          [](engine::Engine& engine) { StartMenuPlaceholder::Build(engine); });
    } else {
      e.Scenes().Register(name,
                          [name](engine::Engine& engine) { BuildScenePlaceholder(engine, name); });
    }
  }
}

// The core's calls into the mode model and analytics.
void InstallHooks(engine::Engine& e) {
  BotController::InstallMatchSeams(e);
  CoreHooks& hooks = CoreHooks::Of(e);
  hooks.loadProfiles = [](const engine::Component* caller, int index,
                          std::function<void()> onDone) {
    ModeControllerExtension::LoadProfiles(caller, index, onDone);
  };
  hooks.setCurrentMode = [](ModeEnums::Type mode, QuestionEnums::Type type) {
    ModeController& controller = ModeController::Instance();
    controller.CurrentMode = mode;
    controller.SetCurrentQuestionType(type);
  };
  hooks.logEvent = [](const std::string& name) { Analytics::LogEvent(name); };
  hooks.logEventInt = [](const std::string& name, const std::string& parameter, int value) {
    Analytics::LogEvent(name, parameter, static_cast<std::int32_t>(value));
  };
}

}  // namespace

void RegisterGame(engine::Engine& e) {
  InstallHooks(e);
  e.Scenes().Register(kBootScene, BuildBootScene);
  RegisterTemplates(e);
  RegisterStartHooks(e);
  CloudBoot::Register(e);
  FriendsBoot::Register(e);
  AdsBoot::Register(e);
  // Other parts of the game register their screens and templates here, before the placeholders.
  MatchScreensBoot::Register(e);
  MenuScreens::Register(e);
  OnlineScenes::Register(e);
  ProfileBoot::Register(e);
  Minigame2048Scenes::Register(e);
  RegisterScenePlaceholders(e);
}

}  // namespace GameBoot
