#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace hosted::net {

// One message between a client and a hosted service. On the wire:
//   u32 length (bytes after this field: 4 + payload), u16 service id, u16 message type, payload.
// A whole frame (length field included) is at most kMaxFrameBytes.
struct Frame {
  std::uint16_t service = 0;
  std::uint16_t type = 0;
  std::vector<std::uint8_t> payload;
};

inline constexpr std::size_t kMaxFrameBytes = 64 * 1024;
inline constexpr std::size_t kFrameHeaderBytes = 8;
inline constexpr std::size_t kMaxPayloadBytes = kMaxFrameBytes - kFrameHeaderBytes;

// Appends the encoded frame to out. False (and nothing appended) when the payload is too big.
bool EncodeFrame(const Frame& frame, std::vector<std::uint8_t>& out);
std::vector<std::uint8_t> EncodeFrame(const Frame& frame);
// Decodes bytes holding exactly one whole frame. False when they do not.
bool DecodeFrame(std::span<const std::uint8_t> bytes, Frame& out);

// Splits a byte stream into frames. Bytes may arrive in any pieces. Once a length field is
// out of range the decoder is broken for good: the connection must be closed.
class FrameDecoder {
 public:
  enum class Result { Frame, NeedMore, Error };

  void Feed(std::span<const std::uint8_t> bytes);
  // Takes the next complete frame out of the buffered bytes.
  Result Next(Frame& out);
  const std::string& Error() const { return error_; }
  std::size_t Buffered() const { return buffer_.size() - start_; }

 private:
  std::vector<std::uint8_t> buffer_;
  std::size_t start_ = 0;
  std::string error_;
};

}  // namespace hosted::net
