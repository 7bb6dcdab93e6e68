/*
 * Gives each close cause a fixed name for text output, and "Unknown" for a value outside the enum,
 * such as a stray cast.
 */
#include "hosted/net/Channel.h"

namespace hosted::net {

const char* ChannelCloseCauseName(ChannelCloseCause cause) {
  switch (cause) {
    case ChannelCloseCause::ConnectFailed:
      return "ConnectFailed";
    case ChannelCloseCause::ClosedByHost:
      return "ClosedByHost";
    case ChannelCloseCause::ConnectionLost:
      return "ConnectionLost";
    case ChannelCloseCause::Silent:
      return "Silent";
  }
  return "Unknown";
}

}  // namespace hosted::net
