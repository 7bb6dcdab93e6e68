// Parses arbitrary text as a lobby filter and matches it against a fixed room.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hosted/realtime/LobbyFilter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using hosted::realtime::LobbyFilter;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto filter = LobbyFilter::Parse(text);
  // Text that is no valid filter ends the run normally; only a parsed filter goes on to the
  // checks.
  if (!filter) return 0;
  if (filter->Conditions().size() > LobbyFilter::kMaxConditions) __builtin_trap();
  static const hosted::realtime::RoomProperties props = {
      {"C1", std::string("2")}, {"C2", std::string("Boolean")}, {"QuestionType", 0}};
  // QuestionType is left out, so filters naming it meet a property the room has but does not
  // expose.
  static const std::vector<std::string> exposed = {"C1", "C2"};
  (void)filter->Matches(props, exposed);
  return 0;
}
