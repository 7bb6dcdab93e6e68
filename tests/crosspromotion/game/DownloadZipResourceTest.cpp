#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>

#include "crosspromotion/DownloadZipResource.h"
#include "engine/device/DeviceServices.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/Sha256.h"
#include "tests/crosspromotion/game/CrossPromotionFixture.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ZipWriter.h"

namespace crosspromotiontest {
namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The web host: a version text and an archive under the product's folder, and a count of the
// requests that reached it.
class WebHost {
 public:
  explicit WebHost(const std::string& folder = "Arena") {
    server_.Server().Get("/" + folder + "/crossPromotionVersion.txt",
                         [this](const httplib::Request&, httplib::Response& res) {
                           std::lock_guard lock(mutex_);
                           ++versionRequests;
                           res.status = versionStatus;
                           res.set_content(versionBody, "text/plain");
                         });
    server_.Server().Get("/" + folder + "/CrossPromotion.zip",
                         [this](const httplib::Request&, httplib::Response& res) {
                           std::lock_guard lock(mutex_);
                           ++archiveRequests;
                           res.set_content(archive, "application/zip");
                         });
    EXPECT_TRUE(server_.Start());
  }
  std::string Base() const { return server_.Url("/"); }

  std::mutex mutex_;
  std::string versionBody = "4";
  int versionStatus = 200;
  std::string archive;
  std::atomic<int> versionRequests{0};
  std::atomic<int> archiveRequests{0};

 private:
  LoopbackHttpServer server_;
};

class DownloadTest : public CrossPromotionTest {
 protected:
  // Starts the game with the host as the deployment's web host and puts the download (as the
  // start menu does) on a screen, then runs frames until it has finished.
  // The loopback host speaks plain http, so an archive is taken only with its digest given.
  DownloadZipResource& Run(const std::string& base, const std::string& product = "Arena",
                           int storedVersion = 0, const std::string& archiveSha256 = "") {
    CrossPromotionDeployment deployment = Deployment();
    deployment.resourceBaseAddress = base;
    deployment.productName = product;
    deployment.archiveSha256 = archiveSha256;
    Start(deployment);
    if (storedVersion)
      GameServices::Prefs().SetInt(DownloadZipResource::kVersionKey, storedVersion);
    download_ = Engine().CreateObject("DownloadZipResource")->AddComponent<DownloadZipResource>();
    Finish();
    return *download_;
  }
  // Frames until the download is done (bounded in real time: the host answers from its thread).
  void Finish() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (download_->stage() != DownloadZipResource::Stage::Finished &&
           std::chrono::steady_clock::now() < deadline)
      Frames(1);
    ASSERT_EQ(download_->stage(), DownloadZipResource::Stage::Finished);
  }
  int StoredVersion() { return GameServices::Prefs().GetInt(DownloadZipResource::kVersionKey, 1); }
  fs::path Extracted() { return DataDir() / "CrossPromotionAnim" / "CrossPromotion"; }

  static std::string Archive(const std::vector<ZipWriter::Entry>& entries,
                             const fs::path& scratch) {
    EXPECT_TRUE(ZipWriter::Write(scratch, entries));
    return ReadAll(scratch);
  }
  std::string GoodArchive() {
    const ClipFiles clip = SmallClip();
    return Archive(
        {{"CrossPromotion/Nest/nest.png", clip.png}, {"CrossPromotion/Nest/nest.json", clip.json}},
        DataDir().parent_path() / "good.zip");
  }

  DownloadZipResource* download_ = nullptr;
};

TEST_F(DownloadTest, ANewerVersionIsDownloadedUnpackedAndStoredOnce) {
  WebHost host;
  host.archive = GoodArchive();
  DownloadZipResource& download = Run(host.Base(), "Arena", 3, engine::Sha256Hex(host.archive));
  EXPECT_EQ(download.linkVersion, host.Base() + "Arena/crossPromotionVersion.txt");
  EXPECT_EQ(download.linkResource, host.Base() + "Arena/CrossPromotion.zip");
  EXPECT_EQ(host.archiveRequests, 1);
  EXPECT_EQ(StoredVersion(), 4);
  EXPECT_EQ(ReadAll(Extracted() / "Nest" / "nest.json"), SmallClip().json);
  EXPECT_TRUE(fs::exists(Extracted() / "Nest" / "nest.png"));
  EXPECT_FALSE(fs::exists(DataDir() / "moreGames.zip"));
  EXPECT_FALSE(fs::exists(DataDir() / "CrossPromotionAnim.incoming"));

  // A second screen's download removes itself; nothing is asked again in this run.
  Engine().CreateObject("DownloadZipResource")->AddComponent<DownloadZipResource>();
  Frames(5);
  EXPECT_EQ(DownloadZipResource::instance(Engine()), &download);
  EXPECT_EQ(Engine().FindObjectsOfType<DownloadZipResource>().size(), 1u);
  EXPECT_EQ(host.versionRequests, 1);
}

TEST_F(DownloadTest, TheSameVersionDownloadsNothing) {
  WebHost host;
  host.versionBody = "3\n";
  host.archive = GoodArchive();
  Run(host.Base(), "Arena", 3);
  EXPECT_EQ(host.versionRequests, 1);
  EXPECT_EQ(host.archiveRequests, 0);
  EXPECT_EQ(StoredVersion(), 3);
  EXPECT_TRUE(
      log.Contains("No updated version for cross promotion. Locale version: 3 Remote version: 3"));
}

TEST_F(DownloadTest, AProductNameWithBlanksGivesJoinedLinks) {
  WebHost host("NumberArena");
  host.versionBody = "1";
  DownloadZipResource& download = Run(host.Base(), "  Number Arena ");
  EXPECT_EQ(download.linkVersion, host.Base() + "NumberArena/crossPromotionVersion.txt");
  EXPECT_EQ(host.versionRequests, 1);
}

TEST_F(DownloadTest, AnAnswerThatIsNoVersionChangesNothing) {
  const struct {
    const char* body;
    int status;
  } cases[] = {{"abc", 200}, {"", 200}, {"4.5", 200}, {"99999999999", 200}, {"9", 404}, {"9", 500}};
  for (const auto& c : cases) {
    WebHost host;
    host.versionBody = c.body;
    host.versionStatus = c.status;
    host.archive = GoodArchive();
    Run(host.Base());
    EXPECT_EQ(host.versionRequests, 1) << c.body << " " << c.status;
    EXPECT_EQ(host.archiveRequests, 0) << c.body << " " << c.status;
    EXPECT_EQ(StoredVersion(), 1) << c.body << " " << c.status;
  }
}

// A refused archive keeps the stored version (the next start tries again) and every file of the
// animations in use.
TEST_F(DownloadTest, ACorruptOrHostileArchiveIsRefusedWhole) {
  const fs::path scratch = DataDir().parent_path() / "bad.zip";
  const ClipFiles clip = SmallClip();
  const struct {
    const char* why;
    std::string archive;
  } cases[] = {
      {"not a zip", "<html>502 Bad Gateway</html>"},
      {"leaves its folder",
       Archive({{"CrossPromotion/Nest/nest.png", clip.png}, {"../../evil.png", clip.png}},
               scratch)},
      {"a link", Archive({{"CrossPromotion/Nest/nest.json", "/etc/passwd", true}}, scratch)},
      {"oversized", std::string(DownloadZipResource::kMaxArchiveBytes + 1, 'Z')},
  };
  for (const auto& c : cases) {
    Start();
    fs::create_directories(Extracted() / "Nest");
    std::ofstream(Extracted() / "Nest" / "nest.json") << "in use";
    WebHost host;
    host.archive = c.archive;
    Run(host.Base(), "Arena", 0, engine::Sha256Hex(c.archive));
    EXPECT_EQ(host.archiveRequests, 1) << c.why;
    EXPECT_EQ(StoredVersion(), 1) << c.why;
    EXPECT_EQ(ReadAll(Extracted() / "Nest" / "nest.json"), "in use") << c.why;
    EXPECT_FALSE(fs::exists(Extracted() / "Nest" / "nest.png")) << c.why;
    EXPECT_FALSE(fs::exists(DataDir().parent_path() / "evil.png")) << c.why;
    EXPECT_FALSE(fs::exists(DataDir() / "moreGames.zip")) << c.why;
  }
}

// Over plain http the archive could have been swapped on the way: without the digest from the
// settings it is not fetched, and with one it is unpacked only when its bytes match.
TEST_F(DownloadTest, AnArchiveOverPlainHttpIsTakenOnlyWhenItMatchesItsDigest) {
  const std::string good = GoodArchive();
  const struct {
    const char* label;
    std::string digest;
    int requests;
    bool installed;
  } cases[] = {
      {"no digest", "", 0, false},
      {"another archive's digest", engine::Sha256Hex(good + "x"), 1, false},
      {"its own digest", engine::Sha256Hex(good), 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Start();
    WebHost host;
    host.archive = good;
    Run(host.Base(), "Arena", 0, c.digest);
    EXPECT_EQ(host.versionRequests, 1);
    EXPECT_EQ(host.archiveRequests, c.requests);
    EXPECT_EQ(StoredVersion(), c.installed ? 4 : 1);
    EXPECT_EQ(fs::exists(Extracted() / "Nest" / "nest.json"), c.installed);
    EXPECT_FALSE(fs::exists(DataDir() / "moreGames.zip"));
  }
}

TEST_F(DownloadTest, NoHostOrNoNetworkAsksNobody) {
  WebHost host;
  // The game's default: no web host is set, so nothing is contacted, and that is no error.
  Run("");
  EXPECT_TRUE(log.Contains("No web host is set"));
  for (const auto& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  // Addresses that are not http or https folders are not used either: a set-up fault.
  for (const std::string& base :
       {std::string("file:///etc/"), std::string("ftp://127.0.0.1/"), host.Base() + "?x="}) {
    log.Clear();
    Run(base);
    EXPECT_TRUE(DownloadZipResource::instance(Engine())->linkVersion.empty()) << base;
    EXPECT_TRUE(log.Contains("Please include the resource and version link address")) << base;
  }
  EXPECT_EQ(host.versionRequests, 0);

  CrossPromotionDeployment deployment = Deployment();
  deployment.resourceBaseAddress = host.Base();
  Start(deployment);
  GameServices::Device().network->SetReachable(false);
  download_ = Engine().CreateObject("DownloadZipResource")->AddComponent<DownloadZipResource>();
  Finish();
  EXPECT_EQ(host.versionRequests, 0);
}

}  // namespace
}  // namespace crosspromotiontest

namespace crosspromotiontest {
namespace {

// The game reads its web host from "crosspromotion.json" in its data folder; anything but an
// http or https folder address is ignored, so the download asks nobody.
TEST(CrossPromotionDeploymentTest, TheGameTakesOnlyAnHttpFolderFromItsSettingsFile) {
  TempDir dir;
  const struct {
    const char* file;
    const char* address;
  } cases[] = {
      {R"({"resourceBaseAddress": "https://promo.example/games/"})",
       "https://promo.example/games/"},
      {R"({"resourceBaseAddress": "http://127.0.0.1:8080/"})", "http://127.0.0.1:8080/"},
      {R"({"resourceBaseAddress": "https://promo.example/games"})", ""},
      {R"({"resourceBaseAddress": "file:///etc/"})", ""},
      {R"({"resourceBaseAddress": "javascript:alert/"})", ""},
      {R"({"resourceBaseAddress": "https://promo.example/?a=/"})", ""},
      {R"({"resourceBaseAddress": 7})", ""},
      {"{broken", ""},
  };
  for (const auto& c : cases) {
    std::ofstream(dir.Path() / "crosspromotion.json") << c.file;
    const auto deployment = CrossPromotionDeployment::ForGame(dir.Path());
    EXPECT_TRUE(deployment.cloudApp) << c.file;
    EXPECT_EQ(deployment.resourceBaseAddress, c.address) << c.file;
  }
  fs::remove(dir.Path() / "crosspromotion.json");
  EXPECT_EQ(CrossPromotionDeployment::ForGame(dir.Path()).resourceBaseAddress, "");
}

// The archive's digest comes from the same file: 64 hexadecimal digits, any case, or nothing.
TEST(CrossPromotionDeploymentTest, TheArchiveDigestIsSixtyFourHexadecimalDigits) {
  TempDir dir;
  const std::string digest = engine::Sha256Hex("archive");
  std::string upper = digest;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const struct {
    std::string value;
    std::string kept;
  } cases[] = {
      {"\"" + digest + "\"", digest},
      {"\"" + upper + "\"", digest},
      {"\"" + digest.substr(1) + "\"", ""},
      {"\"" + digest.substr(1) + "g\"", ""},
      {"42", ""},
  };
  for (const auto& c : cases) {
    std::ofstream(dir.Path() / "crosspromotion.json")
        << R"({"resourceBaseAddress": "http://127.0.0.1:8080/", "archiveSha256": )" << c.value
        << "}";
    const auto deployment = CrossPromotionDeployment::ForGame(dir.Path());
    EXPECT_EQ(deployment.archiveSha256, c.kept) << c.value;
    EXPECT_EQ(deployment.resourceBaseAddress, "http://127.0.0.1:8080/") << c.value;
  }
}

}  // namespace
}  // namespace crosspromotiontest
