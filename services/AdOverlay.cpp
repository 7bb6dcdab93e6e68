/*
 * Draws sample adverts over the game: a banner strip and a full-screen panel with a close control.
 * Create makes one persistent object, and Build lays out both parts hidden. From then on
 * LateUpdate reads the current banner from AdsManager and the presentation from its SDK, and sets
 * visibility, place and texts to match. Taps go the other way, TapBanner to the banner and
 * TapClose to the SDK, and the display follows at a later refresh. What was drawn last is
 * remembered to skip unchanged work.
 */
#include "services/AdOverlay.h"

#include <fmt/format.h>

#include "core/GameText.h"
#include "engine/core/Engine.h"
#include "engine/locale/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "hosted/ads/AdSdk.h"
#include "hosted/ads/BannerView.h"
#include "services/AdSurfaceStyle.h"
#include "services/AdsManager.h"
#include "uikit/UiKit.h"

using namespace AdSurfaceStyle;
using hosted::ads::AdKind;
using hosted::ads::AdPosition;

namespace {

constexpr float kWidth = 720;

// The term naming the kind of a full-screen advert.
const char* KindTerm(AdKind kind) {
  switch (kind) {
    case AdKind::Rewarded:
    case AdKind::RewardedInterstitial:
      return "Text_title_ad_rewarded";
    case AdKind::AppOpen:
      return "Text_title_ad";
    // A kind not named above is titled as an interstitial.
    default:
      return "Text_title_ad_interstitial";
  }
}

// Chooses between the reward wording and the plain close wording. It names the same two kinds as
// the rewarded case of KindTerm, and the two have to stay in step or title and note would
// disagree.
bool Rewarded(AdKind kind) {
  return kind == AdKind::Rewarded || kind == AdKind::RewardedInterstitial;
}

// The sample creative the built-in ad service serves: a drawn app icon.
void AppArt(engine::GameObject& parent, engine::RectF r, float radius) {
  engine::GameObject* art = UiKit::Node(parent, "Art");
  UiKit::Rect(*art).SetTopLeft(r.x, r.y, r.w, r.h);
  engine::UiImage* face = Face(*art, kArtA, radius);
  face->gradientTo = engine::Color{30, 110, 80, 255};
  // The art takes no hits, so a tap on it reaches the button of the strip it lies on.
  face->raycastTarget = false;
  // The disc follows the shorter side, so it fits both uses: about 43 for the banner's 76x76 icon
  // and about 246 for the card's 600x440 picture. The digits are scaled from the disc in turn.
  const float big = std::min(r.w, r.h) * 0.56f;
  engine::GameObject* sun = UiKit::Node(*art, "Disc");
  UiKit::Rect(*sun).SetAnchored({0.5f, 0.5f}, big, big);
  auto* disc = sun->AddComponent<engine::UiImage>();
  disc->shape = engine::ImageShape::Circle;
  disc->SetColor(kArtB);
  disc->raycastTarget = false;
  engine::Text* digits =
      UiKit::Label(*sun, "Digits", {0, 0, big, big}, big * 0.42f, engine::Color{30, 110, 80, 255},
                   {.style = engine::kStyleBold, .shrinkTo = 0.5f, .wrap = false});
  UiKit::Rect(digits->gameObject()).SetStretch();
  digits->SetText("1+2");
  digits->raycastTarget = false;
}

}  // namespace

AdOverlay* AdOverlay::Create(engine::Engine& engine, AdsManager& adapter) {
  // An overlay found here is returned as it is, still tied to the adapter it was made with; the
  // argument is then unused.
  if (auto* existing = engine.FindObjectOfType<AdOverlay>(true)) return existing;
  engine::GameObject* root = engine.CreateObject(kObjectName);
  // Kept across scene loads, so an advert on show is not torn down with the screen beneath it.
  root->SetPersistent(true);
  root->AddComponent<engine::RectTransform>()->SetStretch();
  root->AddComponent<engine::Canvas>()->sortOrder = kSortOrder;
  auto* overlay = root->AddComponent<AdOverlay>();
  overlay->adapter_ = &adapter;
  overlay->Build();
  return overlay;
}

void AdOverlay::Build() {
  engine::GameObject& root = gameObject();

  // ---- The banner strip.
  engine::GameObject* banner = UiKit::Node(root, "AdBanner");
  // The height of 100 is a starting value; RefreshBanner sets the real place and height from the
  // banner.
  UiKit::Rect(*banner).SetTopLeft(0, 0, kWidth, 100);
  Face(*banner, kPaper, 0);
  engine::GameObject* edge = UiKit::Node(*banner, "Edge");
  UiKit::Rect(*edge).SetStretch();
  auto* line = Face(*edge, engine::Color{0, 0, 0, 0}, 0, kLine);
  // The edge covers the whole strip and would otherwise take the taps meant for the button below
  // it.
  line->raycastTarget = false;
  auto* tap = banner->AddComponent<engine::Button>();
  engine::Ref<AdOverlay> self(this);
  tap->onClick.ConnectPersistent([self] {
    if (AdOverlay* o = self.get()) o->TapBanner();
  });
  // RefreshLanguage finds the badge's text by the path AdBanner/AdBadge/Text, and the full-screen
  // one in the same way, so renaming these nodes would leave the badges without text.
  AdBadge(*banner, {10, 8, 46, 28});
  AppArt(*banner, {66, 12, 76, 76}, 18);
  UiKit::Label(*banner, "Headline", {158, 12, 390, 42}, 32, kInk,
               {.style = engine::kStyleBold,
                .align = engine::TextAlign::MiddleLeft,
                .shrinkTo = 0.5f,
                .wrap = false})
      ->SetText("Number Garden");
  UiKit::Label(*banner, "Line", {158, 54, 390, 34}, 24, kInkSoft,
               {.style = engine::kStyleNormal,
                .align = engine::TextAlign::MiddleLeft,
                .shrinkTo = 0.5f,
                .wrap = false})
      ->SetText("Counting games for curious kids");
  engine::GameObject* open = UiKit::Node(*banner, "Open");
  UiKit::Rect(*open).SetTopLeft(566, 22, 136, 56);
  // The drawn button has no click of its own; it lets taps through to the strip, so the whole
  // banner acts as one target.
  Face(*open, kAction, 28)->raycastTarget = false;
  engine::Text* openText =
      UiKit::Label(*open, "Text", {0, 0, 136, 56}, 28, kPaper,
                   {.style = engine::kStyleBold, .shrinkTo = 0.5f, .wrap = false});
  UiKit::Rect(openText->gameObject()).SetStretch();
  openText->SetText("Open");
  // Hidden until RefreshBanner sees a visible banner.
  banner->SetActive(false);
  banner_ = banner;

  // ---- The full-screen panel.
  engine::GameObject* full = UiKit::Node(root, "AdFullScreen");
  UiKit::Rect(*full).SetStretch();
  Face(*full, kScrim, 0);  // takes every tap: nothing under an advert is reachable
  AdBadge(*full, {28, 44, 70, 40});
  kindText_ = UiKit::Label(*full, "Kind", {112, 40, 420, 48}, 30, engine::Color{220, 222, 226, 255},
                           {.style = engine::kStyleNormal,
                            .align = engine::TextAlign::MiddleLeft,
                            .shrinkTo = 0.5f,
                            .wrap = false});

  engine::GameObject* close = UiKit::Node(*full, "AdClose");
  UiKit::Rect(*close).SetTopLeft(616, 28, 80, 80);
  auto* ring = close->AddComponent<engine::UiImage>();
  ring->shape = engine::ImageShape::Circle;
  ring->SetColor(engine::Color{60, 62, 66, 255});
  ring->outlineWidth = 4;
  ring->outlineColor = engine::Color{220, 222, 226, 255};
  auto* closeTap = close->AddComponent<engine::Button>();
  // The key goes through TapClose like a tap, so the SDK decides whether the advert may close yet.
  closeTap->AddShortcut("Escape");
  closeTap->onClick.ConnectPersistent([self] {
    if (AdOverlay* o = self.get()) o->TapClose();
  });
  closeText_ = UiKit::Label(*close, "Text", {0, 0, 80, 80}, 40, kPaper,
                            {.style = engine::kStyleBold, .shrinkTo = 0.5f, .wrap = false});
  UiKit::Rect(closeText_->gameObject()).SetStretch();
  closeButton_ = close;

  engine::GameObject* card = UiKit::Node(*full, "Card");
  UiKit::Rect(*card).SetTopLeft(60, 170, 600, 860);
  Face(*card, kPaper, 36)->raycastTarget = false;
  AppArt(*card, {0, 0, 600, 440}, 36);
  UiKit::Label(*card, "Headline", {40, 470, 520, 70}, 52, kInk,
               {.style = engine::kStyleBold, .shrinkTo = 0.5f, .wrap = false})
      ->SetText("Number Garden");
  UiKit::Label(*card, "Advertiser", {40, 540, 520, 46}, 30, kInkSoft, UiKit::kAdText)
      ->SetText("Sample Studio");
  // Left empty here; RefreshFullScreen writes the reward or closing note into it.
  noteText_ = UiKit::Label(*card, "Note", {40, 606, 520, 56}, 32, kInk, UiKit::kAdText);
  engine::GameObject* install = UiKit::Node(*card, "Install");
  UiKit::Rect(*install).SetTopLeft(150, 700, 300, 96);
  Face(*install, kAction, 48)->raycastTarget = false;
  engine::Text* installText =
      UiKit::Label(*install, "Text", {0, 0, 300, 96}, 40, kPaper,
                   {.style = engine::kStyleBold, .shrinkTo = 0.5f, .wrap = false});
  UiKit::Rect(installText->gameObject()).SetStretch();
  installText->SetText("Install");
  // In spite of the member's name this line shows the advert's title. The seconds left appear in
  // the note and on the close control.
  countdownText_ = UiKit::Label(*full, "Title", {0, 1080, kWidth, 60}, 30,
                                engine::Color{190, 192, 198, 255}, UiKit::kAdText);
  full->SetActive(false);
  fullScreen_ = full;
}

// The language comes first: it clears the remembered key, so the full-screen texts are rewritten
// in the same pass.
void AdOverlay::LateUpdate() {
  RefreshLanguage();
  RefreshBanner();
  RefreshFullScreen();
}

// The overlay lives for the whole run: after a language change its badges are set again, and
// the full-screen texts follow with the next refresh.
void AdOverlay::RefreshLanguage() {
  const std::string& code = GameText::CurrentLanguageCode();
  if (code == language_) return;
  language_ = code;
  // Without this, a note that reads the same in both languages would give the same key, and the
  // title of the kind would stay in the old language.
  lastCountdown_.clear();
  for (const char* path : {"AdBanner/AdBadge/Text", "AdFullScreen/AdBadge/Text"}) {
    engine::GameObject* object = gameObject().Find(path);
    if (auto* text = object ? object->GetComponent<engine::Text>() : nullptr) {
      text->SetText(GameText::Translate("Text_desc_ad_badge", true));
    }
  }
}

void AdOverlay::RefreshBanner() {
  engine::GameObject* strip = banner_.get();
  if (!strip) return;
  AdsManager* adapter = adapter_.get();
  // Without an adapter there is no banner, and the strip is hidden below.
  auto banner = adapter ? adapter->CurrentBanner() : nullptr;
  const bool visible = banner && banner->IsVisible();
  if (visible) {
    const AdPosition position = banner->Position();
    const float height = banner->GetHeightInPixels();
    // The strip is laid out again just when position or height changed, and before it is
    // activated, so it does not appear in its former place first.
    if (bannerPosition_ != position || bannerHeight_ != height) {
      // Positions other than Top are placed at the bottom: a height of 100 gives a top of 1280 -
      // 100 = 1180.
      const float top = position == AdPosition::Top ? 0.0f : 1280.0f - height;
      UiKit::Rect(*strip).SetTopLeft(0, top, kWidth, height);
      bannerPosition_ = position;
      bannerHeight_ = height;
    }
  }
  if (strip->activeSelf() != visible) strip->SetActive(visible);
}

void AdOverlay::RefreshFullScreen() {
  engine::GameObject* panel = fullScreen_.get();
  if (!panel) return;
  AdsManager* adapter = adapter_.get();
  auto sdk = adapter ? adapter->Sdk() : nullptr;
  const auto shown = sdk ? sdk->Presentation() : std::nullopt;
  // The panel follows the presentation in both directions. Once there is none it is hidden, and
  // the texts are left alone.
  if (panel->activeSelf() != shown.has_value()) panel->SetActive(shown.has_value());
  if (!shown) return;
  const bool rewarded = Rewarded(shown->kind);
  std::string note;
  // Two choices give four terms: rewarded or not, and closable or still counting. The counting
  // terms have the seconds left filled in.
  if (shown->canClose) {
    note =
        GameText::Translate(rewarded ? "Text_desc_ad_reward_earned" : "Text_desc_ad_close", true);
  } else {
    note = engine::Format(
        GameText::Translate(rewarded ? "Text_desc_ad_reward_in" : "Text_desc_ad_close_in", true),
        shown->secondsLeft);
  }
  // The seconds enter the key through the note, so the labels are rewritten when the count moves
  // and not at each frame. The closing state is part of it because it also changes the close
  // control.
  const std::string key =
      fmt::format("{}|{}|{}", static_cast<int>(shown->kind), note, shown->canClose);
  if (key == lastCountdown_) return;
  lastCountdown_ = key;
  if (engine::Text* t = kindText_.get())
    t->SetText(GameText::Translate(KindTerm(shown->kind), true));
  if (engine::Text* t = noteText_.get()) t->SetText(note);
  if (engine::Text* t = closeText_.get()) {
    // The close control counts down the seconds and turns into a cross once closing is allowed.
    t->SetText(shown->canClose ? "\u00D7" : std::to_string(shown->secondsLeft));
  }
  if (engine::Text* t = countdownText_.get()) t->SetText(shown->title);
}

void AdOverlay::TapBanner() {
  AdsManager* adapter = adapter_.get();
  if (auto banner = adapter ? adapter->CurrentBanner() : nullptr) banner->Click();
}

// Returns true when the SDK closed the advert, and false when it refused or there is no SDK. The
// panel is not hidden here; RefreshFullScreen does that once the presentation is gone.
bool AdOverlay::TapClose() {
  AdsManager* adapter = adapter_.get();
  auto sdk = adapter ? adapter->Sdk() : nullptr;
  return sdk && sdk->CloseFullScreen();
}

// Tells what is drawn, not what AdsManager holds: a banner that has just become visible counts
// from the next refresh on.
bool AdOverlay::BannerVisible() const {
  engine::GameObject* strip = banner_.get();
  return strip && strip->activeSelf();
}

// Reads the panel's own state in the same way, so it still answers true between a successful
// TapClose and the next refresh.
bool AdOverlay::FullScreenVisible() const {
  engine::GameObject* panel = fullScreen_.get();
  return panel && panel->activeSelf();
}
