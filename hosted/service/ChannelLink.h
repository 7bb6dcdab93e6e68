#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "hosted/net/Channel.h"
#include "hosted/service/ServiceLink.h"

namespace hosted {

// A link to one message service over a channel of the service host (in-process or TCP).
// Used from the thread that owns the channel (the main thread); Receive polls the channel.
class ChannelLink final : public ServiceLink {
 public:
  ChannelLink(std::unique_ptr<net::Channel> channel, std::uint16_t serviceId);
  ~ChannelLink() override;

  // Opens a channel of the transport and wraps it; null when the transport gives none.
  static std::shared_ptr<ServiceLink> Open(net::Transport& transport, std::uint16_t serviceId);

  bool Send(Message message) override;
  std::vector<Message> Receive() override;
  bool IsOpen() const override { return open_; }
  void Close() override;

 private:
  std::unique_ptr<net::Channel> channel_;
  std::uint16_t serviceId_;
  bool open_ = true;
};

}  // namespace hosted
