#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "hosted/service/JsonService.h"

namespace hosted {

// Nesting deeper than any message or file of ours. Building, walking, printing and freeing a
// value recurse per level, so input from outside is measured before anything is built.
inline constexpr int kMaxJsonDepth = 32;

// Whether JSON text / CBOR bytes are well formed and nest no deeper than maxDepth, found
// without building a value.
bool JsonTextWithinDepth(std::string_view text, int maxDepth = kMaxJsonDepth);
bool CborWithinDepth(std::span<const std::uint8_t> bytes, int maxDepth = kMaxJsonDepth);

// Parses JSON text from outside; nullopt when it is malformed or nests too deep.
std::optional<Message> ParseBoundedJson(std::string_view text, int maxDepth = kMaxJsonDepth);

}  // namespace hosted
