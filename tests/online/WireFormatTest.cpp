/*
 * Pins down how the four network records turn into bytes and back: exact layouts, unusual values,
 * refused lengths, stream consumption and use from several threads. The Write overloads encode a
 * record and check the size the serializer reports, and the Read specializations decode a whole
 * buffer, giving an empty optional when it is refused. Read passes the buffer's real size as the
 * length, so tests that need the two to disagree, or several records in one stream, call the
 * deserializers directly.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "online/NetworkController.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Eight fields of four bytes each, seven floats and the operator index, make 32. A wrong size is
// reported without stopping, so the bytes still reach the caller.
Bytes Write(const QuestionMessage& m) {
  Bytes b;
  WireOutStream out(b);
  EXPECT_EQ(NetworkController::SerializeQuestion(out, m), 32);
  return b;
}
Bytes Write(const AnswerMessage& m) {
  Bytes b;
  WireOutStream out(b);
  EXPECT_EQ(NetworkController::SerializeAnswer(out, m), 16);
  return b;
}
Bytes Write(const EloMessage& m) {
  Bytes b;
  WireOutStream out(b);
  EXPECT_EQ(NetworkController::SerializeElo(out, m), 12);
  return b;
}
Bytes Write(const EmotionMessage& m) {
  Bytes b;
  WireOutStream out(b);
  EXPECT_EQ(NetworkController::SerializeEmotion(out, m), 8);
  return b;
}

// T appears only in the return type, so callers must name it; a record type without a
// specialization below fails to link.
template <typename T>
std::optional<T> Read(const Bytes& bytes);
template <>
std::optional<QuestionMessage> Read(const Bytes& bytes) {
  WireInStream in(bytes);
  return NetworkController::DeserializeQuestion(in, static_cast<std::int16_t>(bytes.size()));
}
template <>
std::optional<AnswerMessage> Read(const Bytes& bytes) {
  WireInStream in(bytes);
  return NetworkController::DeserializeAnswer(in, static_cast<std::int16_t>(bytes.size()));
}
template <>
std::optional<EloMessage> Read(const Bytes& bytes) {
  WireInStream in(bytes);
  return NetworkController::DeserializeElo(in, static_cast<std::int16_t>(bytes.size()));
}
template <>
std::optional<EmotionMessage> Read(const Bytes& bytes) {
  WireInStream in(bytes);
  return NetworkController::DeserializeEmotion(in, static_cast<std::int16_t>(bytes.size()));
}

// Floats are compared by their bits because NaN is unequal to itself and -0.0 equals 0.0, so a
// plain comparison would reject a good NaN and miss a lost sign.
std::uint32_t Bits(float f) {
  return std::bit_cast<std::uint32_t>(f);
}

class WireFormat : public testing::Test {
 protected:
  WireFormat() { engine::Log::SetEnabled(false); }
  ~WireFormat() override { engine::Log::SetEnabled(true); }
};

// Records to their exact bytes (big-endian, no header) and back.
TEST_F(WireFormat, RecordsEncodeToTheirByteLayoutsAndBack) {
  {
    // The question's sequence number follows the actor.
    const AnswerMessage m{12.0f, true, 1, 7};
    // 12.0f is 0x41400000, hence 41 40 00 00; the flag, the actor and the sequence number take one
    // four-byte word each.
    const Bytes expected = {0x41, 0x40, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 7};
    EXPECT_EQ(Write(m), expected);
    // An empty optional is unequal to any record, so a refused decode fails here too.
    EXPECT_EQ(Read<AnswerMessage>(expected), m);
  }
  {
    const EloMessage m{1000, 5, 2};
    // 1000 is 0x3E8, so its high bytes come first as 0, 0, 3, E8.
    const Bytes expected = {0, 0, 0x03, 0xE8, 0, 0, 0, 5, 0, 0, 0, 2};
    EXPECT_EQ(Write(m), expected);
    EXPECT_EQ(Read<EloMessage>(expected), m);
  }
  {
    const EmotionMessage m{11, -1};
    const Bytes expected = {0, 0, 0, 11, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Write(m), expected);
    EXPECT_EQ(Read<EmotionMessage>(expected), m);
  }
  {
    const QuestionMessage m(12, 4, 48, 46, 48, 52, 44, 2);
    // The values follow the constructor's order: 4 is 40 80 00 00, 46 is 42 38 00 00 and 52 is 42
    // 50 00 00. The operator index at the end is a plain integer, not a float.
    const Bytes expected = {0x41, 0x40, 0, 0, 0x40, 0x80, 0, 0, 0x42, 0x40, 0, 0, 0x42, 0x38, 0, 0,
                            0x42, 0x40, 0, 0, 0x42, 0x50, 0, 0, 0x42, 0x30, 0, 0, 0,    0,    0, 2};
    EXPECT_EQ(Write(m), expected);
    EXPECT_EQ(Read<QuestionMessage>(expected), m);
  }
}

TEST_F(WireFormat, OddFloatsAndNegativeIntegersSurviveBitForBit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A quiet NaN with extra low bits set, which would be lost if a NaN were replaced by the default
  // one on the way.
  const float payloadNan = std::bit_cast<float>(0x7FC01234u);
  const QuestionMessage q(nan, -0.0f, payloadNan, std::numeric_limits<float>::infinity(),
                          -1.5e-42f /* subnormal */, -3.0f, 0.0f, -1);
  const auto back = Read<QuestionMessage>(Write(q));
  ASSERT_TRUE(back);
  EXPECT_EQ(Bits(back->number1), Bits(nan));
  EXPECT_EQ(Bits(back->number2), Bits(-0.0f));
  EXPECT_EQ(Bits(back->corrrectResult), 0x7FC01234u);
  EXPECT_EQ(Bits(back->result1), Bits(q.result1));
  EXPECT_EQ(Bits(back->result2), Bits(q.result2));
  EXPECT_EQ(back->operatorIndex, -1);

  const auto answer = Read<AnswerMessage>(Write(AnswerMessage{nan, false, -1, -2}));
  ASSERT_TRUE(answer);
  EXPECT_TRUE(std::isnan(answer->answerNumber));
  EXPECT_EQ(answer->actorNumber, -1);
  EXPECT_EQ(answer->questionIndex, -2);
  const auto elo = Read<EloMessage>(Write(EloMessage{std::numeric_limits<int>::min(), -7, -1}));
  ASSERT_TRUE(elo);
  // The inner parentheses keep the commas of the braces from splitting the macro's arguments.
  EXPECT_EQ(*elo, (EloMessage{std::numeric_limits<int>::min(), -7, -1}));
}

// The flag word is true only when it is exactly 1.
TEST_F(WireFormat, AnAnswerFlagOtherThanOneReadsAsFalse) {
  for (const std::uint8_t flag : {0, 2, 0xFF}) {
    const Bytes bytes = {0x41, 0x40, 0, 0, 0, 0, 0, flag, 0, 0, 0, 1, 0, 0, 0, 1};
    const auto m = Read<AnswerMessage>(bytes);
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->isCorrect) << int(flag);
  }
  // The lowest byte is 1 but the word is not, so a decoder that looked only at the last byte would
  // wrongly read true.
  const Bytes high = {0x41, 0x40, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};  // 0x01000001
  EXPECT_FALSE(Read<AnswerMessage>(high)->isCorrect);
}

// A payload of any other length than its type's size is refused, shorter or longer.
TEST_F(WireFormat, EveryMalformedLengthIsRefused) {
  const Bytes question = Write(QuestionMessage(1, 2, 3, 4, 5, 6, 7, 0));
  const Bytes answer = Write(AnswerMessage{1, true, 1});
  const Bytes elo = Write(EloMessage{1, 2, 3});
  const Bytes emotion = Write(EmotionMessage{1, 2});
  // Takes its copy by value, so the valid record stays intact for the next length; added bytes are
  // 0xAB.
  auto resized = [](Bytes b, std::size_t n) {
    b.resize(n, 0xAB);
    return b;
  };
  // Runs from an empty payload to eight bytes past the largest record. Each type skips only its
  // own size, so an elo record stretched to 16 bytes must fail although that is a valid answer
  // length.
  for (std::size_t n = 0; n <= 40; ++n) {
    if (n != 32) {
      EXPECT_FALSE(Read<QuestionMessage>(resized(question, n))) << n;
    }
    if (n != 16) {
      EXPECT_FALSE(Read<AnswerMessage>(resized(answer, n))) << n;
    }
    if (n != 12) {
      EXPECT_FALSE(Read<EloMessage>(resized(elo, n))) << n;
    }
    if (n != 8) {
      EXPECT_FALSE(Read<EmotionMessage>(resized(emotion, n))) << n;
    }
  }
  // A negative length is refused too.
  WireInStream in(answer);
  // The stream does hold 16 bytes, so only the sign of the length is wrong.
  EXPECT_FALSE(NetworkController::DeserializeAnswer(in, -16));
}

// The length the client reports must match, and the stream must really hold that many bytes;
// a short stream does not leave the previous message's bytes in place of the missing ones.
TEST_F(WireFormat, AShortStreamNeverBorrowsBytesOfAnEarlierMessage) {
  // This full decode comes first so that a complete message has passed through before the cut one;
  // 1500, 9 and 2 are what a stale read could bring back.
  const Bytes full = Write(EloMessage{1500, 9, 2});
  ASSERT_TRUE(Read<EloMessage>(full));
  const Bytes cut(full.begin(), full.begin() + 4);
  WireInStream in(cut);
  EXPECT_FALSE(NetworkController::DeserializeElo(in, 12));
  // The refused decode still uses up the four bytes that were there.
  EXPECT_EQ(in.Remaining(), 0u);
}

// Exactly the payload is consumed: what follows it in the same stream stays readable.
TEST_F(WireFormat, ADecodeConsumesExactlyItsPayload) {
  Bytes stream = Write(EmotionMessage{4, 2});
  const Bytes next = Write(AnswerMessage{7, false, 2, 3});
  stream.insert(stream.end(), next.begin(), next.end());
  WireInStream in(stream);
  // The stream holds 8 + 16 = 24 bytes, so the second decode succeeds only if the first stops
  // exactly at byte 8.
  EXPECT_EQ(NetworkController::DeserializeEmotion(in, 8), (EmotionMessage{4, 2}));
  EXPECT_EQ(in.Position(), 8u);
  EXPECT_EQ(NetworkController::DeserializeAnswer(in, 16), (AnswerMessage{7, false, 2, 3}));
  EXPECT_EQ(in.Remaining(), 0u);
}

// Each type's scratch buffer is locked for a whole encode or decode: threads that encode and
// decode the same type at once never see each other's bytes.
TEST_F(WireFormat, ConcurrentUsesOfOneTypeDoNotInterleave) {
  // Each id has its own range of first values, 100000 to 101999 for id 1, and repeats the id in
  // the other fields, so bytes from another thread would show as a mismatch.
  auto worker = [](int id, int* bad) {
    for (int i = 0; i < 2000; ++i) {
      const EloMessage m{id * 100000 + i, id, id};
      const auto back = Read<EloMessage>(Write(m));
      if (!back || !(*back == m)) ++*bad;
    }
  };
  // One counter per thread, read only after the joins, so the counting itself needs no lock.
  int bad[4] = {};
  std::vector<std::thread> threads;
  for (int id = 0; id < 4; ++id) threads.emplace_back(worker, id + 1, &bad[id]);
  for (auto& t : threads) t.join();
  for (int b : bad) EXPECT_EQ(b, 0);
}

}  // namespace
