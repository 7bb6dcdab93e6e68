// The real-time side of the network controller: the custom wire types of the match messages
// and the bridge from room events to the local event bus.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "core/EventDispatcher.h"
#include "core/GameServices.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "hosted/realtime/RealtimeClient.h"
#include "online/NetworkController.h"

using EventEnums::EventID;
namespace rt = hosted::realtime;

// One scratch buffer per wire type, each behind its own lock: an encode or a decode holds the
// lock from its first byte to its last.
struct NetworkController::Buffers {
  // The put, get, read and write helpers take their size from these arrays. A question is 7 floats
  // and 1 integer of 4 bytes each, 32 in all, so a new field needs a larger constant and a
  // matching line in both the serializer and the deserializer.
  std::array<std::uint8_t, QUESTION_MESSAGE_BYTE> memQuestion{};
  std::array<std::uint8_t, ANSWER_MESSAGE_BYTE> memAnswer{};
  std::array<std::uint8_t, ELO_MESSAGE_BYTE> memElo{};
  std::array<std::uint8_t, EMOTION_MESSAGE_BYTE> memEmotion{};
  // Separate locks let a question and an answer be coded at the same time on different threads;
  // two questions wait for each other.
  std::mutex questionLock;
  std::mutex answerLock;
  std::mutex eloLock;
  std::mutex emotionLock;
};

NetworkController::Buffers& NetworkController::Scratch() {
  // One set for the whole process, built on first use, which lets the static serializers work
  // without a controller instance.
  static Buffers buffers;
  return buffers;
}

namespace {

// Together with the number below, an actor number that a peer's payload may not name;
// IsReservedActor tests for both.
constexpr int kBotActor = 999;
constexpr int kSecondLocalPlayer = 222;

// ---- Big-endian fields ----------------------------------------------------------------------

template <std::size_t N>
void PutInt(std::array<std::uint8_t, N>& buffer, std::size_t& offset, std::int32_t value) {
  // The shifts work on the unsigned value, so negative numbers keep their two's complement bytes:
  // -2 is written as FF FF FF FE. The offset advances by 4, so successive calls lay fields end to
  // end; the caller must leave 4 bytes free in the buffer.
  const auto bits = static_cast<std::uint32_t>(value);
  buffer[offset + 0] = static_cast<std::uint8_t>(bits >> 24);
  buffer[offset + 1] = static_cast<std::uint8_t>(bits >> 16);
  buffer[offset + 2] = static_cast<std::uint8_t>(bits >> 8);
  buffer[offset + 3] = static_cast<std::uint8_t>(bits);
  offset += 4;
}

template <std::size_t N>
void PutFloat(std::array<std::uint8_t, N>& buffer, std::size_t& offset, float value) {
  // Sends the bit pattern, not a converted number: 1.0 becomes 3F 80 00 00. The sign of a negative
  // zero survives too, and IsTimeUpCompletion depends on that.
  PutInt(buffer, offset, static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(value)));
}

template <std::size_t N>
std::int32_t GetInt(const std::array<std::uint8_t, N>& buffer, std::size_t& offset) {
  // Each byte is widened to 32 unsigned bits before its shift; otherwise it would be promoted to
  // int, and a first byte of 80 or more in hexadecimal would be shifted into the sign bit.
  const std::uint32_t bits = (static_cast<std::uint32_t>(buffer[offset]) << 24) |
                             (static_cast<std::uint32_t>(buffer[offset + 1]) << 16) |
                             (static_cast<std::uint32_t>(buffer[offset + 2]) << 8) |
                             static_cast<std::uint32_t>(buffer[offset + 3]);
  offset += 4;
  return static_cast<std::int32_t>(bits);
}

template <std::size_t N>
float GetFloat(const std::array<std::uint8_t, N>& buffer, std::size_t& offset) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(GetInt(buffer, offset)));
}

// Copies one whole payload from the stream into the buffer. False (logged) when the length the
// client reports is not the type's size or the stream runs out first; the buffer is cleared
// then, so nothing of an earlier message survives into a later one.
template <std::size_t N>
bool ReadPayload(WireInStream& in, std::int16_t length, std::array<std::uint8_t, N>& buffer,
                 const char* type) {
  // A wrong length returns before the stream or the buffer is touched. Only a short read leaves
  // partial bytes behind, and those are cleared below.
  if (length < 0 || static_cast<std::size_t>(length) != N) {
    engine::Log::Warningf("[NetworkController] Dropped a {} payload of {} bytes (expected {})",
                          type, length, N);
    return false;
  }
  const std::size_t got = in.Read(buffer.data(), N);
  if (got != N) {
    buffer.fill(0);
    engine::Log::Warningf("[NetworkController] Dropped a {} payload cut short at {} of {} bytes",
                          type, got, N);
    return false;
  }
  return true;
}

template <std::size_t N>
std::int16_t WritePayload(WireOutStream& out, const std::array<std::uint8_t, N>& buffer) {
  out.Write(buffer.data(), N);
  // The payload sizes in use are at most 32, so narrowing to 16 bits loses nothing.
  return static_cast<std::int16_t>(N);
}

// ---- Client adapters ------------------------------------------------------------------------

template <typename T, std::int16_t (*Serialize)(WireOutStream&, const T&)>
rt::CustomSerializer MakeSerializer() {
  // The serializer is a template argument, so the lambda captures nothing. The pointer form of
  // any_cast gives null for another type instead of throwing, so a mismatched value returns false
  // before a byte is written.
  return [](const std::any& value, std::vector<std::uint8_t>& bytes) {
    const T* record = std::any_cast<T>(&value);
    if (!record) return false;
    WireOutStream out(bytes);
    Serialize(out, *record);
    return true;
  };
}

template <typename T, std::optional<T> (*Deserialize)(WireInStream&, std::int16_t)>
rt::CustomDeserializer MakeDeserializer() {
  return [](std::span<const std::uint8_t> bytes) -> std::optional<std::any> {
    // Must come before the cast to 16 bits, which would wrap: 65568 bytes would turn into 32 and
    // pass the length check of a question.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) {
      engine::Log::Warningf("[NetworkController] Dropped a payload of {} bytes", bytes.size());
      return std::nullopt;
    }
    WireInStream in(bytes);
    std::optional<T> record = Deserialize(in, static_cast<std::int16_t>(bytes.size()));
    if (!record) return std::nullopt;
    return std::any(*record);
  };
}

// ---- Bridge rules ---------------------------------------------------------------------------

const char* EventName(int code) {
  // The log names of the two ids whose bus keys are spelled differently.
  if (code == static_cast<int>(EventID::OnCreateQuestion)) return "OnCreateQuestion";
  if (code == static_cast<int>(EventID::OnCountdownCompleted)) return "OnCountdownCompleted";
  return EventEnums::GetEventString(static_cast<EventID>(code)).c_str();
}

// Recognises the one completion that a player other than the master may send: answer 0, not
// correct, actor 0. Negative zero compares equal to 0, so the sign bit is tested as well. For
// example 0.0, false, 0 matches, while -0.0 or actor 2 does not. The question index is not looked
// at.
bool IsTimeUpCompletion(const AnswerMessage& answer) {
  return answer.answerNumber == 0.0f && !std::signbit(answer.answerNumber) && !answer.isCorrect &&
         answer.actorNumber == 0;
}

bool IsReservedActor(std::int32_t actor) {
  return actor == kBotActor || actor == kSecondLocalPlayer;
}

// What the bridge knows of the room when an event arrives.
struct Origin {
  // Taken from the event itself, not from its payload, so the actor a payload names can be held
  // against it.
  std::int32_t sender = 0;
  // Stays false when there is no current room.
  bool fromMaster = false;
  bool fromSelf = false;  // our own event, echoed to all
};

// Why an event may not be posted; empty when it may.
std::string Refusal(const rt::EventData& event, const Origin& origin) {
  // Where both are checked, the payload's type is tested before the sender. The any_cast calls
  // need the exact type and do not convert, so an actor number must arrive as a 32-bit integer.
  const auto id = static_cast<EventID>(event.code);
  const std::any& data = event.customData;
  // Our own echo passes even when this client is not the master.
  const auto needMaster = [&]() -> std::string {
    return origin.fromMaster || origin.fromSelf ? "" : "only the master may send it";
  };
  // The actor named inside the payload must be the sender (our own echoes are ours).
  const auto needSelf = [&](std::int32_t actor) -> std::string {
    // Tested first, so our own echo may name a reserved actor such as 999. From a peer with number
    // 2, a payload naming 2 passes, while one naming 1 or 999 is refused.
    if (origin.fromSelf) return "";
    if (IsReservedActor(actor)) return "it names an actor no peer may be";
    return actor == origin.sender ? "" : "it names another actor than its sender";
  };
  switch (id) {
    case EventID::OnCreateQuestion:
      if (!std::any_cast<QuestionMessage>(&data)) return "wrong payload";
      return needMaster();
    case EventID::OnPlayerAnswered:
    case EventID::OnResultUpdate:
      if (!std::any_cast<AnswerMessage>(&data)) return "wrong payload";
      // The actor inside the answer is not compared with the sender, because the master reports
      // answers for other players too.
      return needMaster();
    case EventID::OnTimeUp:
      // This event carries no data, so a payload of any type is refused.
      if (data.has_value()) return "wrong payload";
      return needMaster();
    case EventID::OnCompleteQuestion: {
      const auto* answer = std::any_cast<AnswerMessage>(&data);
      if (!answer) return "wrong payload";
      // A peer that is not the master gets through only with the time-up form; an answer with a
      // real number or actor must come from the master.
      if (origin.fromMaster || origin.fromSelf || IsTimeUpCompletion(*answer)) return "";
      return "only the master may complete a question with an answer";
    }
    case EventID::OnEndGame: {
      // With no payload, this is the master's event alone. With an actor number, sender 2 may name
      // 2, and may name 1 only as master; 999 is refused from any peer, the master included.
      if (!data.has_value()) return needMaster();
      const auto* actor = std::any_cast<std::int32_t>(&data);
      if (!actor) return "wrong payload";
      if (origin.fromSelf) return "";
      if (IsReservedActor(*actor)) return "it names an actor no peer may be";
      // A player gives up for itself; the master also passes on who gave up.
      if (*actor == origin.sender || origin.fromMaster) return "";
      return "it names another actor than its sender";
    }
    case EventID::OnAcceptReplay:
    case EventID::OnCountdownCompleted:
    case EventID::OnAbandon: {
      const auto* actor = std::any_cast<std::int32_t>(&data);
      if (!actor) return "wrong payload";
      return needSelf(*actor);
    }
    case EventID::OnDecideResult: {
      const auto* answer = std::any_cast<AnswerMessage>(&data);
      if (!answer) return "wrong payload";
      return needSelf(answer->actorNumber);
    }
    case EventID::OnHangIn:
      // A bool names no actor, so there is nothing to compare with the sender and any player in
      // the room may send it.
      return std::any_cast<bool>(&data) ? "" : "wrong payload";
    case EventID::OnSentEloValue: {
      const auto* elo = std::any_cast<EloMessage>(&data);
      if (!elo) return "wrong payload";
      return needSelf(elo->actorNumber);
    }
    case EventID::OnSentEmotion: {
      const auto* emotion = std::any_cast<EmotionMessage>(&data);
      if (!emotion) return "wrong payload";
      // The valid range is 0 to 11. It is checked here because DeserializeEmotion passes on
      // whatever number it reads.
      if (emotion->EmotionType < 0 || emotion->EmotionType > 11) return "unknown emotion";
      return needSelf(emotion->actorNumber);
    }
    default:
      // An event added to the match must get its own case above, or it is dropped here on arrival.
      return "the match never sends it to the room";
  }
}

}  // namespace

// ---- Registration -----------------------------------------------------------------------------

void NetworkController::Register() {
  // Each call ties a record type to its code and its two adapters. A received payload then arrives
  // as a std::any holding that very type, which is what the any_cast checks in Refusal look for.
  rt::RealtimeClient& client = GameServices::Realtime();
  // The client's answers are not needed: a type registered twice keeps its first entry.
  client.RegisterType<QuestionMessage>(QUESTION_TYPE_CODE,
                                       MakeSerializer<QuestionMessage, &SerializeQuestion>(),
                                       MakeDeserializer<QuestionMessage, &DeserializeQuestion>());
  client.RegisterType<AnswerMessage>(ANSWER_TYPE_CODE,
                                     MakeSerializer<AnswerMessage, &SerializeAnswer>(),
                                     MakeDeserializer<AnswerMessage, &DeserializeAnswer>());
  client.RegisterType<EloMessage>(ELO_TYPE_CODE, MakeSerializer<EloMessage, &SerializeElo>(),
                                  MakeDeserializer<EloMessage, &DeserializeElo>());
  client.RegisterType<EmotionMessage>(EMOTION_TYPE_CODE,
                                      MakeSerializer<EmotionMessage, &SerializeEmotion>(),
                                      MakeDeserializer<EmotionMessage, &DeserializeEmotion>());
  engine::Log::Debug("[NetworkController] Register Question type");
}

// ---- Serializers ------------------------------------------------------------------------------

std::int16_t NetworkController::SerializeQuestion(WireOutStream& out, const QuestionMessage& m) {
  Buffers& b = Scratch();
  // Held until WritePayload has copied the shared buffer out, so another thread cannot overwrite
  // fields halfway through.
  std::lock_guard lock(b.questionLock);
  std::size_t at = 0;
  // The order of these calls is the wire format: seven floats at offsets 0 to 24, then the integer
  // at 28. DeserializeQuestion must read in the same order, since no field is tagged.
  PutFloat(b.memQuestion, at, m.number1);
  PutFloat(b.memQuestion, at, m.number2);
  PutFloat(b.memQuestion, at, m.corrrectResult);
  PutFloat(b.memQuestion, at, m.result1);
  PutFloat(b.memQuestion, at, m.result2);
  PutFloat(b.memQuestion, at, m.result3);
  PutFloat(b.memQuestion, at, m.result4);
  PutInt(b.memQuestion, at, m.operatorIndex);
  return WritePayload(out, b.memQuestion);
}

std::int16_t NetworkController::SerializeAnswer(WireOutStream& out, const AnswerMessage& m) {
  Buffers& b = Scratch();
  std::lock_guard lock(b.answerLock);
  std::size_t at = 0;
  PutFloat(b.memAnswer, at, m.answerNumber);
  // The flag takes a full 4 bytes, which keeps the payload at 16: the answer at offset 0, the flag
  // at 4, the actor at 8 and the question index at 12.
  PutInt(b.memAnswer, at, m.isCorrect ? 1 : 0);
  PutInt(b.memAnswer, at, m.actorNumber);
  PutInt(b.memAnswer, at, m.questionIndex);
  return WritePayload(out, b.memAnswer);
}

std::int16_t NetworkController::SerializeElo(WireOutStream& out, const EloMessage& m) {
  Buffers& b = Scratch();
  std::lock_guard lock(b.eloLock);
  std::size_t at = 0;
  // Sent as it is, even when negative; the receiving side raises it to zero in OnEventReceived.
  PutInt(b.memElo, at, m.EloValue);
  PutInt(b.memElo, at, m.matchCount);
  PutInt(b.memElo, at, m.actorNumber);
  return WritePayload(out, b.memElo);
}

std::int16_t NetworkController::SerializeEmotion(WireOutStream& out, const EmotionMessage& m) {
  Buffers& b = Scratch();
  std::lock_guard lock(b.emotionLock);
  std::size_t at = 0;
  PutInt(b.memEmotion, at, m.EmotionType);
  PutInt(b.memEmotion, at, m.actorNumber);
  return WritePayload(out, b.memEmotion);
}

// ---- Deserializers ----------------------------------------------------------------------------

std::optional<QuestionMessage> NetworkController::DeserializeQuestion(WireInStream& in,
                                                                      std::int16_t length) {
  QuestionMessage m;
  Buffers& b = Scratch();
  // Taken before ReadPayload, because that call fills the same shared buffer the reads below take
  // their fields from.
  std::lock_guard lock(b.questionLock);
  if (!ReadPayload(in, length, b.memQuestion, "question")) return std::nullopt;
  std::size_t at = 0;
  m.number1 = GetFloat(b.memQuestion, at);
  m.number2 = GetFloat(b.memQuestion, at);
  m.corrrectResult = GetFloat(b.memQuestion, at);
  m.result1 = GetFloat(b.memQuestion, at);
  m.result2 = GetFloat(b.memQuestion, at);
  m.result3 = GetFloat(b.memQuestion, at);
  m.result4 = GetFloat(b.memQuestion, at);
  m.operatorIndex = GetInt(b.memQuestion, at);
  return m;
}

std::optional<AnswerMessage> NetworkController::DeserializeAnswer(WireInStream& in,
                                                                  std::int16_t length) {
  AnswerMessage m;
  Buffers& b = Scratch();
  std::lock_guard lock(b.answerLock);
  if (!ReadPayload(in, length, b.memAnswer, "answer")) return std::nullopt;
  std::size_t at = 0;
  m.answerNumber = GetFloat(b.memAnswer, at);
  const std::int32_t flag = GetInt(b.memAnswer, at);
  // Only exactly 1 means correct. Another number, such as 2 or -1, reads as not correct and does
  // not reject the message.
  m.isCorrect = flag == 1;
  m.actorNumber = GetInt(b.memAnswer, at);
  m.questionIndex = GetInt(b.memAnswer, at);
  return m;
}

std::optional<EloMessage> NetworkController::DeserializeElo(WireInStream& in, std::int16_t length) {
  EloMessage m;
  Buffers& b = Scratch();
  std::lock_guard lock(b.eloLock);
  if (!ReadPayload(in, length, b.memElo, "rating")) return std::nullopt;
  std::size_t at = 0;
  // Fields sit at offsets 0, 4 and 8, in the order SerializeElo wrote them.
  m.EloValue = GetInt(b.memElo, at);
  m.matchCount = GetInt(b.memElo, at);
  m.actorNumber = GetInt(b.memElo, at);
  return m;
}

std::optional<EmotionMessage> NetworkController::DeserializeEmotion(WireInStream& in,
                                                                    std::int16_t length) {
  EmotionMessage m;
  Buffers& b = Scratch();
  std::lock_guard lock(b.emotionLock);
  if (!ReadPayload(in, length, b.memEmotion, "emotion")) return std::nullopt;
  std::size_t at = 0;
  m.EmotionType = GetInt(b.memEmotion, at);
  m.actorNumber = GetInt(b.memEmotion, at);
  return m;
}

// ---- Bridge -----------------------------------------------------------------------------------

void NetworkController::OnEventReceived(const rt::EventData& event) {
  const int code = event.code;
  // Codes outside the enumeration stop here, before EventName and Refusal cast the number to an
  // EventID.
  if (EventEnums::IsEventID(code)) {
    engine::Log::Debugf("[NetworkController] Post the event with ID: {}", EventName(code));
  } else {
    engine::Log::Debugf("[NetworkController] Post the event with ID: {}", code);
    return;
  }
  const rt::RealtimeClient& client = GameServices::Realtime();
  const rt::Room* room = client.CurrentRoom();
  Origin origin;
  origin.sender = event.sender;
  origin.fromSelf = event.sender == client.LocalPlayer().actorNumber;
  // Without a room nobody counts as master, so a master-only event passes only if it is our own.
  origin.fromMaster = room && room->masterClientId == event.sender;
  if (const std::string why = Refusal(event, origin); !why.empty()) {
    engine::Log::Warningf("[NetworkController] Dropped event {} from actor {}: {}", EventName(code),
                          event.sender, why);
    return;
  }
  // A copy, because the received event is const and the rating may be changed before posting.
  std::any payload = event.customData;
  // A negative rating is raised to zero, so -15 is posted as 0. Other payload types give null here
  // and stay as they are.
  if (auto* elo = std::any_cast<EloMessage>(&payload)) elo->EloValue = std::max(0, elo->EloValue);
  // Our own echoes skip the interval check and are not recorded.
  if (std::any_cast<EmotionMessage>(&payload) && !origin.fromSelf) {
    // A peer's emotions are shown no faster than the emotion buttons can send them.
    const double now = engine().Time().time();
    auto last = lastEmotionTime_.find(event.sender);
    // The limit itself is still too soon: after an emotion accepted at 10.0, those at 11.0 and
    // 12.0 are dropped and one at 12.1 passes. A dropped emotion does not renew the stored time,
    // so a steady sender still gets one through after each interval.
    if (last != lastEmotionTime_.end() && now - last->second <= kEmotionInterval) {
      engine::Log::Warningf("[NetworkController] Dropped an emotion of actor {}: too soon",
                            event.sender);
      return;
    }
    lastEmotionTime_[event.sender] = now;
  }
  EventDispatcher::Instance().PostEvent(static_cast<EventID>(code), this, payload);
}
