#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/render/ImageFile.h"
#include "tests/support/TestPaths.h"

using namespace engine;

namespace {

// The folder is wiped first so that files from an earlier run cannot change a listing. Each test
// passes its own name, since sharing one would let tests delete each other's files. The parent
// folder is not cleared.
std::filesystem::path FreshDir(const std::string& name) {
  const auto dir = testsupport::BinaryDir() / "media-device-test" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

Image Solid(int w, int h, uint8_t r) {
  Image image;
  image.width = w;
  image.height = h;
  image.rgba.assign(static_cast<size_t>(w * h * 4), 255);
  // Red is the first of the four bytes of a pixel, so rgba[0] tells pictures apart later. The
  // other bytes stay 255, which keeps the picture opaque.
  for (size_t i = 0; i < image.rgba.size(); i += 4) image.rgba[i] = r;
  return image;
}

}  // namespace

TEST(LinkOpener, OnlyHttpAndHttpsLinksReachTheLauncher) {
  auto launcher = std::make_shared<RecordingLinkLauncher>();
  LinkOpener opener(launcher);
  const std::string accepted[] = {"https://example.com", "http://example.com/a?b=c#d",
                                  "HTTPS://Example.com/path", "https://user@example.com:8080/"};
  // Besides other schemes, the refused links include ones without "//", without a host (a port
  // alone is not enough), with a space or line break, and with something before the scheme.
  const std::string refused[] = {"file:///etc/passwd",
                                 "javascript:alert(1)",
                                 "data:text/html,<b>x</b>",
                                 "mailto:someone@example.com",
                                 "market://details?id=x",
                                 "https:example.com",
                                 "https://",
                                 "https://:80/",
                                 "https://example.com/a b",
                                 "https://example.com/\n--arg",
                                 "-https://example.com",
                                 "example.com",
                                 ""};
  for (const auto& url : accepted) EXPECT_TRUE(opener.Open(url)) << url;
  for (const auto& url : refused) {
    // A new capture for each link keeps an earlier refusal's message from satisfying this check.
    LogCapture capture;
    EXPECT_FALSE(opener.Open(url)) << url;
    EXPECT_TRUE(capture.Contains("Refused to open link")) << url;
  }
  // Comparing the whole list after both loops shows that no refused link got through and that
  // accepted ones arrive in order and unchanged, capitals included.
  EXPECT_EQ(launcher->launched, std::vector<std::string>(std::begin(accepted), std::end(accepted)));
}

TEST(ScreenInfo, DensityFallsBackTo160WhenUnusable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // NaN needs its own row because comparisons such as raw <= 0 are false for it, so a simple range
  // test could let it through.
  const std::pair<float, float> cases[] = {{480, 480}, {96.5f, 96.5f}, {0, 160},   {-3, 160},
                                           {nan, 160}, {inf, 160},     {-inf, 160}};
  for (const auto& [raw, expected] : cases) {
    EXPECT_EQ(ScreenInfo::SanitizeDpi(raw), expected) << raw;
  }
  ScreenInfo screen;
  screen.SetWindowSize(405, 720);
  EXPECT_EQ(screen.SafeArea(), (RectF{0, 0, 405, 720}));
  // Without an override the safe area is the whole window. This one leaves 40 at the top and 720 -
  // 40 - 640 = 40 at the bottom.
  screen.SetSafeAreaOverride(RectF{0, 40, 405, 640});
  EXPECT_EQ(screen.SafeArea(), (RectF{0, 40, 405, 640}));
  EXPECT_EQ(ScreenInfo::kPlatformName, "Linux");
}

TEST(DesktopShare, WritesThePictureToTheOutboxAndCopiesTheText) {
  const auto dir = FreshDir("share");
  auto clipboard = std::make_shared<MemoryClipboard>();
  DesktopShare share(dir, clipboard);

  const auto result = share.ShareImage(Solid(4, 3, 200), "shareImage.png", "Join me!", "Arena");
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.file, dir / "outbox" / "shareImage.png");
  EXPECT_EQ(clipboard->GetText(), "Join me!");
  EXPECT_NE(result.message.find("outbox/shareImage.png"), std::string::npos);
  // Loading the file again proves that a readable picture was written, not just that a path was
  // returned.
  const auto back = LoadImageFile(result.file);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->width, 4);
  EXPECT_EQ(back->rgba[0], 200);

  // The file name must be a plain name: parent steps, subfolders and an empty name are refused.
  for (const std::string bad : {"../escape.png", "a/b.png", "..", ""}) {
    EXPECT_FALSE(share.ShareImage(Solid(1, 1, 0), bad, "t", "s").ok) << bad;
  }
  // Seen from the outbox, "../escape.png" would land directly in dir, so that is where to look for
  // a stray file.
  EXPECT_FALSE(std::filesystem::exists(dir / "escape.png"));
  EXPECT_FALSE(share.ShareImage(Image{}, "empty.png", "", "").ok);
  EXPECT_FALSE(share.ShareFile(dir / "missing.png", "t", "s").ok);

  // The file shared here already lies in the outbox, and sharing it again must still succeed.
  const auto copied = share.ShareFile(result.file, "again", "");
  EXPECT_TRUE(copied.ok);
  EXPECT_TRUE(share.ShareText("only text", "").ok);
  EXPECT_EQ(clipboard->GetText(), "only text");
}

TEST(FolderGallery, ListsPicturesOfItsFolderAndLoadsOnlyThose) {
  const auto dir = FreshDir("gallery");
  ASSERT_TRUE(SaveImagePng(Solid(2, 2, 10), dir / "b.png"));
  ASSERT_TRUE(SaveImagePng(Solid(2, 2, 20), dir / "A.PNG"));
  std::ofstream(dir / "notes.txt") << "x";
  std::filesystem::create_directories(dir / "sub");
  ASSERT_TRUE(SaveImagePng(Solid(2, 2, 30), dir / "sub" / "c.png"));
  // A valid picture next to the gallery folder, so that refusing it below can only be due to where
  // it lies.
  ASSERT_TRUE(SaveImagePng(Solid(2, 2, 40), dir.parent_path() / "outside.png"));

  FolderGallery gallery(dir);
  const auto pictures = gallery.ListPictures();
  // Two remain of what was written: the upper-case extension counts, while the text file and the
  // picture in the subfolder do not.
  ASSERT_EQ(pictures.size(), 2u);
  // A.PNG was written second but is listed first, so index 1 is b.png with red 10.
  EXPECT_EQ(pictures[0].filename(), "A.PNG");
  ASSERT_TRUE(gallery.Load(pictures[1]).has_value());
  EXPECT_EQ(gallery.Load(pictures[1])->rgba[0], 10);
  // This path begins with the gallery folder but leads out of it, so comparing the start of the
  // text would not be enough.
  EXPECT_FALSE(gallery.Load(dir / ".." / "outside.png").has_value());
  EXPECT_FALSE(gallery.Load(dir / "notes.txt").has_value());
  EXPECT_TRUE(FolderGallery(dir / "none").ListPictures().empty());
}

TEST(DeviceServices, DesktopFormsOfTheSmallerServices) {
  const auto dir = FreshDir("desktop");
  // The number 3 in the list checks that an entry that is not a string does not spoil the valid
  // one beside it. The file is written before the services are created so that it is there
  // whenever they read it.
  std::ofstream(dir / "installed_apps.json") << R"({"packages": ["com.example.puzzle", 3]})";
  DeviceOptions options;
  options.dataDir = dir;
  options.headless = true;
  auto device = DeviceServices::CreateDesktop(options);

  EXPECT_TRUE(device.installedApps->IsInstalled("com.example.puzzle"));
  EXPECT_FALSE(device.installedApps->IsInstalled("com.example.other"));
  EXPECT_TRUE(device.network->IsReachable());
  device.network->SetReachable(false);
  EXPECT_FALSE(device.network->IsReachable());

  device.clipboard->SetText("copied");
  EXPECT_EQ(device.clipboard->GetText(), "copied");
  EXPECT_TRUE(device.links->Open("https://example.com"));
  EXPECT_FALSE(device.links->Open("file:///etc/passwd"));

  // This capture stays open to the end of the test, so it also receives the camera's message
  // below.
  LogCapture capture;
  device.vibration->Vibrate();
  EXPECT_TRUE(capture.Contains("Vibrate"));

  EXPECT_TRUE(device.camera->Devices().empty());
  bool called = false;
  // When the call returns false the callback must not run, so a caller has to handle that result
  // itself.
  EXPECT_FALSE(device.camera->OpenSystemCamera(true, [&](auto&&, auto&&) { called = true; }));
  EXPECT_FALSE(called);
  EXPECT_TRUE(capture.Contains("not available"));
  EXPECT_TRUE(device.permissions->IsGranted("android.permission.WRITE_EXTERNAL_STORAGE"));
  EXPECT_FALSE(device.alert);  // installed by the widget layer

  EXPECT_GT(device.firstNames->Names().size(), 200u);
  // A draw that returns its lower bound picks the first name, so the range starts at the front of
  // the list.
  EXPECT_EQ(device.firstNames->Pick([](int low, int) { return low; }),
            device.firstNames->Names().front());
}

TEST(DeviceServices, MalformedInstalledAppsFileMeansNoneInstalled) {
  const auto dir = FreshDir("apps");
  // This is valid JSON, but a bare array instead of an object with "packages", so the name in it
  // must not count.
  std::ofstream(dir / "apps.json") << R"(["com.example.puzzle"])";
  LogCapture capture;
  // The capture is already open here, so the message is seen whether it is logged on construction
  // or on the first query.
  InstalledApps apps(dir / "apps.json");
  EXPECT_FALSE(apps.IsInstalled("com.example.puzzle"));
  EXPECT_TRUE(capture.Contains("no \"packages\" list"));
}

TEST(FirstNames, PickUsesTheGivenDrawAndGuardsItsRange) {
  const FirstNames names({"Ana", "Ben", "Cem"});
  // The upper bound is inclusive: for three names high is 2, which picks "Cem".
  EXPECT_EQ(names.Pick([](int, int high) { return high; }), "Cem");
  EXPECT_EQ(names.Pick([](int, int) { return 1; }), "Ben");
  // Index 3 is one past the last name, so the fallback "Player" is returned instead of reading
  // beyond the list. An empty list gives the same fallback, even for index 0.
  EXPECT_EQ(names.Pick([](int, int) { return 3; }), "Player");
  EXPECT_EQ(FirstNames().Pick([](int, int) { return 0; }), "Player");
}

TEST(ScriptedCamera, SuppliesFramesOnlyWhileRunning) {
  ScriptedCamera camera;
  camera.devices = {{"rear", false}, {"front", true}};
  camera.frames = {Solid(1, 1, 1), Solid(1, 1, 2)};
  // No frame is available before Start, although frames are already loaded.
  EXPECT_FALSE(camera.CurrentFrame().has_value());
  EXPECT_FALSE(camera.Start("missing"));
  ASSERT_TRUE(camera.Start("front"));
  // Each call moves on to the next frame and the last one repeats: two frames read three times
  // give 1, 2, 2. An extra call in between would shift these values.
  EXPECT_EQ(camera.CurrentFrame()->rgba[0], 1);
  EXPECT_EQ(camera.CurrentFrame()->rgba[0], 2);
  EXPECT_EQ(camera.CurrentFrame()->rgba[0], 2);
  camera.Stop();
  EXPECT_FALSE(camera.IsRunning());
}
