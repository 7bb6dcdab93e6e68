/*
 * Fills numbered placeholders such as {0} or {1,-8} with argument texts that FormatArg has already
 * made. The format is read once from left to right, and a placeholder is appended only after it
 * has been parsed whole and its index checked. Any error logs a warning and returns the format
 * text unchanged, so callers get readable text and never a half-filled one.
 */
#include "engine/locale/Format.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::string FloatText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return fmt::format("{}", value);
}

// Parses a non-negative decimal number at `pos`; advances `pos` past it.
std::optional<long> ParseNumber(std::string_view s, size_t& pos, bool allowSign) {
  bool negative = false;
  if (allowSign && pos < s.size() && s[pos] == '-') {
    negative = true;
    ++pos;
  }
  const size_t start = pos;
  long value = 0;
  while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
    value = value * 10 + (s[pos] - '0');
    // Checked after each digit, so the value cannot overflow however long the digit run is.
    if (value > 1'000'000) return std::nullopt;  // no sane index or width is this large
    ++pos;
  }
  // No digits is an error, which also covers a lone minus sign.
  if (pos == start) return std::nullopt;
  return negative ? -value : value;
}

size_t CodePoints(std::string_view s) {
  size_t n = 0;
  // Counts the bytes that are not UTF-8 continuation bytes, so a two-byte "é" counts as one and
  // padding follows characters, not bytes.
  for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
  return n;
}

void SkipSpaces(std::string_view s, size_t& pos) {
  while (pos < s.size() && s[pos] == ' ') ++pos;
}

}  // namespace

FormatArg::FormatArg(double value) : text_(FloatText(value)) {}
// Formatted as a float to keep its shortest form: 0.1f gives "0.1", where widening to double first
// would give 0.10000000149011612.
FormatArg::FormatArg(float value)
    : text_(std::isfinite(value) ? fmt::format("{}", value) : FloatText(value)) {}

std::string FormatComposite(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  out.reserve(format.size() + 16);
  auto fail = [&](std::string_view why) {
    Log::Warningf("[Localization] Bad format text ({}): \"{}\"", why, format);
    return std::string(format);
  };
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c == '}') {
      // A doubled brace stands for one literal brace, and the same holds for the opening one
      // below.
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out += '}';
        i += 2;
        continue;
      }
      return fail("stray '}'");
    }
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    size_t pos = i + 1;
    SkipSpaces(format, pos);
    const auto index = ParseNumber(format, pos, false);
    if (!index) return fail("missing index");
    SkipSpaces(format, pos);
    long alignment = 0;
    if (pos < format.size() && format[pos] == ',') {
      ++pos;
      SkipSpaces(format, pos);
      const auto width = ParseNumber(format, pos, true);
      if (!width) return fail("bad alignment");
      alignment = *width;
      SkipSpaces(format, pos);
    }
    if (pos < format.size() && format[pos] == ':') {
      // The format string runs to the closing brace; it is accepted but not applied.
      while (pos < format.size() && format[pos] != '}') {
        if (format[pos] == '{') return fail("brace inside format string");
        ++pos;
      }
    }
    // The scan above stops at the first closing brace, so "{0:N2}" gives the same text as "{0}".
    if (pos >= format.size() || format[pos] != '}') return fail("unclosed '{'");
    if (*index >= static_cast<long>(args.size())) return fail("index without argument");
    const std::string& value = args[static_cast<size_t>(*index)].Text();
    const size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
    const size_t length = CodePoints(value);
    // A positive width pads on the left and a negative one on the right: "abc" becomes "  abc"
    // with {0,5} and "abc  " with {0,-5}. Longer values are never cut.
    if (length < width && alignment > 0) out.append(width - length, ' ');
    out += value;
    if (length < width && alignment < 0) out.append(width - length, ' ');
    i = pos + 1;
  }
  return out;
}

}  // namespace engine
