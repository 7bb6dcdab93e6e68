#pragma once

#include <string_view>

// The game's own web links: store pages, the maker's site and its legal pages. The remote
// configuration can replace the first five at run time.
namespace GameLinks {
inline constexpr std::string_view kAndroidStore = "https://store.tavlin.example/arena/android";
inline constexpr std::string_view kIosStore = "https://store.tavlin.example/arena/ios";
inline constexpr std::string_view kCompany = "https://www.tavlin.example";
inline constexpr std::string_view kPrivacyPolicy = "https://www.tavlin.example/privacy-policy";
inline constexpr std::string_view kTermsOfUse = "https://www.tavlin.example/terms-of-use";
// The short link to the store page used in the texts that share the player's id.
inline constexpr std::string_view kStoreShortLink = "https://tavlin.example/arena";
}  // namespace GameLinks
