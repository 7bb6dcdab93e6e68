// The message services' frame payloads: any bytes either decode to one message object or are
// refused, without crashing, however deep they nest.
#include <cstddef>
#include <cstdint>
#include <span>

#include "hosted/service/HostedJsonService.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hosted::Message message;
  if (hosted::DecodeMessage(std::span<const std::uint8_t>(data, size), message)) {
    std::vector<std::uint8_t> again;
    hosted::EncodeMessage(message, again);
  }
  return 0;
}
