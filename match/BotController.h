#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/ManagerAccess.h"
#include "engine/core/Component.h"
#include "match/BotBrain.h"

namespace engine {
class Engine;
}
class Bot;

// The values of the stored "BotController" template (data/bot/BotController.json).
struct BotTemplateData {
  std::string botName = "Bot";
  BotBrainFactor playerRankIndex;
  BotBrainFactor questionLeftIndex;
  BotBrainFactor scoreDistanceIndex;

  // Nothing (with a log line) when the text is not such a record.
  static std::optional<BotTemplateData> Parse(std::string_view json);
  // The game's file, or the built-in values when it is missing or rejected.
  static BotTemplateData Load(const std::filesystem::path& file);
};

// The persistent manager of the bot, made from the stored template "BotController": its object
// carries the Bot and its BotBrain. A second instance destroys its own object.
class BotController : public engine::Component, public TemplateManager<BotController> {
 public:
  static constexpr const char* kTemplateName = "BotController";

  // Registers the template (once per engine) and returns the held or a new instance.
  static BotController* Instance();
  // Registers the "BotController" template with the game's starting data, when missing.
  static void RegisterTemplate(engine::Engine& engine);

  // Connects the match rules to the bot's record of the player's answers, the player's rank and
  // the bot's emotions.
  static void InstallMatchSeams(engine::Engine& engine);

  void Awake() override;

  // The bot on the manager's object (null without a manager).
  static Bot* CurrentBot();

  int PlayerRank = 0;
};

namespace BotControllerExtension {

void SetPlayerRank(const engine::Component* caller, int rank);
int GetPlayerRank(const engine::Component* caller);

}  // namespace BotControllerExtension
