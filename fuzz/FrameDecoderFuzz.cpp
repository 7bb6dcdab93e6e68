// Feeds arbitrary bytes to the frame decoder, to every message decoder of the room protocol
// and, as one client's byte stream, to a service host running the room service.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/Log.h"
#include "hosted/net/Clock.h"
#include "hosted/net/Frame.h"
#include "hosted/net/ServiceHost.h"
#include "hosted/realtime/RoomProtocol.h"
#include "hosted/realtime/RoomService.h"

namespace {

template <typename T>
void TryDecode(std::span<const std::uint8_t> bytes) {
  T m;
  if (hosted::realtime::protocol::Decode(bytes, m)) {
    T again;
    const auto encoded = hosted::realtime::protocol::Encode(m);
    if (!hosted::realtime::protocol::Decode(encoded, again)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    base::Log::SetEnabled(false);
    return true;
  }();
  (void)quiet;
  const std::span<const std::uint8_t> bytes(data, size);
  namespace proto = hosted::realtime::protocol;

  // Stream decoding in uneven pieces.
  hosted::net::FrameDecoder decoder;
  hosted::net::Frame frame;
  for (std::size_t at = 0; at < size;) {
    const std::size_t piece = 1 + (data[at] % 7);
    decoder.Feed(bytes.subspan(at, std::min(piece, size - at)));
    at += piece;
    while (decoder.Next(frame) == hosted::net::FrameDecoder::Result::Frame) {
      if (frame.payload.size() > hosted::net::kMaxPayloadBytes) __builtin_trap();
    }
  }
  hosted::net::DecodeFrame(bytes, frame);

  TryDecode<proto::Hello>(bytes);
  TryDecode<proto::JoinRandom>(bytes);
  TryDecode<proto::CreateRoom>(bytes);
  TryDecode<proto::JoinRoom>(bytes);
  TryDecode<proto::LeaveRoom>(bytes);
  TryDecode<proto::RaiseEvent>(bytes);
  TryDecode<proto::SetPlayerProperties>(bytes);
  TryDecode<proto::SetRoomFlags>(bytes);
  TryDecode<proto::SetExpectedUsers>(bytes);
  TryDecode<proto::Joined>(bytes);
  TryDecode<proto::OperationFailed>(bytes);
  TryDecode<proto::PlayerLeft>(bytes);
  TryDecode<proto::Event>(bytes);
  TryDecode<proto::Stats>(bytes);

  // The same bytes as a client's stream to a live service host.
  hosted::net::ManualClock clock;
  hosted::net::ServiceHost host(clock.Fn());
  host.Register(std::make_unique<hosted::realtime::RoomService>());
  std::size_t written = 0;
  const auto id = host.Open(hosted::net::ConnectionSink{
      [&](std::vector<std::uint8_t>&& out) { written += out.size(); }, [] {}});
  host.Receive(id, bytes);
  clock.Advance(1000);
  host.Tick();
  host.PeerClosed(id);
  return 0;
}
