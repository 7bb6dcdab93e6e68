#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Text;
class UiImage;
}  // namespace engine
namespace hosted::ads {
class NativeAd;
}

// The panel a native advert is drawn into. When it first runs it empties its texts and asks
// for a native ad; the adapter then hands it the loaded ad (Display): pictures and texts go
// into the fields, the mask and the maker's own label are switched off, the parts a player may
// tap count as ad clicks, and the panel is shown.
class TavlinNativeAdUI : public engine::Component {
 public:
  engine::Ref<engine::GameObject> adNativePanel;
  engine::Ref<engine::UiImage> adIcon;
  engine::Ref<engine::UiImage> adChoices;
  engine::Ref<engine::Text> adHeadline;
  engine::Ref<engine::Text> adAdvertiser;
  engine::Ref<engine::Text> adCallToAction;
  engine::Ref<engine::UiImage> mask;
  engine::Ref<engine::Text> TavlinGame;

  void Start() override;
  void Display(const std::shared_ptr<hosted::ads::NativeAd>& ad);
  const std::shared_ptr<hosted::ads::NativeAd>& Shown() const { return ad_; }

  // A panel of the game's look under `parent` (hidden until an ad is drawn), `height` design
  // pixels high across the parent's width.
  static TavlinNativeAdUI* Build(engine::GameObject& parent, float top, float height);

 private:
  void Tap(const std::string& part);
  std::shared_ptr<hosted::ads::NativeAd> ad_;
};
