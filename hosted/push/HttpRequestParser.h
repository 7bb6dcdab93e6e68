#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hosted::http {

struct ParserLimits {
  std::size_t maxHeaderBytes = 8 * 1024;  // request line and headers together
  std::size_t maxHeaders = 64;
  std::size_t maxBodyBytes = 64 * 1024;  // the body as sent, with or without chunks
};

struct Request {
  std::string method;
  std::string target;    // path and query, as sent
  int minorVersion = 1;  // HTTP/1.<minorVersion>
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name (names compare without case); nullopt when absent.
  std::optional<std::string> Header(std::string_view name) const;
  std::string Path() const;
  // A query parameter, percent-decoded; empty when absent.
  std::string QueryParameter(std::string_view name) const;
  // Whether the client wants the connection kept after the answer.
  bool KeepAlive() const;
  bool ExpectsContinue() const;
};

// Reads HTTP/1.x requests from a byte stream in any pieces, one at a time, within limits.
// Every size is checked before it is buffered: nothing a client sends makes the parser hold
// more than the limits. The caller sees each request's headers before its body is read, and
// decides whether the body is wanted at all.
class RequestParser {
 public:
  enum class State {
    NeedMore,     // feed more bytes
    HeadersDone,  // headers read: call ReadBody() to go on, or answer without reading it
    Complete,     // the whole request is read
    Error,        // the request is malformed or past a limit (ErrorStatus() says which)
  };

  explicit RequestParser(ParserLimits limits = {}) : limits_(limits) {}

  // Takes bytes (kept when they follow the current request) and parses as far as it can.
  State Feed(std::span<const std::uint8_t> bytes);
  // After HeadersDone: reads the body from what is buffered and what comes later.
  State ReadBody();
  // Starts on the next request of the stream (after Complete), with the bytes left over.
  State Next();

  State Current() const { return state_; }
  const Request& Get() const { return request_; }
  // 400 malformed, 413 body too large, 431 headers too large, 501 unsupported transfer coding.
  int ErrorStatus() const { return errorStatus_; }
  const std::string& ErrorText() const { return errorText_; }
  // Bytes held that no state has consumed yet.
  std::size_t Buffered() const { return buffer_.size() - pos_; }
  bool Started() const { return started_; }

 private:
  enum class Phase { Head, Body, ChunkSize, ChunkData, ChunkDataEnd, Trailers, Done };
  State Parse();
  State ParseHead();
  State ParseBody();
  State Fail(int status, std::string text);
  bool TakeLine(std::string& line, std::size_t limit, bool& tooLong);

  ParserLimits limits_;
  std::string buffer_;
  std::size_t pos_ = 0;
  Phase phase_ = Phase::Head;
  State state_ = State::NeedMore;
  Request request_;
  bool chunked_ = false;
  std::size_t contentLength_ = 0;
  std::size_t chunkLeft_ = 0;
  std::size_t headBytes_ = 0;
  bool started_ = false;
  int errorStatus_ = 0;
  std::string errorText_;
};

}  // namespace hosted::http
