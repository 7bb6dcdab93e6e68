/*
 * Lays out the native advert panel in code and connects it to the ad it shows. Build creates the
 * node tree, keeps references to the parts in the component and gives the tappable ones a button
 * that leads to Tap. Display later fills those same references from an ad and keeps it in ad_,
 * which is where Tap sends the part's name. The part names therefore have to agree between Build's
 * buttons and Display's list.
 */
#include "services/TavlinNativeAdUI.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "hosted/ads/NativeAd.h"
#include "services/AdSurfaceStyle.h"
#include "services/TavlinAdvertising.h"
#include "uikit/UiKit.h"

namespace {

// A picture whose size and pixels do not pass Valid gives null, and Display hands that null to
// SetPixels in place of an image.
std::shared_ptr<const engine::Image> ToImage(const hosted::ads::AdPicture& picture) {
  auto image = std::make_shared<engine::Image>();
  image->width = picture.width;
  image->height = picture.height;
  image->rgba = picture.rgba;
  if (!image->Valid()) return nullptr;
  return image;
}

// A label whose reference yields null is skipped, so a panel may lack some of its texts.
void SetLabel(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (engine::Text* t = label.get()) t->SetText(text);
}

}  // namespace

// The texts are emptied before the request, so an ad delivered during that call would not have its
// texts wiped afterwards.
void TavlinNativeAdUI::Start() {
  SetLabel(adHeadline, "");
  SetLabel(adAdvertiser, "");
  SetLabel(adCallToAction, "");
  TavlinAdvertising::ShowNativeAd("banner_reason");
  engine::Log::Debug("*** Show Native Ads at TavlinnativeAdUI");
}

void TavlinNativeAdUI::Display(const std::shared_ptr<hosted::ads::NativeAd>& ad) {
  // A null ad changes nothing: whatever was shown before stays, and taps still go to it.
  if (!ad) return;
  ad_ = ad;
  if (engine::UiImage* icon = adIcon.get()) icon->SetPixels(ToImage(ad->Icon()));
  if (engine::UiImage* choices = adChoices.get()) choices->SetPixels(ToImage(ad->AdChoices()));
  SetLabel(adHeadline, ad->Headline());
  SetLabel(adAdvertiser, ad->Advertiser());
  SetLabel(adCallToAction, ad->CallToAction());
  // The cover's picture and its label are separate components, so each is switched off by itself;
  // the cover object stays active.
  if (engine::UiImage* m = mask.get()) m->SetEnabled(false);
  if (engine::Text* maker = TavlinGame.get()) maker->SetEnabled(false);
  // These are the names Build binds to the buttons. A part added there but not here would send
  // taps under a name never registered with the ad.
  for (const char* part : {"icon", "adChoices", "headline", "callToAction", "advertiser"}) {
    ad->RegisterClickable(part);
  }
  if (engine::GameObject* panel = adNativePanel.get()) panel->SetActive(true);
  // Comes after the contents are set and the panel is activated, so the impression is not recorded
  // ahead of the drawing steps. Each call with an ad records one.
  ad->RecordImpression();
}

// Before the first Display there is no ad, and the tap is dropped.
void TavlinNativeAdUI::Tap(const std::string& part) {
  if (ad_) ad_->Tap(part);
}

TavlinNativeAdUI* TavlinNativeAdUI::Build(engine::GameObject& parent, float top, float height) {
  using namespace AdSurfaceStyle;
  engine::GameObject* root = UiKit::Node(parent, "NativeAd");
  // Margins of 24 on both sides of a 720 wide layout leave 672, the width that the 720 - 48 terms
  // below stand for.
  root->GetComponent<engine::RectTransform>()->SetTopLeft(24, top, 720 - 48, height);
  auto* ui = root->AddComponent<TavlinNativeAdUI>();

  engine::GameObject* panel = UiKit::Node(*root, "AdNativePanel");
  panel->GetComponent<engine::RectTransform>()->SetStretch();
  Face(*panel, kPaper, 28, kLine);
  panel->SetActive(false);
  ui->adNativePanel = panel;

  // The click handlers hold this reference instead of the raw pointer, so a click after the
  // component is gone finds null. They keep the part name as a bare pointer, so it must be a
  // literal or live as long as the button.
  engine::Ref<TavlinNativeAdUI> self(ui);
  const auto tappable = [&](engine::GameObject& object, const char* part) {
    auto* button = object.AddComponent<engine::Button>();
    button->onClick.ConnectPersistent([self, part] {
      if (TavlinNativeAdUI* p = self.get()) p->Tap(part);
    });
  };
  // Leaves 20 above and below a square icon. With a height of 160 the icon is 120, the text starts
  // at 160 and is 312 wide, ending at 472; the action button starts at 482. The text width works
  // out as 472 - height, so a taller panel narrows the text.
  const float icon = height - 40;
  engine::GameObject* iconObject = UiKit::Node(*panel, "AdIcon");
  iconObject->GetComponent<engine::RectTransform>()->SetTopLeft(20, 20, icon, icon);
  ui->adIcon = iconObject->AddComponent<engine::UiImage>();
  ui->adIcon->shape = engine::ImageShape::Rounded;
  ui->adIcon->cornerRadius = 18;
  tappable(*iconObject, "icon");

  const float textLeft = 40 + icon;
  const float textWidth = 720 - 48 - textLeft - 200;
  ui->adHeadline = UiKit::Label(*panel, "AdHeadline", {textLeft, 22, textWidth, 52}, 36, kInk,
                                {.style = engine::kStyleBold,
                                 .align = engine::TextAlign::MiddleLeft,
                                 .shrinkTo = 0.5f,
                                 .wrap = false});
  tappable(ui->adHeadline->gameObject(), "headline");
  ui->adAdvertiser =
      UiKit::Label(*panel, "AdAdvertiser", {textLeft, 76, textWidth, 40}, 28, kInkSoft,
                   {.style = engine::kStyleNormal,
                    .align = engine::TextAlign::MiddleLeft,
                    .shrinkTo = 0.5f,
                    .wrap = false});
  tappable(ui->adAdvertiser->gameObject(), "advertiser");

  engine::GameObject* cta = UiKit::Node(*panel, "AdCallToAction");
  // Centred vertically: a height of 160 puts the top at 44. The right edge falls at 652, 20 short
  // of the panel's 672.
  cta->GetComponent<engine::RectTransform>()->SetTopLeft(720 - 48 - 190, (height - 72) / 2, 170,
                                                         72);
  Face(*cta, kAction, 36);
  ui->adCallToAction = UiKit::Label(*cta, "Text", {0, 0, 170, 72}, 32, kPaper,
                                    {.style = engine::kStyleBold, .shrinkTo = 0.5f, .wrap = false});
  ui->adCallToAction->gameObject().GetComponent<engine::RectTransform>()->SetStretch();
  tappable(*cta, "callToAction");

  engine::GameObject* choices = UiKit::Node(*panel, "AdChoices");
  choices->GetComponent<engine::RectTransform>()->SetTopLeft(720 - 48 - 40, 8, 28, 28);
  ui->adChoices = choices->AddComponent<engine::UiImage>();
  tappable(*choices, "adChoices");
  // The badge ends 6 before the right end of the text column, whatever the height: 402 to 466
  // against 472.
  AdBadge(*panel, {textLeft + textWidth - 70, 8, 64, 34});

  // Shown until an ad is drawn: a plain cover with the maker's name.
  engine::GameObject* cover = UiKit::Node(*root, "Mask");
  // The cover hangs under the root, not under the panel, so it can be seen while the panel is
  // still inactive.
  cover->GetComponent<engine::RectTransform>()->SetStretch();
  ui->mask = Face(*cover, kCover, 28);
  ui->TavlinGame =
      UiKit::Label(*cover, "TavlinGame", {0, 0, 720 - 48, height}, 30, kInkSoft, UiKit::kAdText);
  ui->TavlinGame->gameObject().GetComponent<engine::RectTransform>()->SetStretch();
  ui->TavlinGame->SetText("Sumora");
  return ui;
}
