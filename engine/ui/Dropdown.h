#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Text;
class UiImage;

struct DropdownOption {
  std::string text;
  std::shared_ptr<const Image> image;  // optional picture (a flag)
};

// A drop-down list. A click opens the list: an object named "Dropdown List" drawn above
// everything (a full-screen "Blocker" behind it closes it when tapped beside it), holding
// "Viewport" / "Content" / one "Item N: text" per option (each with "Item Label" and, when
// the option has a picture, "Item Image"). Choosing an item sets the value and closes the
// list. onListCreated lets a screen decorate the list each time it is built.
class Dropdown : public Selectable, public IPointerClickHandler {
 public:
  Ref<Text> captionText;
  Ref<UiImage> captionImage;
  std::vector<DropdownOption> options;
  float itemHeight = 64;
  int maxVisibleItems = 6;
  float itemFontSize = 30;
  Color listColor = colors::kWhite;
  Color itemTextColor = colors::kBlack;
  Color selectedColor{220, 235, 255, 255};
  std::function<void(GameObject& list)> onListCreated;
  Signal<int> onValueChanged;

  int value() const { return value_; }
  void SetValue(int index);
  void SetValueWithoutNotify(int index);
  void RefreshShownValue();
  void AddOptions(const std::vector<DropdownOption>& more);
  void ClearOptions();

  bool IsExpanded() const { return static_cast<bool>(overlay_); }
  void Show();
  void Hide();
  GameObject* List() const;

  void Start() override { RefreshShownValue(); }
  void OnDisable() override;
  void OnDestroy() override { Hide(); }
  void OnPointerClick(PointerEventData& event) override;

 private:
  void Set(int index, bool notify);

  int value_ = 0;
  Ref<GameObject> overlay_;
};

}  // namespace engine
