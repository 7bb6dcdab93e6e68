/*
 * Turns integers, text and byte blocks into big-endian bytes and back. The writer methods append
 * to the vector that Buffer() returns, so calls must be made in the order the reader will take the
 * fields. On the reading side Need guards each access to the data, and a failure sticks: callers
 * can read a whole message and check Ok() or Done() once at the end.
 */
#include "hosted/net/Wire.h"

#include <algorithm>

namespace hosted::net {

void WireWriter::U16(std::uint16_t v) {
  auto& b = Buffer();
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}

// High byte first: 0x01020304 goes out as 01 02 03 04.
void WireWriter::U32(std::uint32_t v) {
  auto& b = Buffer();
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

void WireWriter::I64(std::int64_t v) {
  const auto u = static_cast<std::uint64_t>(v);
  U32(static_cast<std::uint32_t>(u >> 32));
  U32(static_cast<std::uint32_t>(u));
}

void WireWriter::Text(std::string_view v) {
  const std::size_t n = std::min<std::size_t>(v.size(), 65535);
  U16(static_cast<std::uint16_t>(n));
  auto& b = Buffer();
  b.insert(b.end(), v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n));
}

void WireWriter::Bytes(std::span<const std::uint8_t> v) {
  const std::size_t n = std::min<std::size_t>(v.size(), 65535);
  U16(static_cast<std::uint16_t>(n));
  Raw(v.first(n));
}

void WireWriter::Raw(std::span<const std::uint8_t> v) {
  auto& b = Buffer();
  b.insert(b.end(), v.begin(), v.end());
}

// pos_ never passes the end of data_, so the subtraction cannot wrap; pos_ + n could, for a huge
// n.
bool WireReader::Need(std::size_t n) {
  if (!ok_ || data_.size() - pos_ < n) {
    ok_ = false;
    return false;
  }
  return true;
}

std::uint8_t WireReader::U8() {
  if (!Need(1)) return 0;
  return data_[pos_++];
}

bool WireReader::Bool() {
  const std::uint8_t v = U8();
  if (v > 1) ok_ = false;
  return ok_ && v == 1;
}

std::uint16_t WireReader::U16() {
  if (!Need(2)) return 0;
  const auto v = static_cast<std::uint16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
  pos_ += 2;
  return v;
}

std::uint32_t WireReader::U32() {
  if (!Need(4)) return 0;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | data_[pos_ + static_cast<std::size_t>(i)];
  pos_ += 4;
  return v;
}

std::int64_t WireReader::I64() {
  // Two statements fix the order of the reads; operands of one expression could be evaluated
  // either way round.
  const std::uint64_t hi = U32();
  const std::uint64_t lo = U32();
  if (!ok_) return 0;
  return static_cast<std::int64_t>((hi << 32) | lo);
}

std::string WireReader::Text(std::size_t maxLength) {
  const std::size_t n = U16();
  // Marking the reader bad here makes Need refuse even when all n bytes are present.
  if (n > maxLength) ok_ = false;
  if (!Need(n)) return {};
  std::string v(reinterpret_cast<const char*>(data_.data() + pos_), n);
  pos_ += n;
  return v;
}

std::vector<std::uint8_t> WireReader::Bytes(std::size_t maxLength) {
  const std::size_t n = U16();
  if (n > maxLength) ok_ = false;
  if (!Need(n)) return {};
  std::vector<std::uint8_t> v(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                              data_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
  pos_ += n;
  return v;
}

}  // namespace hosted::net
