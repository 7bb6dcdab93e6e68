#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosted/realtime/RealtimeTypes.h"

namespace hosted::realtime {

// The property filter of a random join: `key = "literal"` conditions joined by AND (the
// keyword in any case), for example `C1 = "2" AND C2 = "Boolean"`. Text compares exactly
// (case-sensitive); an integer property compares by its decimal text. A key the room does not
// expose to its lobby never matches. An empty (or blank) filter matches every room. Anything
// else is not a filter: Parse returns nothing. The text is only ever parsed, never executed.
class LobbyFilter {
 public:
  struct Condition {
    std::string key;
    std::string literal;
  };

  static constexpr std::size_t kMaxConditions = 32;

  static std::optional<LobbyFilter> Parse(std::string_view text);

  bool Matches(const RoomProperties& properties, const std::vector<std::string>& exposedKeys) const;
  const std::vector<Condition>& Conditions() const { return conditions_; }

 private:
  std::vector<Condition> conditions_;
};

}  // namespace hosted::realtime
