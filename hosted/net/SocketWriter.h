#pragma once

#include <asio.hpp>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace hosted::net {

// The write side of one connection's socket (used on the socket's I/O thread only). Bytes
// queued while a write is in flight go out together in the next one, so at most one write
// is ever pending on the socket. The owner (a connection held by shared_ptr) is told when
// everything queued is written (`OnWritesDrained()`) or a write failed (`OnWriteFailed(ec)`).
class SocketWriter {
 public:
  void Queue(std::span<const std::uint8_t> bytes) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  }
  void Queue(std::vector<std::uint8_t>&& bytes) {
    if (pending_.empty())
      pending_.swap(bytes);
    else
      pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  }
  bool Writing() const { return writing_; }
  bool HasPending() const { return !pending_.empty(); }
  // Bytes not yet taken by the peer's socket: queued and in flight.
  std::size_t QueuedBytes() const { return pending_.size() + inFlight_.size(); }
  // Forgets what is queued and not yet in flight.
  void DropPending() { std::vector<std::uint8_t>().swap(pending_); }

  // Writes what is queued, then what was queued meanwhile, until nothing is left. The owner
  // is kept alive until its last write has finished.
  template <typename Owner>
  void WriteNext(asio::ip::tcp::socket& socket, std::shared_ptr<Owner> owner) {
    if (pending_.empty()) {
      writing_ = false;
      owner->OnWritesDrained();
      return;
    }
    writing_ = true;
    inFlight_.swap(pending_);
    pending_.clear();
    asio::async_write(socket, asio::buffer(inFlight_),
                      [this, &socket, owner](asio::error_code ec, std::size_t) {
                        inFlight_.clear();
                        if (ec) {
                          writing_ = false;
                          owner->OnWriteFailed(ec);
                          return;
                        }
                        WriteNext(socket, owner);
                      });
  }

 private:
  std::vector<std::uint8_t> pending_;
  std::vector<std::uint8_t> inFlight_;
  bool writing_ = false;
};

}  // namespace hosted::net
