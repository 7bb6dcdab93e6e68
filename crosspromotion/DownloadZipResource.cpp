/*
 * Fetches a newer animation archive from the configured web host and unpacks it into the
 * persistent data folder. Run is the whole sequence: it builds two links, reads the remote version
 * number, downloads the archive if that number is higher, checks it and hands it to Install. Get
 * performs each request and leaves the answer in response_, which holds one answer at a time, so
 * requests must follow one another. Update polls the client while Run is suspended. Each way out
 * of Run sets the stage to Finished, and the stored version rises only after a complete install.
 */
#include "crosspromotion/DownloadZipResource.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <system_error>

#include "core/GameServices.h"
#include "crosspromotion/CrossPromotionState.h"
#include "crosspromotion/Utils.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/Sha256.h"
#include "engine/storage/ZipArchive.h"

namespace {

std::string Trimmed(std::string_view text) {
  const auto begin = text.find_first_not_of(" \t\r\n");
  // Text made only of blanks has no first character to cut from, so it ends here.
  if (begin == std::string_view::npos) return {};
  const auto end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(begin, end - begin + 1));
}

// A decimal whole number, blanks around it allowed.
std::optional<std::int32_t> ParseVersion(std::string_view body) {
  const std::string text = Trimmed(body);
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool Succeeded(const engine::HttpResponse& response) {
  return !response.IsNetworkError() && response.status >= 200 && response.status < 300;
}

}  // namespace

DownloadZipResource* DownloadZipResource::instance(engine::Engine& engine) {
  return CrossPromotionState::Of(engine).download.get();
}

// Inner blanks go as well as outer ones: "My Game" becomes "MyGame".
std::string DownloadZipResource::LinkFolderName(const std::string& productName) {
  std::string name = Trimmed(productName);
  name.erase(std::remove_if(name.begin(), name.end(),
                            [](unsigned char c) { return std::isspace(c) != 0; }),
             name.end());
  return name;
}

void DownloadZipResource::Awake() {
  auto& state = CrossPromotionState::Of(engine());
  if (auto* first = state.download.get(); first && first != this && !first->IsBeingDestroyed()) {
    duplicate_ = true;
    // Removes the whole game object, not just this component.
    engine().Destroy(&gameObject());
    return;
  }
  state.download = this;
  gameObject().SetPersistent(true);
  // Made only for the instance that is kept; on a duplicate the pointer stays null, which is why
  // Update tests it.
  http_ = std::make_unique<engine::HttpClient>();
}

void DownloadZipResource::Start() {
  if (duplicate_) return;
  engine().Scheduler().Start(Run(), {}, this);
}

void DownloadZipResource::Update() {
  if (http_) http_->Poll();
}

engine::Routine DownloadZipResource::Get(std::string url, std::size_t maxBytes) {
  // Must come before the request is sent, or the wait below would end at once on the previous
  // answer.
  response_.reset();
  engine::HttpRequest request;
  request.url = std::move(url);
  request.maxBodyBytes = maxBytes;
  request.timeoutSeconds = 30;
  // Two requests per run: no connection is kept open for later.
  request.headers.emplace_back("Connection", "close");
  http_->Send(std::move(request), [this](const engine::HttpResponse& r) { response_ = r; });
  // Once this wait ends response_ holds a value, so Run can dereference it without a test.
  co_await engine::WaitUntil([this] { return response_.has_value(); });
}

engine::Routine DownloadZipResource::Run() {
  const CrossPromotionDeployment& deployment = CrossPromotionState::Of(engine()).deployment;
  const std::string product = LinkFolderName(deployment.productName);
  const std::string& base = deployment.resourceBaseAddress;
  // Only a checked web folder and a product name that stays one plain path part make links.
  const bool productOk = !product.empty() &&
                         std::all_of(product.begin(), product.end(),
                                     [](unsigned char c) {
                                       // A slash is not among the allowed characters, so the name
                                       // cannot add a folder level to the link.
                                       return std::isalnum(c) || c == '_' || c == '-' || c == '.';
                                     }) &&
                         product.find("..") == std::string::npos;
  if (CrossPromotionDeployment::IsUsableBaseAddress(base) && productOk) {
    linkResource = base + product + "/CrossPromotion.zip";
    linkVersion = base + product + "/crossPromotionVersion.txt";
  }
  engine::Log::Debug("Link Resource: " + linkResource);
  engine::Log::Debug("Link Version: " + linkVersion);
  engine::Preferences& prefs = GameServices::Prefs();
  // With nothing stored the version counts as 1, so a host must publish 2 or higher before a first
  // download happens.
  currentVersion = prefs.GetInt(kVersionKey, 1);
  // An unset host is normal and only noted; a host or product name that is set but unusable leaves
  // the links empty and is reported as an error below.
  if (base.empty()) {
    // The usual desktop set-up: no web host is named, so the bundled animations are used.
    engine::Log::Debug("[CrossPromotion] No web host is set: no animations are downloaded");
    stage_ = Stage::Finished;
    co_return;
  }
  if (linkResource.empty() || linkVersion.empty()) {
    engine::Log::Error("Please include the resource and version link address");
    stage_ = Stage::Finished;
    co_return;
  }
  const std::filesystem::path persistent = GameServices::PersistentDataPath();
  engine::Log::Debug("Downloaded resource to: " + (persistent / "CrossPromotion").string());
  if (!Utils::CheckIfInternet()) {
    stage_ = Stage::Finished;
    co_return;
  }

  stage_ = Stage::CheckingVersion;
  engine::Log::Debug("Cheking cross promotion verison...");
  engine::Log::Debug("Current version: " + std::to_string(currentVersion));
  // The version is a tiny file of its own, so an unchanged archive costs one small request.
  co_await Get(linkVersion, kMaxVersionBytes);
  // An error page is no version, whatever its body says.
  const std::optional<std::int32_t> remote =
      Succeeded(*response_) ? ParseVersion(response_->body) : std::nullopt;
  if (!remote) {
    engine::Log::Warning("[CrossPromotion] no version number from the host (status " +
                         std::to_string(response_->status) + ")");
    stage_ = Stage::Finished;
    co_return;
  }
  if (currentVersion >= *remote) {
    engine::Log::Debug("No updated version for cross promotion. Locale version: " +
                       std::to_string(currentVersion) +
                       " Remote version: " + std::to_string(*remote));
    stage_ = Stage::Finished;
    co_return;
  }

  // Over plain http anyone on the way can replace the archive: it is taken only when the
  // settings name its digest, which the bytes must then match.
  const bool secure = linkResource.starts_with("https://");
  if (!secure && deployment.archiveSha256.empty()) {
    engine::Log::Warning(
        "[CrossPromotion] not downloading the archive over plain http without its SHA-256 in the "
        "settings");
    stage_ = Stage::Finished;
    co_return;
  }

  stage_ = Stage::Downloading;
  engine::Log::Debug("Downloading promotion resource file..." + linkResource);
  co_await Get(linkResource, kMaxArchiveBytes);
  engine::Log::Debug("Data path: " + GameServices::GameDataPath().string());
  const std::filesystem::path archive = persistent / kArchiveFile;
  const std::filesystem::path folder = persistent / kExtractFolder;
  // The order matters: the digest is checked on the bytes in memory, so a mismatch is refused
  // before anything is written, and a failure at any step leaves the stored version alone, so the
  // next run tries again.
  if (!Succeeded(*response_)) {
    engine::Log::Warning("[CrossPromotion] the archive download failed: " +
                         (response_->error.empty() ? "status " + std::to_string(response_->status)
                                                   : response_->error));
  } else if (!deployment.archiveSha256.empty() &&
             engine::Sha256Hex(response_->body) != deployment.archiveSha256) {
    engine::Log::Warning("[CrossPromotion] the archive does not match its SHA-256; refused");
  } else if (!engine::AtomicFile::WriteText(archive, response_->body)) {
    engine::Log::Warning("[CrossPromotion] cannot keep the downloaded archive");
  } else if (Install(archive, folder)) {
    engine::Log::Debug("Downloaded resource to: " + folder.string());
    prefs.SetInt(kVersionKey, *remote);
    currentVersion = *remote;
  }
  // The archive is only a temporary file and goes after success and failure alike. The error code
  // is ignored because the file may never have been written.
  std::error_code ec;
  std::filesystem::remove(archive, ec);
  // Frees the archive's bytes, which would otherwise stay in memory as long as this component.
  response_.reset();
  stage_ = Stage::Finished;
}

// Unpacks into a folder beside the target first, so a broken archive is noticed before any
// existing file is touched. Returns true only when each unpacked file has been moved into place;
// after a failed move the files already moved stay.
bool DownloadZipResource::Install(const std::filesystem::path& archive,
                                  const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path incoming = folder;
  // Appends to the folder's name rather than adding a path part, so the new folder is a sibling of
  // the target and the renames below need no copying.
  incoming += ".incoming";
  // Clears what an interrupted earlier run may have left; a missing folder is no error.
  std::filesystem::remove_all(incoming, ec);
  const engine::ZipExtractResult unpacked = engine::ExtractZip(archive, incoming);
  bool ok = unpacked.ok;
  // Each file replaces its namesake at once; files of earlier archives that this one does not
  // carry stay.
  for (const std::string& name : unpacked.files) {
    if (!ok) break;
    const std::filesystem::path target = folder / name;
    std::filesystem::create_directories(target.parent_path(), ec);
    // The error code is tested, not the return value, because create_directories also returns
    // false when the folder already exists.
    if (!ec) std::filesystem::rename(incoming / name, target, ec);
    if (ec) {
      engine::Log::Warning("[CrossPromotion] cannot place " + name + ": " + ec.message());
      ok = false;
    }
  }
  // After a success only emptied folders remain here, after a failure the files not yet moved; ok
  // keeps its value whatever this removal reports.
  std::filesystem::remove_all(incoming, ec);
  return ok;
}
