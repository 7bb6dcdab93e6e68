/*
 * Checks the byte format under the services: frames with a length prefix, and the reader and
 * writer for the fields inside a payload. Bytes enter a FrameDecoder through Feed and leave as
 * frames through Next, while WireReader consumes what WireWriter produced. Both readers keep their
 * failed state once input is bad, so a caller may check after several reads.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hosted/net/Frame.h"
#include "hosted/net/Wire.h"

namespace hosted::net {
namespace {

// Builds just the length prefix, highest byte first: 3 becomes 0, 0, 0, 3.
std::vector<std::uint8_t> LengthOnly(std::uint32_t length) {
  return {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
          static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
}

TEST(FrameTest, StreamOfFramesDecodesWhateverPiecesItArrivesIn) {
  // Covers an empty payload, a short one and one of exactly the largest size allowed.
  std::vector<Frame> sent = {{1, 2, {}},
                             {0xBEEF, 0xCAFE, {1, 2, 3}},
                             {7, 9, std::vector<std::uint8_t>(kMaxPayloadBytes, 0xAB)}};
  std::vector<std::uint8_t> stream;
  for (const auto& f : sent) ASSERT_TRUE(EncodeFrame(f, stream));
  EXPECT_EQ(stream.size(), 3 * kFrameHeaderBytes + 3 + kMaxPayloadBytes);
  // Pieces of one byte split even the header, while the last size delivers all three frames in a
  // single Feed, which is why Next is called until it has no more.
  for (std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{4096}, stream.size()}) {
    SCOPED_TRACE(piece);
    FrameDecoder d;
    std::vector<Frame> got;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      d.Feed(std::span(stream).subspan(at, std::min(piece, stream.size() - at)));
      Frame f;
      while (d.Next(f) == FrameDecoder::Result::Frame) got.push_back(f);
    }
    ASSERT_EQ(got.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(got[i].service, sent[i].service);
      EXPECT_EQ(got[i].type, sent[i].type);
      EXPECT_EQ(got[i].payload, sent[i].payload);
    }
    EXPECT_EQ(d.Buffered(), 0u);
  }
}

TEST(FrameTest, LengthOutOfRangeBreaksTheDecoderForGood) {
  for (std::uint32_t bad : {0u, 3u, static_cast<std::uint32_t>(kMaxFrameBytes - 3), 0xFFFFFFFFu}) {
    SCOPED_TRACE(bad);
    FrameDecoder d;
    // Four bytes are enough for the error; the decoder must not wait for a payload of the claimed
    // size.
    d.Feed(LengthOnly(bad));
    Frame f;
    EXPECT_EQ(d.Next(f), FrameDecoder::Result::Error);
    // A valid frame after the bad length changes nothing, since the frame boundaries are lost.
    d.Feed(EncodeFrame(Frame{1, 1, {}}));
    EXPECT_EQ(d.Next(f), FrameDecoder::Result::Error);
    EXPECT_FALSE(d.Error().empty());
  }
  Frame tooBig{1, 1, std::vector<std::uint8_t>(kMaxPayloadBytes + 1)};
  std::vector<std::uint8_t> out;
  EXPECT_FALSE(EncodeFrame(tooBig, out));
  EXPECT_TRUE(out.empty());
}

TEST(FrameTest, WholeFrameDecodeRejectsExtraOrMissingBytes) {
  auto bytes = EncodeFrame(Frame{3, 4, {9, 9}});
  Frame f;
  EXPECT_TRUE(DecodeFrame(bytes, f));
  bytes.push_back(0);
  EXPECT_FALSE(DecodeFrame(bytes, f));
  // The first pop removes the extra byte, the second cuts into the payload.
  bytes.pop_back();
  bytes.pop_back();
  EXPECT_FALSE(DecodeFrame(bytes, f));
}

TEST(WireTest, ReadingPastTheEndOrOutOfRangeMarksTheReaderBad) {
  WireWriter w;
  w.U16(3);
  w.Raw(std::vector<std::uint8_t>{'a', 'b'});  // text claims 3 bytes, has 2
  const auto bytes = w.Take();
  WireReader r(bytes);
  EXPECT_EQ(r.Text(), "");
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.U32(), 0u) << "every later read yields zero";

  const std::vector<std::uint8_t> two = {2};
  WireReader b(two);
  b.Bool();
  EXPECT_FALSE(b.Ok()) << "a bool is 0 or 1";

  WireWriter lw;
  lw.Text("toolong");
  const auto lb = lw.Take();
  WireReader lr(lb);
  // The argument caps the accepted length, and seven characters exceed 3.
  lr.Text(3);
  EXPECT_FALSE(lr.Ok());

  WireWriter all;
  all.I32(-1);
  all.I64(-2);
  all.Bool(true);
  all.Text("é");
  const auto ab = all.Take();
  WireReader ar(ab);
  EXPECT_EQ(ar.I32(), -1);
  EXPECT_EQ(ar.I64(), -2);
  EXPECT_TRUE(ar.Bool());
  EXPECT_EQ(ar.Text(), "é");
  // Done() confirms that the reads used up the whole buffer, on top of each value matching.
  EXPECT_TRUE(ar.Done());
}

}  // namespace
}  // namespace hosted::net
