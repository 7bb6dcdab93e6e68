#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The byte streams the custom wire types are written to and read from: the real-time client
// hands a serializer the output of one event and a deserializer the bytes it received for one
// payload (its framing around them is its own).

// Appends to a byte vector.
class WireOutStream {
 public:
  explicit WireOutStream(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  void Write(const std::uint8_t* data, std::size_t count) {
    bytes_.insert(bytes_.end(), data, data + count);
  }
  std::size_t Written() const { return bytes_.size(); }

 private:
  std::vector<std::uint8_t>& bytes_;
};

// Reads a byte span front to back; never past its end.
class WireInStream {
 public:
  explicit WireInStream(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // Copies up to `count` bytes into `out`; returns how many there were.
  std::size_t Read(std::uint8_t* out, std::size_t count) {
    const std::size_t n = count < Remaining() ? count : Remaining();
    for (std::size_t i = 0; i < n; ++i) out[i] = bytes_[position_ + i];
    position_ += n;
    return n;
  }
  std::size_t Remaining() const { return bytes_.size() - position_; }
  std::size_t Position() const { return position_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};
