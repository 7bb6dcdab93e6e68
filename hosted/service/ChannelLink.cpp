/*
 * Carries messages between a caller and one service over a channel it owns. Sending encodes a
 * message into a frame and flushes it at once; receiving drains the events the channel has ready
 * and decodes their frames. Both stop working once the link is closed, from either end.
 */
#include "hosted/service/ChannelLink.h"

#include "base/Log.h"
#include "hosted/service/HostedJsonService.h"

namespace hosted {

ChannelLink::ChannelLink(std::unique_ptr<net::Channel> channel, std::uint16_t serviceId)
    : channel_(std::move(channel)), serviceId_(serviceId) {}

ChannelLink::~ChannelLink() {
  Close();
}

std::shared_ptr<ServiceLink> ChannelLink::Open(net::Transport& transport, std::uint16_t serviceId) {
  auto channel = transport.Open();
  if (!channel) return nullptr;
  return std::make_shared<ChannelLink>(std::move(channel), serviceId);
}

bool ChannelLink::Send(Message message) {
  if (!open_) return false;
  net::Frame frame;
  frame.service = serviceId_;
  frame.type = kJsonMessageType;
  // A refused message still leaves its encoded bytes in the payload, which is where the logged
  // size comes from. The link stays open.
  if (!EncodeMessage(message, frame.payload)) {
    base::Log::Errorf("[ChannelLink] a request of {} bytes does not fit in a frame",
                      frame.payload.size());
    return false;
  }
  channel_->Send(std::move(frame));
  channel_->Flush();
  return true;
}

std::vector<Message> ChannelLink::Receive() {
  std::vector<Message> out;
  if (!open_) return out;
  net::ChannelEvent event;
  // A break inside the switch leaves only the switch, so it is the open_ test that ends the loop
  // after a Closed event. Messages collected before that event are still returned.
  while (open_ && channel_->Poll(event)) {
    switch (event.kind) {
      case net::ChannelEvent::Kind::Opened:
        break;
      case net::ChannelEvent::Kind::Closed:
        base::Log::Debugf("[ChannelLink] service {} channel closed: {}", serviceId_,
                          net::ChannelCloseCauseName(event.cause));
        open_ = false;
        break;
      case net::ChannelEvent::Kind::Frame: {
        Message message;
        // The service and type are compared first, so a frame meant for something else is never
        // decoded. A bad frame costs only itself: the loop goes on to the next event.
        if (event.frame.service != serviceId_ || event.frame.type != kJsonMessageType ||
            !DecodeMessage(event.frame.payload, message)) {
          base::Log::Warningf("[ChannelLink] dropped a malformed frame for service {}",
                              event.frame.service);
          break;
        }
        out.push_back(std::move(message));
        break;
      }
    }
  }
  return out;
}

void ChannelLink::Close() {
  if (!open_) return;
  open_ = false;
  channel_->Close();
}

}  // namespace hosted
