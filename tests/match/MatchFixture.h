#pragma once

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/EventDispatcher.h"
#include "core/GameServices.h"
#include "core/PlayerData.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "match/BotMessage.h"
#include "match/MatchAnalytics.h"
#include "match/MatchSeams.h"
#include "match/ModeAssets.h"
#include "match/ModeController.h"
#include "match/QuestionController.h"

namespace matchtest {

using EventEnums::EventID;

// A fresh engine with its own data folder and a fixed seed, the mode model, and a recorder of
// every match event on the bus. Matches are driven the way the screens drive them: the
// countdown's ready signal, answer taps posted as OnDecideResult, frames of 0.25 s.
class MatchTest : public testing::Test {
 protected:
  static constexpr double kFrame = 0.25;
  static constexpr int kLocal = 1;  // the offline client's actor
  static constexpr int kPlayer2 = 222;
  static constexpr int kBot = 999;

  MatchTest() {
    engine::Log::SetEnabled(false);
    std::random_device device;
    dataDir_ = std::filesystem::temp_directory_path() /
               ("arena-match-" + std::to_string(device()) + "-" + std::to_string(device()));
    std::filesystem::create_directories(dataDir_);
    engine::EngineOptions options;
    options.dataDir = dataDir_;
    options.seed = 4321;
    options.headless = true;
    engine_ = std::make_unique<engine::Engine>(std::move(options));
    PlayerData::ResetProcessFields();
    BotMessage::isEmpty = true;
    BotMessage::botElo = 0;
    ModeAssets::SetDataDirectory(ARENA_SOURCE_DATA_DIR);
    Record();
  }

  ~MatchTest() override {
    engine_.reset();
    engine::Log::SetEnabled(true);
    ModeAssets::SetDataDirectory(ARENA_SOURCE_DATA_DIR);
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
  }

  // Replaces one mode asset ("ModeContainer", "AgeCategoryContainer", ...) for this test; the
  // others stay as shipped.
  void OverrideModeAsset(const std::string& name, const std::string& json) {
    const auto folder = dataDir_ / "assets" / "modes";
    if (!std::filesystem::exists(folder)) {
      std::filesystem::create_directories(folder);
      for (const auto& entry : std::filesystem::directory_iterator(
               std::filesystem::path(ARENA_SOURCE_DATA_DIR) / "modes")) {
        std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
      }
    }
    std::ofstream(folder / (name + ".json"), std::ios::trunc) << json;
    ModeAssets::SetDataDirectory(dataDir_ / "assets");
  }

  engine::Engine& Engine() { return *engine_; }
  const std::filesystem::path& DataDir() const { return dataDir_; }
  ModeController& Modes() { return ModeController::Instance(); }
  EventDispatcher& Bus() { return EventDispatcher::Instance(); }

  // The match screen: the mode is set as the mode controllers set it, then the controller is
  // created and its first frame runs (the rating hand-shake).
  template <typename Controller = QuestionController>
  Controller* OpenMatch(ModeEnums::Type mode, QuestionEnums::Type type, bool bot = false) {
    Modes().ChangeCurrentMode(mode);
    Modes().ChangeCurrentQuestionType(type);
    Modes().IsBot = bot;
    engine::GameObject* screen = Engine().CreateObject("MatchScreen");
    auto* controller = screen->AddComponent<Controller>();
    controller_ = controller;
    Frame();
    return controller;
  }
  QuestionController& Controller() { return *controller_; }

  void Frame() { engine_->Step(kFrame); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // Steps frames until the predicate holds (at most `limit` frames); false when it never did.
  bool FramesUntil(const std::function<bool()>& done, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }

  void Post(EventID id, const std::any& payload = {}) { Bus().PostEvent(id, nullptr, payload); }
  void Ready(int actor = kLocal) { Post(EventID::OnCountdownCompleted, actor); }
  // An answer to the question shown, numbered as the answer buttons number it.
  void Tap(int actor, float answer, bool isCorrect) {
    Post(EventID::OnDecideResult,
         AnswerMessage{answer, isCorrect, actor, PlayerData::_TempQuestionIndex});
  }
  // A tap on the right (or a wrong) answer of the current question, as the answer buttons
  // send it: in the true/false form the "true" button carries the correct result and the
  // "false" button the second offered result.
  void Answer(int actor, bool right) {
    const QuestionMessage& q = LastQuestion();
    if (Modes().CurrentQuestionType() == QuestionEnums::Type::Boolean) {
      const bool statementTrue = q.result1 == q.corrrectResult;
      const bool tapTrue = right == statementTrue;
      Tap(actor, tapTrue ? q.corrrectResult : q.result2, right);
    } else {
      Tap(actor, right ? q.corrrectResult : q.CollectWrongResults().front(), right);
    }
  }
  // Steps until the next question arrives (after the 1 s wait).
  bool NextQuestionArrives() {
    const size_t before = questions_.size();
    return FramesUntil([&] { return questions_.size() > before; });
  }

  const QuestionMessage& LastQuestion() const { return questions_.back(); }
  size_t QuestionsSeen() const { return questions_.size(); }
  // The recorded events, by bus key, in the order they were delivered.
  const std::vector<std::string>& Events() const { return events_; }
  size_t Count(EventID id) const {
    return static_cast<size_t>(
        std::count(events_.begin(), events_.end(), EventEnums::GetEventString(id)));
  }
  const std::vector<AnswerMessage>& Answered() const { return answered_; }
  std::vector<std::string> EventsSince(size_t first) const {
    return {events_.begin() + static_cast<std::ptrdiff_t>(std::min(first, events_.size())),
            events_.end()};
  }

 private:
  void Record() {
    static const char kKey = 0;
    for (EventID id :
         {EventID::OnSentEloValue, EventID::OnCountdownCompleted, EventID::OnCreateQuestion,
          EventID::OnBotActivated, EventID::OnDecideResult, EventID::OnResultUpdate,
          EventID::OnPlayerAnswered, EventID::OnCompleteQuestion, EventID::OnTimeUp,
          EventID::OnEndGame, EventID::OnAbandon}) {
      Bus().RegisterEvent(id, nullptr,
                          EventCallback::Make(this, &kKey, [this, id](const std::any& p) {
                            events_.push_back(EventEnums::GetEventString(id));
                            if (const auto* q = std::any_cast<QuestionMessage>(&p);
                                q && id == EventID::OnCreateQuestion) {
                              questions_.push_back(*q);
                            }
                            if (const auto* a = std::any_cast<AnswerMessage>(&p);
                                a && id == EventID::OnPlayerAnswered) {
                              answered_.push_back(*a);
                            }
                          }));
    }
  }

  std::filesystem::path dataDir_;
  std::unique_ptr<engine::Engine> engine_;
  QuestionController* controller_ = nullptr;
  std::vector<std::string> events_;
  std::vector<QuestionMessage> questions_;
  std::vector<AnswerMessage> answered_;
};

}  // namespace matchtest
