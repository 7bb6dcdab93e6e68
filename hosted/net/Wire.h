#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hosted::net {

// Field encoding inside a frame's payload: integers big-endian, a bool as one byte (0 or 1),
// text and byte blocks as a 16-bit length followed by the bytes. Readers never read past the
// end: the first failed read marks the reader bad and every later read returns a zero value.
class WireWriter {
 public:
  WireWriter() = default;
  explicit WireWriter(std::vector<std::uint8_t>& out) : out_(&out) {}

  void U8(std::uint8_t v) { Buffer().push_back(v); }
  void Bool(bool v) { U8(v ? 1 : 0); }
  void U16(std::uint16_t v);
  void U32(std::uint32_t v);
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void I64(std::int64_t v);
  // Text and bytes longer than 65535 are cut to 65535 bytes; callers keep within limits.
  void Text(std::string_view v);
  void Bytes(std::span<const std::uint8_t> v);
  // Appends raw bytes with no length.
  void Raw(std::span<const std::uint8_t> v);

  std::vector<std::uint8_t>& Buffer() { return out_ ? *out_ : own_; }
  std::vector<std::uint8_t> Take() { return std::move(Buffer()); }

 private:
  std::vector<std::uint8_t>* out_ = nullptr;
  std::vector<std::uint8_t> own_;
};

class WireReader {
 public:
  explicit WireReader(std::span<const std::uint8_t> data) : data_(data) {}

  std::uint8_t U8();
  // Only 0 and 1 are valid; anything else marks the reader bad.
  bool Bool();
  std::uint16_t U16();
  std::uint32_t U32();
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::int64_t I64();
  // Text longer than maxLength marks the reader bad.
  std::string Text(std::size_t maxLength = 65535);
  std::vector<std::uint8_t> Bytes(std::size_t maxLength = 65535);

  bool Ok() const { return ok_; }
  void Fail() { ok_ = false; }
  std::size_t Remaining() const { return ok_ ? data_.size() - pos_ : 0; }
  // True when every byte was read and nothing failed.
  bool Done() const { return ok_ && pos_ == data_.size(); }

 private:
  bool Need(std::size_t n);

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace hosted::net
