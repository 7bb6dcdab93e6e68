/*
 * Reads the game's remote settings from the cloud client's configuration instance, and supplies
 * the defaults that are registered with it. Each getter looks the key up afresh through one shared
 * helper, then converts the value to the asked type.
 */
#include "cloud/CloudRemoteValues.h"

#include <cerrno>
#include <cstdlib>

#include "services/HostedServices.h"

namespace {

std::optional<hosted::ConfigValue> Known(std::string_view key) {
  hosted::ConfigValue value =
      HostedServices::Cloud().RemoteConfigInstance().GetValue(std::string(key));
  // A static source means the instance has neither a fetched value nor a default for the key.
  if (value.source == hosted::ValueSource::Static) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> CloudRemoteValues::GetNumber(std::string_view key) const {
  const auto value = Known(key);
  if (!value || value->text.empty()) return std::nullopt;
  const char* begin = value->text.c_str();
  char* end = nullptr;
  // strtod sets errno on a range error but never clears it, so an old ERANGE would reject a good
  // number.
  errno = 0;
  const double number = std::strtod(begin, &end);
  // The whole text must be a number: "12abc" stops at 'a' and reads as absent.
  if (end == begin || *end != '\0' || errno == ERANGE) return std::nullopt;
  return number;
}

std::optional<std::string> CloudRemoteValues::GetString(std::string_view key) const {
  const auto value = Known(key);
  if (!value) return std::nullopt;
  return value->StringValue();
}

std::optional<bool> CloudRemoteValues::GetBool(std::string_view key) const {
  const auto value = Known(key);
  if (!value) return std::nullopt;
  return value->BooleanValue();
}

std::map<std::string, hosted::ConfigDefault> CloudRemoteValues::Defaults() {
  std::map<std::string, hosted::ConfigDefault> defaults;
  for (const RemoteConfigDefault& d : GameRemoteConfigDefaults()) {
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // Widening keeps the single-precision value: 0.1f becomes about 0.100000001, not 0.1.
          if constexpr (std::is_same_v<T, float>)
            defaults[d.key] = static_cast<double>(v);
          else
            defaults[d.key] = v;
        },
        d.value);
  }
  return defaults;
}
