/*
 * Parses HTTP/1.x requests step by step from bytes that may arrive split anywhere. Feed appends to
 * buffer_ and Parse continues from pos_ in the current phase_, so no step depends on how the bytes
 * were cut. Control goes back to the caller at HeadersDone, and only ReadBody moves on to the
 * body, read by length or by chunks. After Complete, Next clears the request but keeps unread
 * bytes, which may hold the next one. Failures go through Fail, and no later call leaves the state
 * it sets.
 */
#include "hosted/push/HttpRequestParser.h"

#include <algorithm>
#include <cctype>

namespace hosted::http {
namespace {

constexpr std::size_t kMaxMethodLength = 16;
constexpr std::size_t kMaxChunkLine = 64;

// The cast matters: std::tolower is undefined for a negative char, which bytes from 0x80 up are
// where char is signed.
char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsTokenChar(char c) {
  if (std::isalnum(static_cast<unsigned char>(c))) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsTokenChar);
}

// The result views the caller's text, so it must not outlive it. Only spaces and tabs go, the
// blanks HTTP allows around a value.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Whether a comma-separated header value lists `token`.
bool ListsToken(std::string_view value, std::string_view token) {
  // Members are trimmed and compared without case: "Upgrade, Close" lists "close", while "closed"
  // does not.
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    if (SameText(Trim(value.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return false;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes form style: "a%2Fb+c" gives "a/b c", 2F being 2 * 16 + 15 = 47. A percent sign without
// two hex digits after it is copied as it stands, so "100%" stays "100%".
std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out.push_back(' ');
    } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> Request::Header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (SameText(key, name)) return value;
  return std::nullopt;
}

std::string Request::Path() const {
  return target.substr(0, target.find('?'));
}

std::string Request::QueryParameter(std::string_view name) const {
  const std::size_t question = target.find('?');
  if (question == std::string::npos) return {};
  std::string_view query(target);
  query.remove_prefix(question + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const std::size_t eq = pair.find('=');
    // Names are compared after decoding, so an escaped name still matches. The first match wins,
    // and a name without '=' gives an empty string, the same as an absent one.
    if (PercentDecode(pair.substr(0, eq)) == name)
      return eq == std::string_view::npos ? std::string() : PercentDecode(pair.substr(eq + 1));
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return {};
}

bool Request::KeepAlive() const {
  const auto connection = Header("Connection");
  // HTTP/1.0 closes unless the client asks to keep the connection; HTTP/1.1 keeps it unless the
  // client asks to close.
  if (minorVersion == 0) return connection && ListsToken(*connection, "keep-alive");
  return !connection || !ListsToken(*connection, "close");
}

bool Request::ExpectsContinue() const {
  const auto expect = Header("Expect");
  return expect && SameText(Trim(*expect), "100-continue");
}

// The Error state is final: Feed, ReadBody and Next all return it unchanged, so the first status
// and text stay.
RequestParser::State RequestParser::Fail(int status, std::string text) {
  errorStatus_ = status;
  errorText_ = std::move(text);
  state_ = State::Error;
  return state_;
}

RequestParser::State RequestParser::Feed(std::span<const std::uint8_t> bytes) {
  if (state_ == State::Error) return state_;
  if (!bytes.empty()) started_ = true;
  // Consumed bytes go before new ones come, so the buffer holds at most what is unparsed.
  if (pos_ > 0) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  // With the default limits this is 8192 + 65536 + 128 = 73856 bytes, counting the unparsed rest
  // and the new bytes together.
  const std::size_t most = limits_.maxHeaderBytes + limits_.maxBodyBytes + kMaxChunkLine * 2;
  if (buffer_.size() + bytes.size() > most) {
    // More than one whole request may hold: a client that sends past that without waiting
    // for the answers is refused.
    if (phase_ == Phase::Head) return Fail(431, "request header too large");
    return Fail(413, "request body too large");
  }
  buffer_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (state_ != State::NeedMore) return state_;  // the caller has yet to act on the state
  return Parse();
}

RequestParser::State RequestParser::ReadBody() {
  // Outside HeadersDone this changes nothing. Parse runs at once because the body may already be
  // buffered, and a body of length 0 completes without further bytes.
  if (state_ != State::HeadersDone) return state_;
  phase_ = chunked_ ? Phase::ChunkSize : Phase::Body;
  state_ = State::NeedMore;
  return Parse();
}

RequestParser::State RequestParser::Next() {
  if (state_ != State::Complete) return state_;
  request_ = Request{};
  phase_ = Phase::Head;
  state_ = State::NeedMore;
  chunked_ = false;
  contentLength_ = 0;
  chunkLeft_ = 0;
  headBytes_ = 0;
  // Bytes left from the last read already belong to the next request, so it counts as started
  // before any Feed. buffer_ and pos_ are not reset, or those bytes would be lost.
  started_ = Buffered() > 0;
  return Parse();
}

RequestParser::State RequestParser::Parse() {
  if (phase_ == Phase::Head) return ParseHead();
  return ParseBody();
}

// One line ending in LF (a CR before it is dropped). False when none is whole yet; tooLong is
// set when the line would pass `limit` bytes.
bool RequestParser::TakeLine(std::string& line, std::size_t limit, bool& tooLong) {
  tooLong = false;
  const std::size_t end = buffer_.find('\n', pos_);
  if (end == std::string::npos) {
    tooLong = buffer_.size() - pos_ > limit;
    return false;
  }
  const std::size_t length = end - pos_ + 1;
  // The limit counts the line ending too. It is checked for whole lines as well, since one large
  // Feed can bring an overlong line together with its LF.
  if (length > limit) {
    tooLong = true;
    return false;
  }
  line.assign(buffer_, pos_, end - pos_);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  pos_ = end + 1;
  return true;
}

// Takes whole lines until the empty one that ends the headers. A return for more bytes loses
// nothing: headBytes_ and request_ carry the progress, and an empty method tells that the request
// line is still to come.
RequestParser::State RequestParser::ParseHead() {
  std::string line;
  bool tooLong = false;
  while (true) {
    const std::size_t room = limits_.maxHeaderBytes - std::min(headBytes_, limits_.maxHeaderBytes);
    const std::size_t before = pos_;
    if (!TakeLine(line, room, tooLong)) {
      if (tooLong) return Fail(431, "request header too large");
      return state_ = State::NeedMore;
    }
    // Blank lines count as well, so a client cannot send them without end.
    headBytes_ += pos_ - before;
    if (request_.method.empty()) {
      if (line.empty()) continue;  // blank lines before a request are allowed
      const std::size_t first = line.find(' ');
      // For "GET /a HTTP/1.1" first is 3 and second is 6, so the target is the 6 - 3 - 1 = 2
      // characters "/a". A third space is refused.
      const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
      if (second == std::string::npos || line.find(' ', second + 1) != std::string::npos)
        return Fail(400, "malformed request line");
      const std::string method = line.substr(0, first);
      const std::string target = line.substr(first + 1, second - first - 1);
      const std::string version = line.substr(second + 1);
      if (!IsToken(method) || method.size() > kMaxMethodLength)
        return Fail(400, "malformed method");
      if (target.empty() || target.front() != '/' ||
          std::any_of(target.begin(), target.end(),
                      [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }))
        return Fail(400, "malformed target");
      if (version == "HTTP/1.1")
        request_.minorVersion = 1;
      else if (version == "HTTP/1.0")
        request_.minorVersion = 0;
      else
        return Fail(400, "unsupported version");
      request_.method = method;
      request_.target = target;
      continue;
    }
    if (line.empty()) break;  // end of the headers
    if (line.front() == ' ' || line.front() == '\t') return Fail(400, "folded header");
    const std::size_t colon = line.find(':');
    // A space is no token character, so "Name : x" is refused.
    if (colon == std::string::npos || !IsToken(std::string_view(line).substr(0, colon)))
      return Fail(400, "malformed header");
    const std::string_view value = Trim(std::string_view(line).substr(colon + 1));
    if (std::any_of(value.begin(), value.end(), [](char c) {
          const auto b = static_cast<unsigned char>(c);
          return (b < 0x20 && b != '\t') || b == 0x7f;
        }))
      return Fail(400, "control character in a header");
    if (request_.headers.size() >= limits_.maxHeaders) return Fail(431, "too many headers");
    request_.headers.emplace_back(line.substr(0, colon), std::string(value));
  }

  // How the body is framed. A request naming both framings could be read two ways by two
  // readers; it is refused.
  const auto transfer = request_.Header("Transfer-Encoding");
  bool hasLength = false;
  for (const auto& [key, value] : request_.headers) {
    if (!SameText(key, "Content-Length")) continue;
    // Twelve digits at most keep std::stoull from overflowing, and the digit test keeps it from
    // throwing.
    if (value.empty() || value.size() > 12 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return Fail(400, "malformed content length");
    const std::size_t length = std::stoull(value);
    // Repeated equal lengths pass; differing ones would leave the end of the body in doubt.
    if (hasLength && length != contentLength_) return Fail(400, "conflicting content lengths");
    hasLength = true;
    contentLength_ = length;
  }
  if (transfer) {
    if (hasLength) return Fail(400, "both content length and transfer coding");
    if (!SameText(Trim(*transfer), "chunked")) return Fail(501, "unsupported transfer coding");
    // The total of a chunked body is not known yet; ParseBody checks it chunk by chunk.
    chunked_ = true;
  } else if (contentLength_ > limits_.maxBodyBytes) {
    return Fail(413, "request body too large");
  }
  return state_ = State::HeadersDone;
}

// A phase either goes on to the next through the loop or returns NeedMore with phase_ unchanged,
// so the next Feed resumes there. Chunks cycle through ChunkSize, ChunkData and ChunkDataEnd until
// a size of 0 leads to Trailers.
RequestParser::State RequestParser::ParseBody() {
  std::string line;
  bool tooLong = false;
  while (true) {
    switch (phase_) {
      case Phase::Body: {
        const std::size_t want = contentLength_ - request_.body.size();
        const std::size_t take = std::min(want, Buffered());
        request_.body.append(buffer_, pos_, take);
        pos_ += take;
        if (request_.body.size() < contentLength_) return state_ = State::NeedMore;
        phase_ = Phase::Done;
        return state_ = State::Complete;
      }
      case Phase::ChunkSize: {
        if (!TakeLine(line, kMaxChunkLine, tooLong)) {
          if (tooLong) return Fail(400, "malformed chunk size");
          return state_ = State::NeedMore;
        }
        // Anything after ';' is a chunk extension and is ignored: "1A;x=y" gives 1 * 16 + 10 = 26
        // bytes.
        const std::string_view digits = std::string_view(line).substr(0, line.find(';'));
        if (Trim(digits).empty() || Trim(digits).size() > 8)
          return Fail(400, "malformed chunk size");
        std::size_t size = 0;
        for (char c : Trim(digits)) {
          const int v = HexValue(c);
          if (v < 0) return Fail(400, "malformed chunk size");
          size = size * 16 + static_cast<std::size_t>(v);
        }
        if (request_.body.size() + size > limits_.maxBodyBytes)
          return Fail(413, "request body too large");
        if (size == 0) {
          phase_ = Phase::Trailers;
        } else {
          chunkLeft_ = size;
          phase_ = Phase::ChunkData;
        }
        break;
      }
      case Phase::ChunkData: {
        const std::size_t take = std::min(chunkLeft_, Buffered());
        request_.body.append(buffer_, pos_, take);
        pos_ += take;
        chunkLeft_ -= take;
        if (chunkLeft_ > 0) return state_ = State::NeedMore;
        phase_ = Phase::ChunkDataEnd;
        break;
      }
      case Phase::ChunkDataEnd: {
        // Room for CR LF and no more: the data must end exactly where the chunk size said.
        if (!TakeLine(line, 2, tooLong)) {
          if (tooLong) return Fail(400, "malformed chunk end");
          return state_ = State::NeedMore;
        }
        if (!line.empty()) return Fail(400, "malformed chunk end");
        phase_ = Phase::ChunkSize;
        break;
      }
      case Phase::Trailers: {
        // Trailers share the budget of the head: after 8000 header bytes of 8192, 192 are left.
        const std::size_t room =
            limits_.maxHeaderBytes - std::min(headBytes_, limits_.maxHeaderBytes);
        const std::size_t before = pos_;
        if (!TakeLine(line, room, tooLong)) {
          if (tooLong) return Fail(431, "request trailers too large");
          return state_ = State::NeedMore;
        }
        headBytes_ += pos_ - before;
        if (line.empty()) {
          phase_ = Phase::Done;
          return state_ = State::Complete;
        }
        break;  // trailers are read and dropped
      }
      case Phase::Head:
      case Phase::Done:
        return state_;
    }
  }
}

}  // namespace hosted::http
