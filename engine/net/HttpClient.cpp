/*
 * Runs HTTP transfers on libcurl's multi interface. Send checks a request, sets up an easy handle
 * and stores a Transfer in a map under its id; Poll drives the handles, finds each ended transfer
 * through the id kept in its handle, and runs the completions. Meanwhile curl feeds OnHeader and
 * OnBody, which fill the response or a ".part" file, and Finish settles the error and the fate of
 * that file. Send, Poll and Cancel change the map without a lock, so calls on one client must not
 * overlap across threads.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {
namespace {

// curl_global_init has to come before other curl use, and call_once keeps further clients from
// repeating it.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// Returns the first match only. For a header that may repeat, such as Set-Cookie, go through
// headers instead.
std::string HttpResponse::Header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (EqualsIgnoreCase(key, name)) return value;
  return {};
}

struct HttpClient::Impl {
  // Must keep a fixed address while its handle lives: curl holds raw pointers to the struct, its
  // error buffer and the request body. Moving the owning unique_ptr does not disturb them.
  struct Transfer {
    Id id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest request;
    HttpResponse response;
    Done done;
    // Open only while a download is under way; OnBody and Finish take a non-null value to mean the
    // body goes to disk.
    std::FILE* file = nullptr;
    std::string partPath;
    std::size_t received = 0;
    bool tooLong = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
  };

  CURLM* multi = nullptr;
  Id nextId = 1;
  std::map<Id, std::unique_ptr<Transfer>> transfers;

  // Returning anything but n makes curl abort with a write error. The limit is checked before the
  // chunk is stored: with a limit of 100 and 60 bytes received, a chunk of 50 makes 110 and none
  // of it is kept. A body of exactly 100 bytes passes.
  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->received += n;
    if (t->request.maxBodyBytes > 0 && t->received > t->request.maxBodyBytes) {
      t->tooLong = true;
      return 0;  // aborts the transfer
    }
    // A short write, on a full disk for example, returns less than n and so ends the transfer as
    // well.
    if (t->file) return std::fwrite(data, 1, n, t->file);
    t->response.body.append(data, n);
    return n;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
      t->response.headers.clear();  // a new answer (after a 100 Continue, say)
      return n;
    }
    // Splits at the first colon, so colons inside the value survive. The blank line that closes
    // the headers has none and is dropped.
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return n;
    auto trim = [](std::string_view s) {
      while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
      while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' '))
        s.remove_suffix(1);
      return std::string(s);
    };
    t->response.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    return n;
  }

  // The handle leaves the multi before it is cleaned up, and the header list is freed only after
  // the handle that uses it. Each field is nulled, so a second call does nothing. The null easy
  // also marks a refused request for Poll.
  void Release(Transfer& t) {
    if (t.easy) {
      curl_multi_remove_handle(multi, t.easy);
      curl_easy_cleanup(t.easy);
      t.easy = nullptr;
    }
    if (t.headers) curl_slist_free_all(t.headers);
    t.headers = nullptr;
    if (t.file) std::fclose(t.file);
    t.file = nullptr;
  }

  // Status and error text are read before Release, because both need the live handle or its
  // transfer result.
  void Finish(Transfer& t, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    t.response.status = status;
    // Tested ahead of the curl code, since the abort in OnBody would otherwise be reported as a
    // plain write error.
    if (t.tooLong) {
      t.response.error =
          "the answer is longer than " + std::to_string(t.request.maxBodyBytes) + " bytes";
    } else if (code != CURLE_OK) {
      t.response.error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
    }
    // Noted now because Release closes the file and clears the pointer; the rename below needs it
    // closed.
    const bool fileOk = t.file != nullptr;
    Release(t);
    if (fileOk) {
      std::error_code ec;
      if (t.response.error.empty() && status < 400) {
        std::filesystem::rename(t.partPath, t.request.downloadPath, ec);
        if (ec) t.response.error = "cannot write " + t.request.downloadPath + ": " + ec.message();
      }
      // After a successful rename nothing is left under this name; in the other cases this deletes
      // the partial download.
      std::filesystem::remove(t.partPath, ec);
    }
  }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
  GlobalInit();
  impl_->multi = curl_multi_init();
}

// Transfers still held are dropped without running their completions. Their handles must be
// released before the multi handle is cleaned up.
HttpClient::~HttpClient() {
  for (auto& [id, t] : impl_->transfers) {
    impl_->Release(*t);
    if (!t->partPath.empty()) {
      std::error_code ec;
      std::filesystem::remove(t->partPath, ec);
    }
  }
  if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

HttpClient::Id HttpClient::Send(HttpRequest request, Done done) {
  auto t = std::make_unique<Impl::Transfer>();
  t->id = impl_->nextId++;
  t->request = std::move(request);
  t->done = std::move(done);
  // Copied because t is moved into the map before the id is returned, here and in fail.
  const Id id = t->id;
  auto fail = [&](std::string why) {
    // Reported from the next Poll, like every other completion.
    t->response.error = std::move(why);
    impl_->Release(*t);
    if (!t->partPath.empty()) {
      std::error_code ec;
      std::filesystem::remove(t->partPath, ec);
    }
    impl_->transfers.emplace(id, std::move(t));
    return id;
  };
  const auto& url = t->request.url;
  if (!(url.starts_with("http://") || url.starts_with("https://")))
    return fail("only http and https addresses are allowed");
  t->easy = curl_easy_init();
  if (!t->easy) return fail("cannot start a transfer");
  if (!t->request.downloadPath.empty()) {
    t->partPath = t->request.downloadPath + ".part";
    std::error_code ec;
    const std::filesystem::path target(t->request.downloadPath);
    // The error code is not looked at: if the folder could not be made, the fopen below fails and
    // reports it.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    t->file = std::fopen(t->partPath.c_str(), "wb");
    if (!t->file) return fail("cannot write " + t->request.downloadPath);
  }
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps curl from using signals for time-outs, which does not suit programs with several
  // threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  // Curl reads 0 as no time limit, so the value is held to at least 1 ms: 1.5 s gives 1500, and
  // 0.0004 s gives 1 rather than 0.
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS,
                   static_cast<long>(std::max(1.0, t->request.timeoutSeconds * 1000.0)));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  const std::string& method = t->request.method;
  if (method == "GET") {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    // HEAD set as a mere custom method would leave curl waiting for a body that never comes.
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  // An empty POST or PUT enters here too, so that curl sends a body of length zero.
  if (!t->request.body.empty() || method == "POST" || method == "PUT") {
    // The explicit size lets the body contain zero bytes. POSTFIELDS keeps the pointer without
    // copying, which works because the body lives in the Transfer.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(t->request.body.size()));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->request.body.data());
  }
  // No "Expect: 100-continue" round trip for small bodies.
  t->headers = curl_slist_append(t->headers, "Expect:");
  for (const auto& [name, value] : t->request.headers) {
    // A line break would split one header into two, and a colon would move the point where the
    // name ends. By now a handle and perhaps a file exist; fail releases them.
    if (name.find_first_of(":\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos)
      return fail("a request header holds a line break or a colon in its name");
    t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
  // Stores the id itself in the pointer value, not an address, so Poll can look it up in the map.
  curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)));
  curl_multi_add_handle(impl_->multi, e);
  impl_->transfers.emplace(id, std::move(t));
  return id;
}

// Release comes before the erase, as curl still points into the Transfer. An ended transfer whose
// completion is waiting in the current Poll has already left the map, so this returns false and
// the completion still runs.
bool HttpClient::Cancel(Id id) {
  auto it = impl_->transfers.find(id);
  if (it == impl_->transfers.end()) return false;
  impl_->Release(*it->second);
  if (!it->second->partPath.empty()) {
    std::error_code ec;
    std::filesystem::remove(it->second->partPath, ec);
  }
  impl_->transfers.erase(it);
  return true;
}

void HttpClient::Poll(int waitMs) {
  int running = 0;
  curl_multi_perform(impl_->multi, &running);
  // Waits only if something is running. The second perform handles what arrived during the wait,
  // so it need not stay until the next Poll.
  if (waitMs > 0 && running > 0) {
    curl_multi_poll(impl_->multi, nullptr, 0, waitMs, nullptr);
    curl_multi_perform(impl_->multi, &running);
  }

  // Ended transfers leave the map before any completion runs. A completion can therefore call Send
  // or Cancel without upsetting a loop over the map, and IsDone is already true for its own id.
  std::vector<std::unique_ptr<Impl::Transfer>> finished;
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    void* priv = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
    const Id id = static_cast<Id>(reinterpret_cast<std::uintptr_t>(priv));
    auto it = impl_->transfers.find(id);
    if (it == impl_->transfers.end()) continue;
    // The result is read as an argument before Finish removes the handle; msg is not valid after
    // that.
    impl_->Finish(*it->second, msg->data.result);
    finished.push_back(std::move(it->second));
    impl_->transfers.erase(it);
  }
  // Requests refused before they started.
  for (auto it = impl_->transfers.begin(); it != impl_->transfers.end();) {
    if (!it->second->easy) {
      finished.push_back(std::move(it->second));
      it = impl_->transfers.erase(it);
    } else {
      ++it;
    }
  }
  // Ids grow with each Send, so completions within one Poll run in sending order, refused requests
  // included.
  std::sort(finished.begin(), finished.end(),
            [](const auto& a, const auto& b) { return a->id < b->id; });
  // Completions may send new requests; they start in a later Poll.
  for (auto& t : finished) {
    if (!t->response.error.empty())
      Log::Debugf("[HttpClient] {} {} failed: {}", t->request.method, t->request.url,
                  t->response.error);
    if (t->done) t->done(t->response);
  }
}

// Also true for a cancelled id or one that was never given out.
bool HttpClient::IsDone(Id id) const {
  return !impl_->transfers.contains(id);
}

// Includes refused requests until the next Poll reports them.
std::size_t HttpClient::Active() const {
  return impl_->transfers.size();
}

}  // namespace engine
