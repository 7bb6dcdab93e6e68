/*
 * Turns frames into length-prefixed big-endian bytes and back, for single messages and for
 * streams. EncodeFrame and DecodeFrame handle one whole frame, while FrameDecoder collects pieces
 * through Feed and gives up frames through Next, which is called until it asks for more. A cursor
 * marks the bytes already taken, and the first bad length sets an error that stops both methods.
 */
#include "hosted/net/Frame.h"

#include <fmt/format.h>

namespace hosted::net {

bool EncodeFrame(const Frame& frame, std::vector<std::uint8_t>& out) {
  if (frame.payload.size() > kMaxPayloadBytes) return false;
  // The length counts service, type and payload but not itself: a 10-byte payload gives 14 in an
  // 18-byte frame.
  const auto length = static_cast<std::uint32_t>(4 + frame.payload.size());
  out.reserve(out.size() + kFrameHeaderBytes + frame.payload.size());
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(length >> shift));
  out.push_back(static_cast<std::uint8_t>(frame.service >> 8));
  out.push_back(static_cast<std::uint8_t>(frame.service));
  out.push_back(static_cast<std::uint8_t>(frame.type >> 8));
  out.push_back(static_cast<std::uint8_t>(frame.type));
  out.insert(out.end(), frame.payload.begin(), frame.payload.end());
  return true;
}

std::vector<std::uint8_t> EncodeFrame(const Frame& frame) {
  std::vector<std::uint8_t> out;
  EncodeFrame(frame, out);
  return out;
}

bool DecodeFrame(std::span<const std::uint8_t> bytes, Frame& out) {
  if (bytes.size() < kFrameHeaderBytes || bytes.size() > kMaxFrameBytes) return false;
  const std::uint32_t length = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                               (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
  // Trailing bytes fail as well as missing ones: a length of 14 needs exactly 18 bytes.
  if (std::size_t{length} + 4 != bytes.size()) return false;
  out.service = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  out.type = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  out.payload.assign(bytes.begin() + kFrameHeaderBytes, bytes.end());
  return true;
}

void FrameDecoder::Feed(std::span<const std::uint8_t> bytes) {
  if (!error_.empty()) return;
  // Drop consumed bytes before growing, so the buffer stays about one frame long.
  if (start_ > 0 && start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ > kMaxFrameBytes) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

FrameDecoder::Result FrameDecoder::Next(Frame& out) {
  if (!error_.empty()) return Result::Error;
  const std::size_t available = buffer_.size() - start_;
  if (available < 4) return Result::NeedMore;
  const std::uint8_t* p = buffer_.data() + start_;
  const std::uint32_t length = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                               (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
  // Checked before waiting for the body, so a huge length cannot make the buffer grow. The least
  // is 4, for service and type with an empty payload.
  if (length < 4 || length > kMaxFrameBytes - 4) {
    error_ = fmt::format("frame length {} out of range", length);
    return Result::Error;
  }
  // Nothing is consumed here; the next call reads the same header again.
  if (available < 4 + std::size_t{length}) return Result::NeedMore;
  out.service = static_cast<std::uint16_t>((p[4] << 8) | p[5]);
  out.type = static_cast<std::uint16_t>((p[6] << 8) | p[7]);
  out.payload.assign(p + kFrameHeaderBytes, p + 4 + length);
  start_ += 4 + std::size_t{length};
  return Result::Frame;
}

}  // namespace hosted::net
