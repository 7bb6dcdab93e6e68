/*
 * Turns the stored JSON of the bot into an engine template and connects the match rules to the bot
 * side. The JSON is read once, when the template is registered, and each object made from the
 * template gets a copy of those values in its Bot and BotBrain. Instance() ties this together by
 * registering the template before it asks the manager base for an instance. InstallMatchSeams
 * fills in callbacks that lead to the stored answers, the player's rank and the emotion
 * subscribers.
 */
#include "match/BotController.h"

#include <nlohmann/json.hpp>

#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "match/Bot.h"
#include "match/BotData.h"
#include "match/EmotionController.h"
#include "match/MatchSeams.h"
#include "match/OnlineController.h"
#include "match/RandomSource.h"

namespace {

using nlohmann::json;

// Integers pass as well as fractions, so 3 and 3.0 both read as 3. On failure `out` keeps its
// former value.
bool ReadNumber(const json& node, const char* key, float& out) {
  const auto it = node.find(key);
  if (it == node.end() || !it->is_number()) return false;
  out = it->get<float>();
  return true;
}

// Writes into `factor` while it reads, so a false result can leave it half filled. Parse therefore
// discards its whole record when one factor fails.
bool ReadFactor(const json& brain, const char* key, BotBrainFactor& factor) {
  const auto it = brain.find(key);
  if (it == brain.end() || !it->is_object()) return false;
  if (!ReadNumber(*it, "x", factor.x) || !ReadNumber(*it, "y", factor.y) ||
      !ReadNumber(*it, "z", factor.z))
    return false;
  // The list must hold exactly three ranges, one for each band of the factor, each a pair of
  // numbers.
  const auto scores = it->find("scores");
  if (scores == it->end() || !scores->is_array() || scores->size() != factor.scores.size())
    return false;
  for (size_t i = 0; i < factor.scores.size(); ++i) {
    const json& range = (*scores)[i];
    if (!range.is_array() || range.size() != 2 || !range[0].is_number() || !range[1].is_number())
      return false;
    factor.scores[i] = {range[0].get<float>(), range[1].get<float>()};
  }
  return true;
}

}  // namespace

std::optional<BotTemplateData> BotTemplateData::Parse(std::string_view text) {
  // With exceptions off, malformed text yields a discarded value, which is not an object and so
  // ends in the same rejection as a wrong layout.
  const json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
  BotTemplateData data;
  const auto name = root.is_object() ? root.find("botName") : root.end();
  const auto brain = root.is_object() ? root.find("brain") : root.end();
  if (!root.is_object() || name == root.end() || !name->is_string() || brain == root.end() ||
      !brain->is_object() || !ReadFactor(*brain, "playerRankIndex", data.playerRankIndex) ||
      !ReadFactor(*brain, "questionLeftIndex", data.questionLeftIndex) ||
      !ReadFactor(*brain, "scoreDistanceIndex", data.scoreDistanceIndex)) {
    engine::Log::Warning("[BotController] The bot's data is not a sound record");
    return std::nullopt;
  }
  data.botName = name->get<std::string>();
  return data;
}

BotTemplateData BotTemplateData::Load(const std::filesystem::path& file) {
  const auto text = engine::AtomicFile::ReadText(file);
  if (!text) {
    engine::Log::Warning("[BotController] No bot data at " + file.string());
    return {};
  }
  return Parse(*text).value_or(BotTemplateData{});
}

void BotController::RegisterTemplate(engine::Engine& engine) {
  // Instance() comes through here whenever no manager is held, so this check keeps the file from
  // being read again.
  if (engine.Templates().Has(kTemplateName)) return;
  const BotTemplateData data =
      BotTemplateData::Load(GameServices::GameDataPath() / "bot" / "BotController.json");
  // The lambda holds its own copy of the data because it runs after this function has returned.
  engine.Templates().Register(kTemplateName, [data](engine::Engine& e, engine::GameObject* parent) {
    engine::GameObject* object = e.CreateObject(kTemplateName, parent);
    object->AddComponent<BotController>();
    object->AddComponent<Bot>()->botName = data.botName;
    auto* brain = object->AddComponent<BotBrain>();
    brain->playerRankIndex = data.playerRankIndex;
    brain->questionLeftIndex = data.questionLeftIndex;
    brain->scoreDistanceIndex = data.scoreDistanceIndex;
    // The result is ignored: factors that add up to too much are logged, and the object is still
    // made.
    brain->ValidateFactors();
    return object;
  });
}

BotController* BotController::Instance() {
  if (BotController* held = Held()) return held;
  RegisterTemplate(GameServices::Engine());
  return TemplateManager<BotController>::Instance();
}

void BotController::InstallMatchSeams(engine::Engine& engine) {
  MatchSeams& seams = MatchSeams::Of(engine);
  seams.getBotInfo = [](int operation, int difficulty) {
    const BotData::Info info = BotData::GetBotInfo(operation, difficulty);
    MatchSeams::PlayerRecord record;
    record.averageTime = info.averageResponseTime;
    record.shareCorrect = info.ratioCorrect;
    record.count = static_cast<int>(info.count);
    return record;
  };
  seams.savePlayerQuestionInfo = [](int operation, int difficulty, float seconds, bool correct) {
    BotData::SavePlayerQuestionInfo(operation, difficulty, seconds, correct);
  };
  seams.getPlayerRank = [] { return BotControllerExtension::GetPlayerRank(nullptr); };
  // An opening emotion is drawn afresh with scores and streaks at zero, from the match number and
  // the previous bot's result. Otherwise the emotion already stored in PlayerData is shown.
  seams.showBotEmotion = [](bool opening) {
    EmotionType emotion = PlayerData::_TempBotEmotion;
    if (opening) {
      EngineRandomSource random(GameServices::Engine().Random());
      emotion = BotBrain::GetNextEmotion(0, 0, 0, 0, BotMatch::MatchNumber(),
                                         PlayerData::_TempIsPreviousBotLose, random);
    }
    if (EmotionController::OnEmotionCameHasSubscribers())
      EmotionController::RaiseOnEmotionCame(emotion);
  };
}

void BotController::Awake() {
  WakeTemplateManager();
}

// Goes through Instance(), so asking for the bot can create the manager.
Bot* BotController::CurrentBot() {
  BotController* controller = Instance();
  return controller ? controller->GetComponent<Bot>() : nullptr;
}

namespace BotControllerExtension {

void SetPlayerRank(const engine::Component* /*caller*/, int rank) {
  if (BotController* controller = BotController::Instance()) controller->PlayerRank = rank;
}

// Rank 0 stands for a missing manager as well as for a rank not yet set.
int GetPlayerRank(const engine::Component* /*caller*/) {
  BotController* controller = BotController::Instance();
  return controller ? controller->PlayerRank : 0;
}

}  // namespace BotControllerExtension
