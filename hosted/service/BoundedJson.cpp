/*
 * Refuses JSON text and CBOR that are malformed or nest too deep before any value is built from
 * them. Both checks run the library's event parser over a handler that keeps just a depth counter;
 * parsing text then takes a second pass, which builds the value.
 */
#include "hosted/service/BoundedJson.h"

namespace hosted {
namespace {

// Walks encoded input without building it and stops at the first level past the limit.
class DepthCheck final : public nlohmann::json_sax<Message> {
 public:
  explicit DepthCheck(int maxDepth) : maxDepth_(maxDepth) {}
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  // False makes the parser stop and report failure. With maxDepth 2, [[1]] reaches depth 2 and
  // passes, while the third bracket of [[[1]]] makes it 3 and ends the walk there.
  bool start_object(std::size_t) override { return ++depth_ <= maxDepth_; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return --depth_ >= 0; }
  bool start_array(std::size_t) override { return ++depth_ <= maxDepth_; }
  bool end_array() override { return --depth_ >= 0; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  int maxDepth_;
  int depth_ = 0;
};

}  // namespace

bool JsonTextWithinDepth(std::string_view text, int maxDepth) {
  DepthCheck check(maxDepth);
  // The last argument asks for strict parsing, so extra input after the first complete value fails
  // too.
  return Message::sax_parse(text.begin(), text.end(), &check, nlohmann::json::input_format_t::json,
                            true);
}

bool CborWithinDepth(std::span<const std::uint8_t> bytes, int maxDepth) {
  DepthCheck check(maxDepth);
  return Message::sax_parse(bytes.begin(), bytes.end(), &check,
                            nlohmann::json::input_format_t::cbor, true);
}

std::optional<Message> ParseBoundedJson(std::string_view text, int maxDepth) {
  if (!JsonTextWithinDepth(text, maxDepth)) return std::nullopt;
  Message value = Message::parse(text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace hosted
